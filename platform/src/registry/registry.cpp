// The registry: an in-memory tree per hive and view, kept in a text file of our own.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "registry_internal.h"
#include "text_internal.h"

using platform::internal::fold_upper;
using platform::internal::from_utf8_strict;
using platform::internal::to_utf8;

namespace {

// Both name limits are enforced by the calls that create names and again by parse, so a saved name
// still fits when it is read back. They count wchar_t units without a terminator.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr REGSAM kAllAccess = KEY_ALL_ACCESS;

// One named value of a key. The data is kept as the raw bytes the caller passed, with no
// terminator added or removed; the type affects only how put_value writes it.
struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// One key. A parent owns its children through the map, while the link back is a plain pointer, so
// it may be followed only while the node is still in the tree. Handles can keep a removed node
// alive; `deleted` tells resolve to refuse it.
struct Node {
    std::wstring name;
    std::map<std::wstring, std::shared_ptr<Node>> children;  // by upper-cased name
    // Kept in the order they were first set, which is also the index order of RegEnumValueW;
    // deleting one moves the later ones down.
    std::vector<Value> values;
    Node* parent = nullptr;
    bool deleted = false;
    bool is_volatile = false;

    // Compares without case and searches linearly. The pointer goes into the vector, so adding or
    // erasing a value makes it invalid.
    Value* find_value(const std::wstring& name) {
        for (auto& v : values)
            if (platform::internal::equal_nocase(v.name, name)) return &v;
        return nullptr;
    }
};

// The trees indexed by Registry::roots; kRootNames must stay in the same order. The current user's
// tree has no 32-bit twin, so both views share it.
enum Root { kClassesRoot64, kClassesRoot32, kLocalMachine64, kLocalMachine32, kCurrentUser, kRootCount };
const char* const kRootNames[kRootCount] = {"HKCR", "HKCR32", "HKLM", "HKLM32", "HKCU"};

// What an open handle stands for. Holding the node by shared_ptr keeps it readable after its key
// is deleted, so that a later use can report ERROR_KEY_DELETED instead of touching freed memory.
struct OpenKey {
    std::shared_ptr<Node> node;
    REGSAM access = 0;
    int root = 0;
};

// All state of the registry, guarded by `mu`. `dirty` means there are changes the file does not
// have yet; `file_was_bad` makes the next real save move the unreadable file aside first.
struct Registry {
    std::mutex mu;
    bool loaded = false;
    bool dirty = false;
    bool file_was_bad = false;
    bool path_is_dir = false;  // refused: nothing is read from it, renamed or written
    std::string path;
    std::shared_ptr<Node> roots[kRootCount];
    std::unordered_map<uintptr_t, OpenKey> handles;
    // Handle numbers grow by 8 and are not reused: the first is 0x10000, the next 0x10008. A
    // closed handle therefore stays invalid instead of coming to mean another key.
    uintptr_t next_handle = 0x10000;
    bool exit_hook = false;
};

Registry& reg() {
    static Registry* r = new Registry;  // outlives every static destructor: saved at exit
    return *r;
}

// Lets a caller notice that contents may have changed without taking the lock, by comparing two
// readings.
std::atomic<uint64_t> g_generation{0};

// Called under the registry's lock after each change of the contents.
void changed() noexcept { g_generation.fetch_add(1, std::memory_order_release); }

// ---------------------------------------------------------------- file location
std::string registry_file_path() {
    if (const char* p = std::getenv("TABULON_REGISTRY"); p && *p) return p;
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
    else base = ".";
    return base + "/tabulon/registry";
}

// Creates each missing directory above the file, outermost first. For "/a/b/file" the loop stops
// at i = 2 and makes "/a", then at i = 4 and makes "/a/b". A bare file name or one directly under
// the root needs nothing.
bool make_parent_dirs(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string dir = path.substr(0, slash);
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            std::string part = dir.substr(0, i);
            // EEXIST is the usual case for the upper levels, and also covers another process
            // creating the same directory in between.
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- text form
// Quoted strings escape backslash, quote, control characters and anything that UTF-8 cannot
// carry, so that every wchar_t value reads back unchanged.
void put_quoted(std::string& out, std::wstring_view s) {
    out += '"';
    for (wchar_t wc : s) {
        uint32_t c = uint32_t(wc);
        switch (c) {
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case 0: out += "\\0"; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            char buf[24];
            std::snprintf(buf, sizeof buf, "\\u{%X}", c);
            out += buf;
        } else {
            out += to_utf8(std::wstring_view(&wc, 1));
        }
    }
    out += '"';
}

const char kHex[] = "0123456789abcdef";

// Writes one line holding name, numeric type, form and payload, such as: value "Size" 4 dword 10.
// The readable forms are used only when the data has exactly the size the type calls for; anything
// else goes out as hex, so that no byte is lost.
void put_value(std::string& out, const Value& v) {
    out += "value ";
    put_quoted(out, v.name);
    out += ' ';
    out += std::to_string(v.type);
    const size_t n = v.data.size();
    // A string whose byte count is not a whole number of wchar_t, say 5 bytes, cannot be shown as
    // text and falls through to hex. A terminator inside the data is part of the text and appears
    // as \0.
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ || v.type == REG_LINK) &&
        n % sizeof(wchar_t) == 0) {
        std::wstring text(n / sizeof(wchar_t), L'\0');
        if (n) std::memcpy(text.data(), v.data.data(), n);
        out += " text ";
        put_quoted(out, text);
    } else if (v.type == REG_DWORD && n == 4) {
        // Copied out with memcpy because the byte vector promises no alignment for a wider type.
        // The parser copies back the same way.
        uint32_t d;
        std::memcpy(&d, v.data.data(), 4);
        out += " dword " + std::to_string(d);
    } else if (v.type == REG_QWORD && n == 8) {
        uint64_t q;
        std::memcpy(&q, v.data.data(), 8);
        out += " qword " + std::to_string(q);
    } else {
        out += " hex ";
        for (BYTE b : v.data) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        // An empty payload would leave the line without its last word, which the parser requires;
        // the dash stands for no data.
        if (n == 0) out += '-';
    }
    out += '\n';
}

