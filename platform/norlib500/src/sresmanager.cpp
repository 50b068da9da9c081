/*
 * Reads string collections from text files and looks their strings up by id and locale.
 * GetCollection checks the name, settles the directory and passes the full path to Load, which
 * parses the file into a nested map that is not changed afterwards. Lookups without an explicit
 * LCID use the top of the calling thread's locale stack, or the process default when that stack is
 * empty. The initialization count is kept apart: neither loading nor lookup consults it.
 */
#include "norlib500/sresmanager.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include "platform/loader.h"
#include "platform/oleauto.h"

namespace NorLib500 {

// ---------------------------------------------------------------- collection

ULONG SResCollection::AddRef() noexcept { return ULONG(InterlockedIncrement(&m_refs)); }

// The count is returned from the local n because the object may already be gone. Deleting fits
// because the private constructor is used only by Load, which allocates with new.
ULONG SResCollection::Release() noexcept {
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return ULONG(n);
}

// Counts texts, not ids: one id with three locales adds 3.
size_t SResCollection::GetCount() const noexcept {
    size_t n = 0;
    for (const auto& [id, texts] : m_strings) n += texts.size();
    return n;
}

bool SResCollection::LoadString(UINT id, SWCharString& out) const {
    return LoadString(id, SResManager::GetThreadLocale(), out);
}

// With texts for 0x0407 and 0, a request for 0x0C07 misses exactly, misses 0x07, then finds 0x0407
// in the loop. The LCID is taken as given: default-locale placeholders are not resolved here.
bool SResCollection::LoadString(UINT id, LCID lcid, SWCharString& out) const {
    auto it = m_strings.find(id);
    if (it == m_strings.end()) return false;
    const auto& texts = it->second;
    auto pick = [&](LCID key) {
        auto t = texts.find(key);
        if (t == texts.end()) return false;
        out = t->second;
        return true;
    };
    if (pick(lcid)) return true;
    const LCID language = lcid & 0x3FF;
    // Without language bits there is no language to match, so only the neutral text remains.
    if (language != 0) {
        if (pick(language)) return true;
        for (const auto& [key, text] : texts) {
            if (key != 0 && (key & 0x3FF) == language) {
                out = text;
                return true;
            }
        }
    }
    return pick(0);
}

SWCharString SResCollection::GetString(UINT id) const {
    SWCharString s;
    LoadString(id, s);
    return s;
}

namespace {
// Accepts digits only, no sign or blanks; an empty field fails, and so does a bare "0x", which is
// read as decimal and stops at the x.
bool parseNumber(const std::string& field, uint32_t& value) {
    size_t i = 0;
    unsigned base = 10;
    if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i >= field.size()) return false;
    uint64_t v = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
        else return false;
        v = v * base + d;
        // Checked after each digit, so v stays within 32 bits before the next multiplication and
        // the 64-bit value cannot wrap.
        if (v > 0xFFFFFFFFu) return false;
    }
    value = uint32_t(v);
    return true;
}

std::string unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        switch (s[i + 1]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // This continue belongs to the for loop and skips the extra step below, so only the
        // backslash is written now and the next character gets its own turn.
        default: out += s[i]; continue;  // an unknown escape stays as written
        }
        ++i;
    }
    return out;
}
}  // namespace

void SResCollection::parse(const std::string& content) {
    size_t pos = 0;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first id and make
    // that line fail to parse.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab1 = line.find('\t');
        if (tab1 == std::string::npos) continue;
        // Only the first two tabs separate fields; later ones belong to the text.
        const size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) continue;
        uint32_t id, lcid;
        if (!parseNumber(line.substr(0, tab1), id) || !parseNumber(line.substr(tab1 + 1, tab2 - tab1 - 1), lcid))
            continue;
        m_strings[id][lcid] = SWCharString(unescape(line.substr(tab2 + 1)).c_str());
    }
}

