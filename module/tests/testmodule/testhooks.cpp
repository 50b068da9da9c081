/*
 * Exports thin wrappers that run the frame's own functions and read its tables inside the module,
 * where the tests cannot reach directly. They keep no state of their own, and C linkage leaves
 * their names plain for GetProcAddress. The caller frees the BSTRs they return.
 */
#include "testhooks.h"

#include "ko_error_x.h"
#include "kotabulon.h"
#include "norlib500/sresmanager.h"
#include "scramble.h"
#include "variantutil_x.h"
#include "xml_dom_objects.h"

extern "C" PLATFORM_API HRESULT TabulonTestParseBool(const wchar_t* text, LCID lcid, VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = VariantUtil::StringToFieldValue(VT_BOOL, text, &v, lcid);
    // 0x1234 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a success that yields another
    // type shows up in the test. On failure *value stays as it was.
    if (SUCCEEDED(hr)) *value = v.vt == VT_BOOL ? v.boolVal : VARIANT_BOOL(0x1234);
    VariantClear(&v);
    return hr;
}

extern "C" PLATFORM_API size_t TabulonTestScrambleTable(const unsigned char** bytes, BOOL* builtIn) {
    const ScrambleTable current = CurrentScrambleTable();
    *bytes = current.bytes;
    *builtIn = current.bytes == BuiltInScrambleTable().bytes;
    return current.size;
}

extern "C" PLATFORM_API int TabulonTestReRegisterRemainingServer() { return ReRegisterRemainingServer(&ObjectMap[0]); }

extern "C" PLATFORM_API const wchar_t* TabulonTestCompatibilityEntry(UINT index) {
    return index < kActiveXCompatibilityCount ? kActiveXCompatibilityList[index] : nullptr;
}

extern "C" PLATFORM_API const CLSID* TabulonTestObjectMapEntry(UINT index) {
    // The bound is inclusive because the closing record sits at index kTabulonClassCount; higher
    // indexes are not read.
    return index <= kTabulonClassCount ? ObjectMap[index].pclsid : nullptr;
}

extern "C" PLATFORM_API HINSTANCE TabulonTestErrorModule() { return g_hKOModuleInstance; }

extern "C" PLATFORM_API BSTR TabulonTestResources() {
    NorLib500::CSmartRefCountPtr<NorLib500::SResCollection> held = GetModuleResources();
    return held ? held->GetPath().AllocSysString() : nullptr;
}

extern "C" PLATFORM_API BSTR TabulonTestQuote(const wchar_t* argument) {
    return SysAllocString(QuoteCommandLineArgument(argument).c_str());
}

extern "C" PLATFORM_API BOOL TabulonTestXmlClassLookup(const wchar_t* typeName, CLSID* clsid) {
    // The setter hands back the previous lookup, so reading it means swapping in NULL and
    // restoring it at once, before the lookup is used.
    _xml_util::XmlClassLookup lookup = _xml_util::SetXmlClassLookup(nullptr);
    _xml_util::SetXmlClassLookup(lookup);
    return lookup && lookup(typeName, clsid) ? TRUE : FALSE;
}
