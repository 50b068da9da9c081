/*
 * Stores a string as scrambled printable text inside an element and reads it back. Writing goes
 * from UTF-16 to UTF-8 bytes, through ScramblePassword and back to a BSTR for the text node;
 * reading runs the same path in reverse. Both ask for the size with a first call that offers no
 * room, then call again with a buffer of that size. The child functions add finding or creating
 * the element and handling the caller's BSTR.
 */
#include "xml_dom_encrypted.h"

#include <string>
#include <vector>

#include "scramble.h"

namespace _xml_util {

using ATL::CComBSTR;
using ATL::CComPtr;

namespace {

// Passwords go through UTF-8 both ways, whatever code page the thread has.
constexpr UINT kScrambleCodePage = CP_UTF8;

// The explicit length keeps embedded zero characters and leaves the terminator out of the count.
// An empty text returns early because the conversion call fails on a length of 0.
std::string ToBytes(const wchar_t* text, size_t length) {
    if (length == 0) return std::string();
    if (length > size_t(INT32_MAX)) _com_issue_error(E_OUTOFMEMORY);
    int n = WideCharToMultiByte(kScrambleCodePage, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0) _com_issue_error(E_OUTOFMEMORY);
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(kScrambleCodePage, 0, text, int(length), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

CComBSTR FromBytes(const char* bytes, size_t length) {
    CComBSTR text;
    if (length == 0) {
        // Gives an empty string that is not NULL, so callers can tell it from no text.
        text = L"";
        return text;
    }
    if (length > size_t(INT32_MAX)) _com_issue_error(E_OUTOFMEMORY);
    int n = MultiByteToWideChar(kScrambleCodePage, 0, bytes, int(length), nullptr, 0);
    if (n <= 0) _com_issue_error(E_OUTOFMEMORY);
    text.Attach(SysAllocStringLen(nullptr, UINT(n)));
    if (!text) _com_issue_error(E_OUTOFMEMORY);
    MultiByteToWideChar(kScrambleCodePage, 0, bytes, int(length), text.m_str, n);
    return text;
}

}  // namespace

void SetElementEncryptedText(IXMLDOMElement* element, BSTR text) {
    const XmlNames& names = Names();
    SetAttribute(element, names.encrAlgo, names.encrAlgoValue);
    if (!text) return;
    RequireCharacters(text, SysStringLen(text));
    std::string bytes = ToBytes(text, SysStringLen(text));
    if (bytes.empty()) return;
    if (bytes.size() > ULONG(-1)) _com_issue_error(E_INVALIDARG);
    char probe = 0;
    ULONG size = 0;
    // The input is not empty here, so the call answers FALSE with the capacity needed, or with 0
    // when the header cannot hold the length.
    if (ScramblePassword(bytes.data(), ULONG(bytes.size()), &probe, &size) || size == 0)
        _com_issue_error(E_INVALIDARG);  // too long for the scrambled form
    std::vector<char> scrambled(size_t(size) + 1, '\0');
    ULONG written = size;
    if (!ScramblePassword(bytes.data(), ULONG(bytes.size()), scrambled.data(), &written)) _com_issue_error(E_OUTOFMEMORY);
    // Only the written characters count, as the size asked for is larger: 5 bytes ask for 16 and
    // fill 13. All are ASCII, so each becomes one wide character.
    CComBSTR printable = FromBytes(scrambled.data(), written);
    AppendTextNode(element, printable);
}

void GetElementEncryptedText(IXMLDOMElement* element, BSTR* text) {
    if (!text) _com_issue_error(E_POINTER);
    if (!element) return;
    CComPtr<IXMLDOMText> node = FirstTextChild(element);
    if (!node) return;
    CComBSTR data;
    CheckDomResult(node->get_data(&data), node);
    if (data.Length() == 0) return;
    std::string scrambled = ToBytes(data, data.Length());
    char probe = 0;
    ULONG size = 0;
    if (UnscramblePassword(scrambled.c_str(), ULONG(scrambled.size()), &probe, &size)) {
        // Nothing but an empty text fits in no room at all.
        CComBSTR empty(L"");
        // The new string exists before the old one is freed, so a failed allocation leaves *text
        // as it was.
        SysFreeString(*text);
        *text = empty.Detach();
        return;
    }
    if (size == 0) _com_issue_error(E_UNEXPECTED);
    // For a printable form of 5 bytes the first call asks for 8; the second sets written to 5, and
    // only those bytes are converted.
    std::vector<char> plain(size_t(size) + 1, '\0');
    ULONG written = size;
    if (!UnscramblePassword(scrambled.c_str(), ULONG(scrambled.size()), plain.data(), &written))
        _com_issue_error(E_UNEXPECTED);
    CComBSTR result = FromBytes(plain.data(), written);
    SysFreeString(*text);
    *text = result.Detach();
}

void WriteEncryptedStringChild(IXMLDOMNode* parent, const wchar_t* name, BSTR text, PersistenceContext* context) {
    if (!text && ContextOmitsEmptyValues(context)) return;
    CComPtr<IXMLDOMElement> child = CreateChildElement(parent, name);
    // Filling comes before appending, so when the scrambling raises an error the child has not yet
    // been appended.
    SetElementEncryptedText(child, text);
    AppendChildNode(parent, child);
}

void WriteEncryptedBstrChild(IXMLDOMNode* parent, const wchar_t* name, BSTR member, PersistenceContext* context) {
    WriteEncryptedStringChild(parent, name, member, context);
}

void ReadEncryptedStringChild(IXMLDOMNode* parent, const wchar_t* name, BSTR* text) {
    if (!text) _com_issue_error(E_POINTER);
    if (CComPtr<IXMLDOMElement> child = FindChildElement(parent, name)) GetElementEncryptedText(child, text);
}

void ReadEncryptedBstrChild(IXMLDOMNode* parent, const wchar_t* name, BSTR* member) {
    if (!member) _com_issue_error(E_POINTER);
    // Starts as NULL and stays so when there is no child or no text, which is how the member gets
    // cleared. An error raised while reading leaves the member unchanged.
    CComBSTR fresh;
    ReadEncryptedStringChild(parent, name, &fresh);
    SysFreeString(*member);
    *member = fresh.Detach();
}

}  // namespace _xml_util
