// Resource collections and the resource manager.
//
// A collection named N is read from the text file "N.res" in the directory given to GetCollection
// (or, when none is given, in the directory of the module's file). The file is UTF-8, one string
// per line:
//
//     <id> TAB <lcid> TAB <text>
//
// id is a decimal number; lcid is a decimal number or a hexadecimal one written with "0x"
// (0 = neutral); the text runs to the end of the line and may use the escapes \t \n \r \\.
// Blank lines and lines starting with '#' are skipped, so are lines that do not parse; a later
// line for the same id and lcid replaces an earlier one. A missing or unreadable file gives an
// empty collection.
//
// A string is looked up in the thread's resource locale: the exact LCID first, then the locale's
// language without sub-language (lcid & 0x3FF), then any locale of the same language (lowest
// LCID first), then the neutral string.
#pragma once

#include <map>
#include <vector>

#include "norlib500/smartptr.h"
#include "norlib500/swcharstring.h"

namespace NorLib500 {

class NORLIB_API SResCollection {
public:
    SResCollection(const SResCollection&) = delete;
    SResCollection& operator=(const SResCollection&) = delete;

    ULONG AddRef() noexcept;
    ULONG Release() noexcept;

    // The string in the calling thread's resource locale; false (out untouched) when absent.
    bool LoadString(UINT id, SWCharString& out) const;
    bool LoadString(UINT id, LCID lcid, SWCharString& out) const;
    // The same, empty when absent.
    SWCharString GetString(UINT id) const;

    size_t GetCount() const noexcept;
    bool IsEmpty() const noexcept { return GetCount() == 0; }
    const SWCharString& GetName() const noexcept { return m_name; }
    // The file the collection was read from (empty when the name was refused).
    const SWCharString& GetPath() const noexcept { return m_path; }

    // Reads a collection from its file; used by the manager and handy for tools.
    static CSmartRefCountPtr<SResCollection> Load(const SWCharString& name, const SWCharString& path);

private:
    SResCollection(SWCharString name, SWCharString path) : m_name(std::move(name)), m_path(std::move(path)) {}
    ~SResCollection() = default;
    void parse(const std::string& content);

    LONG m_refs = 0;
    SWCharString m_name;
    SWCharString m_path;
    // id -> (lcid -> text)
    std::map<UINT, std::map<LCID, SWCharString>> m_strings;
};

class NORLIB_API SResManager {
public:
    // Counted: every Initialize needs its Terminate; Terminate without Initialize answers false.
    static bool Initialize();
    static bool Terminate();
    static bool IsInitialized();

    // Per-thread resource locale, nested: each ThreadInitialize pushes a locale that the matching
    // ThreadUninitialize pops. LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT stand for the
    // default locale. ThreadUninitialize without ThreadInitialize answers false.
    static bool ThreadInitialize(LCID lcid);
    static bool ThreadUninitialize();
    static LCID GetThreadLocale();

    // The locale of threads that pushed none (0x0409 until changed).
    static void SetDefaultLocale(LCID lcid);
    static LCID GetDefaultLocale();

    // The collection `name` from `directory`, or from the directory of `module` (NULL: the
    // executable) when directory is NULL or empty. Never NULL except when out of memory; a name
    // with a path separator or a missing file gives an empty collection.
    static CSmartRefCountPtr<SResCollection> GetCollection(const wchar_t* name, const wchar_t* directory,
                                                           HINSTANCE module);
};

}  // namespace NorLib500
