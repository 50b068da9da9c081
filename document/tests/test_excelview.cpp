// The spreadsheet view document, its view-info collection and the view info: defaults,
// accessors, copy, compare and both persistence paths. The data-definition and storage objects
// come from the sibling libraries, whose class objects are put in place beside the module's.
#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "persisting_module_test.h"
#include "persist/persistcontext.h"
#include "persist/saxpersist.h"
#include "platform/com.h"
#include "platform/loader.h"
#include "platform/xmldom.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

namespace {

using ATL::CComBSTR;
using ATL::CComPtr;
using namespace xml_test;

using com_test::CountOf;
using com_test::Equal;
using com_test::SameObject;
using com_test::TakeBstr;

// The view classes hold objects that live in other libraries, so this fixture adds those
// libraries' class objects to what the base sets up. The static helpers build filled objects, and
// the two vectors record what TearDown has to undo.
class ExcelViewTest : public PersistingModuleTest {
protected:
    std::vector<const CLSID*> Classes() const override {
        return {&CLSID_ExcelViewDocument, &CLSID_ExcelViewInfos, &CLSID_ExcelViewInfo};
    }
    // Pairs the type names found in the saved XML with their classes. The sibling classes are
    // listed too, because a view info or a document contains them as typed child elements.
    std::vector<NamedClass> NamedClasses() const override {
        return {
            {L"VireoRuvozov.ExcelViewDocument", &CLSID_ExcelViewDocument},
            {L"VireoRuvozov.ExcelViewInfos", &CLSID_ExcelViewInfos},
            {L"VireoRuvozov.ExcelViewInfo", &CLSID_ExcelViewInfo},
            {L"VireoRuvozov.GroupPath", &CLSID_GroupPath},
            {L"VireoRuvozov.Filter", &CLSID_Filter},
            {L"VireoRuvozov.FilterItems", &CLSID_FilterItems},
            {L"VireoRuvozov.Fields", &CLSID_Fields},
            {L"VireoRuvozov.StorageObject", &CLSID_StorageObject},
        };
    }
    void SetUp() override {
        PersistingModuleTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before anything is built on it.
        if (HasFatalFailure()) return;
        // The sibling libraries are built beside the module.
        const std::filesystem::path dir = std::filesystem::path(TABULON_MODULE_PATH).parent_path();
        // Each library is listed with the classes to be taken from it. A class that a test creates
        // or loads from a sibling must appear here as well as among the named classes.
        const struct {
            const char* library;
            std::vector<const CLSID*> classes;
        } kSiblings[] = {
            {"kodatadefmodel.so", {&CLSID_GroupPath, &CLSID_Filter, &CLSID_FilterItems, &CLSID_Fields}},
            {"commonobjmodel.so", {&CLSID_StorageObject}},
        };
        for (const auto& s : kSiblings) {
            HMODULE module = LoadLibraryW(Wide((dir / s.library).string().c_str()).c_str());
            ASSERT_NE(module, nullptr) << s.library;
            // Recorded straight after loading, before the checks that may leave SetUp early.
            // TearDown still runs after a failed SetUp and then frees whatever had been loaded.
            m_siblings.push_back(module);
            auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
            ASSERT_NE(getClassObject, nullptr);
            for (const CLSID* clsid : s.classes) {
                CComPtr<IUnknown> factory;
                ASSERT_EQ(getClassObject(*clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
                DWORD cookie = 0;
                // Registered for multiple use, so one factory serves every creation in the test.
                // The registration keeps its own reference, which lets the local pointer go at the
                // end of the pass.
                ASSERT_EQ(CoRegisterClassObject(*clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                          S_OK);
                m_cookies.push_back(cookie);
            }
        }
    }
    void TearDown() override {
        // Registrations go first because the factories' code lies in the sibling libraries.
        // Freeing a library earlier would leave the revoke releasing an object whose code is gone.
        // The base is torn down last, in the reverse of SetUp.
        for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
        for (HMODULE module : m_siblings) FreeLibrary(module);
        PersistingModuleTest::TearDown();
    }

    static CComPtr<ITVOFilter> MakeFilter(const wchar_t* text) {
        CComPtr<ITVOFilter> f = Create<ITVOFilter>(CLSID_Filter);
        // A failed creation returns NULL to the caller instead of crashing here. Fatal assertions
        // cannot be used in a helper that returns a value.
        if (f) {
            EXPECT_EQ(f->put_FreeFormText(CComBSTR(text)), S_OK);
        }
        return f;
    }
    // A view info with every member away from its default.
    static CComPtr<ITVOExcelViewInfo> MakeInfo(const wchar_t* range = L"A1:C9") {
        // Each call builds new child objects, so two results are equal in content but share
        // nothing. The comparison and copy tests depend on that.
        CComPtr<ITVOExcelViewInfo> v = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
        if (!v) return v;
        EXPECT_EQ(v->put_GroupPath(Create<ITVOGroupPath>(CLSID_GroupPath)), S_OK);
        EXPECT_EQ(v->put_LinkedData(VARIANT_TRUE), S_OK);
        EXPECT_EQ(v->put_SelectedData(VARIANT_TRUE), S_OK);
        // Dirty is the one flag that is true on a new view info, so false is the value that
        // differs from the default.
        EXPECT_EQ(v->put_Dirty(VARIANT_FALSE), S_OK);
        EXPECT_EQ(v->put_SearchFilter(MakeFilter(L"{Orders.Amount} > 5")), S_OK);
        EXPECT_EQ(v->put_SearchFields(Create<ITVOFields>(CLSID_Fields)), S_OK);
        // Sets the three texts in one call, in the order sheet, table, range. Only the range comes
        // from the caller, which is how the collection tests tell their items apart.
        EXPECT_EQ(v->SetDestination(CComBSTR(L"Sheet 1"), CComBSTR(L"Sales"), CComBSTR(range)), S_OK);
        return v;
    }
    // The raw pointers may come from temporaries, as these live until the calling expression ends.
    // An empty list gives an empty collection.
    static CComPtr<ITVOExcelViewInfos> MakeInfos(std::initializer_list<ITVOExcelViewInfo*> items) {
        CComPtr<ITVOExcelViewInfos> c = Create<ITVOExcelViewInfos>(CLSID_ExcelViewInfos);
        for (ITVOExcelViewInfo* item : items) EXPECT_EQ(c->Add(item), S_OK);
        return c;
    }
    // The position is a plain LONG counted from 0. The result can be NULL with S_OK, since the
    // collection can hold a NULL item.
    static CComPtr<ITVOExcelViewInfo> ItemOf(ITVOExcelViewInfos* c, LONG i) {
        CComPtr<ITVOExcelViewInfo> item;
        EXPECT_EQ(c->get_Item(i, &item), S_OK);
        return item;
    }

private:
    // Both vectors are filled in SetUp, with one handle for each library and one cookie for each
    // class: 2 and 5 with the present table.
    std::vector<HMODULE> m_siblings;
    std::vector<DWORD> m_cookies;
};

// The three classes answer the same interfaces and no marshaler.
TEST_F(ExcelViewTest, ClassesAnswerTheirInterfacesButNoMarshaler) {
    // The order of the rows matters, because the class name checks at the end of the test pick
    // their expected text by index.
    const struct {
        const CLSID* clsid;
        const IID* iid;
        const wchar_t* name;
    } kCases[] = {
        {&CLSID_ExcelViewDocument, &IID_ITVOExcelViewDocument, L"VireoRuvozov.ExcelViewDocument"},
        {&CLSID_ExcelViewInfos, &IID_ITVOExcelViewInfos, L"VireoRuvozov.ExcelViewInfos"},
        {&CLSID_ExcelViewInfo, &IID_ITVOExcelViewInfo, L"VireoRuvozov.ExcelViewInfo"},
    };
    for (const auto& c : kCases) {
        CComPtr<IUnknown> object = Create<IUnknown>(*c.clsid);
        ASSERT_TRUE(object);
        for (const IID* iid : {c.iid, &IID_IDispatch, &IID_IVOSAXEventHandler, &IID_IVOXmlSerialize,
                               &IID_ISPersistXml, &IID_ITVOObject}) {
            CComPtr<IUnknown> p;
            EXPECT_EQ(object->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
        }
        // These interfaces must be refused with E_NOINTERFACE, so adding one of them to a class is
        // a visible change in behaviour.
        for (const IID* iid : {&IID_IMarshal, &IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference}) {
            CComPtr<IUnknown> p;
            EXPECT_EQ(object->QueryInterface(*iid, reinterpret_cast<void**>(&p)), E_NOINTERFACE);
        }
        CComPtr<ITVOObject> core;
        // Clone and Equals are reached through the common object interface here, which shows that
        // they work without knowing the concrete class.
        ASSERT_EQ(object->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&core)), S_OK);
        CComPtr<ITVOObject> clone;
        ASSERT_EQ(core->Clone(VARIANT_TRUE, &clone), S_OK);
        // Starts as false, so a call that reports S_OK without writing a result fails the check.
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(core->Equals(clone, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
    }
    BSTR name = nullptr;
    ASSERT_EQ(Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument)->get_ClassName(&name), S_OK);
    // TakeBstr takes over the string, so the same variable can receive the next name without a
    // leak.
    EXPECT_STREQ(TakeBstr(name), kCases[0].name);
    ASSERT_EQ(Create<ITVOExcelViewInfos>(CLSID_ExcelViewInfos)->get_ClassName(&name), S_OK);
    EXPECT_STREQ(TakeBstr(name), kCases[1].name);
    ASSERT_EQ(Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo)->get_ClassName(&name), S_OK);
    EXPECT_STREQ(TakeBstr(name), kCases[2].name);
}

// ---------------------------------------------------------------- the view info

TEST_F(ExcelViewTest, NewViewInfoHasItsDefaults) {
    CComPtr<ITVOExcelViewInfo> v = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
    ASSERT_TRUE(v);
    CComPtr<ITVOGroupPath> path;
    CComPtr<ITVOFilter> filter;
    CComPtr<ITVOFields> fields;
    EXPECT_EQ(v->get_GroupPath(&path), S_OK);
    EXPECT_EQ(v->get_SearchFilter(&filter), S_OK);
    EXPECT_EQ(v->get_SearchFields(&fields), S_OK);
    EXPECT_FALSE(path);
    EXPECT_FALSE(filter);
    EXPECT_FALSE(fields);
    // Each flag starts at the opposite of its expected default, so a getter that leaves its output
    // alone is caught.
    VARIANT_BOOL linked = 1, selected = 1, dirty = 0;
    EXPECT_EQ(v->get_LinkedData(&linked), S_OK);
    EXPECT_EQ(v->get_SelectedData(&selected), S_OK);
    EXPECT_EQ(v->get_Dirty(&dirty), S_OK);
    EXPECT_EQ(linked, VARIANT_FALSE);
    EXPECT_EQ(selected, VARIANT_FALSE);
    EXPECT_EQ(dirty, VARIANT_TRUE);
    for (auto get : {&ITVOExcelViewInfo::get_DestinationSheet, &ITVOExcelViewInfo::get_DestinationTable,
                     &ITVOExcelViewInfo::get_DestinationRange}) {
        // An address that is never followed, only replaced: the getter has to write NULL for an
        // unset text, not just return S_OK.
        BSTR s = reinterpret_cast<BSTR>(1);
        EXPECT_EQ((v->*get)(&s), S_OK);
        EXPECT_EQ(s, nullptr);
    }
}

TEST_F(ExcelViewTest, ViewInfoGettersRefuseNullAndNeverCreate) {
    CComPtr<ITVOExcelViewInfo> v = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
    EXPECT_EQ(v->get_GroupPath(nullptr), E_POINTER);
    EXPECT_EQ(v->get_SearchFilter(nullptr), E_POINTER);
    EXPECT_EQ(v->get_SearchFields(nullptr), E_POINTER);
    EXPECT_EQ(v->get_LinkedData(nullptr), E_POINTER);
    EXPECT_EQ(v->get_SelectedData(nullptr), E_POINTER);
    EXPECT_EQ(v->get_Dirty(nullptr), E_POINTER);
    EXPECT_EQ(v->get_DestinationSheet(nullptr), E_POINTER);
    EXPECT_EQ(v->get_DestinationTable(nullptr), E_POINTER);
    EXPECT_EQ(v->get_DestinationRange(nullptr), E_POINTER);
    CComPtr<ITVOGroupPath> path;
    // Asked again after the refused calls to show that neither they nor this one creates a group
    // path. The view info has no lazily created children, unlike the document with its collection.
    EXPECT_EQ(v->get_GroupPath(&path), S_OK);
    EXPECT_FALSE(path);

    // Any non-zero flag is stored as true and answered as VARIANT_TRUE.
    EXPECT_EQ(v->put_LinkedData(1), S_OK);
    VARIANT_BOOL linked = 0;
    EXPECT_EQ(v->get_LinkedData(&linked), S_OK);
    // VARIANT_TRUE is -1, so the 1 stored above comes back as a different number with the same
    // meaning. Callers that compare with VARIANT_TRUE rely on this.
    EXPECT_EQ(linked, VARIANT_TRUE);

    // Objects are held as handed over, NULL clearing.
    CComPtr<ITVOFilter> filter = MakeFilter(L"x");
    EXPECT_EQ(v->put_SearchFilter(filter), S_OK);
    CComPtr<ITVOFilter> back;
    EXPECT_EQ(v->get_SearchFilter(&back), S_OK);
    EXPECT_TRUE(SameObject(back, filter));
    // Setting the object that is already held has to be accepted as well.
    EXPECT_EQ(v->put_SearchFilter(back), S_OK);
    // Emptied so that its address can be passed to the getter again below.
    back.Release();
    EXPECT_EQ(v->put_SearchFilter(nullptr), S_OK);
    EXPECT_EQ(v->get_SearchFilter(&back), S_OK);
    EXPECT_FALSE(back);
}

TEST_F(ExcelViewTest, SetDestinationStoresEachTextAsGiven) {
    // The rows cover a normal set, missing texts, and texts with blanks or an empty string.
    // Nothing is trimmed or parsed, so the range is kept even when it names another sheet.
    const struct {
        const wchar_t* sheet;
        const wchar_t* table;
        const wchar_t* range;
    } kCases[] = {
        {L"Sheet 1", L"Sales", L"A1:C20"},
        {nullptr, L"Orders", nullptr},
        {L"  padded ", L"", L"Sheet2!$B$2"},
    };
    for (const auto& c : kCases) {
        // Starts with all three texts filled, so the row with NULL sheet and range also shows that
        // NULL clears an earlier value.
        CComPtr<ITVOExcelViewInfo> v = MakeInfo();
        CComBSTR sheet(c.sheet), table(c.table), range(c.range);
        // Each missing text is passed as a real NULL, while the empty table name in the last row
        // goes in as an empty string. The two must stay distinct.
        ASSERT_EQ(v->SetDestination(c.sheet ? sheet.m_str : nullptr, c.table ? table.m_str : nullptr,
                                    c.range ? range.m_str : nullptr),
                  S_OK);
        const std::pair<HRESULT (ITVOExcelViewInfo::*)(BSTR*), const wchar_t*> kExpected[] = {
            {&ITVOExcelViewInfo::get_DestinationSheet, c.sheet},
            {&ITVOExcelViewInfo::get_DestinationTable, c.table},
            {&ITVOExcelViewInfo::get_DestinationRange, c.range},
        };
        for (const auto& [get, want] : kExpected) {
            BSTR s = nullptr;
            ASSERT_EQ((v->*get)(&s), S_OK);
            CComBSTR got = TakeBstr(s);
            // The wanted text may be empty, and then the result must still be a non-NULL string,
            // so the pointer is checked before the characters.
            if (want) {
                ASSERT_NE(got.m_str, nullptr);
                EXPECT_STREQ(got, want);
            } else {
                EXPECT_EQ(got.m_str, nullptr);
            }
        }
    }
}

TEST_F(ExcelViewTest, ViewInfoCopyAndCloneCarryEveryMember) {
    CComPtr<ITVOExcelViewInfo> source = MakeInfo();
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOExcelViewInfo> target = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<ITVOExcelViewInfo>(target, source)) << deep;
        CComPtr<ITVOFilter> mine, theirs;
        ASSERT_EQ(source->get_SearchFilter(&mine), S_OK);
        ASSERT_EQ(target->get_SearchFilter(&theirs), S_OK);
        // Needed before the identity check: a copy that lost the filter would otherwise pass the
        // deep pass, where the two pointers are expected to differ.
        ASSERT_TRUE(theirs);
        // A shallow copy shares the filter with its source, and a deep copy holds another one with
        // the same content.
        EXPECT_EQ(SameObject(mine, theirs), deep == VARIANT_FALSE) << deep;

        CComPtr<ITVOExcelViewInfo> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(Equal<ITVOExcelViewInfo>(clone, source)) << deep;
    }
    // Copying a new view info clears the target's objects and strings.
    CComPtr<ITVOExcelViewInfo> empty = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
    // The target is filled beforehand, so NULL members after the copy can only come from the copy
    // itself.
    CComPtr<ITVOExcelViewInfo> target = MakeInfo();
    ASSERT_EQ(empty->CopyTo(target, VARIANT_TRUE), S_OK);
    CComPtr<ITVOGroupPath> path;
    EXPECT_EQ(target->get_GroupPath(&path), S_OK);
    EXPECT_FALSE(path);
    BSTR sheet = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(target->get_DestinationSheet(&sheet), S_OK);
    EXPECT_EQ(sheet, nullptr);
    EXPECT_TRUE(Equal<ITVOExcelViewInfo>(target, empty));
}

TEST_F(ExcelViewTest, ViewInfoCompareTakesEveryMember) {
    using I = ITVOExcelViewInfo;
    // Each change is applied to one of two equal view infos. The lambdas capture nothing, so they
    // convert to plain function pointers, and they can call MakeFilter because it is static.
    const struct {
        const char* what;
        void (*change)(I*);
        bool equal;
    } kCases[] = {
        {"nothing", [](I*) {}, true},
        {"group path dropped", [](I* v) { v->put_GroupPath(nullptr); }, false},
        {"linked", [](I* v) { v->put_LinkedData(VARIANT_FALSE); }, false},
        {"selected", [](I* v) { v->put_SelectedData(VARIANT_FALSE); }, false},
        {"dirty", [](I* v) { v->put_Dirty(VARIANT_TRUE); }, false},
        {"filter text", [](I* v) { v->put_SearchFilter(MakeFilter(L"other")); }, false},
        {"fields dropped", [](I* v) { v->put_SearchFields(nullptr); }, false},
        {"sheet", [](I* v) { v->put_DestinationSheet(CComBSTR(L"Sheet 2")); }, false},
        {"table", [](I* v) { v->put_DestinationTable(CComBSTR(L"sales")); }, false},
        {"range letter case", [](I* v) { v->put_DestinationRange(CComBSTR(L"a1:c9")); }, false},
    };
    for (const auto& c : kCases) {
        CComPtr<I> a = MakeInfo(), b = MakeInfo();
        c.change(b);
        // The value 0x55 is neither VARIANT_TRUE nor VARIANT_FALSE, so an output that was not
        // written fails whichever result the row expects.
        VARIANT_BOOL equal = 0x55;
        ASSERT_EQ(a->Equals(b, &equal), S_OK) << c.what;
        EXPECT_EQ(equal, c.equal ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
        // Asked in the other direction as well, since a member checked on one side only could give
        // two different answers.
        ASSERT_EQ(b->Equals(a, &equal), S_OK) << c.what;
        EXPECT_EQ(equal, c.equal ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
    }
    // NULL objects on both sides are equal, and so are a NULL and an empty range.
    CComPtr<I> a = Create<I>(CLSID_ExcelViewInfo), b = Create<I>(CLSID_ExcelViewInfo);
    // The getters keep NULL and empty texts apart, but the comparison does not: one side has no
    // range here and the other an empty one.
    ASSERT_EQ(b->put_DestinationRange(CComBSTR(L"")), S_OK);
    EXPECT_TRUE(Equal<I>(a, b));
    EXPECT_TRUE(Equal<I>(b, a));
    // The missing operand and the missing result pointer are both answered with E_POINTER.
    EXPECT_EQ(a->Equals(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(a->Equals(b, nullptr), E_POINTER);
    EXPECT_EQ(a->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(ExcelViewTest, ViewInfoDomSaveWritesEveryMemberInOrder) {
    // The fixed order of the saved elements. The last three are named without the Destination
    // prefix that their accessors have. Members that hold nothing still get an element unless the
    // omit-empty flag is given.
    const std::vector<std::wstring> kOrder = {L"GroupPath",    L"LinkedData",   L"SelectedData",
                                              L"Dirty",        L"SearchFilter", L"SearchFields",
                                              L"Sheet",        L"Table",        L"Range"};
    CComPtr<ITVOExcelViewInfo> fresh = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(fresh, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), kOrder);
    EXPECT_EQ(ChildText(root, L"LinkedData"), L"false");
    EXPECT_EQ(ChildText(root, L"Dirty"), L"true");
    EXPECT_EQ(ChildText(root, L"Sheet"), L"(nil)");

    // Under the omit-empty flag the missing objects and NULL strings are left out.
    CComPtr<IXMLDOMElement> omitting = NewRoot();
    ASSERT_EQ(SaveInto(fresh, omitting, PersistFlagOmitEmpty), S_OK);
    // The flags are written even when false. They have to be: a DOM load reads a missing Dirty as
    // false, while a new view info has it true.
    EXPECT_EQ(ChildNames(omitting), (std::vector<std::wstring>{L"LinkedData", L"SelectedData", L"Dirty"}));

    CComPtr<IXMLDOMElement> full = NewRoot();
    ASSERT_EQ(SaveInto(MakeInfo(), full), S_OK);
    EXPECT_EQ(ChildNames(full), kOrder);
    EXPECT_EQ(ChildText(full, L"Range"), L"A1:C9");
    EXPECT_EQ(ChildText(full, L"SelectedData"), L"true");
}

TEST_F(ExcelViewTest, ViewInfoDomLoadSetsEveryMember) {
    // Only the text true, in any letter case, sets a flag, so 1 and yes load as false. For the
    // sheet, a missing element gives an empty text and a nil element a NULL one.
    const struct {
        const char* what;
        const wchar_t* body;
        bool linked, dirty;
        const wchar_t* sheet;  // nullptr: a NULL string
    } kCases[] = {
        {"nothing: false flags, empty texts", L"", false, false, L""},
        {"flags in any letter case", L"<LinkedData>TRUE</LinkedData><Dirty>True</Dirty>", true, true, L""},
        {"other flag texts", L"<LinkedData>1</LinkedData><Dirty>yes</Dirty>", false, false, L""},
        {"nil sheet", L"<Sheet xsi:nil=\"true\"/>", false, false, nullptr},
        {"sheet text", L"<Sheet>Data &amp; more</Sheet>", false, false, L"Data & more"},
    };
    for (const auto& c : kCases) {
        // Starts with LinkedData true and a sheet name, so the false flag and empty text of the
        // first row show that missing elements overwrite what was there.
        CComPtr<ITVOExcelViewInfo> v = MakeInfo();
        // The xsi prefix has to be declared on the root, because the nil row uses it.
        std::wstring xml = L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\">";
        xml += c.body;
        xml += L"</Root>";
        ASSERT_EQ(LoadFrom(v, Parse(xml)), S_OK) << c.what;
        VARIANT_BOOL linked = 0, dirty = 0;
        EXPECT_EQ(v->get_LinkedData(&linked), S_OK);
        EXPECT_EQ(v->get_Dirty(&dirty), S_OK);
        // Compared as truth values, since the table holds bool and the getter a VARIANT_BOOL.
        EXPECT_EQ(linked != 0, c.linked) << c.what;
        EXPECT_EQ(dirty != 0, c.dirty) << c.what;
        BSTR s = nullptr;
        ASSERT_EQ(v->get_DestinationSheet(&s), S_OK);
        CComBSTR sheet = TakeBstr(s);
        if (c.sheet) {
            ASSERT_NE(sheet.m_str, nullptr) << c.what;
            EXPECT_STREQ(sheet, c.sheet) << c.what;
        } else {
            EXPECT_EQ(sheet.m_str, nullptr) << c.what;
        }
        // Objects whose elements are missing are released.
        CComPtr<ITVOGroupPath> path;
        CComPtr<ITVOFilter> filter;
        EXPECT_EQ(v->get_GroupPath(&path), S_OK);
        EXPECT_EQ(v->get_SearchFilter(&filter), S_OK);
        EXPECT_FALSE(path) << c.what;
        EXPECT_FALSE(filter) << c.what;
    }
}

TEST_F(ExcelViewTest, ViewInfoDomObjectOfAnotherKindLeavesTheMemberNull) {
    // A filter where the group path belongs, a group path where the filter belongs, and fields
    // in their own place.
    const std::wstring xml =
        L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\">"
        L"<GroupPath xsi:type=\"VireoRuvozov.Filter\"/>"
        L"<SearchFilter xsi:type=\"VireoRuvozov.GroupPath\"/>"
        L"<SearchFields xsi:type=\"VireoRuvozov.Fields\"/></Root>";
    // All three objects are set before the load, so a NULL afterwards means that the old object
    // was released and the wrong one not taken.
    CComPtr<ITVOExcelViewInfo> target = MakeInfo();
    // An object of the wrong class does not fail the load. Only its member is left NULL, and
    // reading goes on, as the fields that follow show.
    ASSERT_EQ(LoadFrom(target, Parse(xml)), S_OK);
    CComPtr<ITVOGroupPath> path;
    CComPtr<ITVOFilter> filter;
    CComPtr<ITVOFields> fields;
    EXPECT_EQ(target->get_GroupPath(&path), S_OK);
    EXPECT_EQ(target->get_SearchFilter(&filter), S_OK);
    EXPECT_EQ(target->get_SearchFields(&fields), S_OK);
    EXPECT_FALSE(path);
    EXPECT_FALSE(filter);
    EXPECT_TRUE(fields);
}

TEST_F(ExcelViewTest, ViewInfoBothPathsRoundTrip) {
    // The range contains a letter outside ASCII and the characters that XML must escape, so both
    // paths have to encode and decode the text correctly to compare equal.
    CComPtr<ITVOExcelViewInfo> source = MakeInfo(L"Ränge <&> 1");
    CComPtr<ITVOExcelViewInfo> viaDom = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    EXPECT_TRUE(Equal<ITVOExcelViewInfo>(viaDom, source));

    const std::wstring xml = SaxSave(source);
    CComPtr<ITVOExcelViewInfo> viaSax = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK) << std::string(xml.begin(), xml.end());
    EXPECT_TRUE(Equal<ITVOExcelViewInfo>(viaSax, source)) << std::string(xml.begin(), xml.end());

    // Along the SAX path only the elements that arrive are set: Dirty stays true.
    CComPtr<ITVOExcelViewInfo> partial = Create<ITVOExcelViewInfo>(CLSID_ExcelViewInfo);
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.ExcelViewInfo\" version=\"2\"><Table>T</Table></Object>",
                      partial),
              S_OK);
    VARIANT_BOOL dirty = 0;
    EXPECT_EQ(partial->get_Dirty(&dirty), S_OK);
    // Dirty is true on a new view info and the text does not mention it, so it stays true. A DOM
    // load of the same content would set it to false.
    EXPECT_EQ(dirty, VARIANT_TRUE);
    BSTR table = nullptr;
    ASSERT_EQ(partial->get_DestinationTable(&table), S_OK);
    EXPECT_STREQ(TakeBstr(table), L"T");
}

// ---------------------------------------------------------------- the collection

TEST_F(ExcelViewTest, CollectionCopiesComparesAndPersistsItsItems) {
    CComPtr<ITVOExcelViewInfos> source = MakeInfos({MakeInfo(L"A1"), MakeInfo(L"B2"), MakeInfo(L"C3")});
    // Starts at a value that is not a position, so the result must have been written by the call.
    LONG index = -2;
    // A separate object with the content of the second item. Finding it at index 1 shows that the
    // search compares content and not identity.
    CComPtr<ITVOExcelViewInfo> probe = MakeInfo(L"B2");
    EXPECT_EQ(source->FindIndexOf(probe, &index), S_OK);
    EXPECT_EQ(index, 1);

    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // The target's own item must disappear: 3 items after the copy, not 4, show that copying
        // replaces the contents.
        CComPtr<ITVOExcelViewInfos> target = MakeInfos({MakeInfo(L"Z9")});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        ASSERT_EQ(CountOf(target), 3);
        EXPECT_TRUE(Equal<ITVOExcelViewInfos>(target, source));
        // Item 0 is the same object in both collections after a shallow copy, and a separate
        // object after a deep one.
        EXPECT_EQ(SameObject(ItemOf(target, 0), ItemOf(source, 0)), deep == VARIANT_FALSE);
    }
    // The same three items with the first two exchanged. Position counts in the comparison, so the
    // collections are unequal.
    CComPtr<ITVOExcelViewInfos> reordered = MakeInfos({MakeInfo(L"B2"), MakeInfo(L"A1"), MakeInfo(L"C3")});
    EXPECT_FALSE(Equal<ITVOExcelViewInfos>(reordered, source));
    EXPECT_TRUE(Equal<ITVOExcelViewInfos>(MakeInfos({}), MakeInfos({})));

    // DOM: the items stand directly in the collection's element.
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"ViewInfo", L"ViewInfo", L"ViewInfo"}));
    // The item present before the load has to go, or the comparison with the source would fail on
    // the count.
    CComPtr<ITVOExcelViewInfos> viaDom = MakeInfos({MakeInfo(L"old")});
    ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
    EXPECT_TRUE(Equal<ITVOExcelViewInfos>(viaDom, source));

    // SAX: the same, and a foreign item becomes a NULL item.
    const std::wstring xml = SaxSave(source);
    size_t n = 0;
    // Moving on by one character after each match keeps the search from finding the same element
    // again.
    for (size_t at = xml.find(L"<ViewInfo"); at != std::wstring::npos; at = xml.find(L"<ViewInfo", at + 1)) ++n;
    EXPECT_EQ(n, 3u) << std::string(xml.begin(), xml.end());
    CComPtr<ITVOExcelViewInfos> viaSax = MakeInfos({MakeInfo(L"old")});
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
    EXPECT_TRUE(Equal<ITVOExcelViewInfos>(viaSax, source));

    std::wstring foreign = xml;
    // The closing quote is part of the search text. Without it the name would also match the
    // collection's own type, ExcelViewInfos, and the replacement could hit the wrong element.
    const std::wstring type = L"VireoRuvozov.ExcelViewInfo\"";
    const size_t at = foreign.find(type);
    ASSERT_NE(at, std::wstring::npos);
    // Only the first match is replaced, so item 0 alone changes to a class that is not a view
    // info.
    foreign.replace(at, type.size(), L"VireoRuvozov.ExcelViewDocument\"");
    CComPtr<ITVOExcelViewInfos> mixed = Create<ITVOExcelViewInfos>(CLSID_ExcelViewInfos);
    ASSERT_EQ(SaxLoad(foreign, mixed), S_OK);
    // The unsuitable item still takes a place, so the count stays 3 and the items after it keep
    // their positions. Code that walks a loaded collection must be ready for a NULL item.
    ASSERT_EQ(CountOf(mixed), 3);
    EXPECT_EQ(ItemOf(mixed, 0).p, nullptr);
}

