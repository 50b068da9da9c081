// The export options: defaults, accessors, the bag created on first get, the format table of
// createExportOptionsByFormat, copy and compare of the format options through ITVOObject, both
// persistence paths, and late-bound calls.
#include "export_options_test_support.h"

namespace {

using ATL::CComQIPtr;
using ExportOptionsClassTest = ExportOptionsTest;

CComPtr<ITVOExportOptions> NewExportOptions() { return ExportTest::Create<ITVOExportOptions>(CLSID_ExportOptions); }

// Returns a LONG so that values outside the enum can be compared as plain numbers. The start value
// -99 is not a format that these tests store, so an unwritten answer stands out.
LONG FormatOf(ITVOExportOptions* o) {
    VoReportExportFormatEnum f = VoReportExportFormatEnum(-99);
    EXPECT_EQ(o->get_ExportFormatType(&f), S_OK);
    return f;
}

// A null result is a valid answer and means that no options are held. The returned pointer owns a
// reference, so the object stays alive to the end of the statement that uses it.
CComPtr<IDispatch> OptionsOf(ITVOExportOptions* o) {
    CComPtr<IDispatch> d;
    EXPECT_EQ(o->get_FormatOptions(&d), S_OK);
    return d;
}

// Asks the object for its class name through its persistence interface. For null the name stays a
// null string, and EXPECT_STREQ takes two null strings as equal, so two export options without
// format options also match when their class names are compared.
CComBSTR ClassOf(IUnknown* o) {
    CComBSTR name;
    if (o) {
        EXPECT_EQ(PersistOf(o)->GetClassName(&name), S_OK);
    }
    return name;
}

// The cast lets numbers outside the enum through. Pass `expected` when the call should succeed
// with another code: the object made is returned in that case too.
CComPtr<ITVOExportOptions> ByFormat(ITVOExportOptions* source, LONG format, HRESULT expected = S_OK) {
    CComPtr<ITVOExportOptions> made;
    EXPECT_EQ(source->createExportOptionsByFormat(VoReportExportFormatEnum(format), &made), expected) << format;
    return made;
}

// The XML class of each format's options (nullptr: none).
struct FormatRow {
    LONG format;
    const wchar_t* tag;
    const CLSID* clsid;
    const wchar_t* optionsClass;
};
// Several formats share one options class: 1 and 3, 4 and 15, 6 and 16, 7 and 9, 13 and 14. The
// class of the options therefore does not tell the format, and the tests check both. Formats 0, 12
// and 17 have no options.
const FormatRow kFormats[] = {
    {0, L"VireoRuvozov", nullptr, nullptr},
    {1, L"MSWord", &CLSID_RTFWordExportFormatOptions, L"VireoRuvozov.RTFWordExportFormatOptions"},
    {2, L"MSExcel", &CLSID_ExcelExportFormatOptions, L"VireoRuvozov.ExcelExportFormatOptions"},
    {3, L"RTF", &CLSID_RTFWordExportFormatOptions, L"VireoRuvozov.RTFWordExportFormatOptions"},
    {4, L"HTML", &CLSID_HTMLExportFormatOptions, L"VireoRuvozov.HTMLExportFormatOptions"},
    {5, L"PDF", &CLSID_PDFExportFormatOptions, L"VireoRuvozov.PDFExportFormatOptions"},
    {6, L"RecordToMSExcel", &CLSID_DataOnlyExcelExportFormatOptions, L"VireoRuvozov.DataOnlyExcelExportFormatOptions"},
    {7, L"Text", &CLSID_TextExportFormatOptions, L"VireoRuvozov.TextExportFormatOptions"},
    {8, L"CharacterSeparatedValues", &CLSID_CharacterSeparatedValuesExportFormatOptions,
     L"VireoRuvozov.CharacterSeparatedValuesExportFormatOptions"},
    {9, L"TabSeparatedText", &CLSID_TextExportFormatOptions, L"VireoRuvozov.TextExportFormatOptions"},
    {10, L"EditableRTF", &CLSID_EditableRTFExportFormatOptions, L"VireoRuvozov.EditableRTFExportFormatOptions"},
    {11, L"XML", &CLSID_XMLExportFormatOptions, L"VireoRuvozov.XMLExportFormatOptions"},
    {12, L"ReportDefinition", nullptr, nullptr},
    {13, L"PaginatedTxt", &CLSID_PaginatedTextExportFormatOptions, L"VireoRuvozov.PaginatedTextExportFormatOptions"},
    {14, L"PaginatedTtx", &CLSID_PaginatedTextExportFormatOptions, L"VireoRuvozov.PaginatedTextExportFormatOptions"},
    {15, L"MHTML", &CLSID_HTMLExportFormatOptions, L"VireoRuvozov.HTMLExportFormatOptions"},
    {16, L"RecordToMSExcel2007", &CLSID_DataOnlyExcelExportFormatOptions,
     L"VireoRuvozov.DataOnlyExcelExportFormatOptions"},
    {17, L"RPTR", nullptr, nullptr},
};

TEST_F(ExportOptionsClassTest, NewExportOptionsHoldTheDefaultsAndCreateTheBagOnce) {
    CComPtr<ITVOExportOptions> o = NewExportOptions();
    ASSERT_TRUE(o);
    EXPECT_EQ(FormatOf(o), voReportExportFormatPDF);
    // The format is PDF, which has an options class in the table, but a new object does not create
    // those options by itself.
    EXPECT_EQ(OptionsOf(o), nullptr);
    VARIANT_BOOL useDefault = 7;
    EXPECT_EQ(o->get_UseDefault(&useDefault), S_OK);
    EXPECT_EQ(useDefault, VARIANT_FALSE);
    CComBSTR name;
    EXPECT_EQ(o->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.ExportOptions");
    for (const IID* iid : {&IID_IDispatch, &IID_IVOSAXEventHandler, &IID_IVOXmlSerialize, &IID_ISPersistXml,
                           &IID_IMarshal, &IID_ITVOObject})
        EXPECT_TRUE(Answers(o, *iid));
    // The interface is not offered, although get_ExportFormatType does leave an error object on
    // the thread when it is given a null pointer.
    EXPECT_FALSE(Answers(o, IID_ISupportErrorInfo));

    // The bag is made on the first get and then kept: the second get must hand out the very same
    // object, not an equal one.
    CComPtr<ITVOPropertyBag> first, second;
    ASSERT_EQ(o->get_ExportOptionsEx(&first), S_OK);
    ASSERT_TRUE(first);
    ASSERT_EQ(o->get_ExportOptionsEx(&second), S_OK);
    EXPECT_TRUE(SameObject(first, second));
    for (HRESULT (ITVOExportOptions::*reserved)() :
         {&ITVOExportOptions::reserved8, &ITVOExportOptions::reserved7, &ITVOExportOptions::reserved6,
          &ITVOExportOptions::reserved5, &ITVOExportOptions::reserved4, &ITVOExportOptions::reserved3,
          &ITVOExportOptions::reserved2, &ITVOExportOptions::reserved1})
        EXPECT_EQ((o->*reserved)(), S_OK);
}

TEST_F(ExportOptionsClassTest, AccessorsStoreAsGivenAndNullPointersGetTheirCodes) {
    CComPtr<ITVOExportOptions> o = NewExportOptions();
    // The table runs from 0 to 17, so -1 and 18 lie just outside it on either side. The setter
    // stores them as they are; the range matters only when options are created by format.
    for (LONG format : {-1, 18, 0, 16}) {
        EXPECT_EQ(o->put_ExportFormatType(VoReportExportFormatEnum(format)), S_OK);
        EXPECT_EQ(FormatOf(o), format);
    }
    // Unlike the format, the flag is normalised: 3 goes in and VARIANT_TRUE (-1) comes out.
    EXPECT_EQ(o->put_UseDefault(VARIANT_BOOL(3)), S_OK);
    VARIANT_BOOL useDefault = 0;
    EXPECT_EQ(o->get_UseDefault(&useDefault), S_OK);
    EXPECT_EQ(useDefault, VARIANT_TRUE);
    // Any dispatch object is held as given.
    CComPtr<IDispatch> foreign;
    ASSERT_EQ(Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat)->QueryInterface(IID_IDispatch,
                                                                                 reinterpret_cast<void**>(&foreign)),
              S_OK);
    EXPECT_EQ(o->put_FormatOptions(foreign), S_OK);
    EXPECT_TRUE(SameObject(OptionsOf(o), foreign));
    // Null is accepted and drops the object held.
    EXPECT_EQ(o->put_FormatOptions(nullptr), S_OK);
    EXPECT_EQ(OptionsOf(o), nullptr);

    // Clears the thread's error object first, so that the one found after the next call must come
    // from that call.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(o->get_ExportFormatType(nullptr), E_POINTER);
    // Taking the report also removes it from the thread. The check at the end of this test relies
    // on that.
    ThreadErrorReport e = TakeThreadErrorReport();
    EXPECT_TRUE(e.present);
    // The file only has to contain this name, but the reported line must match exactly.
    EXPECT_NE(e.file.find(L"exportoptions"), std::wstring::npos) << Narrow(e.file);
    EXPECT_EQ(e.line, 211);
    // Mended: a NULL out pointer is refused, not answered S_OK.
    EXPECT_EQ(o->get_FormatOptions(nullptr), E_POINTER);
    EXPECT_EQ(o->get_UseDefault(nullptr), E_POINTER);
    EXPECT_EQ(o->get_ExportOptionsEx(nullptr), E_POINTER);
    // The four refusals above answer E_POINTER without leaving an error object. Only the format
    // getter reports one.
    EXPECT_FALSE(ThreadHasErrorInfo());
}

TEST_F(ExportOptionsClassTest, ABagThatCannotBeCreatedIsAnsweredAndNotKept) {
    CComPtr<ITVOExportOptions> o = NewExportOptions();
    // Withdrawn after the object was made, because the bag is created on the first get and not
    // with the object.
    WithdrawBag();
    CComPtr<ITVOPropertyBag> bag;
    EXPECT_TRUE(FAILED(o->get_ExportOptionsEx(&bag)));
    EXPECT_EQ(bag, nullptr);
    CComPtr<IXMLDOMElement> root = NewRoot();
    // With this flag the save leaves out members that are null. A full save writes four elements;
    // here ExportOptionsEx and ExportOptions are missing, which shows that the failed get left no
    // bag behind.
    ASSERT_EQ(SaveInto(o, root, 1), S_OK);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"ExportFormat", L"UseDefault"})) << "nothing was kept";
}