CSmartRefCountPtr<SResCollection> SResCollection::Load(const SWCharString& name, const SWCharString& path) {
    auto* raw = new (std::nothrow) SResCollection(name, path);
    CSmartRefCountPtr<SResCollection> coll(raw);
    // Null after a failed allocation; an empty path gives a collection that has its name but no
    // strings.
    if (!raw || path.empty()) return coll;
    const std::string narrowPath = path.ToNarrow();
    if (FILE* f = std::fopen(narrowPath.c_str(), "rb")) {
        std::string content;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
        std::fclose(f);
        // The only call of parse, made before the collection is handed out, so the const lookups
        // need no lock.
        raw->parse(content);
    }
    return coll;
}

// ---------------------------------------------------------------- manager

namespace {
// Guards g_initCount only; the default locale is atomic and each thread has its own locale stack.
std::mutex g_managerLock;
int g_initCount = 0;
std::atomic<LCID> g_defaultLocale{0x0409};
thread_local std::vector<LCID> t_locales;

// Applied when a locale is pushed, so a later SetDefaultLocale does not alter entries already on a
// stack, while threads with an empty stack follow it at once.
LCID resolve(LCID lcid) {
    return (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) ? g_defaultLocale.load() : lcid;
}

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

SWCharString moduleDirectory(HINSTANCE module) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut off, so it is treated like a failure.
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring p(path, n);
    size_t cut = p.find_last_of(L"/\\");
    if (cut == std::wstring::npos) return {};
    // The separator is kept, so GetCollection adds none.
    return SWCharString(p.substr(0, cut + 1));
}
}  // namespace

bool SResManager::Initialize() {
    std::lock_guard<std::mutex> lock(g_managerLock);
    ++g_initCount;
    return true;
}

bool SResManager::Terminate() {
    std::lock_guard<std::mutex> lock(g_managerLock);
    if (g_initCount == 0) return false;
    --g_initCount;
    return true;
}

bool SResManager::IsInitialized() {
    std::lock_guard<std::mutex> lock(g_managerLock);
    return g_initCount > 0;
}

bool SResManager::ThreadInitialize(LCID lcid) {
    t_locales.push_back(resolve(lcid));
    return true;
}

bool SResManager::ThreadUninitialize() {
    if (t_locales.empty()) return false;
    t_locales.pop_back();
    return true;
}

LCID SResManager::GetThreadLocale() { return t_locales.empty() ? g_defaultLocale.load() : t_locales.back(); }

void SResManager::SetDefaultLocale(LCID lcid) {
    // The placeholders are ignored because resolve answers with this value, which must itself be a
    // real locale.
    if (lcid != LOCALE_USER_DEFAULT && lcid != LOCALE_SYSTEM_DEFAULT) g_defaultLocale.store(lcid);
}

LCID SResManager::GetDefaultLocale() { return g_defaultLocale.load(); }

// Nothing is cached: each call builds a new collection. Name "strings" with directory "res" reads
// "res/strings.res".
CSmartRefCountPtr<SResCollection> SResManager::GetCollection(const wchar_t* name, const wchar_t* directory,
                                                             HINSTANCE module) {
    SWCharString collName(name);
    // The name picks a file in the directory and nothing else: no separators, no "..".
    bool nameOk = !collName.empty() && collName.str() != L"." && collName.str() != L"..";
    for (wchar_t c : collName.str()) nameOk = nameOk && !isSeparator(c) && c != 0;
    if (!nameOk) return SResCollection::Load(collName, SWCharString());

    SWCharString dir = (directory && *directory) ? SWCharString(directory) : moduleDirectory(module);
    if (dir.empty()) return SResCollection::Load(collName, SWCharString());
    if (!isSeparator(dir[dir.length() - 1])) dir += L'/';
    return SResCollection::Load(collName, dir + collName + SWCharString(L".res"));
}

}  // namespace NorLib500
