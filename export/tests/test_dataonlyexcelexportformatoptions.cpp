// The options of the data-only spreadsheet exports: defaults, accessors, copy and compare, and
// both persistence paths in their order, which is not the order of the properties.
#include <functional>

#include "export_options_test_support.h"

namespace {

using ATL::CComQIPtr;
using DataOnlyOptionsTest = ExportOptionsTest;
using IDataOnly = ITVODataOnlyExcelExportFormatOptions;

using FlagGet = HRESULT (STDMETHODCALLTYPE IDataOnly::*)(VARIANT_BOOL*);
using FlagPut = HRESULT (STDMETHODCALLTYPE IDataOnly::*)(VARIANT_BOOL);
// One row per flag, with pointers to its getter and setter, so that the tests loop over the table
// and need not name each property. The row order matters: the persistence test builds its expected
// element order from it, so a new flag belongs at its persisted place.
struct Flag {
    const wchar_t* element;
    FlagGet get;
    FlagPut put;
    bool byDefault;
};
// In the persisted order.
const Flag kFlags[] = {
    {L"ExportObjectFormatting", &IDataOnly::get_ExportObjectFormatting, &IDataOnly::put_ExportObjectFormatting, false},
    {L"UseConstantColWidth", &IDataOnly::get_UseConstantColWidth, &IDataOnly::put_UseConstantColWidth, false},
    {L"ExportPageHeaderAndFooter", &IDataOnly::get_ExportPageHeaderAndFooter,
     &IDataOnly::put_ExportPageHeaderAndFooter, true},
    {L"ExportImages", &IDataOnly::get_ExportImages, &IDataOnly::put_ExportImages, false},
    {L"MaintainRelativeObjectPosition", &IDataOnly::get_MaintainRelativeObjectPosition,
     &IDataOnly::put_MaintainRelativeObjectPosition, false},
    {L"UseWorksheetFunctionsForSummaries", &IDataOnly::get_UseWorksheetFunctionsForSummaries,
     &IDataOnly::put_UseWorksheetFunctionsForSummaries, false},
    {L"MaintainColumnAlignment", &IDataOnly::get_MaintainColumnAlignment, &IDataOnly::put_MaintainColumnAlignment,
     false},
    {L"SimplifyPageHeaders", &IDataOnly::get_SimplifyPageHeaders, &IDataOnly::put_SimplifyPageHeaders, true},
    {L"ShowGroupOutlines", &IDataOnly::get_ShowGroupOutlines, &IDataOnly::put_ShowGroupOutlines, false},
};

// A snapshot of the twelve members. The flags stand in the order of kFlags, so flags[i] belongs to
// kFlags[i]. They are kept as raw VARIANT_BOOL, which lets a true stored as something other than
// VARIANT_TRUE show up.
struct DataOnlyValues {
    LONG area = -9, group = -9, width = -9;
    std::vector<VARIANT_BOOL> flags;
    bool operator==(const DataOnlyValues&) const = default;
};

DataOnlyValues ValuesOf(IDataOnly* o) {
    DataOnlyValues v;
    VoAreaSectionKindEnum area{};
    EXPECT_EQ(o->get_BaseAreaType(&area), S_OK);
    v.area = area;
    EXPECT_EQ(o->get_BaseAreaGroupNumber(&v.group), S_OK);
    EXPECT_EQ(o->get_ConstantColWidth(&v.width), S_OK);
    for (const Flag& f : kFlags) {
        // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a getter that answers S_OK without
        // writing its result is noticed in the comparison.
        VARIANT_BOOL b = 7;
        EXPECT_EQ((o->*f.get)(&b), S_OK);
        v.flags.push_back(b);
    }
    return v;
}

CComPtr<IDataOnly> NewOptions() { return ExportTest::Create<IDataOnly>(CLSID_DataOnlyExcelExportFormatOptions); }

// Every member away from its default.
CComPtr<IDataOnly> Filled() {
    // The numbers differ from the defaults (1 and 720) and also from the 0 that a DOM load gives a
    // missing number, so a value lost on the way cannot pass for a kept one.
    CComPtr<IDataOnly> o = NewOptions();
    if (!o) return o;
    EXPECT_EQ(o->put_BaseAreaType(voAreaSectionKindGroupFooter), S_OK);
    EXPECT_EQ(o->put_BaseAreaGroupNumber(3), S_OK);
    EXPECT_EQ(o->put_ConstantColWidth(-5), S_OK);
    // Each flag is set to the opposite of its default: the two that are on by default go off, and
    // the other seven go on.
    for (const Flag& f : kFlags) EXPECT_EQ((o->*f.put)(f.byDefault ? VARIANT_FALSE : VARIANT_TRUE), S_OK);
    return o;
}

TEST_F(DataOnlyOptionsTest, NewOptionsHoldTheDefaultsAndAnswerTheirInterfaces) {
    CComPtr<IDataOnly> o = NewOptions();
    ASSERT_TRUE(o);
    DataOnlyValues v = ValuesOf(o);
    // 255 is the value that is saved as "WholeReport", as the persistence test shows.
    EXPECT_EQ(v.area, 255);
    EXPECT_EQ(v.group, 1);
    EXPECT_EQ(v.width, 720);
    for (size_t i = 0; i < std::size(kFlags); ++i)
        EXPECT_EQ(v.flags[i], kFlags[i].byDefault ? VARIANT_TRUE : VARIANT_FALSE) << Narrow(kFlags[i].element);
    CComBSTR name;
    EXPECT_EQ(o->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.DataOnlyExcelExportFormatOptions");
    for (const IID* iid : {&IID_IDispatch, &IID_IVOSAXEventHandler, &IID_IVOXmlSerialize, &IID_ISPersistXml,
                           &IID_IMarshal, &IID_ITVOObject})
        EXPECT_TRUE(Answers(o, *iid));
    EXPECT_FALSE(Answers(o, IID_ITVOPageBasedExportFormatOptions));
    EXPECT_FALSE(Answers(o, IID_ISupportErrorInfo));
    for (HRESULT (IDataOnly::*reserved)() : {&IDataOnly::reserved5, &IDataOnly::reserved4, &IDataOnly::reserved3,
                                              &IDataOnly::reserved2, &IDataOnly::reserved1})
        EXPECT_EQ((o->*reserved)(), S_OK);
}

TEST_F(DataOnlyOptionsTest, AccessorsStoreWithoutCheckAndAnswerNullPointers) {
    CComPtr<IDataOnly> o = NewOptions();
    // The setter takes any number: 6 is cast to the enum and comes back as 6, just as the negative
    // width below is stored unchanged.
    EXPECT_EQ(o->put_BaseAreaType(VoAreaSectionKindEnum(6)), S_OK);
    EXPECT_EQ(ValuesOf(o).area, 6);
    EXPECT_EQ(o->put_ConstantColWidth(-5), S_OK);
    EXPECT_EQ(ValuesOf(o).width, -5);
    for (const Flag& f : kFlags) {
        // 2 is stored as a plain true, so the getter answers VARIANT_TRUE (-1). As b starts at 0,
        // that answer must come from the getter.
        EXPECT_EQ((o->*f.put)(VARIANT_BOOL(2)), S_OK);
        VARIANT_BOOL b = 0;
        EXPECT_EQ((o->*f.get)(&b), S_OK);
        EXPECT_EQ(b, VARIANT_TRUE) << Narrow(f.element);
        EXPECT_EQ((o->*f.get)(nullptr), E_POINTER) << Narrow(f.element);
    }
    EXPECT_EQ(o->get_BaseAreaType(nullptr), E_POINTER);
    EXPECT_EQ(o->get_BaseAreaGroupNumber(nullptr), E_POINTER);
    EXPECT_EQ(o->get_ConstantColWidth(nullptr), E_POINTER);
}

TEST_F(DataOnlyOptionsTest, EveryMemberTakesPartInCompareAndCopy) {
    // Each entry moves one member away from what Filled sets. std::function is needed because the
    // flag entries added below capture their table row, which a plain function pointer cannot do.
    std::vector<std::pair<std::string, std::function<void(IDataOnly*)>>> changes = {
        {"area", [](IDataOnly* o) { o->put_BaseAreaType(voAreaSectionKindDetail); }},
        {"group number", [](IDataOnly* o) { o->put_BaseAreaGroupNumber(4); }},
        {"width", [](IDataOnly* o) { o->put_ConstantColWidth(0); }},
    };
    // Filled holds each flag at the opposite of its default, so putting the default back is the
    // change. The lambda refers to the row in kFlags itself, which lives as long as the program,
    // so it can still be called after this loop has ended.
    for (const Flag& f : kFlags)
        changes.push_back({Narrow(f.element), [&f](IDataOnly* o) { (o->*f.put)(f.byDefault ? VARIANT_TRUE : VARIANT_FALSE); }});
    for (const auto& [what, change] : changes) {
        CComPtr<IDataOnly> left = Filled(), right = Filled();
        // Checked before the change, so that the inequality afterwards can only come from the one
        // member named by the entry.
        EXPECT_TRUE(AreEqualObjects<IDataOnly>(left, right)) << what;
        change(right);
        EXPECT_FALSE(AreEqualObjects<IDataOnly>(left, right)) << what;
        // The copy asks for a shallow one and Clone below for a deep one; both hand over all
        // twelve members, which are plain values.
        ASSERT_EQ(left->CopyTo(right, VARIANT_FALSE), S_OK) << what;
        EXPECT_EQ(ValuesOf(right), ValuesOf(left)) << what;
        EXPECT_TRUE(AreEqualObjects<IDataOnly>(left, right)) << what;
    }
    CComPtr<IDataOnly> source = Filled(), clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_EQ(ValuesOf(clone), ValuesOf(source));
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(DataOnlyOptionsTest, BothPathsCarryEveryMemberInTheirOrder) {
    // The three numbers come first, then the flags in table order. This is not the DISPID order:
    // BaseAreaGroupNumber is 54 and BaseAreaType 51, yet the group number is written first.
    std::vector<std::wstring> order = {L"BaseAreaGroupNumber", L"BaseAreaType", L"ConstantColWidth"};
    for (const Flag& f : kFlags) order.push_back(f.element);
    CComPtr<IXMLDOMElement> fresh = NewRoot();
    ASSERT_EQ(SaveInto(NewOptions(), fresh), S_OK);
    EXPECT_EQ(ChildText(fresh, L"BaseAreaType"), L"WholeReport");
    EXPECT_EQ(ChildText(fresh, L"ConstantColWidth"), L"720");

    CComPtr<IDataOnly> source = Filled();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), order);
    EXPECT_EQ(ChildText(root, L"BaseAreaType"), L"GroupFooter");
    CComPtr<IDataOnly> viaDom = NewOptions();
    ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(ValuesOf(viaDom), ValuesOf(source));

    const std::wstring xml = SaxSave(source);
    // The search moves forward from element to element, so it checks the order as well as the
    // presence. A name that is not found leaves the position where it was.
    size_t at = 0;
    for (const std::wstring& name : order) {
        size_t found = xml.find(L"<" + name + L">", at);
        EXPECT_NE(found, std::wstring::npos) << Narrow(name) << " in " << Narrow(xml);
        if (found != std::wstring::npos) at = found;
    }
    CComPtr<IDataOnly> viaSax = NewOptions();
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
    EXPECT_EQ(ValuesOf(viaSax), ValuesOf(source));
}

TEST_F(DataOnlyOptionsTest, ADomLoadResetsWhatIsMissingAndSaxKeepsIt) {
    // New options start with group number 1, width 720 and two flags on, so the zeros and falses
    // expected below can only come from the load.
    CComPtr<IDataOnly> o = NewOptions();
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<BaseAreaType>Detail</BaseAreaType>"))), S_OK);
    DataOnlyValues v = ValuesOf(o);
    EXPECT_EQ(v.area, 4);
    EXPECT_EQ(v.group, 0);
    EXPECT_EQ(v.width, 0);
    EXPECT_EQ(v.flags, std::vector<VARIANT_BOOL>(std::size(kFlags), VARIANT_FALSE))
        << "also the two flags set by default";
    // The area is 4 from the load before, not the default 255. That it is still 4 shows that an
    // unknown tag leaves the current value alone and does not restore the default.
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<BaseAreaType>Elsewhere</BaseAreaType>"))), S_OK);
    EXPECT_EQ(ValuesOf(o).area, 4) << "an unknown tag keeps the area";

    o = Filled();
    // Taken before the load, then changed in the width alone, so one comparison shows that 99
    // arrived and that the other eleven members were kept.
    DataOnlyValues before = ValuesOf(o);
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.DataOnlyExcelExportFormatOptions\" version=\"2\">"
                      L"<ConstantColWidth>99</ConstantColWidth></Object>",
                      o),
              S_OK);
    before.width = 99;
    EXPECT_EQ(ValuesOf(o), before);
}

}  // namespace