// Writes a key's line, its values and then its subkeys, so values follow the key they belong to.
// `path` holds pointers to the names from the hive down and is restored after each child; nothing
// may change the tree meanwhile.
void put_key(std::string& out, const char* root, std::vector<const std::wstring*>& path, const Node& node) {
    // Skips the whole subtree. Nothing permanent is lost, because RegCreateKeyExW refuses a
    // non-volatile key below a volatile one.
    if (node.is_volatile) return;
    // Written even for a key without values or subkeys, since this line is all that makes an empty
    // key exist after loading.
    out += "key ";
    out += root;
    for (const std::wstring* part : path) {
        out += ' ';
        put_quoted(out, *part);
    }
    out += '\n';
    for (const Value& v : node.values) put_value(out, v);
    for (const auto& [folded, child] : node.children) {
        path.push_back(&child->name);
        put_key(out, root, path, *child);
        path.pop_back();
    }
}

constexpr const char* kHeader = "tabulon registry 1";

std::string serialise(const Registry& r) {
    std::string out = kHeader;
    out += '\n';
    for (int i = 0; i < kRootCount; ++i) {
        std::vector<const std::wstring*> path;
        put_key(out, kRootNames[i], path, *r.roots[i]);
    }
    return out;
}

// A tokenizer over one line: bare words and quoted strings.
struct LineReader {
    std::string_view line;
    size_t at = 0;
    // Holds the first failure only, so the most specific reason survives when callers fail in
    // turn.
    std::string error;

    bool at_end() {
        while (at < line.size() && line[at] == ' ') ++at;
        return at >= line.size();
    }
    // Reads up to the next space. An opening quote is refused, so a quoted string cannot be taken
    // for a bare word.
    bool word(std::string& out) {
        if (at_end() || line[at] == '"') return fail("word expected");
        size_t start = at;
        while (at < line.size() && line[at] != ' ') ++at;
        out.assign(line.substr(start, at - start));
        return true;
    }
    bool quoted(std::wstring& out) {
        out.clear();
        if (at_end() || line[at] != '"') return fail("quoted text expected");
        ++at;
        // Collected bytes are converted in one go, because a character may take several bytes. An
        // escape ends the run, so a UTF-8 sequence split by an escape is rejected.
        std::string run;  // plain UTF-8 between escapes
        auto flush = [&]() {
            std::wstring part;
            if (!from_utf8_strict(run, part)) return false;
            out += part;
            run.clear();
            return true;
        };
        while (true) {
            if (at >= line.size()) return fail("unterminated text");
            char c = line[at++];
            if (c == '"') break;
            if (c != '\\') {
                if (static_cast<unsigned char>(c) < 0x20) return fail("control character in text");
                run += c;
                continue;
            }
            if (!flush()) return fail("bad UTF-8");
            if (at >= line.size()) return fail("bad escape");
            char e = line[at++];
            switch (e) {
                case '\\': out += L'\\'; break;
                case '"': out += L'"'; break;
                case 'n': out += L'\n'; break;
                case 'r': out += L'\r'; break;
                case 't': out += L'\t'; break;
                case '0': out += L'\0'; break;
                case 'u': {
                    if (at >= line.size() || line[at] != '{') return fail("bad escape");
                    size_t close = line.find('}', at);
                    if (close == std::string_view::npos || close == at + 1 || close - at - 1 > 8)
                        return fail("bad escape");
                    uint32_t v = 0;
                    for (size_t k = at + 1; k < close; ++k) {
                        char h = line[k];
                        int d = (h >= '0' && h <= '9') ? h - '0'
                              : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                              : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                                                       : -1;
                        if (d < 0) return fail("bad escape");
                        v = (v << 4) | uint32_t(d);
                    }
                    if (v > 0x7FFFFFFF) return fail("bad escape");
                    out += wchar_t(v);
                    at = close + 1;
                    break;
                }
                default: return fail("bad escape");
            }
        }
        if (!flush()) return fail("bad UTF-8");
        // A closing quote must be followed by a space or the end of the line, so "a"b is an error
        // and not two tokens.
        if (at < line.size() && line[at] != ' ') return fail("text runs on");
        return true;
    }
    bool fail(const char* why) {
        if (error.empty()) error = why;
        return false;
    }
};