// ---------------------------------------------------------------- the document

TEST_F(ExcelViewTest, DocumentHoldsNoStorageAndCreatesItsViewInfosOnce) {
    CComPtr<ITVOExcelViewDocument> d = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->get_ExcelStorage(nullptr), E_POINTER);
    EXPECT_EQ(d->get_ExcelViewInfos(nullptr), E_POINTER);
    CComPtr<ITVOStorageObject> storage;
    EXPECT_EQ(d->get_ExcelStorage(&storage), S_OK);
    // The storage is never created on request and stays NULL until one is set, whereas the
    // collection below appears on the first get.
    EXPECT_FALSE(storage);
    CComPtr<ITVOExcelViewInfos> first, second;
    ASSERT_EQ(d->get_ExcelViewInfos(&first), S_OK);
    ASSERT_TRUE(first);
    EXPECT_EQ(CountOf(first), 0);
    ASSERT_EQ(d->get_ExcelViewInfos(&second), S_OK);
    // The second get returns the object made by the first, so items added through one reference
    // are seen through the other.
    EXPECT_TRUE(SameObject(first, second));

    CComPtr<ITVOStorageObject> given = Create<ITVOStorageObject>(CLSID_StorageObject);
    EXPECT_EQ(d->put_ExcelStorage(given), S_OK);
    // Emptied before each reuse, because the getter writes over the pointer without releasing what
    // it held.
    storage.Release();
    EXPECT_EQ(d->get_ExcelStorage(&storage), S_OK);
    EXPECT_TRUE(SameObject(storage, given));
    EXPECT_EQ(d->put_ExcelStorage(nullptr), S_OK);
    storage.Release();
    EXPECT_EQ(d->get_ExcelStorage(&storage), S_OK);
    EXPECT_FALSE(storage);
}

