// Report options: start values, accessors, copy, compare and both persistence paths, driven by
// tables of the members.
#include <functional>

#include "sortreport_test_support.h"

namespace {

using ReportOptionsTest = DocumentTest;
using I = ITVOReportOptions;

// One row of the flag table. The accessors are pointers to interface methods, so one loop can call
// them on an object as (o->*f.get)(&v). The start value is a plain bool and has to be turned into
// VARIANT_TRUE or VARIANT_FALSE before it is compared, because VARIANT_TRUE is -1 while true
// converts to 1.
struct FlagMember {
    const wchar_t* name;
    HRESULT (I::*get)(VARIANT_BOOL*);
    HRESULT (I::*put)(VARIANT_BOOL);
    bool start;
};

// Builds a row from one token, so the name in messages and the two accessors can't drift apart:
// FLAG(EnableAsyncQuery, true) gives L"EnableAsyncQuery", &I::get_EnableAsyncQuery,
// &I::put_EnableAsyncQuery and true.
#define FLAG(name, start) {L## #name, &I::get_##name, &I::put_##name, start}
// The tests below loop over this table, so a flag added here is covered by them without further
// code. It also needs its place in DomOrder, which holds the order of the saved elements; the
// order of the rows here is a different one.
const FlagMember kFlags[] = {
    FLAG(EnableUseDummyData, false),
    FLAG(EnableVerifyOnEveryPrint, false),
    FLAG(EnableUseCaseInsensitiveSQLData, true),
    FLAG(EnableTranslateDOSMemos, true),
    FLAG(EnableTranslateDOSStrings, true),
    FLAG(EnableUseIndexForSpeed, true),
    FLAG(EnableAsyncQuery, true),
    FLAG(EnableSelectDistinctRecords, true),
    FLAG(CanSelectDistinctRecords, true),
    FLAG(EnableSaveSummariesWithReport, true),
    FLAG(EnableSaveDataWithReport, true),
    FLAG(EnablePushDownGroupBy, false),
    FLAG(DisplayGroupContentView, false),
    FLAG(CanSetTableLocation, false),
    FLAG(RefreshDVProperties, true),
    FLAG(ErrorOnMaxNumOfRecords, true),
    FLAG(ConvertNullFieldToDefault, false),
    FLAG(ConvertOtherNullsToDefault, false),
};
#undef FLAG

// Numbers and enums, read and written as 32-bit values.
struct NumberMember {
    const wchar_t* name;
    // Wrapped in std::function and not a method pointer as for the flags, because the accessors
    // take different enum types and so have no common pointer type.
    std::function<HRESULT(I*, LONG*)> get;
    std::function<HRESULT(I*, LONG)> put;
    LONG start;
    bool isEnum;
};

// Wraps a typed accessor pair as LONG functions. A null out pointer is handed through to the real
// getter, so its own E_POINTER check is what gets tested and not one made here. Otherwise the
// value goes through a zeroed local of the member's type, so a getter that fails without writing
// gives 0.
#define NUMBER(name, type, start, isEnum)                                       \
    {L## #name,                                                                  \
     [](I* o, LONG* out) {                                                       \
         if (!out) return o->get_##name(nullptr);                               \
         type v{};                                                               \
         HRESULT hr = o->get_##name(&v);                                         \
         *out = LONG(v);                                                         \
         return hr;                                                              \
     },                                                                          \
     [](I* o, LONG value) { return o->put_##name(static_cast<type>(value)); }, \
     start, isEnum}
const NumberMember kNumbers[] = {
    NUMBER(ConvertDateTimeType, VoConvertDateTimeTypeEnum, 3, true),
    NUMBER(PreferredView, VoReportDocumentViewEnum, 1, true),
    NUMBER(MaxNumOfRecords, LONG, -1, false),
    NUMBER(RowsetBatchSize, LONG, 0, false),
    NUMBER(NumOfBrowsingRecords, LONG, 0, false),
    NUMBER(CubeBuilderType, VoCubeBuilderTypeEnum, 0, false),
    NUMBER(RuvozoVtyle, VoRuvozoVtyleEnum, 255, true),
    NUMBER(NumOfCachedBatches, LONG, -1, false),
};
#undef NUMBER

struct StringMember {
    const wchar_t* name;
    HRESULT (I::*get)(BSTR*);
    HRESULT (I::*put)(BSTR);
};
// These rows have no start value, since both strings begin as NULL.
const StringMember kStrings[] = {
    {L"InitialReportPartName", &I::get_InitialReportPartName, &I::put_InitialReportPartName},
    {L"InitialDataContext", &I::get_InitialDataContext, &I::put_InitialDataContext},
};

std::string Narrow(const wchar_t* s) { return std::string(s, s + std::wcslen(s)); }

// Reads one flag. The local starts at 7, which is neither VARIANT_TRUE nor VARIANT_FALSE, so a
// getter that answers S_OK without writing fails the caller's comparison. The check is an EXPECT
// because the ASSERT macros need a function that returns void.
VARIANT_BOOL FlagOf(I* o, const FlagMember& f) {
    VARIANT_BOOL v = 7;
    EXPECT_EQ((o->*f.get)(&v), S_OK) << Narrow(f.name);
    return v;
}
LONG NumberOf(I* o, const NumberMember& n) {
    LONG v = 0;
    EXPECT_EQ(n.get(o, &v), S_OK) << Narrow(n.name);
    return v;
}
// Keeps NULL and empty apart: callers look at m_str of the result, which is nullptr only for a
// NULL string. The BSTR from the getter belongs to the caller, so it is passed on to an owner
// here.
CComBSTR StringOf(I* o, const StringMember& s) {
    BSTR v = nullptr;
    EXPECT_EQ((o->*s.get)(&v), S_OK) << Narrow(s.name);
    return TakeBstr(v);
}

// Every member away from its start value, each to a value of its own.
void SetAllOff(I* o) {
    // The opposite of the start value, so a flag that a copy or a load leaves out shows up as a
    // difference from a new object.
    for (const auto& f : kFlags) EXPECT_EQ((o->*f.put)(f.start ? VARIANT_FALSE : VARIANT_TRUE), S_OK);
    LONG value = 2;
    // The values run 2, 3, 4 and so on in table order, which exposes two members swapped with each
    // other. RuvozoVtyle gets 256 and doesn't use up a number, so NumOfCachedBatches gets 8. It
    // needs a value with a tag, since one without comes back from a save as 255. The wstring makes
    // the name comparison one of text and not of pointers.
    for (const auto& n : kNumbers) EXPECT_EQ(n.put(o, n.name == std::wstring(L"RuvozoVtyle") ? 256 : value++), S_OK);
    // The angle brackets must be escaped on saving and restored on loading, so the round trips
    // test that as well.
    EXPECT_EQ(o->put_InitialReportPartName(CComBSTR(L"Part <1>")), S_OK);
    EXPECT_EQ(o->put_InitialDataContext(CComBSTR(L"/Orders[1]")), S_OK);
}

CComPtr<I> NewOptions() { return DocumentTest::Create<I>(CLSID_ReportOptions); }

TEST_F(ReportOptionsTest, NewObjectHasTheStartValues) {
    CComPtr<I> o = NewOptions();
    ASSERT_TRUE(o);
    for (const auto& f : kFlags) EXPECT_EQ(FlagOf(o, f), f.start ? VARIANT_TRUE : VARIANT_FALSE) << Narrow(f.name);
    for (const auto& n : kNumbers) EXPECT_EQ(NumberOf(o, n), n.start) << Narrow(n.name);
    for (const auto& s : kStrings) EXPECT_EQ(StringOf(o, s).m_str, nullptr) << Narrow(s.name);
    com_test::ExpectClassName(o, L"VireoRuvozov.ReportOptions");

    com_test::ExpectErrorInfoOnlyFor(o, IID_ITVOReportOptions, {&IID_IDispatch});
    for (const IID* iid : {&IID_IDispatch, &IID_IVOSAXEventHandler, &IID_IVOXmlSerialize, &IID_ISPersistXml,
                           &IID_IMarshal, &IID_ITVOObject}) {
        // Declared inside the loop so that the reference is released on each pass and the next
        // query starts with an empty pointer.
        CComPtr<IUnknown> p;
        EXPECT_EQ(o->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
    }
    // Report options don't take part in content references, so asking for that interface has to
    // fail, unlike for the interfaces queried above.
    CComPtr<IUnknown> p;
    EXPECT_NE(o->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&p)), S_OK);
}

TEST_F(ReportOptionsTest, AccessorsCheckTheirOutPointerAndStoreAsGiven) {
    CComPtr<I> o = NewOptions();
    for (const auto& f : kFlags) {
        EXPECT_EQ((o->*f.get)(nullptr), E_POINTER) << Narrow(f.name);
        // Any non-zero value is true, answered as -1.
        for (VARIANT_BOOL given : {VARIANT_BOOL(2), VARIANT_BOOL(-2), VARIANT_TRUE}) {
            EXPECT_EQ((o->*f.put)(given), S_OK);
            EXPECT_EQ(FlagOf(o, f), VARIANT_TRUE) << Narrow(f.name) << " " << given;
        }
        EXPECT_EQ((o->*f.put)(VARIANT_FALSE), S_OK);
        EXPECT_EQ(FlagOf(o, f), VARIANT_FALSE) << Narrow(f.name);
    }
    for (const auto& n : kNumbers) {
        EXPECT_EQ(n.get(o, nullptr), E_POINTER) << Narrow(n.name);
        // The two ends of the 32-bit range and two values between them, given to the enum members
        // too: the setters do no range check and the getters return the number unchanged. The
        // smallest value is written as a subtraction because 2147483648 doesn't fit a LONG before
        // the minus is applied.
        for (LONG given : {LONG(-2147483647 - 1), LONG(-3), LONG(257), LONG(2147483647)}) {
            EXPECT_EQ(n.put(o, given), S_OK);
            EXPECT_EQ(NumberOf(o, n), given) << Narrow(n.name);
        }
    }
    for (const auto& s : kStrings) {
        EXPECT_EQ((o->*s.get)(nullptr), E_POINTER) << Narrow(s.name);
        CComBSTR given(L"Text");
        EXPECT_EQ((o->*s.put)(given), S_OK);
        CComBSTR got = StringOf(o, s);
        // Different pointers show that the caller gets a string of its own and not the one it
        // passed in.
        EXPECT_NE(got.m_str, given.m_str);
        EXPECT_STREQ(got, L"Text");
        // Putting NULL is accepted and clears the member back to NULL, not to an empty string.
        EXPECT_EQ((o->*s.put)(nullptr), S_OK);
        EXPECT_EQ(StringOf(o, s).m_str, nullptr);
    }
}

TEST_F(ReportOptionsTest, CopyMakesEqualAndCompareSeesEveryMember) {
    CComPtr<I> source = NewOptions();
    SetAllOff(source);
    // Both kinds of copy must give the same result here. A new target is made for each, so the
    // second pass can't succeed on values left by the first.
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<I> target = NewOptions();
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(AreEqualObjects<I>(target, source));
        // Compares through the getters as well, so that the result doesn't rest on Equals alone.
        for (const auto& f : kFlags) EXPECT_EQ(FlagOf(target, f), FlagOf(source, f)) << Narrow(f.name);
        for (const auto& s : kStrings) EXPECT_STREQ(StringOf(target, s), StringOf(source, s));
    }
    CComPtr<I> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_TRUE(AreEqualObjects<I>(clone, source));
    EXPECT_TRUE(AreEqualObjects<I>(NewOptions(), NewOptions()));

