// The report-part tests: the report-part classes of the module are put in place for COM (the
// bookmark and the navigation request make their identifier by CLSID), with the property bag of
// the data-definition library and the extended error object; a class can be taken away again so
// that its creation fails. The persistence paths create the classes by their XML class name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

namespace report_parts_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;
using com_test::SameObject;
using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::PersistOf;
using xml_test::SaxDocument;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

struct PartClass {
    const wchar_t* name;  // XML class name
    const CLSID* clsid;
};

inline const std::vector<PartClass>& PartClasses() {
    static const std::vector<PartClass> classes = {
        {L"VireoRuvozov.ReportPartID", &CLSID_ReportPartID},
        {L"VireoRuvozov.ReportPartIDs", &CLSID_ReportPartIDs},
        {L"VireoRuvozov.ReportPartBookmark", &CLSID_ReportPartBookmark},
        {L"VireoRuvozov.ReportPartFetchOptions", &CLSID_ReportPartFetchOptions},
        {L"VireoRuvozov.ReportPartRequestContext", &CLSID_ReportPartRequestContext},
        {L"VireoRuvozov.DrillReportPartRequestContext", &CLSID_DrillReportPartRequestContext},
        {L"VireoRuvozov.ReportPartNavigationRequestContext", &CLSID_ReportPartNavigationRequestContext},
        {L"VireoRuvozov.ReportPartNavigationResult", &CLSID_ReportPartNavigationResult},
    };
    return classes;
}

class ReportPartsTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        std::vector<const CLSID*> clsids;
        for (const PartClass& c : PartClasses()) clsids.push_back(c.clsid);
        return clsids;
    }
    std::vector<NamedClass> NamedClasses() const override {
        std::vector<NamedClass> named;
        for (const PartClass& c : PartClasses()) named.push_back({c.name, c.clsid});
        named.push_back({L"VireoRuvozov.PropertyBag", &CLSID_PropertyBag});
        return named;
    }

    void SetUp() override {
        PersistingModuleTest::SetUp();
        if (HasFatalFailure()) return;
        const std::filesystem::path dir = std::filesystem::path(TABULON_MODULE_PATH).parent_path();
        m_dataDef = LoadLibraryW(Wide((dir / "kodatadefmodel.so").string().c_str()).c_str());
        ASSERT_NE(m_dataDef, nullptr);
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(m_dataDef, "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        CComPtr<IUnknown> bagClass;
        ASSERT_EQ(getClassObject(CLSID_PropertyBag, IID_IUnknown, reinterpret_cast<void**>(&bagClass)), S_OK);
        ASSERT_EQ(CoRegisterClassObject(CLSID_PropertyBag, bagClass, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &m_bagCookie),
                  S_OK);
        ASSERT_EQ(CoRegisterClassObject(CLSID_ExtendedErrorInfo, com_test::NewExtendedErrorClassObject(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_errorCookie),
                  S_OK);
    }
    void TearDown() override {
        if (m_bagCookie) CoRevokeClassObject(m_bagCookie);
        if (m_errorCookie) CoRevokeClassObject(m_errorCookie);
        PersistingModuleTest::TearDown();
        if (m_dataDef) FreeLibrary(m_dataDef);
    }

    // ---- objects
    static CComPtr<ITVOReportPartID> PartID(const wchar_t* name, const wchar_t* context = L"") {
        CComPtr<ITVOReportPartID> id = Create<ITVOReportPartID>(CLSID_ReportPartID);
        if (!id) return id;
        EXPECT_EQ(id->put_Name(CComBSTR(name)), S_OK);
        EXPECT_EQ(id->put_DataContext(CComBSTR(context)), S_OK);
        return id;
    }
    static CComPtr<ITVOReportPartIDs> PartIDs(std::initializer_list<ITVOReportPartID*> items) {
        CComPtr<ITVOReportPartIDs> ids = Create<ITVOReportPartIDs>(CLSID_ReportPartIDs);
        if (!ids) return ids;
        for (ITVOReportPartID* item : items) EXPECT_EQ(ids->Add(item), S_OK);
        return ids;
    }
    static CComPtr<ITVOPropertyBag> Bag() { return Create<ITVOPropertyBag>(CLSID_PropertyBag); }
    static CComPtr<ITVOReportPartFetchOptions> FetchOptions(const wchar_t* bookmark, VARIANT_BOOL forward,
                                                           LONG page, LONG size) {
        CComPtr<ITVOReportPartFetchOptions> o = Create<ITVOReportPartFetchOptions>(CLSID_ReportPartFetchOptions);
        if (!o) return o;
        EXPECT_EQ(o->put_BookmarkDataContext(CComBSTR(bookmark)), S_OK);
        EXPECT_EQ(o->put_IsSearchForward(forward), S_OK);
        EXPECT_EQ(o->put_PageNumber(page), S_OK);
        EXPECT_EQ(o->put_PageSize(size), S_OK);
        return o;
    }

    // ---- the SAX path: the object's text, and that text loaded into a new object of clsid
    template <class I>
    CComPtr<I> SaxCopy(IUnknown* object, REFCLSID clsid) {
        CComPtr<I> loaded = Create<I>(clsid);
        EXPECT_EQ(SaxLoad(SaxSave(object), loaded), S_OK);
        return loaded;
    }
    // The DOM path: saved and loaded into a new object of clsid.
    template <class I>
    CComPtr<I> DomCopy(IUnknown* object, REFCLSID clsid) {
        CComPtr<I> loaded = Create<I>(clsid);
        EXPECT_EQ(DomRoundTrip(object, loaded), S_OK);
        return loaded;
    }
    // The object saved along the DOM path into a new root element.
    CComPtr<IXMLDOMElement> Saved(IUnknown* object, ULONG flags = 0) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        EXPECT_EQ(SaveInto(object, root, flags), S_OK);
        return root;
    }

private:
    HMODULE m_dataDef = nullptr;
    DWORD m_bagCookie = 0;
    DWORD m_errorCookie = 0;
};

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Whether the object answers iid.
inline bool Answers(IUnknown* object, REFIID iid) {
    CComPtr<IUnknown> p;
    return SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&p))) && p;
}