TEST_F(ExcelViewTest, DocumentWhoseCollectionCannotBeCreatedHoldsNothing) {
    // Revoked before the document is created. That creation still succeeds, since the document
    // makes its collection only when asked.
    Revoke(CLSID_ExcelViewInfos);
    CComPtr<ITVOExcelViewDocument> d = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    // A raw pointer is used because a smart pointer would try to release this made-up address. The
    // getter must replace it with NULL even when it fails.
    ITVOExcelViewInfos* infos = reinterpret_cast<ITVOExcelViewInfos*>(1);
    const HRESULT hr = d->get_ExcelViewInfos(&infos);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(infos, nullptr);
    // Nothing was held, so a compare fails the same way instead of comparing a NULL.
    CComPtr<ITVOExcelViewDocument> other = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    VARIANT_BOOL equal = VARIANT_FALSE;
    // Comparing needs the collections, so it runs into the same creation failure and must hand
    // back the same code. Had the failed get left something held, this result would differ.
    EXPECT_EQ(d->Equals(other, &equal), hr);
}

TEST_F(ExcelViewTest, ComparingNewDocumentsCreatesBothCollections) {
    CComPtr<ITVOExcelViewDocument> a = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    CComPtr<ITVOExcelViewDocument> b = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    EXPECT_TRUE(Equal<ITVOExcelViewDocument>(a, b));
    for (ITVOExcelViewDocument* d : {a.p, b.p}) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        // With the omit-empty flag the save shows only what a document holds. ViewInfos without
        // Storage means that the comparison created the collection but no storage.
        ASSERT_EQ(SaveInto(d, root, PersistFlagOmitEmpty), S_OK);
        EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"ViewInfos"}));
    }
    // A storage on one side only, then different view infos, make them unequal.
    ASSERT_EQ(a->put_ExcelStorage(Create<ITVOStorageObject>(CLSID_StorageObject)), S_OK);
    EXPECT_FALSE(Equal<ITVOExcelViewDocument>(a, b));
    ASSERT_EQ(b->put_ExcelStorage(Create<ITVOStorageObject>(CLSID_StorageObject)), S_OK);
    // The two storage objects were created separately, so they are equal by content and not by
    // identity.
    EXPECT_TRUE(Equal<ITVOExcelViewDocument>(a, b));
    ASSERT_EQ(a->put_ExcelViewInfos(MakeInfos({MakeInfo()})), S_OK);
    EXPECT_FALSE(Equal<ITVOExcelViewDocument>(a, b));
}