namespace {

// The DISPIDs of both non-page-based option classes built here, as late-bound callers find them.
TEST_F(DataOnlyOptionsTest, PropertiesAnswerTheirDispids) {
    // Late-bound clients may keep these numbers, so a changed one breaks them even where the name
    // still resolves. Clone and ClassName have theirs far above the properties' own, at 1001 and
    // 1004.
    const struct {
        const CLSID* clsid;
        const wchar_t* name;
        DISPID id;
    } kCases[] = {
        {&CLSID_DataOnlyExcelExportFormatOptions, L"BaseAreaType", 51},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"ExportObjectFormatting", 52},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"UseConstantColWidth", 53},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"BaseAreaGroupNumber", 54},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"ConstantColWidth", 55},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"MaintainRelativeObjectPosition", 56},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"ExportImages", 57},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"ExportPageHeaderAndFooter", 58},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"UseWorksheetFunctionsForSummaries", 59},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"MaintainColumnAlignment", 60},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"SimplifyPageHeaders", 61},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"ShowGroupOutlines", 62},
        {&CLSID_DataOnlyExcelExportFormatOptions, L"Clone", 1001},
        {&CLSID_CharacterSeparatedValuesExportFormatOptions, L"Separator", 1},
        {&CLSID_CharacterSeparatedValuesExportFormatOptions, L"Delimiter", 2},
        {&CLSID_CharacterSeparatedValuesExportFormatOptions, L"PreserveNumberFormatting", 3},
        {&CLSID_CharacterSeparatedValuesExportFormatOptions, L"PreserveDateFormatting", 4},
        {&CLSID_CharacterSeparatedValuesExportFormatOptions, L"ExportMode", 5},
        {&CLSID_CharacterSeparatedValuesExportFormatOptions, L"RuvozoVectionsOption", 6},
        {&CLSID_CharacterSeparatedValuesExportFormatOptions, L"GroupSectionsOption", 7},
        {&CLSID_CharacterSeparatedValuesExportFormatOptions, L"ClassName", 1004},
    };
    for (const auto& k : kCases) {
        CComPtr<IDispatch> d = Create<IDispatch>(*k.clsid);
        ASSERT_TRUE(d);
        // -999 is in none of the rows, so a lookup that leaves the id unwritten fails the
        // comparison too.
        DISPID id = -999;
        LPOLESTR names[] = {const_cast<LPOLESTR>(k.name)};
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Narrow(k.name);
        EXPECT_EQ(id, k.id) << Narrow(k.name);
    }
    // A put reaches the class's own field.
    CComPtr<IDispatch> d = Create<IDispatch>(CLSID_DataOnlyExcelExportFormatOptions);
    CComVariant width(LONG(-3));
    // Automation wants the new value of a property put passed as a named argument with this
    // DISPID. The counts in params are therefore one argument, of which one is named.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&width, &named, 1, 1};
    // 55 is the DISPID of ConstantColWidth in the table above.
    ASSERT_EQ(d->Invoke(55, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
    // Asks the same object for its class interface, so the width is read by a direct call and not
    // through Invoke again.
    CComQIPtr<IDataOnly> o(d);
    EXPECT_EQ(ValuesOf(o).width, -3);
}

}  // namespace