TEST_F(ExportOptionsClassTest, EachFormatGetsTheOptionsOfItsClass) {
    CComPtr<ITVOExportOptions> source = NewExportOptions();
    CComPtr<ITVOPropertyBag> bag;
    // The bag has to exist before the loop: an object made by format takes over the source's bag
    // only if there is one.
    ASSERT_EQ(source->get_ExportOptionsEx(&bag), S_OK);
    // The source holds XML options, so options passed on by mistake would show as the wrong class,
    // or as an object where the table has none.
    CComPtr<ITVOXMLExportFormatOptions> held = Create<ITVOXMLExportFormatOptions>(CLSID_XMLExportFormatOptions);
    ASSERT_EQ(source->put_FormatOptions(held), S_OK);
    ASSERT_EQ(source->put_UseDefault(VARIANT_TRUE), S_OK);
    for (const FormatRow& row : kFormats) {
        SCOPED_TRACE(Narrow(row.tag));
        CComPtr<ITVOExportOptions> made = ByFormat(source, row.format);
        ASSERT_TRUE(made);
        EXPECT_FALSE(SameObject(made, source));
        EXPECT_EQ(FormatOf(made), row.format);
        CComPtr<IDispatch> options = OptionsOf(made);
        if (row.optionsClass) {
            EXPECT_STREQ(ClassOf(options), row.optionsClass);
        } else {
            EXPECT_EQ(options, nullptr) << "no class: never the source's options under another format";
        }
        // The new object shares the bag with the source, the same object and not a copy, and takes
        // over the flag. Only the format and its options are its own.
        CComPtr<ITVOPropertyBag> shared;
        EXPECT_EQ(made->get_ExportOptionsEx(&shared), S_OK);
        EXPECT_TRUE(SameObject(shared, bag));
        VARIANT_BOOL useDefault = 0;
        EXPECT_EQ(made->get_UseDefault(&useDefault), S_OK);
        EXPECT_EQ(useDefault, VARIANT_TRUE);
    }
    // The source is unchanged.
    EXPECT_EQ(FormatOf(source), 5);
    EXPECT_TRUE(SameObject(OptionsOf(source), held));
    // A format outside the table is no error: the call still answers S_OK with an object, but one
    // without options.
    for (LONG outside : {-1, 18, 1000})
        EXPECT_EQ(OptionsOf(ByFormat(source, outside)), nullptr) << outside;

    // The options come with their class's defaults; the CSV options answer their interface.
    CComPtr<ITVOExportOptions> csv = ByFormat(NewExportOptions(), 8);
    CComPtr<ITVOCharacterSeparatedValuesExportFormatOptions> csvOptions;
    ASSERT_EQ(OptionsOf(csv)->QueryInterface(IID_ITVOCharacterSeparatedValuesExportFormatOptions,
                                             reinterpret_cast<void**>(&csvOptions)),
              S_OK);
    // Starts at false, so the true below must come from the options object, where it is the
    // default.
    VARIANT_BOOL number = 0;
    EXPECT_EQ(csvOptions->get_PreserveNumberFormatting(&number), S_OK);
    EXPECT_EQ(number, VARIANT_TRUE);
    CComPtr<ITVOPropertyBag> none;
    // A source without a bag hands none on: the new object creates its own on first get.
    EXPECT_EQ(csv->get_ExportOptionsEx(&none), S_OK);
    EXPECT_FALSE(SameObject(none, bag));

    // Mended: a NULL out pointer is refused.
    EXPECT_EQ(source->createExportOptionsByFormat(voReportExportFormatPDF, nullptr), E_POINTER);
}