// Reads plain decimal digits without sign or spaces; `out` is written only on success. Twenty
// digits are enough for the largest 64-bit number.
bool parse_number(const std::string& s, uint64_t max, uint64_t& out) {
    if (s.empty() || s.size() > 20) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        uint64_t d = uint64_t(c - '0');
        // Tests before multiplying, so v cannot overflow. With max 4294967295 and v = 429496729, a
        // next digit 5 passes, as (max - 5) / 10 is 429496729, while 6 gives 429496728 and is
        // refused.
        if (v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// Returns the child, making it if needed. A key listed twice, even with different case, therefore
// ends up as one node with the spelling met first.
std::shared_ptr<Node> child_for_load(Node& parent, const std::wstring& name) {
    std::wstring folded = fold_upper(name);
    auto it = parent.children.find(folded);
    if (it != parent.children.end()) return it->second;
    auto node = std::make_shared<Node>();
    node->name = name;
    node->parent = &parent;
    parent.children.emplace(folded, node);
    return node;
}

// Parses the whole file into fresh roots; on failure says why in `error`.
bool parse(std::string_view text, std::shared_ptr<Node> (&roots)[kRootCount], std::string& error) {
    size_t line_no = 0;
    size_t pos = 0;
    Node* current = nullptr;
    auto next_line = [&](std::string_view& line) {
        if (pos >= text.size()) return false;
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++line_no;
        return true;
    };
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    std::string_view line;
    if (!next_line(line) || line != kHeader) return bad("not a registry file");
    while (next_line(line)) {
        if (line.empty()) continue;
        LineReader in;
        in.line = line;
        std::string kind;
        if (!in.word(kind)) return bad(in.error);
        if (kind == "key") {
            std::string root_name;
            if (!in.word(root_name)) return bad(in.error);
            int root = -1;
            for (int i = 0; i < kRootCount; ++i)
                if (root_name == kRootNames[i]) root = i;
            if (root < 0) return bad("unknown hive " + root_name);
            Node* node = roots[root].get();
            while (!in.at_end()) {
                std::wstring part;
                if (!in.quoted(part)) return bad(in.error);
                // Names that split_path could not produce are refused, as such a key could not be
                // reached through the API.
                if (part.empty() || part.size() > kMaxKeyName || part.find(L'\\') != std::wstring::npos)
                    return bad("bad key name");
                node = child_for_load(*node, part).get();
            }
            current = node;
        } else if (kind == "value") {
            if (!current) return bad("value outside a key");
            std::wstring name;
            std::string type_text, form, payload;
            uint64_t type = 0;
            if (!in.quoted(name) || !in.word(type_text) || !in.word(form)) return bad(in.error);
            if (name.size() > kMaxValueName) return bad("value name too long");
            if (!parse_number(type_text, 0xFFFFFFFFu, type)) return bad("bad value type");
            Value v;
            v.name = name;
            v.type = DWORD(type);
            if (form == "text") {
                std::wstring t;
                if (!in.quoted(t)) return bad(in.error);
                v.data.resize(t.size() * sizeof(wchar_t));
                if (!t.empty()) std::memcpy(v.data.data(), t.data(), v.data.size());
            } else if (form == "dword" || form == "qword") {
                uint64_t n = 0;
                bool dw = form == "dword";
                if (!in.word(payload) || !parse_number(payload, dw ? 0xFFFFFFFFu : UINT64_MAX, n))
                    return bad("bad number");
                if (dw) {
                    uint32_t d = uint32_t(n);
                    v.data.resize(4);
                    std::memcpy(v.data.data(), &d, 4);
                } else {
                    v.data.resize(8);
                    std::memcpy(v.data.data(), &n, 8);
                }
            } else if (form == "hex") {
                if (!in.word(payload)) return bad(in.error);
                if (payload != "-") {
                    if (payload.size() % 2) return bad("bad hex data");
                    for (size_t i = 0; i < payload.size(); i += 2) {
                        const char* hi = std::strchr(kHex, payload[i]);
                        const char* lo = std::strchr(kHex, payload[i + 1]);
                        // strchr also finds the terminator of kHex when asked for a zero byte,
                        // hence the tests of *hi and *lo. Only lower-case digits match: "a0" gives
                        // 10 and 0, so the byte 160.
                        if (!hi || !lo || !*hi || !*lo) return bad("bad hex data");
                        v.data.push_back(BYTE(((hi - kHex) << 4) | (lo - kHex)));
                    }
                }
            } else {
                return bad("unknown value form " + form);
            }
            // The comparison ignores case, so two values that differ only in case are an error,
            // just as they would be one value through the API.
            if (current->find_value(v.name)) return bad("value set twice");
            current->values.push_back(std::move(v));
        } else {
            return bad("unknown line kind " + kind);
        }
        if (!in.at_end()) return bad("extra text at end of line");
    }
    return true;
}

// Flags the node and everything below it, because a handle may be open on any level and resolve
// looks only at the handle's own node.
void mark_deleted(Node& node) {
    node.deleted = true;
    for (auto& [name, child] : node.children) mark_deleted(*child);
}

// Replaces all trees with empty ones. The old nodes are flagged first, so handles opened before a
// reload report ERROR_KEY_DELETED instead of working on a tree that is no longer saved. On the
// first load there are no roots yet.
void fresh_roots(Registry& r) {
    for (auto& root : r.roots) {
        if (root) mark_deleted(*root);
        root = std::make_shared<Node>();
    }
}

void load_locked(Registry& r);

void save_at_exit() {
    if (PlatformRegistrySave() != ERROR_SUCCESS && !reg().path_is_dir)  // that one was told at load
        std::fprintf(stderr, "tabulon: the registry could not be saved to %s\n", reg().path.c_str());
}

// Starts over from the file; the caller holds the lock. Empty trees are put in place before
// reading, so every early return leaves a usable registry. Problems with the file are reported on
// stderr, not to the caller.
void load_locked(Registry& r) {
    r.path = registry_file_path();
    r.dirty = false;
    r.file_was_bad = false;
    r.path_is_dir = false;
    fresh_roots(r);
    // Counted before the file is read, which is enough: whoever sees the new number must still
    // wait for the lock to query, and by then loading is finished.
    changed();
    r.loaded = true;
    // The flag survives reloads, so the hook is registered once per process.
    if (!r.exit_hook) {
        r.exit_hook = true;
        std::atexit(save_at_exit);
    }
    int fd = open(r.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is the normal first start and is passed over silently.
        if (errno != ENOENT)
            std::fprintf(stderr, "tabulon: cannot read the registry file %s: %s; starting with an empty registry\n",
                         r.path.c_str(), std::strerror(errno));
        return;
    }
    struct stat st;
    // Opening a directory for reading succeeds, so it has to be recognised here; otherwise the
    // failing read would make it look like a damaged file.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        std::fprintf(stderr, "tabulon: the registry file %s is a directory; the registry is neither read from it nor "
                             "saved to it\n", r.path.c_str());
        r.path_is_dir = true;
        return;
    }
    std::string text;
    char buf[65536];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(got));
    bool read_failed = got < 0;
    close(fd);
    std::string error;
    // Parsed into separate trees and moved over only after complete success, so a damaged file
    // contributes none of its keys.
    std::shared_ptr<Node> roots[kRootCount];
    for (auto& root : roots) root = std::make_shared<Node>();
    if (read_failed) error = "read error";
    if (read_failed || !parse(text, roots, error)) {
        std::fprintf(stderr, "tabulon: the registry file %s is damaged (%s); starting with an empty registry\n",
                     r.path.c_str(), error.c_str());
        r.file_was_bad = true;
        return;
    }
    for (int i = 0; i < kRootCount; ++i) r.roots[i] = roots[i];
}

