// Starting programs the way the shell does, for what the module needs of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

// ShellExecuteW failures (the answer, cast to an integer, is one of these or 0).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Starts lpFile with lpParameters split into arguments by the command-line quoting rules of the
// platform (never through a command interpreter) in lpDirectory (the current one when NULL or
// empty), does not wait for it, and answers a value above 32 once it runs. Only programs start:
// the verb must be NULL, empty or "open" and the file an executable (SE_ERR_NOASSOC otherwise); a
// bare name is looked for along PATH. "REGSVR32.EXE" (any case, with or without a directory or the
// extension) starts our registration tool: the program named by the environment setting
// TABULON_REGSVR, else "regsvr" beside the platform library. The registry is saved first, so the
// program sees the changes made so far. The show state is not used.
STDAPI_(HINSTANCE) ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                 LPCWSTR lpDirectory, INT nShowCmd);

namespace platform {
// Splits a parameter string into arguments: blanks and tabs separate them; double quotes group;
// 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n backslashes
// and a literal quote; other backslashes are literal; "" inside a quoted part is a literal quote.
PLATFORM_API std::vector<std::wstring> SplitCommandLine(std::wstring_view parameters);
}  // namespace platform
