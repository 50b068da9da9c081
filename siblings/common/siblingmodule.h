// What the sibling model libraries share: the registration of a class (class key and ProgID,
// the ProgID being the class's XML type name), the class declarations every class repeats, and
// the module's entry points over its object map.
#pragma once

#include <string>

#include "atl/atl.h"
#include "classname.h"
#include "cloneable.h"
#include "copyorcompare.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "sax_element_map.h"
#include "sax_handler_impl.h"
#include "xml_name_constants.h"
#include "komarshaler.h"
#include "member_table.h"
#include "platform/com.h"
#include "platform/loader.h"

// The class key with its ProgID "VireoRuvozov.<coclass>".
inline HRESULT SiblingUpdateRegistry(BOOL bRegister, REFCLSID clsid, const wchar_t* coclass) noexcept {
    if (!::ATL::_pAtlModule) return E_UNEXPECTED;
    wchar_t clsidText[40] = {};
    wchar_t libidText[40] = {};
    if (!StringFromGUID2(clsid, clsidText, 40) || !StringFromGUID2(::ATL::CAtlModule::m_libid, libidText, 40))
        return E_UNEXPECTED;
    try {
        const std::wstring help = std::wstring(coclass) + L" Class";
        const std::wstring progId = std::wstring(L"VireoRuvozov.") + coclass;
        const ::ATL::_ATL_REGMAP_ENTRY entries[] = {
            {L"ClassUUID", clsidText},     {L"HelpString", help.c_str()}, {L"ProgID", progId.c_str()},
            {L"viProgID", L""},            {L"TypeLibUUID", libidText},   {L"TypeLibVersion", L"13.0"},
            {nullptr, nullptr}};
        return ::ATL::_pAtlModule->UpdateRegistryFromResource(::ATL::ATL_REGSCRIPT_CLASS_PROGID, bRegister, entries);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

using _xml_util::ISXmlSerializableImpl;

// Inside every class of the sibling libraries.
#define DECLARE_SIBLING_CLASS(coclass)                                                  \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {                              \
        return SiblingUpdateRegistry(bRegister, GetObjectCLSID(), KO_WIDE_TEXT(#coclass)); \
    }                                                                                   \
    DECLARE_KO_CLASS_NAME(coclass)                                                      \
    DECLARE_GET_CONTROLLING_UNKNOWN()                                                   \
    DECLARE_KO_FREE_THREADED_MARSHALER()

// The module object and the four exports of a sibling library, over its object map.
#define DEFINE_SIBLING_MODULE(objectMap, libid)                                         \
    ::ATL::CComModule _Module;                                                          \
    extern "C" PLATFORM_API BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {      \
        if (reason == DLL_PROCESS_ATTACH) {                                             \
            g_hKOModuleInstance = module;                                               \
            _Module.Init(objectMap, module, &(libid));                                  \
        } else if (reason == DLL_PROCESS_DETACH) {                                      \
            _Module.Term();                                                             \
            _xml_util::TerminateXmlTagMaps();                                           \
            _xml_util::TerminateXmlNameConstants();                                     \
        }                                                                               \
        return TRUE;                                                                    \
    }                                                                                   \
    STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {                \
        return _Module.DllGetClassObject(rclsid, riid, ppv);                            \
    }                                                                                   \
    STDAPI DllCanUnloadNow() { return _Module.DllCanUnloadNow(); }                      \
    STDAPI DllRegisterServer() { return _Module.RegisterServer(TRUE); }                 \
    STDAPI DllUnregisterServer() { return _Module.UnregisterServer(TRUE); }

// What every model object answers after its own interfaces, in this order.
#define SIBLING_OBJECT_ENTRIES                                                          \
    COM_INTERFACE_ENTRY(IDispatch)                                                      \
    COM_INTERFACE_ENTRY(ISPersistXml)                                                   \
    COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()                                              \
    COM_INTERFACE_ENTRY(IVOSAXEventHandler)                                             \
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)                       \
    COM_INTERFACE_ENTRY(ITVOObject)

// The interface map of a model object whose own interface is I.
#define SIBLING_COM_MAP(X, I)                                                           \
    BEGIN_COM_MAP(X)                                                                    \
        COM_INTERFACE_ENTRY(I)                                                          \
        SIBLING_OBJECT_ENTRIES                                                          \
    END_COM_MAP()

// A copy or compare that goes through the class's member rows; the error information names the
// place of the class that uses it.
#define SIBLING_MEMBERWISE_COPY_OR_COMPARE(I)                                                     \
    HRESULT CopyOrCompare(I* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override { \
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);                 \
    }

// The bases of a model class: the clone and the object interface over its dispatch face D
// (C the interface it clones through), both persistence paths, the object root and the class.
template <class X, class D, class C, const CLSID* pclsid>
class CSiblingObject : public Cloneable<X, D, C>,
                       public ISXmlSerializableImpl<X>,
                       public IVOXmlSerializeImpl<X>,
                       public IVOSAXEventHandlerImpl<X>,
                       public ::ATL::CComObjectRootEx<::ATL::CComMultiThreadModel>,
                       public ::ATL::CComCoClass<X, pclsid> {};

// A class whose objects carry no content of their own: any two are equal, and they persist only
// their version (X's member rows are empty).
template <class X, class I, const GUID* plibid, const CLSID* pclsid>
class CSiblingPlainObject
    : public CSiblingObject<X, ::ATL::IDispatchImpl<I, &InterfaceIID<I>::value, plibid, 1, 0>, I, pclsid> {
public:
    HRESULT CopyOrCompare(I* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(static_cast<X&>(*this), other, deep, equal, mode, KO_HERE);
    }
};

#define SIBLING_PLAIN_CLASS(X, coclass, I, libid)                                       \
    class X : public CSiblingPlainObject<X, I, &libid, &CLSID_##coclass> {               \
    public:                                                                             \
        DECLARE_SIBLING_CLASS(coclass)                                                  \
        SIBLING_COM_MAP(X, I)                                                           \
        BEGIN_KO_MEMBERS(X, I)                                                          \
        END_KO_MEMBERS()                                                                \
    };