    // One member changed at a time makes the two unequal, both ways round.
    for (const auto& f : kFlags) {
        CComPtr<I> other = NewOptions();
        (other->*f.put)(f.start ? VARIANT_FALSE : VARIANT_TRUE);
        EXPECT_FALSE(AreEqualObjects<I>(NewOptions(), other)) << Narrow(f.name);
        EXPECT_FALSE(AreEqualObjects<I>(other, NewOptions())) << Narrow(f.name);
    }
    for (const auto& n : kNumbers) {
        CComPtr<I> other = NewOptions();
        // One above the start value is always a change: -1 becomes 0 and 255 becomes 256.
        n.put(other, n.start + 1);
        EXPECT_FALSE(AreEqualObjects<I>(NewOptions(), other)) << Narrow(n.name);
    }
    // For the compare, a NULL string and an empty one are equal, while letter case counts: "Chart"
    // and "chart" differ. The first check has to come before the part names are set, since those
    // make the two unequal.
    CComPtr<I> a = NewOptions(), b = NewOptions();
    b->put_InitialDataContext(CComBSTR(L""));
    EXPECT_TRUE(AreEqualObjects<I>(a, b));
    a->put_InitialReportPartName(CComBSTR(L"Chart"));
    b->put_InitialReportPartName(CComBSTR(L"chart"));
    EXPECT_FALSE(AreEqualObjects<I>(a, b));

    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(source->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(source->Equals(source, nullptr), E_POINTER);
}

// The element names in the order the DOM path writes them. The SAX test reuses the list and swaps
// entries 26 and 27, counted from 0, so an element inserted before them means adjusting those
// indexes.
std::vector<std::wstring> DomOrder() {
    return {L"EnableUseDummyData",       L"EnableVerifyOnEveryPrint",     L"EnableUseCaseInsensitiveSQLData",
            L"ConvertDateTimeType",      L"EnableTranslateDOSMemos",      L"EnableTranslateDOSStrings",
            L"EnableUseIndexForSpeed",   L"EnableAsyncQuery",             L"EnableSelectDistinctRecords",
            L"EnableSaveSummariesWithReport", L"EnableSaveDataWithReport", L"EnablePushDownGroupBy",
            L"DisplayGroupContentView",  L"PreferredView",                L"CanSelectDistinctRecords",
            L"CanSetTableLocation",      L"MaxNumOfRecords",              L"InitialReportPartName",
            L"InitialDataContext",       L"RowsetBatchSize",              L"NumOfBrowsingRecords",
            L"CubeBuilderType",          L"RuvozoVtyle",                  L"NumOfCachedBatches",
            L"RefreshDVProperties",      L"ErrorOnMaxNumOfRecords",       L"ConvertOtherNullsToDefault",
            L"ConvertNullFieldToDefault"};
}

TEST_F(ReportOptionsTest, DomSaveWritesEveryMemberInOrderWithTags) {
    CComPtr<I> o = NewOptions();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(o, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), DomOrder());
    // Enum members are saved as tags and not as numbers: the start values 3, 1 and 255 become
    // KeepDateTimeType, QueryView and None. Plain numbers are written in decimal and flags as
    // lower-case words.
    EXPECT_EQ(ChildText(root, L"ConvertDateTimeType"), L"KeepDateTimeType");
    EXPECT_EQ(ChildText(root, L"PreferredView"), L"QueryView");
    EXPECT_EQ(ChildText(root, L"RuvozoVtyle"), L"None");
    EXPECT_EQ(ChildText(root, L"MaxNumOfRecords"), L"-1");
    EXPECT_EQ(ChildText(root, L"EnableAsyncQuery"), L"true");
    EXPECT_EQ(ChildText(root, L"EnableUseDummyData"), L"false");
    // A NULL string is written as empty text, not as a nil element.
    EXPECT_EQ(ChildText(root, L"InitialDataContext"), L"");
    EXPECT_EQ(XmlOf(root).find(L"nil"), std::wstring::npos);
    // With the omit flag the two NULL strings leave no element behind, which ChildText reports as
    // "(missing)", whereas the plain save above gives an empty element.
    CComPtr<IXMLDOMElement> omitting = NewRoot();
    ASSERT_EQ(SaveInto(o, omitting, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(omitting, L"InitialReportPartName"), L"(missing)");
    EXPECT_EQ(ChildText(omitting, L"InitialDataContext"), L"(missing)");
}

TEST_F(ReportOptionsTest, ReportStyleWithAndWithoutATagOnBothPaths) {
    // A style without a tag is not kept by a save: 257 is written as None, and None reads back as
    // 255. The tagged values 256 and 7 come back unchanged.
    const struct {
        LONG written;
        const wchar_t* tag;
        LONG readBack;
    } kCases[] = {{256, L"WithChart", 256}, {257, L"None", 255}, {7, L"Shade", 7}};
    for (const auto& c : kCases) {
        CComPtr<I> o = NewOptions();
        ASSERT_EQ(o->put_RuvozoVtyle(static_cast<VoRuvozoVtyleEnum>(c.written)), S_OK);
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(o, root), S_OK);
        EXPECT_EQ(ChildText(root, L"RuvozoVtyle"), c.tag) << c.written;
        CComPtr<I> viaDom = NewOptions();
        // The saved tree is turned into text and parsed again, so the load works from what a
        // stored document would hold and not from the nodes just built.
        ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
        VoRuvozoVtyleEnum style{};
        EXPECT_EQ(viaDom->get_RuvozoVtyle(&style), S_OK);
        EXPECT_EQ(LONG(style), c.readBack) << c.written;

        const std::wstring xml = SaxSave(o);
        EXPECT_NE(xml.find(std::wstring(L"<RuvozoVtyle>") + c.tag + L"</RuvozoVtyle>"), std::wstring::npos)
            << c.written;
        CComPtr<I> viaSax = NewOptions();
        ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
        EXPECT_EQ(viaSax->get_RuvozoVtyle(&style), S_OK);
        EXPECT_EQ(LONG(style), c.readBack) << c.written;
    }
}

