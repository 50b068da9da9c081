// The report-part tests: the request tests' classes (report state, group-node identifier, the
// data-definition classes, the extended error object) and the report-part classes are put in
// place for COM (the bookmark and the navigation request make their identifier by CLSID); a class
// can be taken away again so that its creation fails. The persistence paths create the classes
// by their XML class name.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "persisting_module_test.h"
#include "request_test_support.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

namespace report_parts_test {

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

class ReportPartsTest : public RequestTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        std::vector<const CLSID*> clsids = RequestTest::Classes();
        for (const PartClass& c : PartClasses()) clsids.push_back(c.clsid);
        return clsids;
    }
    std::vector<NamedClass> NamedClasses() const override {
        std::vector<NamedClass> named = RequestTest::NamedClasses();
        for (const PartClass& c : PartClasses()) named.push_back({c.name, c.clsid});
        return named;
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
    // A property bag holding one named text, or none.
    static CComPtr<ITVOPropertyBag> Bag(const wchar_t* name = nullptr, const wchar_t* value = nullptr) {
        CComPtr<ITVOPropertyBag> bag = Create<ITVOPropertyBag>(CLSID_PropertyBag);
        if (bag && name) {
            EXPECT_EQ(bag->put_Item(CComBSTR(name), CComVariant(value)), S_OK);
        }
        return bag;
    }
    // A report state with its record selection formula.
    static CComPtr<ITVORuvozoVtateInfo> State(const wchar_t* selection) {
        CComPtr<ITVORuvozoVtateInfo> state = Create<ITVORuvozoVtateInfo>(CLSID_RuvozoVtateInfo);
        if (state) {
            EXPECT_EQ(state->put_SelectionFormula(CComBSTR(selection)), S_OK);
        }
        return state;
    }
    // A group-node identifier of the group named.
    static CComPtr<ITVOTotallerNodeID> Node(const wchar_t* group) {
        CComPtr<ITVOTotallerNodeID> node = Create<ITVOTotallerNodeID>(CLSID_TotallerNodeID);
        if (node) {
            EXPECT_EQ(node->put_GroupName(CComBSTR(group)), S_OK);
        }
        return node;
    }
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
};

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
