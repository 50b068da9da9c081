/*
 * Checks command-line splitting directly and ShellExecuteW by starting real child processes. The
 * fixture puts an output path in the environment, the argument dumper writes there what it was
 * started with, and the test polls for that file because the child runs on its own. TABULON_REGSVR
 * chooses the program that stands behind regsvr32; the last test leaves it unset and watches the
 * registry instead of the dump file.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/shell.h"
#include "process.h"
#include "registry_util.h"
#include "test_widget.h"

namespace {

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The returned HINSTANCE is a number, not a usable handle: above 32 means started, and the SE_ERR
// codes lie at or below 32.
intptr_t code(HINSTANCE h) { return reinterpret_cast<intptr_t>(h); }

TEST(SplitCommandLine, FollowsThePlatformQuotingRules) {
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> args;
    };
    // Backslashes are special only right before a quote: each pair becomes one, and an odd one
    // left over makes the quote literal. So three backslashes and a quote give one backslash and a
    // quote, while two before a letter both stay. Inside quotes, a doubled quote gives one quote.
    // An empty quoted pair still counts as an argument.
    const Case cases[] = {
        {L"", {}},
        {L"   \t ", {}},
        {L"a b\tc", {L"a", L"b", L"c"}},
        {L"  lead and trail  ", {L"lead", L"and", L"trail"}},
        {L"/s \"C:\\Program Files\\x.dll\"", {L"/s", L"C:\\Program Files\\x.dll"}},
        {L"\"a b\" c", {L"a b", L"c"}},
        {L"a\"b c\"d", {L"ab cd"}},
        {L"\"\"", {L""}},
        {L"a \"\" b", {L"a", L"", L"b"}},
        {L"\\\"quoted\\\"", {L"\"quoted\""}},
        {L"a\\\\b", {L"a\\\\b"}},
        {L"a\\\\\"b c\"", {L"a\\b c"}},
        {L"a\\\\\\\"b", {L"a\\\"b"}},
        {L"trailing\\", {L"trailing\\"}},
        {L"\"say \"\"hi\"\" now\"", {L"say \"hi\" now"}},
        {L"\"unterminated quote", {L"unterminated quote"}},
        {L"\u00fcber \"\U0001F600 x\"", {L"\u00fcber", L"\U0001F600 x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << ::testing::PrintToString(std::wstring(c.line));
}

// Reads what the argument dumper wrote: its working directory, then its arguments.
std::vector<std::string> dumped(const std::string& file) {
    std::string text = test_support::read_file(file);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        // Entries end with a NUL, so an empty argument survives as an empty string. In "/w\0one\0"
        // the first NUL is at 2 and the next entry starts at 3.
        size_t nul = text.find('\0', start);
        parts.push_back(text.substr(start, nul - start));
        start = nul + 1;
    }
    return parts;
}

// No child of this process is left unreaped.
bool no_zombie_children() {
    DIR* proc = opendir("/proc");
    if (!proc) return true;
    bool none = true;
    const std::string me = std::to_string(getpid());
    while (dirent* e = readdir(proc)) {
        std::string stat = test_support::read_file(std::string("/proc/") + e->d_name + "/stat");
        // The command name sits in parentheses and may itself hold spaces or ')', so the last ')'
        // is the anchor. In "42 (a b) Z 7 ..." the state is two characters after it and the parent
        // id starts four after it.
        size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size()) continue;
        char state = stat[close + 2];
        std::string rest = stat.substr(close + 4);
        std::string ppid = rest.substr(0, rest.find(' '));
        if (ppid == me && state == 'Z') none = false;
    }
    closedir(proc);
    return none;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        out_ = test_support::temp_dir() + "/argdump-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A file left by an earlier run would end the wait at once with old arguments.
        unlink(out_.c_str());
        setenv("TABULON_TEST_ARGDUMP", out_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TABULON_TEST_ARGDUMP");
        unsetenv("TABULON_REGSVR");
    }
    std::vector<std::string> wait_for_dump() {
        EXPECT_TRUE(test_support::eventually([&] { return access(out_.c_str(), F_OK) == 0; })) << "the program never ran";
        auto parts = dumped(out_);
        // Removing the file lets one test start several programs in turn; otherwise the next wait
        // would read the previous dump.
        unlink(out_.c_str());
        return parts;
    }
    std::string out_;
};

TEST_F(ShellTest, TheRegistrationToolIsStartedWithArgumentsThatHoldSpacesAndQuotes) {
    setenv("TABULON_REGSVR", TEST_ARGDUMP, 1);
    struct Case {
        const wchar_t* file;
        const wchar_t* parameters;
        std::vector<std::string> args;
    };
    // Letter case, directory and the .exe ending vary, yet each name reaches the tool set above.
    // In the last case $(...) and ; arrive as plain text, as they would not if a shell read the
    // parameters.
    const Case cases[] = {
        {L"REGSVR32.EXE", L"/s \"/opt/with space/it's \\\"q\\\".so\"", {"/s", "/opt/with space/it's \"q\".so"}},
        {L"regsvr32.exe", L"/u /s x", {"/u", "/s", "x"}},
        {L"C:\\Windows\\System32\\RegSvr32.exe", L"a", {"a"}},
        {L"/usr/bin/regsvr32", nullptr, {}},
        {L"RegSvr32", L"\"$(touch /tmp/x)\" ; rm -rf /", {"$(touch /tmp/x)", ";", "rm", "-rf", "/"}},
    };
    for (const Case& c : cases) {
        HINSTANCE h = ShellExecuteW(nullptr, nullptr, c.file, c.parameters, nullptr, 0);
        ASSERT_GT(code(h), 32) << ::testing::PrintToString(std::wstring(c.file));
        auto parts = wait_for_dump();
        ASSERT_FALSE(parts.empty());
        // The first part is the working directory, so the arguments start at the second.
        EXPECT_EQ(std::vector<std::string>(parts.begin() + 1, parts.end()), c.args)
            << ::testing::PrintToString(std::wstring(c.parameters ? c.parameters : L""));
    }
    // An exited child stays a zombie until its parent waits for it, which may come slightly after
    // its output appears, hence the polling.
    EXPECT_TRUE(test_support::eventually(no_zombie_children)) << "children are reaped";
}

TEST_F(ShellTest, RunsInTheDirectoryGiven) {
    std::string dir = test_support::temp_dir() + "/work dir";
    mkdir(dir.c_str(), 0700);
    HINSTANCE h = ShellExecuteW(nullptr, L"open", wide(TEST_ARGDUMP).c_str(), L"one", wide(dir).c_str(), 0);
    ASSERT_GT(code(h), 32);
    auto parts = wait_for_dump();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], dir);
    EXPECT_EQ(parts[1], "one");
}

TEST_F(ShellTest, Failures) {
    std::string text_file = test_support::temp_dir() + "/document.txt";
    FILE* f = std::fopen(text_file.c_str(), "w");
    std::fputs("text\n", f);
    std::fclose(f);
    struct Case {
        const char* what;
        const wchar_t* verb;
        std::wstring file;
        const wchar_t* directory;
        intptr_t expected;
    };
    // A path that exists but can't be run gives SE_ERR_NOASSOC, and one that isn't found gives
    // SE_ERR_FNF. The verb and directory cases name a program that does exist, so only the verb or
    // the directory can be the cause.
    const Case cases[] = {
        {"another verb", L"print", wide(TEST_ARGDUMP), nullptr, SE_ERR_NOASSOC},
        {"no file", nullptr, L"", nullptr, SE_ERR_FNF},
        {"a missing file", nullptr, L"/nonexistent/program", nullptr, SE_ERR_FNF},
        {"a name on no PATH entry", nullptr, L"no-such-program-anywhere", nullptr, SE_ERR_FNF},
        {"a document", nullptr, wide(text_file), nullptr, SE_ERR_NOASSOC},
        {"a folder", nullptr, wide(test_support::temp_dir()), nullptr, SE_ERR_NOASSOC},
        {"a missing directory", nullptr, wide(TEST_ARGDUMP), L"/nonexistent/dir", SE_ERR_PNF},
    };
    for (const Case& c : cases) EXPECT_EQ(code(ShellExecuteW(nullptr, c.verb, c.file.c_str(), nullptr, c.directory, 0)), c.expected) << c.what;
    EXPECT_EQ(code(ShellExecuteW(nullptr, nullptr, nullptr, nullptr, nullptr, 0)), SE_ERR_FNF);
    // An override naming a missing program is reported as an error, with no fallback to another
    // tool.
    setenv("TABULON_REGSVR", "/nonexistent/regsvr", 1);
    EXPECT_EQ(code(ShellExecuteW(nullptr, nullptr, L"REGSVR32.EXE", L"/s x", nullptr, 0)), SE_ERR_FNF);
    EXPECT_EQ(access(out_.c_str(), F_OK), -1) << "nothing ran";
}

TEST_F(ShellTest, TheRealToolBesideThePlatformLibraryRegistersAModuleWhosePathHasSpaces) {
    PlatformRegistryReload();
    test_support::clear_registry();
    std::string dir = test_support::temp_dir() + "/a dir with spaces";
    mkdir(dir.c_str(), 0700);
    std::string module = dir + "/the module.so";
    {
        // The enclosing block closes both streams, so the copy is fully written before the tool
        // loads it.
        std::ifstream in(TEST_COM_MODULE, std::ios::binary);
        std::ofstream out(module, std::ios::binary);
        out << in.rdbuf();
    }
    // Changes made before the start are saved for the tool to see.
    ASSERT_EQ(test_support::put_sz(HKEY_CURRENT_USER, L"Before", nullptr, L"kept"), ERROR_SUCCESS);
    // Without the quotes the path would split at its spaces into several arguments.
    std::wstring parameters = L"/s \"" + wide(module) + L"\"";
    HINSTANCE h = ShellExecuteW(nullptr, nullptr, L"REGSVR32.EXE", parameters.c_str(), nullptr, SW_HIDE);
    ASSERT_GT(code(h), 32);
    const std::wstring server = std::wstring(L"CLSID\\") + TEST_WIDGET_CLSID_TEXT + L"\\InprocServer32";
    EXPECT_TRUE(test_support::eventually([&] {
        // The tool changes the registry from its own process, and a successful start doesn't mean
        // it has finished, so each poll reloads before looking.
        PlatformRegistryReload();
        return test_support::get_sz(HKEY_CLASSES_ROOT, server.c_str(), nullptr) == wide(module);
    }));
    // The earlier value must outlast both the tool's changes and the reloads here.
    EXPECT_EQ(test_support::get_sz(HKEY_CURRENT_USER, L"Before", nullptr), L"kept");
    EXPECT_TRUE(test_support::eventually(no_zombie_children));
}

}  // namespace