TEST_F(ReportOptionsTest, DomLoadOfAnEmptyElementSetsEveryMember) {
    CComPtr<I> o = NewOptions();
    SetAllOff(o);
    // SetAllOff leaves this at 2 and PreferredView at 3. Both are set explicitly because the load
    // below is expected to keep them, and the table of results names the values.
    ASSERT_EQ(o->put_ConvertDateTimeType(static_cast<VoConvertDateTimeTypeEnum>(2)), S_OK);
    ASSERT_EQ(o->put_PreferredView(static_cast<VoReportDocumentViewEnum>(4)), S_OK);
    // On the DOM path a missing element still sets most members: flags become false even where
    // they start as true, numbers become 0 and strings become empty but not NULL.
    // ConvertDateTimeType and PreferredView keep their value without a text, while RuvozoVtyle
    // falls from 256 to 255.
    ASSERT_EQ(LoadFrom(o, Parse(L"<Root version=\"2\"/>")), S_OK);
    for (const auto& f : kFlags) EXPECT_EQ(FlagOf(o, f), VARIANT_FALSE) << Narrow(f.name);
    const struct {
        const wchar_t* name;
        LONG value;
    } kAfter[] = {{L"ConvertDateTimeType", 2}, {L"PreferredView", 4}, {L"MaxNumOfRecords", 0},
                  {L"RowsetBatchSize", 0},     {L"NumOfBrowsingRecords", 0}, {L"CubeBuilderType", 0},
                  {L"RuvozoVtyle", 255},       {L"NumOfCachedBatches", 0}};
    for (const auto& a : kAfter) {
        for (const auto& n : kNumbers) {
            // Members are looked up by text, so the names in kAfter must be spelled as in
            // kNumbers.
            if (std::wstring(n.name) == a.name) {
                EXPECT_EQ(NumberOf(o, n), a.value) << Narrow(a.name);
            }
        }
    }
    for (const auto& s : kStrings) {
        CComBSTR v = StringOf(o, s);
        ASSERT_NE(v.m_str, nullptr) << Narrow(s.name);
        EXPECT_EQ(v.Length(), 0u);
    }
}

