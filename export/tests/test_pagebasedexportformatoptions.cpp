// What every page-based export format's options share: creation, the page range, the interface
// map, both persistence paths of a populated object, copies and comparisons within a class and
// between two classes.
#include <algorithm>

#include "page_based_test_support.h"

namespace {

// Like the other functions of this kind, it moves the class's own properties away from their
// defaults. A property left at its default would hide a member that is lost in a copy, a
// comparison or a load, so a new property needs a line here too.
void PopulatePdf(IUnknown* object) {
    CComPtr<ITVOPDFExportFormatOptions> o = As<ITVOPDFExportFormatOptions>(object);
    EXPECT_EQ(o->put_CreateBookmarksFromGroupTree(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_PrintOnLoad(VARIANT_TRUE), S_OK);
}

// This class has no properties of its own, and its element list in the table is empty to match.
// The empty function keeps the table entry callable without a null check.
void PopulateRtfWord(IUnknown*) {}

void PopulateEditableRtf(IUnknown* object) {
    EXPECT_EQ(As<ITVOEditableRTFExportFormatOptions>(object)->put_InsertPageBreaks(VARIANT_TRUE), S_OK);
}

void PopulateExcel(IUnknown* object) {
    CComPtr<ITVOExcelExportFormatOptions> o = As<ITVOExcelExportFormatOptions>(object);
    EXPECT_EQ(o->put_BaseAreaType(voAreaSectionKindGroupFooter), S_OK);
    // This flag is the one that starts out true in a new Excel object, so it is set to false here
    // while the others are set to true.
    EXPECT_EQ(o->put_ExcelTabHasColumnHeadings(VARIANT_FALSE), S_OK);
    EXPECT_EQ(o->put_UseConstantColWidth(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_BaseAreaGroupNumber(3), S_OK);
    // A negative width is taken as it is. It serves as a value that differs from the default of
    // 720 and shows that the sign survives both persistence paths.
    EXPECT_EQ(o->put_ConstantColWidth(-40), S_OK);
    EXPECT_EQ(o->put_MaintainRelativeObjectPosition(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_ShowGridlines(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_ExportPageAreaPairType(voExportPageAreaKindForEachPage), S_OK);
    EXPECT_EQ(o->put_ExportPageBreaks(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_ConvertDatesToStrings(VARIANT_TRUE), S_OK);
}

void PopulateHtml(IUnknown* object) {
    CComPtr<ITVOHTMLExportFormatOptions> o = As<ITVOHTMLExportFormatOptions>(object);
    // The name contains a backslash, angle brackets, an ampersand and quotation marks. These must
    // be escaped when written as XML and restored when read, or the loaded object would differ
    // from the source.
    EXPECT_EQ(o->put_BaseFile(CComBSTR(L"C:\\out\\report <1> & \"2\".html")), S_OK);
    EXPECT_EQ(o->put_SeparatePages(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_PageNavigator(VARIANT_TRUE), S_OK);
}

void PopulatePaginatedText(IUnknown* object) {
    CComPtr<ITVOPaginatedTextExportFormatOptions> o = As<ITVOPaginatedTextExportFormatOptions>(object);
    EXPECT_EQ(o->put_InsertFromFeedCharacter(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_MinimumLinesPerPage(40), S_OK);
    // A negative density is stored without a range check, and it differs from the default of 12.
    EXPECT_EQ(o->put_CharactersPerInch(-3), S_OK);
    EXPECT_EQ(o->put_LinesPerInch(6), S_OK);
    EXPECT_EQ(o->put_PageAreaExportType(voPageAreaExportTypeDoNotExport), S_OK);
    EXPECT_EQ(o->put_ExportCharsetType(voExportCharsetTypeUTF8), S_OK);
}

void PopulateRpt(IUnknown* object) {
    // The property and its XML element have different names: the element in the table below is
    // just Discard. Renaming either one to match the other would break stored documents or
    // callers.
    EXPECT_EQ(As<ITVORPTExportFormatOptions>(object)->put_DiscardUnselectedRecords(VARIANT_TRUE), S_OK);
}

}  // namespace

// The table that drives the tests below; it stands outside the unnamed namespace so that other
// source files can link to it. The element names of an entry leave out the page range and stand in
// the order in which they are written, because the tests compare whole name sequences. A class
// added here is covered by the loops without further code, provided its populate function changes
// what its element names promise.
const std::vector<PageBasedClass>& PageBasedClasses() {
    // Built once on the first call and then shared by reference. The entries therefore keep their
    // addresses, which the pairwise test uses to skip a class paired with itself.
    static const std::vector<PageBasedClass> classes = {
        {L"VireoRuvozov.PDFExportFormatOptions", &CLSID_PDFExportFormatOptions, &IID_ITVOPDFExportFormatOptions,
         {L"CreateBookmarksFromGroupTree", L"PrintOnLoad"}, &PopulatePdf},
        {L"VireoRuvozov.RTFWordExportFormatOptions", &CLSID_RTFWordExportFormatOptions,
         &IID_ITVORTFWordExportFormatOptions, {}, &PopulateRtfWord},
        {L"VireoRuvozov.EditableRTFExportFormatOptions", &CLSID_EditableRTFExportFormatOptions,
         &IID_ITVOEditableRTFExportFormatOptions, {L"InsertPageBreaks"}, &PopulateEditableRtf},
        {L"VireoRuvozov.ExcelExportFormatOptions", &CLSID_ExcelExportFormatOptions, &IID_ITVOExcelExportFormatOptions,
         {L"BaseAreaGroupNumber", L"BaseAreaType", L"ConstantColWidth", L"ExcelTabHasColumnHeadings",
          L"UseConstantColWidth", L"ExportPageAreaPairType", L"ShowGridlines", L"MaintainRelativeObjectPosition",
          L"ExportPageBreaks", L"ConvertDatesToStrings"},
         &PopulateExcel},
        {L"VireoRuvozov.HTMLExportFormatOptions", &CLSID_HTMLExportFormatOptions, &IID_ITVOHTMLExportFormatOptions,
         {L"BaseFile", L"SeparatePages", L"PageNavigator"}, &PopulateHtml},
        {L"VireoRuvozov.PaginatedTextExportFormatOptions", &CLSID_PaginatedTextExportFormatOptions,
         &IID_ITVOPaginatedTextExportFormatOptions,
         {L"MinimumLinesPerPage", L"CharactersPerInch", L"LinesPerInch", L"ExportCharsetType", L"PageAreaExportType",
          L"InsertFromFeedCharacter"},
         &PopulatePaginatedText},
        {L"VireoRuvozov.RPTExportFormatOptions", &CLSID_RPTExportFormatOptions, &IID_ITVORPTExportFormatOptions,
         {L"Discard"}, &PopulateRpt},
    };
    return classes;
}

namespace {

using PageBasedOptionsTest = PageBasedExportTest;

TEST_F(PageBasedOptionsTest, EachClassIsCreatedByItsClsidWithAnEmptyRangeAndItsInterfaceMap) {
    for (const auto& c : PageBasedClasses()) {
        SCOPED_TRACE(Narrow(c.className));
        CComPtr<ITVOPageBasedExportFormatOptions> o = New(c);
        ASSERT_TRUE(o);
        // A new object's range is 0 to 0 in every class, and this pair is also what a DOM load
        // falls back to for missing elements.
        EXPECT_EQ(RangeOf(o), std::make_pair(LONG(0), LONG(0)));
        CComBSTR name;
        EXPECT_EQ(o->get_ClassName(&name), S_OK);
        EXPECT_STREQ(name, c.className);

        // The page-based interface is the class interface's own vtable.
        CComPtr<IUnknown> own;
        ASSERT_EQ(o->QueryInterface(*c.iid, reinterpret_cast<void**>(&own)), S_OK);
        // The raw pointers are compared after QueryInterface, which holds only if both interfaces
        // start at the same address. Callers may thus treat a class interface pointer as the
        // page-based one; a separate base with its own vtable would break this.
        EXPECT_EQ(static_cast<IUnknown*>(o.p), own.p);
        const std::vector<IID> map = {IID_ITVOPageBasedExportFormatOptions, *c.iid, IID_IDispatch,
                                      IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                      IID_IMarshal, IID_ITVOObject};
        // The vectors are compared as a whole, so the order of the interface map counts as well as
        // its content.
        EXPECT_EQ(SupportedIIDs(o), map);
        for (const IID* refused : {&IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference})
            EXPECT_FALSE(Answers(o, *refused));

        // The reserved methods are called through pointers to members, from reserved5 down to
        // reserved1. They have to stay callable and succeed, since they occupy places in the
        // vtable that later methods depend on.
        for (HRESULT (ITVOPageBasedExportFormatOptions::*reserved)() :
             {&ITVOPageBasedExportFormatOptions::reserved5, &ITVOPageBasedExportFormatOptions::reserved4,
              &ITVOPageBasedExportFormatOptions::reserved3, &ITVOPageBasedExportFormatOptions::reserved2,
              &ITVOPageBasedExportFormatOptions::reserved1})
            EXPECT_EQ((o->*reserved)(), S_OK);
        EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(o, New(c)));
    }
}

TEST_F(PageBasedOptionsTest, ThePageRangeIsStoredAsGiven) {
    for (const auto& c : PageBasedClasses()) {
        SCOPED_TRACE(Narrow(c.className));
        CComPtr<ITVOPageBasedExportFormatOptions> o = New(c);
        // The pairs cover a negative start, a start behind the end (9 to 3) and the two limits of
        // a LONG. None of them is refused, swapped or clamped. The lower limit is written as a
        // subtraction because 2147483648 does not fit into a LONG before the minus sign is
        // applied.
        for (auto range : {std::make_pair(LONG(-5), LONG(2)), std::make_pair(LONG(9), LONG(3)),
                           std::make_pair(LONG(2147483647), LONG(-2147483647 - 1))}) {
            EXPECT_EQ(o->put_StartPageNumber(range.first), S_OK);
            EXPECT_EQ(o->put_EndPageNumber(range.second), S_OK);
            EXPECT_EQ(RangeOf(o), range);
        }
        EXPECT_EQ(o->get_StartPageNumber(nullptr), E_POINTER);
        EXPECT_EQ(o->get_EndPageNumber(nullptr), E_POINTER);
    }
}

TEST_F(PageBasedOptionsTest, BothPathsWriteTheRangeFirstAndLoadAPopulatedObjectBack) {
    for (const auto& c : PageBasedClasses()) {
        SCOPED_TRACE(Narrow(c.className));
        CComPtr<ITVOPageBasedExportFormatOptions> source = NewWith(c, 3, 7, true);
        // Checks the populate functions themselves: the range is the same, so the objects may be
        // equal only if the class has no elements of its own. If a function stopped changing
        // anything, the later checks would pass without testing those members.
        EXPECT_EQ(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, NewWith(c, 3, 7, false)),
                  c.ownElements.empty());

        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(source, root), S_OK);
        EXPECT_EQ(VersionOf(root), L"2");
        // The range comes first and the class's own elements follow in table order. The sequence
        // is compared exactly, so an extra, missing or moved element fails.
        EXPECT_EQ(ChildNames(root), WithRange(c.ownElements));
        EXPECT_EQ(ChildText(root, L"StartPageNumber"), L"3");
        EXPECT_EQ(ChildText(root, L"EndPageNumber"), L"7");
        const std::wstring domText = XmlOf(root);
        CComPtr<ITVOPageBasedExportFormatOptions> viaDom = New(c);
        ASSERT_EQ(LoadFrom(viaDom, Parse(domText)), S_OK);
        EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, viaDom));
        CComPtr<IXMLDOMElement> again = NewRoot();
        // Saving the loaded object once more must give the identical text. This also catches a
        // difference that the comparison by Equals does not look at.
        ASSERT_EQ(SaveInto(viaDom, again), S_OK);
        EXPECT_EQ(XmlOf(again), domText);

        const std::wstring saxText = SaxSave(source);
        EXPECT_EQ(SaxElementNames(source), WithRange(c.ownElements)) << Narrow(saxText);
        CComPtr<ITVOPageBasedExportFormatOptions> viaSax = New(c);
        // The target is a new object with defaults. As the SAX path leaves members alone when
        // their element is missing, an element that was not written would show up here as a
        // default value.
        ASSERT_EQ(SaxLoad(saxText, viaSax), S_OK);
        EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, viaSax));
        EXPECT_EQ(SaxSave(viaSax), saxText);
    }
}

TEST_F(PageBasedOptionsTest, ADomLoadWithoutTheRangeResetsItAndTheSaxPathKeepsIt) {
    for (const auto& c : PageBasedClasses()) {
        SCOPED_TRACE(Narrow(c.className));
        CComPtr<ITVOPageBasedExportFormatOptions> o = NewWith(c, 4, 5, false);
        // The object starts with 4 and 5. The document sets the start to 6 and has no end, so the
        // DOM load gives 6 and 0: what is missing is reset.
        ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<StartPageNumber>6</StartPageNumber>"))), S_OK);
        EXPECT_EQ(RangeOf(o), std::make_pair(LONG(6), LONG(0)));

        // A new object is needed, because the DOM load has already changed the range of the first
        // one.
        o = NewWith(c, 4, 5, false);
        // The SAX load starts from 4 and 5 again and finds only an end of 8. The result is 4 and
        // 8, so the start keeps its old value and a reused object is not cleared first.
        ASSERT_EQ(SaxLoad(SaxDocument(c.className, L"<EndPageNumber>8</EndPageNumber>"), o), S_OK);
        EXPECT_EQ(RangeOf(o), std::make_pair(LONG(4), LONG(8)));

        // Text that is no number makes the load fail. Only the failure is checked, neither its
        // code nor the range left behind, so callers should not rely on the object's content after
        // it.
        EXPECT_TRUE(FAILED(LoadFrom(o, Parse(RootWith(L"<StartPageNumber>x</StartPageNumber>")))));
    }
}

TEST_F(PageBasedOptionsTest, CopiesAndComparisonsWithinAClassTakeTheRangeAndTheOwnMembers) {
    for (const auto& c : PageBasedClasses()) {
        SCOPED_TRACE(Narrow(c.className));
        CComPtr<ITVOPageBasedExportFormatOptions> source = NewWith(c, 2, 9, true);
        // These objects hold no nested objects that could be shared, so the deep and the shallow
        // form must give the same result.
        for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
            CComPtr<ITVOPageBasedExportFormatOptions> clone;
            ASSERT_EQ(source->Clone(deep, &clone), S_OK);
            EXPECT_FALSE(SameObject(clone, source));
            EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, clone));
            EXPECT_EQ(RangeOf(clone), std::make_pair(LONG(2), LONG(9)));

