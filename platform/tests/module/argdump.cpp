// Writes its working directory and arguments, NUL-separated, to the file named by
// TABULON_TEST_ARGDUMP (written to a temporary name first, so a reader sees all or nothing).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("TABULON_TEST_ARGDUMP");
    if (!out) return 2;
    std::string tmp = std::string(out) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return 3;
    char cwd[PATH_MAX];
    std::fputs(getcwd(cwd, sizeof cwd) ? cwd : "?", f);
    std::fputc(0, f);
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc(0, f);
    }
    std::fclose(f);
    return std::rename(tmp.c_str(), out) == 0 ? 0 : 4;
}
