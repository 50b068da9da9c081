// The request tests load the module with the request classes and the sort infos, the
// data-definition library's classes that the requests hold, and the extended error object, so
// that objects are created (and their error information read) the way a client's process does it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "datadef_class_objects.h"
#include "kodatadefmodel.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "persisting_module_test.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/xmldom.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComQIPtr;
using ATL::CComVariant;

using com_test::Answers;
using com_test::ErrorReport;
using com_test::SameObject;
using com_test::TakeErrorReport;
using com_test::ThreadHasErrorInfo;
using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::PersistOf;
using xml_test::RootWith;
using xml_test::SaxDocument;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

// The module's classes that the tests create.
inline const std::vector<NamedClass>& ModuleRequestClasses() {
    static const std::vector<NamedClass> classes = {
        {L"VireoRuvozov.RuvozoVtateInfo", &CLSID_RuvozoVtateInfo},
        {L"VireoRuvozov.TotallerNodeID", &CLSID_TotallerNodeID},
        {L"VireoRuvozov.SubreportRequestContext", &CLSID_SubreportRequestContext},
        {L"VireoRuvozov.RequestContext", &CLSID_RequestContext},
        {L"VireoRuvozov.PageRequestContext", &CLSID_PageRequestContext},
        {L"VireoRuvozov.DrillDownRequestContext", &CLSID_DrillDownRequestContext},
        {L"VireoRuvozov.FindTextRequestContext", &CLSID_FindTextRequestContext},
        {L"VireoRuvozov.FindGroupRequestContext", &CLSID_FindGroupRequestContext},
        {L"VireoRuvozov.TotallerRequestContext", &CLSID_TotallerRequestContext},
        {L"VireoRuvozov.GetExportInfoRequestContext", &CLSID_GetExportInfoRequestContext},
        {L"VireoRuvozov.PromptingRequestInfo", &CLSID_PromptingRequestInfo},
        {L"VireoRuvozov.RepositoryLogonInfo", &CLSID_RepositoryLogonInfo},
        {L"VireoRuvozov.SortInfos", &CLSID_SortInfos},
        {L"VireoRuvozov.SortInfo", &CLSID_SortInfo},
    };
    return classes;
}

// The data-definition classes that the requests hold.
inline const std::vector<NamedClass>& DataDefinitionClasses() {
    static const std::vector<NamedClass> classes = {
        {L"VireoRuvozov.Fields", &CLSID_Fields},
        {L"VireoRuvozov.ParameterField", &CLSID_ParameterField},
        {L"VireoRuvozov.DatabaseLogOnInfos", &CLSID_DatabaseLogOnInfos},
        {L"VireoRuvozov.PropertyBag", &CLSID_PropertyBag},
        {L"VireoRuvozov.GroupPath", &CLSID_GroupPath},
    };
    return classes;
}

class RequestTest : public PersistingModuleTest {
public:
    template <class I>
    static CComPtr<I> New(REFCLSID clsid) {
        return Create<I>(clsid);
    }

protected:
    std::vector<const CLSID*> Classes() const override {
        std::vector<const CLSID*> clsids;
        for (const NamedClass& c : ModuleRequestClasses()) clsids.push_back(c.clsid);
        return clsids;
    }
    std::vector<NamedClass> NamedClasses() const override {
        std::vector<NamedClass> named = ModuleRequestClasses();
        named.insert(named.end(), DataDefinitionClasses().begin(), DataDefinitionClasses().end());
        return named;
    }

    void SetUp() override {
        PersistingModuleTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<const CLSID*> clsids;
        for (const NamedClass& c : DataDefinitionClasses()) clsids.push_back(c.clsid);
        m_dataDef = std::make_unique<DataDefinitionClassObjects>();
        m_dataDef->Register(TABULON_MODULE_PATH, clsids);
        if (HasFatalFailure()) return;
        ASSERT_EQ(CoRegisterClassObject(CLSID_ExtendedErrorInfo, com_test::NewExtendedErrorClassObject(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_errorCookie),
                  S_OK);
    }
    void TearDown() override {
        if (m_errorCookie) CoRevokeClassObject(m_errorCookie);
        PersistingModuleTest::TearDown();
        m_dataDef.reset();
    }

    // The SAX text of object, loaded back into target.
    HRESULT SaxRoundTrip(IUnknown* source, IUnknown* target) { return SaxLoad(SaxSave(source), target); }

    // The element that source saves into, read back from its text.
    CComPtr<IXMLDOMElement> SavedElement(IUnknown* source, ULONG flags = 0) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        EXPECT_EQ(SaveInto(source, root, flags), S_OK);
        return Parse(XmlOf(root));
    }

private:
    std::unique_ptr<DataDefinitionClassObjects> m_dataDef;
    DWORD m_errorCookie = 0;
};

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

template <class I>
bool Equal(I* a, I* b) {
    return com_test::Equal(a, b);
}