TEST_F(ReportOptionsTest, DomLoadReadsBooleansAndStopsAtABadNumber) {
    // Only the word "true", in any letter case, is read as true. Other text such as "1" or "yes"
    // gives false without failing the load.
    const struct {
        const wchar_t* text;
        VARIANT_BOOL read;
    } kBooleans[] = {{L"true", VARIANT_TRUE}, {L"TRUE", VARIANT_TRUE}, {L"tRuE", VARIANT_TRUE},
                     {L"false", VARIANT_FALSE}, {L"1", VARIANT_FALSE}, {L"yes", VARIANT_FALSE}};
    for (const auto& b : kBooleans) {
        CComPtr<I> o = NewOptions();
        std::wstring xml = std::wstring(L"<Root><EnableUseDummyData>") + b.text + L"</EnableUseDummyData></Root>";
        ASSERT_EQ(LoadFrom(o, Parse(xml)), S_OK);
        VARIANT_BOOL v = 7;
        EXPECT_EQ(o->get_EnableUseDummyData(&v), S_OK);
        EXPECT_EQ(v, b.read) << Narrow(b.text);
    }
    // The members before the bad number keep what they read.
    CComPtr<I> o = NewOptions();
    // Text that isn't a number fails the whole load, but there is no rollback. EnableUseDummyData
    // comes first in the order of the members and starts as false, so finding it true afterwards
    // proves it was read before the failure.
    EXPECT_TRUE(FAILED(LoadFrom(o, Parse(L"<Root><EnableUseDummyData>true</EnableUseDummyData>"
                                          L"<MaxNumOfRecords>many</MaxNumOfRecords></Root>"))));
    VARIANT_BOOL v = VARIANT_FALSE;
    EXPECT_EQ(o->get_EnableUseDummyData(&v), S_OK);
    EXPECT_EQ(v, VARIANT_TRUE);
}