            CComPtr<ITVOPageBasedExportFormatOptions> target = New(c);
            ASSERT_EQ(source->CopyTo(target, deep), S_OK);
            EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, target));
            // Comparing in both directions makes sure that the answer does not depend on which
            // object is asked.
            EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(target, source));
        }
        // Either end of the range alone makes a difference.
        EXPECT_FALSE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, NewWith(c, 2, 8, true)));
        // Here the start differs (1 against 2) with an equal end, while the line above differs
        // only in the end (8 against 9). The own members are the same in both cases.
        EXPECT_FALSE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(source, NewWith(c, 1, 9, true)));

        VARIANT_BOOL equal = VARIANT_TRUE;
        EXPECT_EQ(source->Equals(nullptr, &equal), E_POINTER);
        EXPECT_EQ(source->Equals(New(c), nullptr), E_POINTER);
        EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
        EXPECT_EQ(source->Clone(VARIANT_TRUE, nullptr), E_POINTER);
        // Copying an object onto itself must succeed, so the copy may not clear the target before
        // it has read the source.
        EXPECT_EQ(source->CopyTo(source, VARIANT_TRUE), S_OK);

        // ITVOObject speaks the page-based interface.
        CComPtr<ITVOObject> object = As<ITVOObject>(source), other = As<ITVOObject>(New(c));
        // Set back to true, so the result false has to come from the call. The other object is new
        // and has neither the range 2 to 9 nor the populated members.
        equal = VARIANT_TRUE;
        EXPECT_EQ(object->Equals(other, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_FALSE);
        ASSERT_EQ(object->CopyTo(other, VARIANT_TRUE), S_OK);
        EXPECT_EQ(object->Equals(other, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
        CComPtr<ITVOObject> cloned;
        ASSERT_EQ(object->Clone(VARIANT_TRUE, &cloned), S_OK);
        EXPECT_EQ(object->Equals(cloned, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);

        // An object that is not page-based reaches the class's methods as NULL.
        for (const CLSID* notPageBasedClass : {&CLSID_TextExportFormatOptions, &CLSID_XMLExportFormatOptions}) {
            // The text and XML options are export options too, but they do not offer the
            // page-based interface. The call is tried in both directions, since either side has to
            // turn the foreign object into its own interface first.
            CComPtr<ITVOObject> notPageBased = As<ITVOObject>(Create<IUnknown>(*notPageBasedClass));
            EXPECT_EQ(object->Equals(notPageBased, &equal), E_POINTER);
            EXPECT_EQ(object->CopyTo(notPageBased, VARIANT_TRUE), E_POINTER);
            EXPECT_EQ(notPageBased->Equals(object, &equal), E_POINTER);
        }
    }
}

TEST_F(PageBasedOptionsTest, TwoClassesNeverCompareEqualAndRefuseCopiesOntoEachOther) {
    for (const auto& a : PageBasedClasses()) {
        // Each pair is visited in both orders. With 7 classes that makes 7 * 6 = 42 combinations,
        // so every class takes a turn as the source and as the target.
        for (const auto& b : PageBasedClasses()) {
            // Comparing addresses is enough, because both loops walk through the same static
            // table.
            if (&a == &b) continue;
            SCOPED_TRACE(Narrow(a.className) + " / " + Narrow(b.className));
            CComPtr<ITVOPageBasedExportFormatOptions> left = NewWith(a, 1, 2, false);
            // Both objects have the range 1 to 2 and default members, so nothing but the class can
            // make them unequal. This matters most for RTFWord, which has no members of its own to
            // differ in.
            CComPtr<ITVOPageBasedExportFormatOptions> right = NewWith(b, 1, 2, false);
            VARIANT_BOOL equal = VARIANT_TRUE;
            // Comparing two classes is a valid question with the answer false, hence S_OK. Copying
            // between them is an error and gives E_NOINTERFACE.
            EXPECT_EQ(left->Equals(right, &equal), S_OK);
            EXPECT_EQ(equal, VARIANT_FALSE);
            EXPECT_EQ(As<ITVOObject>(left)->Equals(As<ITVOObject>(right), &equal), S_OK);
            EXPECT_EQ(equal, VARIANT_FALSE);

            // The source has another range, 5 to 6, so that a partial copy would be visible in the
            // target.
            CComPtr<ITVOPageBasedExportFormatOptions> source = NewWith(a, 5, 6, true);
            EXPECT_EQ(source->CopyTo(right, VARIANT_TRUE), E_NOINTERFACE);
            EXPECT_EQ(As<ITVOObject>(source)->CopyTo(As<ITVOObject>(right), VARIANT_FALSE), E_NOINTERFACE);
            // A refused copy must leave the target at 1 to 2. The class has to be checked before
            // the shared range is written, or the target would end up with the range of one object
            // and the members of another.
            EXPECT_EQ(RangeOf(right), std::make_pair(LONG(1), LONG(2)));
            EXPECT_TRUE(AreEqualObjects<ITVOPageBasedExportFormatOptions>(right, NewWith(b, 1, 2, false)));
        }
    }
}

}  // namespace

namespace {

// The bool constructor gives a VT_BOOL variant, and the LONG one below gives VT_I4. The test
// compares variant types too, so the table has to state the type exactly; a flag written as a
// number would fail.
CComVariant Flag(bool on) { return CComVariant(on); }
CComVariant Number(LONG n) { return CComVariant(n); }

// Every property of every page-based class late-bound: its DISPID, its default (VT_EMPTY: not
// checked here) and a value that it stores.
TEST_F(PageBasedOptionsTest, PropertiesAnswerTheirDispidsDefaultsAndStoredValuesLateBound) {
    // The DISPIDs 1 and 2 belong to the page range, and the own properties of these classes start
    // at 0x32 or 0x33. The two text rows at the end belong to a class without a page range, so it
    // uses 1 and 2 for its own properties. Enumeration properties are listed as numbers because
    // they travel as VT_I4.
    const struct {
        const CLSID* clsid;
        const wchar_t* name;
        DISPID id;
        CComVariant initial, stored;
    } kCases[] = {
        {&CLSID_PDFExportFormatOptions, L"StartPageNumber", 1, Number(0), Number(-5)},
        {&CLSID_PDFExportFormatOptions, L"EndPageNumber", 2, Number(0), Number(2)},
        {&CLSID_PDFExportFormatOptions, L"CreateBookmarksFromGroupTree", 0x33, Flag(false), Flag(true)},
        {&CLSID_PDFExportFormatOptions, L"PrintOnLoad", 0x34, Flag(false), Flag(true)},
        {&CLSID_RTFWordExportFormatOptions, L"EndPageNumber", 2, Number(0), Number(11)},
        {&CLSID_EditableRTFExportFormatOptions, L"InsertPageBreaks", 0x32, Flag(false), Flag(true)},
        {&CLSID_ExcelExportFormatOptions, L"BaseAreaType", 0x33, Number(255), Number(6)},
        {&CLSID_ExcelExportFormatOptions, L"ExcelTabHasColumnHeadings", 0x34, Flag(true), Flag(false)},
        {&CLSID_ExcelExportFormatOptions, L"UseConstantColWidth", 0x35, Flag(false), Flag(true)},
        {&CLSID_ExcelExportFormatOptions, L"BaseAreaGroupNumber", 0x36, Number(1), Number(-4)},
        {&CLSID_ExcelExportFormatOptions, L"ConstantColWidth", 0x37, Number(720), Number(0)},
        {&CLSID_ExcelExportFormatOptions, L"MaintainRelativeObjectPosition", 0x38, Flag(false), Flag(true)},
        {&CLSID_ExcelExportFormatOptions, L"ShowGridlines", 0x39, Flag(false), Flag(true)},
        {&CLSID_ExcelExportFormatOptions, L"ExportPageAreaPairType", 0x3A, Number(1), Number(7)},
        {&CLSID_ExcelExportFormatOptions, L"ExportPageBreaks", 0x3B, Flag(false), Flag(true)},
        {&CLSID_ExcelExportFormatOptions, L"ConvertDatesToStrings", 0x3C, Flag(false), Flag(true)},
        {&CLSID_HTMLExportFormatOptions, L"BaseFile", 0x33, CComVariant(), CComVariant(L"index.html")},
        {&CLSID_HTMLExportFormatOptions, L"SeparatePages", 0x34, Flag(false), Flag(true)},
        {&CLSID_HTMLExportFormatOptions, L"PageNavigator", 0x35, Flag(false), Flag(true)},
        {&CLSID_PaginatedTextExportFormatOptions, L"InsertFromFeedCharacter", 0x33, Flag(false), Flag(true)},
        {&CLSID_PaginatedTextExportFormatOptions, L"MinimumLinesPerPage", 0x34, Number(0), Number(25)},
        {&CLSID_PaginatedTextExportFormatOptions, L"CharactersPerInch", 0x35, Number(12), Number(16)},
        {&CLSID_PaginatedTextExportFormatOptions, L"LinesPerInch", 0x36, Number(0), Number(8)},
        {&CLSID_PaginatedTextExportFormatOptions, L"PageAreaExportType", 0x37, Number(0), Number(2)},
        {&CLSID_PaginatedTextExportFormatOptions, L"ExportCharsetType", 0x38, Number(1), Number(-1)},
        {&CLSID_RPTExportFormatOptions, L"DiscardUnselectedRecords", 0x32, Flag(false), Flag(true)},
        {&CLSID_TextExportFormatOptions, L"LinesPerPage", 1, Number(60), Number(0)},
        {&CLSID_TextExportFormatOptions, L"CharactersPerInch", 2, Number(12), Number(40)},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(Narrow(k.name));
        // Every row gets a new object, so a default can be checked without regard to values stored
        // by the rows before it.
        CComPtr<IDispatch> d = Create<IDispatch>(*k.clsid);
        ASSERT_TRUE(d);
        const DISPID id = IdOf(d, k.name);
        EXPECT_EQ(id, k.id);
        // Only the BaseFile row leaves its default empty. Its initial null string is checked in
        // the tests of the HTML options.
        if (k.initial.vt != VT_EMPTY) {
            CComVariant initial = GetProperty(d, id);
            EXPECT_EQ(initial.vt, k.initial.vt);
            EXPECT_TRUE(initial == k.initial);
        }
        // The value goes in and comes back through IDispatch, so this also covers the conversion
        // between the variant and the property's own type. Values such as -4 or a charset of -1
        // must pass unchanged.
        ASSERT_EQ(PutProperty(d, id, k.stored), S_OK);
        CComVariant stored = GetProperty(d, id);
        EXPECT_EQ(stored.vt, k.stored.vt);
        EXPECT_TRUE(stored == k.stored);
    }

    // The shared methods keep their DISPIDs; the reserved ones follow their slots.
    CComPtr<IDispatch> rpt = Create<IDispatch>(CLSID_RPTExportFormatOptions);
    // The low word of a reserved method's DISPID counts its position. From reserved5 at 0x60020008
    // to reserved1 at 0x6002000C there are five consecutive numbers, and from reserved9 at
    // 0x60030002 to reserved1_b at 0x6003000A there are nine. Inserting or removing a method
    // before them would shift these numbers for late-bound callers.
    const std::pair<const wchar_t*, DISPID> kMethods[] = {
        {L"Clone", 1001},          {L"CopyTo", 1002},         {L"Equals", 1003},
        {L"ClassName", 1004},      {L"reserved5", 0x60020008}, {L"reserved1", 0x6002000C},
        {L"reserved9", 0x60030002}, {L"reserved1_b", 0x6003000A}};
    for (const auto& [name, id] : kMethods) EXPECT_EQ(IdOf(rpt, name), id) << Narrow(name);
    CComPtr<IDispatch> text = Create<IDispatch>(CLSID_TextExportFormatOptions);
    // The text class has only three numbers in this run, 0x60020008 to 0x6002000A, so reserved1
    // has a different DISPID here than in the RPT class. A late-bound caller must look the id up
    // for each class and not carry it over.
    EXPECT_EQ(IdOf(text, L"reserved3"), 0x60020008);
    EXPECT_EQ(IdOf(text, L"reserved1"), 0x6002000A);
}

}  // namespace
