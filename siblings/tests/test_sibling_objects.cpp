// The classes of the sibling libraries: registered with their ProgIDs, created through the
// runtime, cloned, copied and compared by content.
#include <tuple>

#include "registry_util.h"
#include "sibling_test_support.h"

namespace {

const ::testing::Environment* const g_modules = ::testing::AddGlobalTestEnvironment(new SiblingModules);

struct ClassCase {
    const wchar_t* coclass;
    CLSID clsid;
    IID iid;
};

const ClassCase kClasses[] = {
    {L"PropertyBag", CLSID_PropertyBag, IID_ITVOPropertyBag},
    {L"Database", CLSID_Database, IID_ITVODatabase},
    {L"Tables", CLSID_Tables, IID_ITVOTables},
    {L"Table", CLSID_Table, IID_ITVOTable},
    {L"DataDefinition", CLSID_DataDefinition, IID_ITVODataDefinition},
    {L"SummaryInfo", CLSID_SummaryInfo, IID_ITVOSummaryInfo},
    {L"HistoryInfos", CLSID_HistoryInfos, IID_ITVOHistoryInfos},
    {L"Fields", CLSID_Fields, IID_ITVOFields},
    {L"DatabaseField", CLSID_DatabaseField, IID_ITVODatabaseField},
    {L"FormulaField", CLSID_FormulaField, IID_ITVOFormulaField},
    {L"ParameterField", CLSID_ParameterField, IID_ITVOParameterField},
    {L"SpecialField", CLSID_SpecialField, IID_ITVOSpecialField},
    {L"SummaryField", CLSID_SummaryField, IID_ITVOSummaryField},
    {L"GroupNameField", CLSID_GroupNameField, IID_ITVOGroupNameField},
    {L"RunningTotalField", CLSID_RunningTotalField, IID_ITVORunningTotalField},
    {L"Groups", CLSID_Groups, IID_ITVOGroups},
    {L"Group", CLSID_Group, IID_ITVOGroup},
    {L"GroupOptions", CLSID_GroupOptions, IID_ITVOGroupOptions},
    {L"GroupOptionItems", CLSID_GroupOptionItems, IID_ITVOGroupOptionItems},
    {L"GroupOptionItem", CLSID_GroupOptionItem, IID_ITVOGroupOptionItem},
    {L"Sorts", CLSID_Sorts, IID_ITVOSorts},
    {L"Sort", CLSID_Sort, IID_ITVOSort},
    {L"Filter", CLSID_Filter, IID_ITVOFilter},
    {L"FilterItems", CLSID_FilterItems, IID_ITVOFilterItems},
    {L"FilterItem", CLSID_FilterItem, IID_ITVOFilterItem},
    {L"GroupPath", CLSID_GroupPath, IID_ITVOGroupPath},
    {L"DatabaseLogOnInfos", CLSID_DatabaseLogOnInfos, IID_ITVODatabaseLogOnInfos},
    {L"CubeViewDocument", CLSID_CubeViewDocument, IID_ITVOCubeViewDocument},
    {L"StorageObject", CLSID_StorageObject, IID_ITVOStorageObject},
};

class SiblingClass : public ::testing::TestWithParam<ClassCase> {};

std::string CaseName(const ::testing::TestParamInfo<ClassCase>& info) {
    std::string name;
    for (const wchar_t* c = info.param.coclass; *c; ++c) name += char(*c);
    return name;
}

// ClassName through the type library's dispatch of the class interface.
std::wstring DispatchClassName(IUnknown* object, REFIID iid) {
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&dispatch)), S_OK);
    if (!dispatch) return L"";
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(dispatch->Invoke(1004, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    std::wstring name = result.vt == VT_BSTR ? Text(result.bstrVal) : L"";
    VariantClear(&result);
    return name;
}

TEST_P(SiblingClass, CreatedByClsidAndProgIdClonedCopiedAndCompared) {
    const ClassCase& c = GetParam();
    const std::wstring className = std::wstring(L"VireoRuvozov.") + c.coclass;

    CLSID fromProgId{};
    ASSERT_EQ(CLSIDFromProgID(className.c_str(), &fromProgId), S_OK);
    EXPECT_EQ(fromProgId, c.clsid);

    CComPtr<IUnknown> a, b;
    ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, 23, c.iid, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(CoCreateInstance(fromProgId, nullptr, 23, c.iid, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(DispatchClassName(a, c.iid), className);

    CComQIPtr<ITVOObject> objectA(a.p), objectB(b.p);
    ASSERT_TRUE(objectA && objectB);
    CComQIPtr<IMarshal> marshal(a.p);
    EXPECT_TRUE(marshal) << "free-threaded marshaler";

    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(objectA->Equals(objectB, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE) << "two new objects of one class are equal";

    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOObject> clone;
        ASSERT_EQ(objectA->Clone(deep, &clone), S_OK);
        ASSERT_TRUE(clone);
        EXPECT_NE(Identity(clone), Identity(a));
        equal = VARIANT_FALSE;
        EXPECT_EQ(clone->Equals(objectA, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
        EXPECT_EQ(objectA->CopyTo(objectB, deep), S_OK);
    }
    EXPECT_EQ(objectA->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(objectA->Equals(objectB, nullptr), E_POINTER);
}

INSTANTIATE_TEST_SUITE_P(All, SiblingClass, ::testing::ValuesIn(kClasses), CaseName);

TEST(SiblingRegistration, ClassKeyNamesModuleAndProgId) {
    struct Case {
        CLSID clsid;
        const char* module;
        const wchar_t* progId;
    } cases[] = {
        {CLSID_DataDefinition, "kodatadefmodel", L"VireoRuvozov.DataDefinition"},
        {CLSID_CubeViewDocument, "kocubedefmodel", L"VireoRuvozov.CubeViewDocument"},
        {CLSID_StorageObject, "commonobjmodel", L"VireoRuvozov.StorageObject"},
    };
    for (const Case& c : cases) {
        wchar_t text[40] = {};
        ASSERT_GT(StringFromGUID2(c.clsid, text, 40), 0);
        const std::wstring key = std::wstring(L"CLSID\\") + text;
        EXPECT_EQ(test_support::get_sz(HKEY_CLASSES_ROOT, (key + L"\\ProgID").c_str(), nullptr), c.progId);
        const std::string path = SiblingModulePath(c.module);
        EXPECT_EQ(test_support::get_sz(HKEY_CLASSES_ROOT, (key + L"\\InprocServer32").c_str(), nullptr),
                  std::wstring(path.begin(), path.end()));
    }
}

// Content decides equality: a field differs by name, by kind and by what it refers to; a
// collection finds a copy of an item.
TEST(SiblingContent, FieldsCompareByContentAndCollectionsFindCopies) {
    auto named = [](REFCLSID clsid, const wchar_t* name) {
        CComPtr<ITVOField> f = Create<ITVOField>(clsid);
        EXPECT_EQ(f->put_Name(CComBSTR(name)), S_OK);
        return f;
    };
    CComPtr<ITVOField> special = named(CLSID_SpecialField, L"Page");
    struct Case {
        const char* what;
        CComPtr<ITVOField> a, b;
        bool equal;
    } cases[] = {
        {"same name", named(CLSID_FormulaField, L"X"), named(CLSID_FormulaField, L"X"), true},
        {"other name", named(CLSID_FormulaField, L"X"), named(CLSID_FormulaField, L"Y"), false},
        {"other kind", named(CLSID_SpecialField, L"X"), named(CLSID_GroupNameField, L"X"), false},
    };
    for (Case& c : cases) {
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(c.a->Equals(c.b, &equal), S_OK) << c.what;
        EXPECT_EQ(equal != VARIANT_FALSE, c.equal) << c.what;
    }

    CComPtr<ITVOSort> sortA = Create<ITVOSort>(CLSID_Sort), sortB = Create<ITVOSort>(CLSID_Sort);
    sortA->put_Field(special);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(sortA->Equals(sortB, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE) << "one reference missing";
    CComPtr<ITVOSort> copy;
    ASSERT_EQ(sortA->Clone(VARIANT_TRUE, &copy), S_OK);
    CComPtr<ITVOField> copiedField;
    copy->get_Field(&copiedField);
    EXPECT_NE(Identity(copiedField), Identity(special)) << "a deep clone clones what it refers to";
    copy.Release();
    ASSERT_EQ(sortA->Clone(VARIANT_FALSE, &copy), S_OK);
    copiedField.Release();
    copy->get_Field(&copiedField);
    EXPECT_EQ(Identity(copiedField), Identity(special)) << "a shallow clone shares it";

    CComPtr<ITVOFields> fields = Create<ITVOFields>(CLSID_Fields);
    fields->Add(named(CLSID_FormulaField, L"A"));
    fields->Add(named(CLSID_SummaryField, L"B"));
    LONG position = -1;
    EXPECT_EQ(fields->FindIndexOf(named(CLSID_SummaryField, L"B"), &position), S_OK);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(fields->FindIndexOf(named(CLSID_FormulaField, L"B"), &position), S_FALSE);
    EXPECT_EQ(position, -1);

    // Storage objects compare by what they store.
    auto storing = [](const wchar_t* contents) {
        CComPtr<ITVOStorageObject> s = Create<ITVOStorageObject>(CLSID_StorageObject);
        EXPECT_EQ(s->put_Contents(CComBSTR(contents)), S_OK);
        return s;
    };
    for (const auto& [a, b, same] : {std::tuple{L"BM", L"BM", true}, std::tuple{L"BM", L"bm", false}}) {
        VARIANT_BOOL storedEqual = VARIANT_FALSE;
        EXPECT_EQ(storing(a)->Equals(storing(b), &storedEqual), S_OK);
        EXPECT_EQ(storedEqual != VARIANT_FALSE, same);
    }

    struct NameCase {
        const wchar_t* name;
        LONG options;
        LONG position;
    } names[] = {{L"B", 0, 1}, {L"b", 0, -1}, {L"b", 4, 1}, {L"C", 4, -1}};
    for (const NameCase& n : names) {
        position = -7;
        EXPECT_TRUE(SUCCEEDED(fields->FindByName(CComBSTR(n.name), n.options, 0, &position)));
        EXPECT_EQ(position, n.position) << Text(CComBSTR(n.name)) << " " << n.options;
    }
}

}  // namespace

namespace {

// Unregistering removes the class and its ProgID; registering again brings both back.
TEST(SiblingRegistration, UnregisteredClassesAreNotCreatable) {
    CoFreeUnusedLibraries();
    const std::string path = SiblingModulePath("kocubedefmodel");
    test_support::RunResult r = test_support::run({TEST_REGSVR, "/u", "/s", path});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(PlatformRegistryReload(), ERROR_SUCCESS);
    CComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(CLSID_CubeViewDocument, nullptr, 23, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    CLSID clsid{};
    EXPECT_NE(CLSIDFromProgID(L"VireoRuvozov.CubeViewDocument", &clsid), S_OK);

    r = test_support::run({TEST_REGSVR, "/s", path});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(PlatformRegistryReload(), ERROR_SUCCESS);
    EXPECT_EQ(CoCreateInstance(CLSID_CubeViewDocument, nullptr, 23, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
}

}  // namespace