// Writes a temporary file next to the real one and renames it over, so a reader finds either the
// old contents or the new, not a half-written file. On failure `dirty` stays set and a later save
// tries again. The caller holds the lock.
LSTATUS save_locked(Registry& r) {
    // Comes before the directory test, so a registry without changes reports success even where
    // nothing could be written.
    if (!r.loaded || !r.dirty) return ERROR_SUCCESS;
    if (r.path_is_dir) return ERROR_CANTWRITE;
    std::string text = serialise(r);
    if (!make_parent_dirs(r.path)) return ERROR_CANTWRITE;
    if (r.file_was_bad) {
        // Keep the damaged file for whoever wants to look at it.
        std::string keep = r.path + ".damaged";
        std::rename(r.path.c_str(), keep.c_str());
        r.file_was_bad = false;
    }
    static std::atomic<unsigned> counter{0};
    // The process id and a counter keep names apart between processes and between saves; O_EXCL
    // makes a clash fail instead of writing into a foreign file. Staying in the same directory
    // lets rename replace the target in one step.
    std::string tmp = r.path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return ERROR_CANTWRITE;
    const char* p = text.data();
    size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes is treated as failure too, since retrying it could loop forever.
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), r.path.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    r.dirty = false;
    return ERROR_SUCCESS;
}

