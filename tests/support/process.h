// Running a helper program from a test and waiting for it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

struct RunResult {
    int status = -1;  // exit status, or -1 when it did not run or end normally
    std::string output;  // stdout and stderr together, or stdout alone (Streams::Apart)
    std::string errors;  // stderr alone (Streams::Apart)
};

// Whether the program's standard error goes with its standard output or is kept apart.
enum class Streams { Together, Apart };

inline std::string temp_dir() {
    const char* d = std::getenv("TABULON_TEST_TMPDIR");
    return d ? d : "/tmp";
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// env: NAME=value settings that the program gets in place of the test's own (or beside them).
inline RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                     Streams streams = Streams::Together) {
    static int counter = 0;
    const std::string base = temp_dir() + "/run-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const std::string out = base + ".out", err = base + ".err";
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (streams == Streams::Apart)
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> settings = env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (const std::string& mine : env)
            replaced = replaced || s.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced) settings.push_back(s);
    }
    std::vector<char*> envp;
    for (auto& s : settings) envp.push_back(s.data());
    envp.push_back(nullptr);
    RunResult r;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int st = 0;
        while (waitpid(pid, &st, 0) < 0) {
        }
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.output = read_file(out);
    unlink(out.c_str());
    if (streams == Streams::Apart) {
        r.errors = read_file(err);
        unlink(err.c_str());
    }
    return r;
}

// Polls `done` until it holds or the time is up.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace test_support