// A call with a NULL out pointer answers E_POINTER; with error information naming file and line
// when line is not 0, without any otherwise.
template <class F>
void ExpectNullOutAnswer(F&& call, const wchar_t* file, LONG line, const char* what) {
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(call(), E_POINTER) << what;
    ErrorReport e = TakeErrorReport();
    if (!line) {
        EXPECT_FALSE(e.present) << what;
        return;
    }
    ASSERT_TRUE(e.present) << what;
    EXPECT_EQ(e.hr, E_POINTER) << what;
    EXPECT_EQ(e.FileTitle(), file) << what;
    EXPECT_EQ(e.line, line) << what;
    EXPECT_FALSE(e.description.empty()) << what;
}

inline CComPtr<ITVOSortInfos> NewSortInfos(std::initializer_list<const wchar_t*> fields) {
    CComPtr<ITVOSortInfos> infos = RequestTest::New<ITVOSortInfos>(CLSID_SortInfos);
    LONG group = 1;
    for (const wchar_t* field : fields) {
        CComPtr<ITVOSortInfo> info = RequestTest::New<ITVOSortInfo>(CLSID_SortInfo);
        EXPECT_EQ(info->put_SortFieldName(CComBSTR(field)), S_OK);
        EXPECT_EQ(info->put_GroupNumber(group++), S_OK);
        EXPECT_EQ(infos->Add(info), S_OK);
    }
    return infos;
}

inline CComPtr<ITVOFields> NewParameterFields(std::initializer_list<const wchar_t*> names) {
    CComPtr<ITVOFields> fields = RequestTest::New<ITVOFields>(CLSID_Fields);
    for (const wchar_t* name : names) {
        CComPtr<ITVOField> field;
        EXPECT_EQ(CoCreateInstance(CLSID_ParameterField, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOField,
                                   reinterpret_cast<void**>(&field)),
                  S_OK);
        EXPECT_EQ(field->put_Name(CComBSTR(name)), S_OK);
        EXPECT_EQ(fields->Add(field), S_OK);
    }
    return fields;
}

inline CComPtr<ITVODatabaseLogOnInfos> NewLogOn(const wchar_t* user, const wchar_t* password) {
    CComPtr<ITVODatabaseLogOnInfos> logOn = RequestTest::New<ITVODatabaseLogOnInfos>(CLSID_DatabaseLogOnInfos);
    EXPECT_EQ(logOn->put_UserName(CComBSTR(user)), S_OK);
    EXPECT_EQ(logOn->put_Password(CComBSTR(password)), S_OK);
    return logOn;
}

inline CComPtr<ITVOPropertyBag> NewBag(std::initializer_list<std::pair<const wchar_t*, CComVariant>> values) {
    CComPtr<ITVOPropertyBag> bag = RequestTest::New<ITVOPropertyBag>(CLSID_PropertyBag);
    for (const auto& [name, value] : values) EXPECT_EQ(bag->put_Item(CComBSTR(name), value), S_OK);
    return bag;
}

inline CComPtr<ITVOGroupPath> NewGroupPath(std::initializer_list<const wchar_t*> names) {
    CComPtr<ITVOGroupPath> path = RequestTest::New<ITVOGroupPath>(CLSID_GroupPath);
    for (const wchar_t* name : names) EXPECT_EQ(path->Add(CComBSTR(name)), S_OK);
    return path;
}

inline CComPtr<ITVOTotallerNodeID> NewNodeNamed(const wchar_t* name) {
    CComPtr<ITVOTotallerNodeID> node = RequestTest::New<ITVOTotallerNodeID>(CLSID_TotallerNodeID);
    EXPECT_EQ(node->put_GroupName(CComBSTR(name)), S_OK);
    EXPECT_EQ(node->put_GroupPath(NewGroupPath({L"Country", name})), S_OK);
    return node;
}

// A request context whose report state holds a selection formula.
inline CComPtr<ITVORequestContext> NewRequestWith(const wchar_t* formula) {
    CComPtr<ITVORuvozoVtateInfo> state = RequestTest::New<ITVORuvozoVtateInfo>(CLSID_RuvozoVtateInfo);
    EXPECT_EQ(state->put_SelectionFormula(CComBSTR(formula)), S_OK);
    CComPtr<ITVORequestContext> request = RequestTest::New<ITVORequestContext>(CLSID_RequestContext);
    EXPECT_EQ(request->put_RuvozoVtateInfo(state), S_OK);
    return request;
}

inline CComPtr<ITVOPageRequestContext> NewPage(ITVORequestContext* request, LONG page, VARIANT_BOOL incomplete,
                                               VARIANT_BOOL incompleteCount) {
    CComPtr<ITVOPageRequestContext> p = RequestTest::New<ITVOPageRequestContext>(CLSID_PageRequestContext);
    EXPECT_EQ(p->put_RequestContext(request), S_OK);
    EXPECT_EQ(p->put_PageNumber(page), S_OK);
    EXPECT_EQ(p->put_AllowIncompletePage(incomplete), S_OK);
    EXPECT_EQ(p->put_AllowIncompletePageCount(incompleteCount), S_OK);
    return p;
}

// The names of the SAX text's elements directly inside its root object, in order.
inline std::vector<std::wstring> SaxChildNames(const std::wstring& sax) {
    return ChildNames(Parse(sax));
}