// ---------------------------------------------------------------- handles and paths
bool is_predefined(HKEY h) { return h == HKEY_CLASSES_ROOT || h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_USER; }

// Turns requested access into the specific rights that later calls test. The view bits are
// dropped, because they choose a tree when opening and are not rights.
REGSAM plain_access(REGSAM sam) {
    REGSAM a = sam & ~REGSAM(KEY_WOW64_RES);
    if (a & (GENERIC_ALL | MAXIMUM_ALLOWED)) a |= kAllAccess;
    if (a & GENERIC_READ) a |= KEY_READ;
    if (a & GENERIC_WRITE) a |= KEY_WRITE;
    if (a & GENERIC_EXECUTE) a |= KEY_EXECUTE;
    return a;
}

// A resolved handle: the key, what it may do and the tree it belongs to.
struct Target {
    std::shared_ptr<Node> node;
    REGSAM access = 0;
    int root = 0;
};

// Turns a handle into its key, for nearly every call. The view matters only for a predefined
// handle: HKEY_LOCAL_MACHINE with KEY_WOW64_32KEY gives kLocalMachine32, while an opened handle
// stays in the tree it was opened in. Asking for both views at once is an error. The target shares
// ownership, so the node lives through the call even if it is removed.
LSTATUS resolve(Registry& r, HKEY h, REGSAM view_sam, Target& out) {
    if ((view_sam & KEY_WOW64_RES) == KEY_WOW64_RES) return ERROR_INVALID_PARAMETER;
    bool view32 = (view_sam & KEY_WOW64_32KEY) != 0;
    if (is_predefined(h)) {
        out.root = h == HKEY_CLASSES_ROOT    ? (view32 ? kClassesRoot32 : kClassesRoot64)
                 : h == HKEY_LOCAL_MACHINE ? (view32 ? kLocalMachine32 : kLocalMachine64)
                                           : kCurrentUser;
        out.node = r.roots[out.root];
        out.access = kAllAccess;
        return ERROR_SUCCESS;
    }
    auto it = r.handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == r.handles.end()) return ERROR_INVALID_HANDLE;
    if (it->second.node->deleted) return ERROR_KEY_DELETED;
    out.node = it->second.node;
    out.access = it->second.access;
    out.root = it->second.root;
    return ERROR_SUCCESS;
}