TEST_F(ExportOptionsClassTest, AnOptionsClassThatCannotBeCreatedLeavesNoOptions) {
    CComPtr<ITVOExportOptions> source = NewExportOptions();
    // The source is given options so that their absence on the new object cannot be explained by
    // an empty source.
    ASSERT_EQ(source->put_FormatOptions(Create<IDispatch>(CLSID_XMLExportFormatOptions)), S_OK);
    Revoke(CLSID_CharacterSeparatedValuesExportFormatOptions);
    // S_FALSE is a success code: the object is made and has its format, and only the options are
    // missing. A caller that tests with FAILED does not notice, so it has to look at the code
    // itself or at the options.
    CComPtr<ITVOExportOptions> made = ByFormat(source, 8, S_FALSE);
    ASSERT_TRUE(made);
    EXPECT_EQ(FormatOf(made), 8);
    EXPECT_EQ(OptionsOf(made), nullptr);
    EXPECT_NE(OptionsOf(source), nullptr);
}

TEST_F(ExportOptionsClassTest, CoInitializeAndCoUninitializeStayBalanced) {
    // A thread that has not initialised COM: after the call a CoInitialize is again the first.
    CComPtr<ITVOExportOptions> source = NewExportOptions();
    // 8 and 11 have an options class to create, 0 and 99 have none, so both ways through the call
    // are taken.
    for (LONG format : {0, 8, 11, 99}) ByFormat(source, format);
    // S_OK means that this thread had no COM level open, so the calls above closed whatever they
    // opened.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // Now the thread already has one level. If the call closed one too many, the next CoInitialize
    // would again be the first and answer S_OK instead of S_FALSE.
    ByFormat(source, 8);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "the call left one level, not more or fewer";
    // S_FALSE also counts as a level, so two are open here and two calls close them. The S_OK that
    // follows shows that the count is back at zero, which it would not be if the call had left an
    // extra level.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

// Two export options of one format whose options differ, for every class that is there.
TEST_F(ExportOptionsClassTest, FormatOptionsOfEveryClassTakePartInCompareAndDeepCopy) {
    // Each change goes to one property of the options, through an interface that the class of that
    // format offers. The lambdas capture nothing, so they convert to plain function pointers.
    const struct {
        LONG format;
        void (*change)(IDispatch*);
    } kCases[] = {
        {8,
         [](IDispatch* d) {
             CComQIPtr<ITVOCharacterSeparatedValuesExportFormatOptions>(d)->put_Separator(CComBSTR(L","));
         }},
        {6, [](IDispatch* d) { CComQIPtr<ITVODataOnlyExcelExportFormatOptions>(d)->put_ShowGroupOutlines(VARIANT_TRUE); }},
        {11, [](IDispatch* d) { CComQIPtr<ITVOXMLExportFormatOptions>(d)->put_ExportSelection(3); }},
        {5, [](IDispatch* d) { CComQIPtr<ITVOPageBasedExportFormatOptions>(d)->put_EndPageNumber(4); }},
        {7, [](IDispatch* d) { CComQIPtr<ITVOTextExportFormatOptions>(d)->put_LinesPerPage(12); }},
        {13, [](IDispatch* d) { CComQIPtr<ITVOPageBasedExportFormatOptions>(d)->put_StartPageNumber(2); }},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.format);
        CComPtr<ITVOExportOptions> prototype = NewExportOptions();
        // Getting the bag here makes the prototype hold one, which both sides then share. After
        // that, only the options can make them differ.
        CComPtr<ITVOPropertyBag> bag;
        ASSERT_EQ(prototype->get_ExportOptionsEx(&bag), S_OK);
        CComPtr<ITVOExportOptions> left = ByFormat(prototype, k.format);
        CComPtr<ITVOExportOptions> right = ByFormat(prototype, k.format);
        ASSERT_TRUE(OptionsOf(left));
        // Each side has its own options object, so being equal here means that the options are
        // compared by content and not by identity.
        EXPECT_TRUE(AreEqualObjects<ITVOExportOptions>(left, right));
        if (k.change) {
            k.change(OptionsOf(right));
            EXPECT_FALSE(AreEqualObjects<ITVOExportOptions>(left, right)) << "options that differ";
        }
        // A deep copy carries a copy of the options, a shallow one the same object.
        CComPtr<ITVOExportOptions> deep, shallow;
        ASSERT_EQ(right->Clone(VARIANT_TRUE, &deep), S_OK);
        ASSERT_EQ(right->Clone(VARIANT_FALSE, &shallow), S_OK);
        ASSERT_TRUE(OptionsOf(deep));
        EXPECT_FALSE(SameObject(OptionsOf(deep), OptionsOf(right)));
        // The copy must be of the same class as the options it was made from, not merely an object
        // that compares equal.
        EXPECT_STREQ(ClassOf(OptionsOf(deep)), ClassOf(OptionsOf(right)));
        EXPECT_TRUE(SameObject(OptionsOf(shallow), OptionsOf(right)));
        EXPECT_TRUE(AreEqualObjects<ITVOExportOptions>(deep, right));
        EXPECT_TRUE(AreEqualObjects<ITVOExportOptions>(shallow, right));
        // The bag follows the same rule as the options: copied by a deep clone, shared by a
        // shallow one.
        CComPtr<ITVOPropertyBag> deepBag, shallowBag;
        deep->get_ExportOptionsEx(&deepBag);
        shallow->get_ExportOptionsEx(&shallowBag);
        EXPECT_FALSE(SameObject(deepBag, bag));
        EXPECT_TRUE(SameObject(shallowBag, bag));
    }
}

