// Names of the platform's HRESULTs, and the one-line form of a code that programs show people.
#include "platform/hresult_name.h"

#include <cstdio>
#include <iterator>

#include "platform/com.h"
#include "platform/message.h"
#include "platform/oleauto.h"
#include "platform/xmldom.h"

namespace {

// Codes are kept unsigned, the same form PlatformHresultName converts its argument to before
// comparing.
struct Name {
    uint32_t code;
    const char* name;
};

// Spelled through the defines themselves, so that a name cannot drift from its value.
#define NAMED(code) {uint32_t(code), #code}
// Stores the wrapped value but keeps the spelling of the argument: ERROR_FILE_NOT_FOUND, which is
// 2, gives 0x80070002 and the text "HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)".
#define NAMED_WIN32(error) {uint32_t(HRESULT_FROM_WIN32(error)), "HRESULT_FROM_WIN32(" #error ")"}

// Searched from the front, so when two entries have the same value the earlier name is the one
// reported. Keep a code's preferred name ahead of its wrapped Win32 form.
constexpr Name kNames[] = {
    NAMED(S_OK), NAMED(S_FALSE),
    NAMED(E_NOTIMPL), NAMED(E_NOINTERFACE), NAMED(E_POINTER), NAMED(E_ABORT), NAMED(E_FAIL), NAMED(E_UNEXPECTED),
    NAMED(E_ACCESSDENIED), NAMED(E_HANDLE), NAMED(E_OUTOFMEMORY), NAMED(E_INVALIDARG),
    NAMED(CLASS_E_NOAGGREGATION), NAMED(CLASS_E_CLASSNOTAVAILABLE),
    NAMED(REGDB_E_READREGDB), NAMED(REGDB_E_WRITEREGDB), NAMED(REGDB_E_KEYMISSING), NAMED(REGDB_E_INVALIDVALUE),
    NAMED(REGDB_E_CLASSNOTREG), NAMED(REGDB_E_IIDNOTREG),
    NAMED(SELFREG_E_TYPELIB), NAMED(SELFREG_E_CLASS),
    NAMED(CO_E_NOTINITIALIZED), NAMED(CO_E_ALREADYINITIALIZED), NAMED(CO_E_CANTDETERMINECLASS),
    NAMED(CO_E_CLASSSTRING), NAMED(CO_E_IIDSTRING), NAMED(CO_E_APPNOTFOUND), NAMED(CO_E_DLLNOTFOUND),
    NAMED(CO_E_ERRORINDLL), NAMED(CO_E_NOTSUPPORTED), NAMED(CO_E_OBJNOTREG), NAMED(RPC_E_CHANGED_MODE),
    NAMED(DISP_E_UNKNOWNINTERFACE), NAMED(DISP_E_MEMBERNOTFOUND), NAMED(DISP_E_PARAMNOTFOUND),
    NAMED(DISP_E_TYPEMISMATCH), NAMED(DISP_E_UNKNOWNNAME), NAMED(DISP_E_NONAMEDARGS), NAMED(DISP_E_BADVARTYPE),
    NAMED(DISP_E_EXCEPTION), NAMED(DISP_E_OVERFLOW), NAMED(DISP_E_BADINDEX), NAMED(DISP_E_UNKNOWNLCID),
    NAMED(DISP_E_ARRAYISLOCKED), NAMED(DISP_E_BADPARAMCOUNT), NAMED(DISP_E_PARAMNOTOPTIONAL),
    NAMED(DISP_E_BADCALLEE), NAMED(DISP_E_NOTACOLLECTION), NAMED(DISP_E_DIVBYZERO),
    NAMED(TYPE_E_REGISTRYACCESS), NAMED(TYPE_E_LIBNOTREGISTERED), NAMED(TYPE_E_INVALIDSTATE),
    NAMED(TYPE_E_ELEMENTNOTFOUND), NAMED(TYPE_E_CANTLOADLIBRARY),
    NAMED(XML_E_EMPTY_DOCUMENT), NAMED(XML_E_MULTIPLE_ROOTS), NAMED(XML_E_TEXT_AT_TOP_LEVEL),
    NAMED(XML_E_BAD_MARKUP), NAMED(XML_E_BAD_START_TAG), NAMED(XML_E_BAD_ATTRIBUTE), NAMED(XML_E_BAD_END_TAG),
    NAMED(XML_E_TAG_MISMATCH), NAMED(XML_E_UNCLOSED_ELEMENT), NAMED(XML_E_BAD_COMMENT), NAMED(XML_E_BAD_CDATA),
    NAMED(XML_E_BAD_PI), NAMED(XML_E_BAD_TEXT), NAMED(XML_E_DTD_PROHIBITED), NAMED(XML_E_UNDEFINED_ENTITY),
    NAMED(XML_E_BAD_REFERENCE), NAMED(XML_E_INVALID_CHARACTER), NAMED(XML_E_INVALID_UTF8),
    NAMED(XML_E_DUPLICATE_ATTRIBUTE), NAMED(XML_E_TOO_DEEP), NAMED(XML_E_MISPLACED_DECLARATION),
    NAMED(XML_E_UNSUPPORTED_ENCODING), NAMED(XML_E_INTERNAL),
    // Win32 codes carried as HRESULTs (those above with a name of their own come first).
    NAMED_WIN32(ERROR_FILE_NOT_FOUND), NAMED_WIN32(ERROR_PATH_NOT_FOUND),
    NAMED_WIN32(ERROR_NOT_ENOUGH_MEMORY), NAMED_WIN32(ERROR_INSUFFICIENT_BUFFER), NAMED_WIN32(ERROR_MOD_NOT_FOUND),
    NAMED_WIN32(ERROR_PROC_NOT_FOUND), NAMED_WIN32(ERROR_MORE_DATA), NAMED_WIN32(ERROR_NO_MORE_ITEMS),
    NAMED_WIN32(ERROR_MR_MID_NOT_FOUND), NAMED_WIN32(ERROR_BADKEY), NAMED_WIN32(ERROR_CANTOPEN),
    NAMED_WIN32(ERROR_CANTREAD), NAMED_WIN32(ERROR_CANTWRITE), NAMED_WIN32(ERROR_KEY_DELETED),
    NAMED_WIN32(ERROR_RESOURCE_LANG_NOT_FOUND),
};

#undef NAMED
#undef NAMED_WIN32

// The system's message without its line break, "" when it has none.
std::string SystemMessage(HRESULT hr) {
    // Starts null so that the LocalFree below has a valid argument even if the call stores
    // nothing.
    LPWSTR text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, DWORD(hr), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string out;
    // Only the count is lowered and the buffer stays as it is: "Access was denied.\r\n" goes from
    // 20 characters to 18.
    if (n > 0 && text) {
        while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n')) --n;
        // The first call measures and the second writes. Since n is passed explicitly, the byte
        // count has no terminator in it and the string gets exactly the size of the text.
        int bytes = WideCharToMultiByte(CP_UTF8, 0, text, INT(n), nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            out.resize(size_t(bytes));
            WideCharToMultiByte(CP_UTF8, 0, text, INT(n), out.data(), bytes, nullptr, nullptr);
        }
    }
    // Reached with or without a message, as the block is ours to free once the text has been
    // copied out.
    LocalFree(text);
    return out;
}

}  // namespace

// Returns a string literal from the table, which the caller must not free, or null for a code that
// is not listed.
STDAPI_(LPCSTR) PlatformHresultName(HRESULT hr) {
    for (const Name& n : kNames)
        if (n.code == uint32_t(hr)) return n.name;
    return nullptr;
}

// Joins code, name and message, leaving out the parts it lacks. E_ACCESSDENIED without detail
// gives "0x80070005 E_ACCESSDENIED: Access was denied."; a code with neither name nor message
// gives just the hex digits.
std::string DescribeHresult(HRESULT hr, const std::string& detail) {
    // The text takes 11 bytes: "0x", eight digits and the terminator.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", unsigned(uint32_t(hr)));
    std::string out = code;
    // The name pointer is null for an unlisted code and must be tested before it is appended.
    if (LPCSTR name = PlatformHresultName(hr)) out.append(" ").append(name);
    // A success has no message worth reading: S_OK's "The operation succeeded." and, worse, the
    // Win32 text of code 1 for S_FALSE.
    const std::string said = !detail.empty() ? detail : FAILED(hr) ? SystemMessage(hr) : std::string();
    // A caller's detail replaces the system text and is shown even for a success code.
    if (!said.empty()) out.append(": ").append(said);
    return out;
}