// Splits "a\\b\\c" into its parts; empty parts (doubled or edge separators) are skipped.
LSTATUS split_path(LPCWSTR sub, std::vector<std::wstring>& parts) {
    parts.clear();
    if (!sub) return ERROR_SUCCESS;
    std::wstring_view s(sub);
    size_t start = 0;
    // The bound includes s.size() so that an edge separator and an empty string end normally. For
    // "a\b" the parts are [0,1) and [2,3), then start becomes 4 and the loop ends. A null path
    // gives no parts, meaning the key itself.
    while (start <= s.size()) {
        size_t end = s.find(L'\\', start);
        if (end == std::wstring_view::npos) end = s.size();
        if (end > start) {
            if (end - start > kMaxKeyName) return ERROR_INVALID_PARAMETER;
            parts.emplace_back(s.substr(start, end - start));
        }
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

std::shared_ptr<Node> find_child(const Node& parent, const std::wstring& name) {
    auto it = parent.children.find(fold_upper(name));
    return it == parent.children.end() ? nullptr : it->second;
}

// Follows the parts down from `node`; without parts it returns the starting key, and null as soon
// as one part is missing.
std::shared_ptr<Node> walk(std::shared_ptr<Node> node, const std::vector<std::wstring>& parts) {
    for (const auto& part : parts) {
        node = find_child(*node, part);
        if (!node) return nullptr;
    }
    return node;
}

// Every open gets a number of its own, even for the same key, so each has its own rights and must
// be closed separately.
HKEY new_handle(Registry& r, std::shared_ptr<Node> node, REGSAM access, int root) {
    uintptr_t id = r.next_handle;
    r.next_handle += 8;
    r.handles.emplace(id, OpenKey{std::move(node), access, root});
    return reinterpret_cast<HKEY>(id);
}

// Takes a key and its subtree out of the tree. Erasing drops the parent's reference, so the caller
// must hold another one, or the last line would write to a destroyed node.
void detach(Node& node) {
    mark_deleted(node);
    if (node.parent) node.parent->children.erase(fold_upper(node.name));
    node.parent = nullptr;
}

// Takes the lock and loads the registry on first use.
struct Locked {
    Registry& r;
    std::lock_guard<std::mutex> guard;
    Locked() : r(reg()), guard(r.mu) {
        if (!r.loaded) load_locked(r);
    }
};

// A null name and an empty one both mean the key's unnamed value.
std::wstring value_name(LPCWSTR name) { return name ? std::wstring(name) : std::wstring(); }

}  // namespace

// ---------------------------------------------------------------- keys
STDAPI_(LSTATUS) RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD dwOptions, REGSAM samDesired,
                                 void*, PHKEY phkResult, DWORD* lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (!lpSubKey || (dwOptions & ~DWORD(REG_OPTION_VOLATILE))) return ERROR_INVALID_PARAMETER;
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, samDesired, t)) return s;
    std::vector<std::wstring> parts;
    if (LSTATUS s = split_path(lpSubKey, parts)) return s;
    // Check the whole path before changing anything.
    std::shared_ptr<Node> node = t.node;
    size_t existing = 0;
    // Finds how much of the path exists. For "A\B\C" with only A present, `existing` ends at 1,
    // `node` is A, and B and C are created below.
    for (; existing < parts.size(); ++existing) {
        auto next = find_child(*node, parts[existing]);
        if (!next) break;
        node = next;
    }
    bool creating = existing < parts.size();
    bool want_volatile = (dwOptions & REG_OPTION_VOLATILE) != 0;
    if (creating) {
        // The right is needed only when something is really created, and it is tested on the
        // handle the path starts from.
        if (!(t.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        if (node->is_volatile && !want_volatile) return ERROR_CHILD_MUST_BE_VOLATILE;
        for (size_t i = existing; i < parts.size(); ++i) {
            auto child = std::make_shared<Node>();
            child->name = parts[i];
            child->parent = node.get();
            // All keys made by one call get the same volatility, which keeps permanent keys from
            // ending up under volatile ones.
            child->is_volatile = want_volatile;
            node->children.emplace(fold_upper(parts[i]), child);
            node = child;
        }
        // Volatile keys are not written to the file, so they give no reason to save; changed()
        // still runs, as readers can see them.
        if (!want_volatile) l.r.dirty = true;
        changed();
    }
    *phkResult = new_handle(l.r, node, plain_access(samDesired), t.root);
    if (lpdwDisposition) *lpdwDisposition = creating ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// With a null or empty path this gives a second handle to the same key, possibly with other
// rights. The rights are those requested, not limited by those of hKey.
STDAPI_(LSTATUS) RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, samDesired, t)) return s;
    std::vector<std::wstring> parts;
    if (LSTATUS s = split_path(lpSubKey, parts)) return s;
    auto node = walk(t.node, parts);
    if (!node) return ERROR_FILE_NOT_FOUND;
    *phkResult = new_handle(l.r, node, plain_access(samDesired), t.root);
    return ERROR_SUCCESS;
}

