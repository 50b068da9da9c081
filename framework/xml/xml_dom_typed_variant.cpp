/*
 * Stores a VARIANT in a DOM element as a type attribute plus text, and rebuilds it from them.
 * SetElementTypedValue and GetElementTypedValue split values three ways: objects go through
 * WriteObjectElement and ReadObjectElement, dates use their own text form, and the rest is
 * converted to and from a string under kXmlLcid, so both directions agree on number format. The
 * child functions wrap these two for a named child of a parent. Failures of reading or writing are
 * raised, while the date helpers report them by return value.
 */
#include "xml_dom_typed_variant.h"

#include <cstdint>
#include <cwchar>

#include "koformat_x.h"

namespace _xml_util {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

namespace {

struct TypeName {
    const wchar_t* name;
    // Several types share a name when written, so the original type may widen on reading: a VT_I2
    // comes back as VT_I4, a VT_R4 as VT_R8, a VT_DISPATCH as VT_UNKNOWN.
    VARTYPE readAs;
};

constexpr TypeName kTypeNames[] = {
    {L"Nothing", VT_EMPTY}, {L"Null", VT_NULL},    {L"Integer", VT_I4}, {L"Double", VT_R8},
    {L"Currency", VT_CY},   {L"DateTime", VT_DATE}, {L"String", VT_BSTR}, {L"Object", VT_UNKNOWN},
    {L"Boolean", VT_BOOL},  {L"Decimal", VT_DECIMAL},
};

// The element's first child text, or NULL when it has none or an empty one.
CComBSTR FirstText(IXMLDOMElement* element) {
    CComBSTR data;
    if (CComPtr<IXMLDOMText> text = FirstTextChild(element)) CheckDomResult(text->get_data(&data), text);
    // Empty leaves a NULL string, so callers can test the result alone and treat an empty text
    // like a missing one.
    if (data.Length() == 0) data.Empty();
    return data;
}

}  // namespace

// NULL means the type cannot be written, as for arrays and by-reference values. VT_DATE also gives
// NULL, since SetElementTypedValue handles dates before asking for a name.
const wchar_t* VariantTypeName(const VARIANT& value) noexcept {
    switch (value.vt) {
    case VT_EMPTY: return L"Nothing";
    case VT_NULL: return L"Null";
    case VT_UI4:
        // Read back as a 32-bit signed integer, a larger value would make the document unloadable.
        return value.ulVal > uint32_t(INT32_MAX) ? L"Double" : L"Integer";
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4: return L"Integer";
    case VT_R4:
    case VT_R8: return L"Double";
    case VT_CY: return L"Currency";
    case VT_BSTR: return L"String";
    case VT_DISPATCH:
    case VT_UNKNOWN: return L"Object";
    case VT_BOOL: return L"Boolean";
    case VT_DECIMAL: return L"Decimal";
    default: return nullptr;
    }
}

// The case of the name is ignored; a NULL or unknown name raises E_UNEXPECTED.
VARTYPE VariantTypeFromName(const wchar_t* name) {
    if (name)
        for (const TypeName& t : kTypeNames)
            if (_wcsicmp(name, t.name) == 0) return t.readAs;
    _com_issue_error(E_UNEXPECTED);
}

bool FormatXmlDate(DATE date, wchar_t* buffer, size_t size) noexcept {
    SYSTEMTIME st{};
    if (!buffer || size == 0 || !VariantTimeToSystemTime(date, &st)) return false;
    // Fields are not zero-padded: 5 March 2024, 07:04:09 becomes 2024-3-5T7:4:9.0.
    int n = std::swprintf(buffer, size, L"%d-%u-%uT%u:%u:%u.%u", int(st.wYear), unsigned(st.wMonth), unsigned(st.wDay),
                          unsigned(st.wHour), unsigned(st.wMinute), unsigned(st.wSecond), unsigned(st.wMilliseconds));
    return n > 0 && size_t(n) < size;
}

HRESULT ParseXmlDate(const wchar_t* text, DATE* date) noexcept {
    if (!date) return E_POINTER;
    DATE parsed = 0;
    // Every parse failure gives the same code, and *date keeps its old value.
    if (!text || FAILED(ParseDateTime(0, text, &parsed))) return DISP_E_TYPEMISMATCH;
    *date = parsed;
    return S_OK;
}

void SetElementTypedValue(IXMLDOMElement* element, const VARIANT& value, PersistenceContext* context) {
    if (!element) _com_issue_error(E_POINTER);
    const XmlNames& names = Names();
    switch (value.vt) {
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        SetAttribute(element, names.variantType, L"Object");
        IUnknown* object = value.vt == VT_UNKNOWN ? value.punkVal : value.pdispVal;
        CComPtr<ISPersistXml> persist;
        if (object && FAILED(object->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&persist))))
            persist.Release();
        // A NULL object, or one without ISPersistXml, leaves just the type attribute; it reads
        // back as VT_EMPTY.
        WriteObjectElement(element, persist, context);
        return;
    }
    case VT_DATE: {
        wchar_t buffer[64];
        // A date without calendar form would otherwise be written as an arbitrary one.
        if (!FormatXmlDate(value.date, buffer, 64)) _com_issue_error(DISP_E_OVERFLOW);
        // Dates are marked by xsi:type instead of the variant type attribute, which the reader
        // checks first.
        SetAttribute(element, names.xsiType, names.dateTime);
        CComBSTR text(buffer);
        AppendTextNode(element, text);
        return;
    }
    default: {
        // Checks, conversion and naming all come before the first change, so a value refused here
        // leaves the element untouched.
        RequireXmlText(value);
        CComVariant text;
        if (value.vt == VT_R4) {
            // As the double it is: read back as one, it then equals the float.
            CComVariant wide(double(value.fltVal));
            CheckResult(VariantChangeTypeEx(&text, &wide, kXmlLcid, 0, VT_BSTR));
        } else if (value.vt != VT_EMPTY && value.vt != VT_NULL) {
            CheckResult(VariantChangeTypeEx(&text, &value, kXmlLcid, 0, VT_BSTR));
        }
        const wchar_t* name = VariantTypeName(value);
        if (!name) _com_issue_error(E_UNEXPECTED);
        SetAttribute(element, names.variantType, name);
        if (text.vt == VT_BSTR) AppendTextNode(element, text.bstrVal);
        return;
    }
    }
}