inline bool ThreadHasErrorInfo() {
    CComPtr<IErrorInfo> info;
    return GetErrorInfo(0, &info) == S_OK && info;
}

template <class O>
LONG NumberOf(O* owner, HRESULT (STDMETHODCALLTYPE O::*get)(LONG*)) {
    LONG n = -999;
    EXPECT_EQ((owner->*get)(&n), S_OK);
    return n;
}

inline std::wstring Text(const CComBSTR& s) { return s ? std::wstring(s, s.Length()) : std::wstring(L"(null)"); }

// A string property through its getter: "(null)" for NULL.
template <class I>
std::wstring StringOf(I* object, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*)) {
    CComBSTR value;
    EXPECT_EQ((object->*get)(&value), S_OK);
    return Text(value);
}

// A document's root element "Root" with the xsi namespace and the given children.
inline std::wstring RootWith(const std::wstring& body) {
    return L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\">" + body + L"</Root>";
}

// Late binding: a member's DISPID and the help string the type library gives it.
inline DISPID IdOf(IDispatch* d, const wchar_t* name) {
    DISPID id = -999;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Narrow(name);
    return id;
}
inline std::wstring HelpStringOf(IDispatch* d, DISPID id) {
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
    if (!info) return L"(no type info)";
    CComBSTR help;
    EXPECT_EQ(info->GetDocumentation(id, nullptr, &help, nullptr, nullptr), S_OK);
    return Text(help);
}

// Every member's DISPID and help string as the type library gives them.
struct DispatchMember {
    const wchar_t* name;
    DISPID id;
    const wchar_t* help;
};
inline void ExpectDispatchMembers(IUnknown* object, std::initializer_list<DispatchMember> members) {
    CComPtr<IDispatch> d;
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
    for (const DispatchMember& m : members) {
        EXPECT_EQ(IdOf(d, m.name), m.id) << Narrow(m.name);
        EXPECT_EQ(HelpStringOf(d, m.id), m.help) << Narrow(m.name);
    }
}

// The interfaces answered, in the order that GetSupportedIIDs lists them, and those refused.
inline void ExpectInterfaceMap(IUnknown* object, const std::vector<IID>& map, std::initializer_list<const IID*> refused) {
    EXPECT_EQ(SupportedIIDs(object), map);
    for (const IID& iid : map) {
        if (iid == IID_IMarshal) continue;  // listed, but answered only where a marshaler is aggregated
        EXPECT_TRUE(Answers(object, iid));
    }
    for (const IID* iid : refused) {
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->QueryInterface(*iid, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
}

}  // namespace report_parts_test