STDAPI_(LSTATUS) RegCloseKey(HKEY hKey) {
    if (is_predefined(hKey)) return ERROR_SUCCESS;
    Locked l;
    // Goes to the table directly instead of through resolve, so a handle whose key was deleted can
    // still be closed. This may release the last reference to that key.
    return l.r.handles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace {
// Deletes one key without subkeys. An empty path means the key of hKey itself; that handle then
// reports ERROR_KEY_DELETED until it is closed.
LSTATUS delete_key(HKEY hKey, LPCWSTR lpSubKey, REGSAM view) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, view, t)) return s;
    std::vector<std::wstring> parts;
    if (LSTATUS s = split_path(lpSubKey, parts)) return s;
    auto node = walk(t.node, parts);
    if (!node) return ERROR_FILE_NOT_FOUND;
    // In a live tree only the roots have no parent.
    if (!node->parent) return ERROR_ACCESS_DENIED;  // a hive itself
    // The handle's DELETE right is asked for only when its own key goes; a named subkey is deleted
    // without that test.
    if (parts.empty() && !(t.access & DELETE)) return ERROR_ACCESS_DENIED;
    if (!node->children.empty()) return ERROR_ACCESS_DENIED;
    if (!node->is_volatile) l.r.dirty = true;
    detach(*node);
    changed();
    return ERROR_SUCCESS;
}
}  // namespace

STDAPI_(LSTATUS) RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return delete_key(hKey, lpSubKey, 0); }

STDAPI_(LSTATUS) RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD) {
    return delete_key(hKey, lpSubKey, samDesired);
}

// With a path, removes that key and everything below it. Without one, it empties the key of hKey
// but keeps the key and the handle.
STDAPI_(LSTATUS) RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, 0, t)) return s;
    std::vector<std::wstring> parts;
    if (LSTATUS s = split_path(lpSubKey, parts)) return s;
    if (parts.empty()) {
        const REGSAM needed = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE;
        if ((t.access & needed) != needed) return ERROR_ACCESS_DENIED;
        if (!t.node->children.empty() || !t.node->values.empty()) l.r.dirty = true;
        // Flagging must come before clear(), which may destroy the nodes. Deeper nodes keep their
        // parent pointers, but resolve refuses flagged keys, so these are not followed.
        for (auto& [name, child] : t.node->children) {
            mark_deleted(*child);
            child->parent = nullptr;
        }
        t.node->children.clear();
        t.node->values.clear();
        changed();
        return ERROR_SUCCESS;
    }
    auto node = walk(t.node, parts);
    if (!node) return ERROR_FILE_NOT_FOUND;
    l.r.dirty = true;
    detach(*node);
    changed();
    return ERROR_SUCCESS;
}

// Lists subkeys in the order of their upper-cased names. Adding or deleting a key shifts the
// indexes after it, so a caller that deletes while listing has to allow for that.
STDAPI_(LSTATUS) RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved,
                               LPWSTR lpClass, DWORD* lpcchClass, void* lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, 0, t)) return s;
    if (!(t.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (dwIndex >= t.node->children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = t.node->children.begin();
    std::advance(it, dwIndex);
    const std::wstring& name = it->second->name;
    // The size passed in counts the terminator, the one returned on success does not. "Soft" needs
    // room for 5: with 4 the call sets 5 and returns ERROR_MORE_DATA, with 5 it copies and sets 4.
    if (*lpcchName <= name.size()) {
        *lpcchName = DWORD(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    name.copy(lpName, name.size());
    lpName[name.size()] = 0;
    *lpcchName = DWORD(name.size());
    if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) std::memset(lpftLastWriteTime, 0, 8);
    return ERROR_SUCCESS;
}

STDAPI_(LSTATUS) RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, DWORD* lpcchClass, DWORD* lpReserved,
                                  DWORD* lpcSubKeys, DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen,
                                  DWORD* lpcValues, DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen,
                                  DWORD* lpcbSecurityDescriptor, void* lpftLastWriteTime) {
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, 0, t)) return s;
    if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    // Name lengths are in characters without the terminator, so a caller adds one for its buffer;
    // the data length is in bytes.
    size_t max_key = 0, max_name = 0, max_data = 0;
    for (const auto& [folded, child] : t.node->children) max_key = std::max(max_key, child->name.size());
    for (const Value& v : t.node->values) {
        max_name = std::max(max_name, v.name.size());
        max_data = std::max(max_data, v.data.size());
    }
    if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpcSubKeys) *lpcSubKeys = DWORD(t.node->children.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = DWORD(max_key);
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = DWORD(t.node->values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = DWORD(max_name);
    if (lpcbMaxValueLen) *lpcbMaxValueLen = DWORD(max_data);
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) std::memset(lpftLastWriteTime, 0, 8);
    return ERROR_SUCCESS;
}