TEST_F(ExcelViewTest, DocumentCopyIsDeepOrSharedAndClearsWhatIsMissing) {
    CComPtr<ITVOExcelViewDocument> source = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    ASSERT_EQ(source->put_ExcelStorage(Create<ITVOStorageObject>(CLSID_StorageObject)), S_OK);
    CComPtr<ITVOExcelViewInfos> infos = MakeInfos({MakeInfo(L"A1"), MakeInfo(L"B2")});
    ASSERT_EQ(source->put_ExcelViewInfos(infos), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOExcelViewDocument> target = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        CComPtr<ITVOExcelViewInfos> copied;
        ASSERT_EQ(target->get_ExcelViewInfos(&copied), S_OK);
        EXPECT_EQ(SameObject(copied, infos), deep == VARIANT_FALSE);
        // The items are checked as well as the collection, because a deep copy has to go down to
        // them and not stop at a new collection around shared items.
        EXPECT_EQ(SameObject(ItemOf(copied, 1), ItemOf(infos, 1)), deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal<ITVOExcelViewDocument>(target, source));
    }
    // A document that never held a collection clears the target's on copy.
    CComPtr<ITVOExcelViewDocument> empty = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    CComPtr<ITVOExcelViewDocument> target;
    // The clone gives a target that holds both a storage and a collection, so the copy from the
    // empty document has something to clear.
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &target), S_OK);
    ASSERT_EQ(empty->CopyTo(target, VARIANT_TRUE), S_OK);
    CComPtr<IXMLDOMElement> root = NewRoot();
    // Saving is the way to look here, since get_ExcelViewInfos would create a new collection and
    // hide that the old one was cleared.
    ASSERT_EQ(SaveInto(target, root, PersistFlagOmitEmpty), S_OK);
    EXPECT_TRUE(ChildNames(root).empty());
}