TEST_F(ReportOptionsTest, BothPathsRoundTripEveryMember) {
    CComPtr<I> source = NewOptions();
    SetAllOff(source);
    CComPtr<I> viaDom = NewOptions();
    // The target starts from the defaults, and SetAllOff moved the members away from those, so a
    // member lost on the way leaves the two unequal.
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    EXPECT_TRUE(AreEqualObjects<I>(viaDom, source));

    const std::wstring xml = SaxSave(source);
    CComPtr<I> viaSax = NewOptions();
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
    EXPECT_TRUE(AreEqualObjects<I>(viaSax, source));

    // The SAX path writes the members in the order of its map: the null conversions as their
    // properties stand, the reverse of the DOM path.
    std::vector<std::wstring> order = DomOrder();
    std::swap(order[26], order[27]);
    size_t at = 0;
    for (const auto& name : order) {
        // Each search starts where the last name was found, so an element written too early is not
        // found again and fails the assertion. It has to be an ASSERT, because npos can't serve as
        // the start of the next search.
        size_t found = xml.find(L"<" + name + L">", at);
        ASSERT_NE(found, std::wstring::npos) << Narrow(name.c_str());
        at = found;
    }
}

TEST_F(ReportOptionsTest, SaxLoadSetsOnlyWhatArrives) {
    CComPtr<I> o = NewOptions();
    // Unlike the DOM path, the SAX path touches only members whose element appears: the flags not
    // named here keep their start values instead of turning false. The unknown element is skipped
    // without failing the load, and the tag ReportView reads as 2.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.ReportOptions\" version=\"2\">"
                      L"<EnableAsyncQuery>false</EnableAsyncQuery><MaxNumOfRecords>500</MaxNumOfRecords>"
                      L"<PreferredView>ReportView</PreferredView><Unknown>1</Unknown></Object>",
                      o),
              S_OK);
    for (const auto& f : kFlags) {
        bool expected = std::wstring(f.name) == L"EnableAsyncQuery" ? false : f.start;
        EXPECT_EQ(FlagOf(o, f), expected ? VARIANT_TRUE : VARIANT_FALSE) << Narrow(f.name);
    }
    for (const auto& n : kNumbers) {
        LONG expected = std::wstring(n.name) == L"MaxNumOfRecords" ? 500
                        : std::wstring(n.name) == L"PreferredView" ? 2
                                                                   : n.start;
        EXPECT_EQ(NumberOf(o, n), expected) << Narrow(n.name);
    }
}

}  // namespace
