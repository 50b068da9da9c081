// Starting programs: posix_spawn with an argument vector, reaped by a waiter thread.
#include "platform/shell.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/oleauto.h"
#include "platform/registry.h"
#include "text_internal.h"

// Starts a program on behalf of ShellExecuteW callers. The file name is swapped for the
// registration tool if it names one, then resolved to an executable, and the parameter string is
// split into an argument vector for posix_spawn, with no shell in between. Checks on the verb,
// file and directory come before the spawn, so a bad request never creates a process. Failures go
// through one helper that sets the last error and returns the same code as the handle. A started
// child is handed to a detached thread that waits for it.
extern char** environ;

using platform::internal::equal_nocase;
using platform::internal::to_utf8;

namespace platform {
// Splits by the Windows quoting rules: blanks separate arguments outside quotes, and quotes may
// open or close in the middle of one. A pair of quotes alone yields an empty argument, and an
// unclosed quote runs to the end of the text.
std::vector<std::wstring> SplitCommandLine(std::wstring_view s) {
    std::vector<std::wstring> args;
    size_t i = 0;
    const size_t n = s.size();
    while (true) {
        while (i < n && (s[i] == L' ' || s[i] == L'\t')) ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        while (i < n) {
            wchar_t c = s[i];
            if (!quoted && (c == L' ' || c == L'\t')) break;
            if (c == L'\\') {
                size_t run = 0;
                while (i < n && s[i] == L'\\') {
                    ++run;
                    ++i;
                }
                if (i < n && s[i] == L'"') {
                    // Backslashes are special only before a quote, where each pair gives one.
                    // Three and a quote give one backslash and a literal quote; two and a quote
                    // give one backslash, and the quote then toggles grouping.
                    arg.append(run / 2, L'\\');
                    if (run % 2) {
                        arg += L'"';
                        ++i;
                    }
                    // an even run leaves the quote to group
                } else {
                    arg.append(run, L'\\');
                }
                continue;
            }
            if (c == L'"') {
                // Inside quotes a doubled quote is a literal one and grouping stays on, so "a""b"
                // becomes a"b.
                if (quoted && i + 1 < n && s[i + 1] == L'"') {
                    arg += L'"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}
}  // namespace platform

namespace {

// ShellExecuteW reports failure as a handle value of 32 or less, so the error code itself is cast
// to the handle.
HINSTANCE fail(int code) {
    SetLastError(DWORD(code));
    return reinterpret_cast<HINSTANCE>(intptr_t(code));
}

bool is_registration_tool(std::wstring_view file) {
    size_t cut = file.find_last_of(L"/\\");
    std::wstring_view base = cut == std::wstring_view::npos ? file : file.substr(cut + 1);
    return equal_nocase(base, L"regsvr32.exe") || equal_nocase(base, L"regsvr32");
}

// The environment variable wins, then a regsvr beside the library that holds ShellExecuteW, which
// dladdr finds from the function's own address. The bare name is the last resort and leaves
// resolve_program to search PATH.
std::string registration_tool() {
    if (const char* p = std::getenv("TABULON_REGSVR"); p && *p) return p;
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ShellExecuteW), &info) && info.dli_fname) {
        std::string lib = info.dli_fname;
        size_t slash = lib.find_last_of('/');
        if (slash != std::string::npos) return lib.substr(0, slash + 1) + "regsvr";
    }
    return "regsvr";
}

// The child changes directory before it executes the program, so a relative path would be looked
// up in the wrong place. If getcwd fails, the path stays relative.
std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// The program to run, or an SE_ERR_ code.
int resolve_program(const std::string& file, std::string& program) {
    std::vector<std::string> candidates;
    if (file.find('/') != std::string::npos) {
        candidates.push_back(absolute(file));
    } else if (const char* path = std::getenv("PATH")) {
        std::string list = path;
        size_t start = 0;
        // With "/a:/b" start goes 0, 3, 6; the last is past the size of 5 and ends the loop.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            std::string dir = list.substr(start, end - start);
            // An empty entry would mean the current directory: not searched.
            if (!dir.empty() && dir[0] == '/') candidates.push_back(dir + "/" + file);
            start = end + 1;
        }
    }
    // A match that can't be executed changes the error but doesn't stop the search, so a later
    // executable candidate still wins.
    int result = SE_ERR_FNF;
    for (const std::string& c : candidates) {
        struct stat st;
        if (stat(c.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) || access(c.c_str(), X_OK) != 0) {
            result = SE_ERR_NOASSOC;  // a document or a folder: nothing to open it with
            continue;
        }
        program = c;
        return 0;
    }
    return result;
}

// Without a wait the finished child would stay a zombie. The thread is detached so the caller
// doesn't block, and it copies pid because it outlives this call.
void reap(pid_t pid) {
    try {
        std::thread([pid] {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is left for the process to reap when it ends.
    }
}

}  // namespace

STDAPI_(HINSTANCE) ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                 LPCWSTR lpDirectory, INT) {
    if (lpOperation && *lpOperation && !equal_nocase(lpOperation, L"open")) return fail(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile) return fail(SE_ERR_FNF);
    std::string program;
    std::string file = is_registration_tool(lpFile) ? registration_tool() : to_utf8(lpFile);
    if (int code = resolve_program(file, program)) return fail(code);
    std::string directory;
    if (lpDirectory && *lpDirectory) {
        directory = to_utf8(lpDirectory);
        struct stat st;
        // Checked here to report a bad directory as such; a failed chdir during the spawn would
        // come back as an ordinary spawn error, such as ENOENT, and read as a missing program.
        if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(SE_ERR_PNF);
    }
    std::vector<std::string> args{program};
    if (lpParameters)
        for (const std::wstring& a : platform::SplitCommandLine(lpParameters)) args.push_back(to_utf8(a));
    std::vector<char*> argv;
    // These pointers refer to the strings in args, which must stay unchanged until posix_spawn
    // returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    PlatformRegistrySave();

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // The program starts with no blocked signals and default handling of the common ones.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Signals ignored by this process would otherwise stay ignored in the program after exec.
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGQUIT}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Neither signal set has any effect unless its flag is given.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The error is the return value, not errno.
    int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        return fail(err == ENOENT   ? SE_ERR_FNF
                    : err == EACCES ? SE_ERR_ACCESSDENIED
                    : err == ENOMEM ? SE_ERR_OOM
                                    : SE_ERR_NOASSOC);
    }
    reap(pid);
    // Any value above 32 means success; this one isn't a real module handle.
    return reinterpret_cast<HINSTANCE>(intptr_t(42));
}