TEST_F(ExcelViewTest, DocumentBothPathsRoundTrip) {
    CComPtr<ITVOExcelViewDocument> source = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    ASSERT_EQ(source->put_ExcelStorage(Create<ITVOStorageObject>(CLSID_StorageObject)), S_OK);
    ASSERT_EQ(source->put_ExcelViewInfos(MakeInfos({MakeInfo(L"A1"), MakeInfo(L"B2")})), S_OK);

    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"Storage", L"ViewInfos"}));
    CComPtr<ITVOExcelViewDocument> viaDom = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    // The saved tree is turned into text and parsed again, so the load depends only on what the
    // XML itself carries.
    ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
    EXPECT_TRUE(Equal<ITVOExcelViewDocument>(viaDom, source));
    CComPtr<ITVOStorageObject> storage;
    EXPECT_EQ(viaDom->get_ExcelStorage(&storage), S_OK);
    EXPECT_TRUE(storage);

    const std::wstring xml = SaxSave(source);
    CComPtr<ITVOExcelViewDocument> viaSax = Create<ITVOExcelViewDocument>(CLSID_ExcelViewDocument);
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK) << std::string(xml.begin(), xml.end());
    EXPECT_TRUE(Equal<ITVOExcelViewDocument>(viaSax, source)) << std::string(xml.begin(), xml.end());

    // Loading a document without the elements releases what it held.
    ASSERT_EQ(LoadFrom(viaDom, Parse(L"<Root version=\"2\"/>")), S_OK);
    storage.Release();
    EXPECT_EQ(viaDom->get_ExcelStorage(&storage), S_OK);
    EXPECT_FALSE(storage);
}

}  // namespace