void GetElementTypedValue(IXMLDOMElement* element, VARIANT* value, PersistenceContext* context) {
    if (!value) _com_issue_error(E_POINTER);
    CComVariant result;
    if (element) {
        const XmlNames& names = Names();
        // Stands when neither attribute names a type.
        VARTYPE target = VT_NULL;
        CComVariant typeName = GetAttribute(element, names.variantType);
        if (typeName.vt == VT_BSTR) {
            target = VariantTypeFromName(typeName.bstrVal);
        } else {
            CComVariant xsiType = GetAttribute(element, names.xsiType);
            if (xsiType.vt == VT_BSTR && xsiType.bstrVal && _wcsicmp(xsiType.bstrVal, L"dateTime") == 0) target = VT_DATE;
        }

        if (target == VT_UNKNOWN) {
            CComPtr<ISPersistXml> object = ReadObjectElement(element, context);
            if (object) {
                IUnknown* unknown = nullptr;
                CheckResult(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
                result.vt = VT_UNKNOWN;
                // The reference from QueryInterface passes to result, which releases it if a later
                // step raises.
                result.punkVal = unknown;
            }
        } else if (target == VT_DATE) {
            CComBSTR text = FirstText(element);
            if (text) {
                DATE date = 0;
                CheckResult(ParseXmlDate(text, &date));
                result.vt = VT_DATE;
                result.date = date;
            }
        } else {
            CComBSTR text = FirstText(element);
            if (text) {
                result.vt = VT_BSTR;
                result.bstrVal = text.Detach();
            }
            // Text "42" under Integer turns from VT_BSTR into VT_I4 42. Without text, the
            // conversion starts from VT_EMPTY, so Integer gives 0 and String an empty string.
            if (result.vt != target) CheckResult(VariantChangeTypeEx(&result, &result, kXmlLcid, 0, target));
        }
    }
    // The caller's value must be initialized, and is replaced only once reading has succeeded.
    CheckResult(VariantClear(value));
    *value = result;
    // The plain copy moved ownership to the caller; without this reset the destructor would free
    // the same string or object.
    result.vt = VT_EMPTY;
}

void WriteTypedVariantChild(IXMLDOMNode* parent, const wchar_t* name, const VARIANT& value,
                            PersistenceContext* context) {
    CComPtr<IXMLDOMElement> child = CreateChildElement(parent, name);
    SetElementTypedValue(child, value, context);
    // Attached last, so a value that fails to write leaves no partial child under parent.
    AppendChildNode(parent, child);
}

void ReadTypedVariantChild(IXMLDOMNode* parent, const wchar_t* name, VARIANT* value, PersistenceContext* context) {
    if (!value) _com_issue_error(E_POINTER);
    CComPtr<IXMLDOMElement> child = FindChildElement(parent, name);
    if (!child) {
        // A missing child is no error and gives VT_EMPTY.
        CheckResult(VariantClear(value));
        return;
    }
    GetElementTypedValue(child, value, context);
}

}  // namespace _xml_util