// ---------------------------------------------------------------- values
STDAPI_(LSTATUS) RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                DWORD cbData) {
    if (!lpData && cbData > 0) return ERROR_INVALID_PARAMETER;
    std::wstring name = value_name(lpValueName);
    if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, 0, t)) return s;
    if (!(t.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // An existing value is replaced in place and keeps its position and the spelling of its name,
    // even if the caller writes it in another case.
    Value* v = t.node->find_value(name);
    if (!v) {
        t.node->values.push_back(Value{name, dwType, {}});
        v = &t.node->values.back();
    }
    v->type = dwType;
    v->data.assign(lpData, lpData + cbData);
    if (!t.node->is_volatile) l.r.dirty = true;
    changed();
    return ERROR_SUCCESS;
}

namespace {
// Without lpData only the size is reported, and without lpcbData only the type. For 10 bytes of
// data and a 4-byte buffer it copies nothing, sets 10 and returns ERROR_MORE_DATA; the type has
// been stored by then.
LSTATUS copy_data(const Value& v, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    if (lpType) *lpType = v.type;
    if (!lpcbData) return ERROR_SUCCESS;
    DWORD need = DWORD(v.data.size());
    if (lpData) {
        if (*lpcbData < need) {
            *lpcbData = need;
            return ERROR_MORE_DATA;
        }
        if (need) std::memcpy(lpData, v.data.data(), need);
    }
    *lpcbData = need;
    return ERROR_SUCCESS;
}
}  // namespace

STDAPI_(LSTATUS) RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                                  DWORD* lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, 0, t)) return s;
    if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    const Value* v = t.node->find_value(value_name(lpValueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    return copy_data(*v, lpType, lpData, lpcbData);
}

STDAPI_(LSTATUS) RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName,
                               DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, 0, t)) return s;
    if (!(t.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (dwIndex >= t.node->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = t.node->values[dwIndex];
    if (*lpcchValueName <= v.name.size()) {
        *lpcchValueName = DWORD(v.name.size() + 1);
        return ERROR_MORE_DATA;
    }
    // Both sizes are checked before anything is copied, so a call that fails for lack of room
    // leaves the name and data buffers as they were.
    if (lpData && *lpcbData < v.data.size()) {
        *lpcbData = DWORD(v.data.size());
        return ERROR_MORE_DATA;
    }
    v.name.copy(lpValueName, v.name.size());
    lpValueName[v.name.size()] = 0;
    *lpcchValueName = DWORD(v.name.size());
    return copy_data(v, lpType, lpData, lpcbData);
}

STDAPI_(LSTATUS) RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, 0, t)) return s;
    if (!(t.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    std::wstring name = value_name(lpValueName);
    auto& values = t.node->values;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (platform::internal::equal_nocase(it->name, name)) {
            values.erase(it);
            if (!t.node->is_volatile) l.r.dirty = true;
            changed();
            // Returns at once because erase has invalidated the iterator. Names are unique without
            // regard to case, so there is no second match.
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

// ---------------------------------------------------------------- the file
STDAPI_(LSTATUS) RegFlushKey(HKEY hKey) {
    Locked l;
    Target t;
    if (LSTATUS s = resolve(l.r, hKey, 0, t)) return s;
    return save_locked(l.r);
}

STDAPI_(LSTATUS) PlatformRegistrySave() {
    Locked l;
    return save_locked(l.r);
}

// Takes the lock itself, since Locked would load first and the file would then be read twice on
// first use. Changes not yet saved are discarded, and the result is success even when the file
// could not be read.
STDAPI_(LSTATUS) PlatformRegistryReload() {
    Registry& r = reg();
    std::lock_guard<std::mutex> guard(r.mu);
    load_locked(r);
    return ERROR_SUCCESS;
}

uint64_t platform::internal::registry_generation() noexcept {
    // Takes no lock and does not load the registry. The acquire pairs with the release in
    // changed().
    return g_generation.load(std::memory_order_acquire);
}

STDAPI_(DWORD) PlatformRegistryFilePath(LPSTR buffer, DWORD cch) {
    // The path is set by loading, so even this query may load the registry.
    Locked l;
    const std::string& p = l.r.path;
    if (buffer && cch > 0) {
        size_t n = std::min<size_t>(p.size(), cch - 1);
        std::memcpy(buffer, p.data(), n);
        buffer[n] = 0;
    }
    // Returns the full length without the terminator, so a result of cch or more means the text
    // was cut: a 30-character path with cch 10 copies 9 characters and returns 30.
    return DWORD(p.size());
}