TEST_F(ExportOptionsClassTest, CompareTakesFormatOptionsClassAndFlag) {
    CComPtr<ITVOExportOptions> prototype = NewExportOptions();
    // Each row after the first changes one thing. The second differs only in UseDefault, as both
    // formats are 8. The third has options on one side only, and the fourth has options of
    // different classes.
    const struct {
        const char* what;
        LONG leftFormat, rightFormat;
        bool dropRightOptions;
        VARIANT_BOOL rightUseDefault;
        bool equal;
    } kCases[] = {
        {"same", 8, 8, false, VARIANT_FALSE, true},
        {"other format, options equal by class", 8, 8, false, VARIANT_TRUE, false},
        {"one without options", 8, 8, true, VARIANT_FALSE, false},
        {"options of another class", 8, 11, false, VARIANT_FALSE, false},
    };
    for (const auto& k : kCases) {
        CComPtr<ITVOExportOptions> left = ByFormat(prototype, k.leftFormat);
        CComPtr<ITVOExportOptions> right = ByFormat(prototype, k.rightFormat);
        // Objects made for 8 and 11 would differ in format as well. Setting the right one back to
        // 8 leaves the class of the options as the only difference.
        if (k.leftFormat != k.rightFormat) right->put_ExportFormatType(VoReportExportFormatEnum(k.leftFormat));
        if (k.dropRightOptions) right->put_FormatOptions(nullptr);
        right->put_UseDefault(k.rightUseDefault);
        EXPECT_EQ(AreEqualObjects<ITVOExportOptions>(left, right), k.equal) << k.what;
        // The comparison must give the same answer from either side. In the third row this puts
        // the missing options once on each side.
        EXPECT_EQ(AreEqualObjects<ITVOExportOptions>(right, left), k.equal) << k.what;
    }
    // A compare gives both sides a bag.
    CComPtr<ITVOExportOptions> a = NewExportOptions(), b = NewExportOptions();
    EXPECT_TRUE(AreEqualObjects<ITVOExportOptions>(a, b));
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(b, root), S_OK);
    EXPECT_EQ(XmlOf(root).find(L"<ExportOptionsEx xsi:nil"), std::wstring::npos) << Narrow(XmlOf(root));
    EXPECT_NE(XmlOf(root).find(L"VireoRuvozov.PropertyBag"), std::wstring::npos) << Narrow(XmlOf(root));

    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(a->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(a->Equals(b, nullptr), E_POINTER);
    EXPECT_EQ(a->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(a->Clone(VARIANT_TRUE, nullptr), E_POINTER);
}

TEST_F(ExportOptionsClassTest, BothPathsCarryFormatBagOptionsAndFlag) {
    for (const FormatRow& row : kFormats) {
        SCOPED_TRACE(Narrow(row.tag));
        CComPtr<ITVOExportOptions> source = ByFormat(NewExportOptions(), row.format);
        CComPtr<ITVOPropertyBag> bag;
        // The get is there for its effect: it makes the source hold a bag, so that ExportOptionsEx
        // is saved as an object.
        ASSERT_EQ(source->get_ExportOptionsEx(&bag), S_OK);
        ASSERT_EQ(source->put_UseDefault(VARIANT_TRUE), S_OK);
        // Null for options that are not CSV, hence the test below. For CSV the delimiter is
        // changed, so that the comparisons after each load also cover a member of the options and
        // not just their class.
        CComQIPtr<ITVOCharacterSeparatedValuesExportFormatOptions> csv(OptionsOf(source));
        if (csv) csv->put_Delimiter(CComBSTR(L"|"));

        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(source, root), S_OK);
        EXPECT_EQ(VersionOf(root), L"2");
        EXPECT_EQ(ChildNames(root),
                  (std::vector<std::wstring>{L"ExportFormat", L"ExportOptionsEx", L"ExportOptions", L"UseDefault"}));
        EXPECT_EQ(ChildText(root, L"ExportFormat"), row.tag);
        EXPECT_EQ(ChildText(root, L"UseDefault"), L"true");
        CComPtr<ITVOExportOptions> viaDom = NewExportOptions();
        ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
        EXPECT_EQ(FormatOf(viaDom), row.format);
        // For formats 0, 12 and 17 both names are null strings, which match, so this also checks
        // that a load does not invent options.
        EXPECT_STREQ(ClassOf(OptionsOf(viaDom)), ClassOf(OptionsOf(source)));
        EXPECT_TRUE(AreEqualObjects<ITVOExportOptions>(source, viaDom));

        // "<ExportOptions" is also the start of "<ExportOptionsEx", so the search for it begins
        // one character after the Ex element. From the start of the text it would find that
        // element again.
        const std::wstring xml = SaxSave(source);
        const size_t format = xml.find(L"<ExportFormat>"), ex = xml.find(L"<ExportOptionsEx"),
                     options = xml.find(L"<ExportOptions", ex + 1), flag = xml.find(L"<UseDefault>");
        EXPECT_TRUE(format < ex && ex < options && options < flag) << Narrow(xml);
        CComPtr<ITVOExportOptions> viaSax = NewExportOptions();
        ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
        EXPECT_EQ(FormatOf(viaSax), row.format);
        EXPECT_STREQ(ClassOf(OptionsOf(viaSax)), ClassOf(OptionsOf(source)));
        EXPECT_TRUE(AreEqualObjects<ITVOExportOptions>(source, viaSax));
        // Both paths give one text again.
        CComPtr<IXMLDOMElement> again = NewRoot();
        ASSERT_EQ(SaveInto(viaSax, again), S_OK);
        EXPECT_EQ(XmlOf(again), XmlOf(root));
        EXPECT_EQ(SaxSave(viaDom), xml);
    }
}

TEST_F(ExportOptionsClassTest, ADomLoadReplacesEverythingItExchanges) {
    // Options, bag and flag are all set before the load, so that each has something to lose.
    CComPtr<ITVOExportOptions> o = ByFormat(NewExportOptions(), 8);
    CComPtr<ITVOPropertyBag> bag;
    o->get_ExportOptionsEx(&bag);
    o->put_UseDefault(VARIANT_TRUE);
    // The element holds nothing but a format tag that is not known. The three missing members are
    // reset: no options, flag false, bag released. The format is the exception and stays at 8.
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<ExportFormat>NoSuchFormat</ExportFormat>"))), S_OK);
    EXPECT_EQ(FormatOf(o), 8) << "an unknown tag keeps the format";
    EXPECT_EQ(OptionsOf(o), nullptr);
    // Starts at true, so the getter has to write the false.
    VARIANT_BOOL useDefault = VARIANT_TRUE;
    o->get_UseDefault(&useDefault);
    EXPECT_EQ(useDefault, VARIANT_FALSE);
    // The get makes a new bag, because the load left none. The old one is still held by this test,
    // so its address cannot be reused and the two pointers can be compared.
    CComPtr<ITVOPropertyBag> fresh;
    o->get_ExportOptionsEx(&fresh);
    EXPECT_FALSE(SameObject(fresh, bag)) << "the held bag was let go";
    // The same object is loaded again, now with a known tag, which does replace the 8.
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<ExportFormat>ReportDefinition</ExportFormat>"))), S_OK);
    EXPECT_EQ(FormatOf(o), 12);

    // An object of another kind under "ExportOptionsEx" is not kept.
    CComPtr<IXMLDOMElement> root = NewRoot();
    CComPtr<ITVOExportOptions> source = ByFormat(NewExportOptions(), 11);
    ASSERT_EQ(SaveInto(source, root), S_OK);
    std::wstring text = XmlOf(root);
    const std::wstring bagType = L"VireoRuvozov.PropertyBag";
    size_t at = text.find(bagType);
    if (at != std::wstring::npos) text.replace(at, bagType.size(), L"VireoRuvozov.XMLExportFormatOptions");
    ASSERT_EQ(LoadFrom(o, Parse(text)), S_OK);
    EXPECT_EQ(FormatOf(o), 11);
}

TEST_F(ExportOptionsClassTest, LateBoundCallsReachTheirSlots) {
    CComPtr<IDispatch> d = Create<IDispatch>(CLSID_ExportOptions);
    const struct {
        const wchar_t* name;
        DISPID id;
    } kIds[] = {{L"ExportFormatType", 1}, {L"FormatOptions", 2}, {L"UseDefault", 3},
                {L"createExportOptionsByFormat", 4}, {L"ExportOptionsEx", 5}, {L"Clone", 1001},
                {L"ClassName", 1004}};
    for (const auto& k : kIds) {
        // Starts at -999, which no row expects, so an id that was not written cannot match.
        DISPID id = -999;
        // GetIDsOfNames takes its names as non-const pointers, hence the cast; it only reads them.
        LPOLESTR names[] = {const_cast<LPOLESTR>(k.name)};
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Narrow(k.name);
        EXPECT_EQ(id, k.id) << Narrow(k.name);
    }
    CComVariant format(LONG(8));
    // One positional argument and no named ones. DISPID 4 in the call below is
    // createExportOptionsByFormat, and its out parameter comes back as the result of Invoke.
    DISPPARAMS params{&format, nullptr, 1, 0};
    CComVariant result;
    ASSERT_EQ(d->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    ASSERT_TRUE(result.vt == VT_DISPATCH || result.vt == VT_UNKNOWN);
    // Reading punkVal is right for both types accepted above, since the variant keeps its pointers
    // in one union and IDispatch derives from IUnknown. The query gives `made` its own reference,
    // apart from the one the variant releases.
    CComQIPtr<ITVOExportOptions> made(result.punkVal);
    ASSERT_TRUE(made);
    EXPECT_EQ(FormatOf(made), 8);
    EXPECT_STREQ(ClassOf(OptionsOf(made)), L"VireoRuvozov.CharacterSeparatedValuesExportFormatOptions");
}

}  // namespace
