// The export options list: the supported formats, the search and removal by format, the
// collection's items held as export options, copy and compare, both persistence paths (a DOM
// container, bare items on SAX), and createSupportedExportFormats called late-bound.
#include "export_options_test_support.h"

namespace {

using ATL::CComQIPtr;
using ExportOptionsListTest = ExportOptionsTest;

// The position equals the format number from 0 to 15, but the last two are swapped: position 16
// holds format 17 and position 17 holds format 16. Tests that read an item by index have to use
// the position, not the format number, for these two.
const LONG kSupportedOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 16};

CComPtr<ITVOExportOptionsList> NewList() { return ExportTest::Create<ITVOExportOptionsList>(CLSID_ExportOptionsList); }

// Makes an item that carries nothing but its format number. The number is a LONG cast to the enum,
// so a test can also ask for a value such as -7 that stands for no known format. A failed creation
// comes back as a null pointer and the setter is skipped.
CComPtr<ITVOExportOptions> Options(LONG format) {
    CComPtr<ITVOExportOptions> o = ExportTest::Create<ITVOExportOptions>(CLSID_ExportOptions);
    if (o) {
        EXPECT_EQ(o->put_ExportFormatType(VoReportExportFormatEnum(format)), S_OK);
    }
    return o;
}

// Flattens a list to format numbers so that one vector compare checks count, order and content.
// Two values are reserved: -100 stands for a NULL item, and -99 is left over when an item's getter
// writes nothing. A list of NULL, -7 and 8 therefore reads as {-100, -7, 8}, and tests must not
// use -99 or -100 as formats of their own.
std::vector<LONG> FormatsOf(ITVOExportOptionsList* list) {
    std::vector<LONG> formats;
    LONG n = 0;
    EXPECT_EQ(list->get_Count(&n), S_OK);
    for (LONG i = 0; i < n; ++i) {
        CComPtr<ITVOExportOptions> item;
        EXPECT_EQ(list->getExportOptions(i, &item), S_OK);
        VoReportExportFormatEnum f = VoReportExportFormatEnum(-99);
        if (item) item->get_ExportFormatType(&f);
        formats.push_back(item ? LONG(f) : -100);
    }
    return formats;
}

// A null result has two causes that look alike here: the item itself is NULL, or the item exists
// but carries no format options. Callers that must tell them apart also check FormatsOf, where a
// NULL item shows as -100.
CComPtr<IDispatch> OptionsOf(ITVOExportOptionsList* list, LONG index) {
    CComPtr<ITVOExportOptions> item;
    EXPECT_EQ(list->get_Item(index, &item), S_OK);
    CComPtr<IDispatch> options;
    if (item) item->get_FormatOptions(&options);
    return options;
}

CComPtr<ITVOExportOptionsList> Supported() {
    CComPtr<ITVOExportOptionsList> list = NewList();
    // The call takes the address of a raw pointer and fills the list it points to. This pointer is
    // only borrowed: the smart pointer keeps the reference, so nothing is attached or released
    // afterwards. Starting from null would instead yield a second list and leave this one empty.
    ITVOExportOptionsList* target = list;
    EXPECT_EQ(list->createSupportedExportFormats(&target), S_OK);
    return list;
}

TEST_F(ExportOptionsListTest, NewListIsEmptyAndAnswersItsInterfaces) {
    CComPtr<ITVOExportOptionsList> list = NewList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(FormatsOf(list).empty());
    CComBSTR name;
    EXPECT_EQ(list->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.ExportOptionsList");
    for (const IID* iid : {&IID_IDispatch, &IID_IVOSAXEventHandler, &IID_IVOXmlSerialize, &IID_ISPersistXml,
                           &IID_IMarshal, &IID_ITVOObject})
        EXPECT_TRUE(Answers(list, *iid));
    EXPECT_FALSE(Answers(list, IID_ISupportErrorInfo));
}

TEST_F(ExportOptionsListTest, SupportedFormatsAreAppendedInTheirOrderToTheListDesignated) {
    CComPtr<ITVOExportOptionsList> list = NewList();
    // One item is put in beforehand so that appending can be told from replacing: format 3 must
    // still stand first after the call.
    ASSERT_EQ(list->Add(Options(3)), S_OK);
    CComPtr<ITVOExportOptionsList> caller = NewList();  // the list called on is not used
    ITVOExportOptionsList* target = list;
    ASSERT_EQ(caller->createSupportedExportFormats(&target), S_OK);
    EXPECT_EQ(target, list.p) << "the designated list is not replaced";
    EXPECT_TRUE(FormatsOf(caller).empty());
    std::vector<LONG> expected = {3};
    expected.insert(expected.end(), std::begin(kSupportedOrder), std::end(kSupportedOrder));
    EXPECT_EQ(FormatsOf(list), expected);
    // A second call appends the whole set again without looking for duplicates. With the first
    // item and two runs of 18 formats the count is 1 + 2 * 18 = 37.
    ASSERT_EQ(caller->createSupportedExportFormats(&target), S_OK);
    EXPECT_EQ(FormatsOf(list).size(), 1u + 2 * std::size(kSupportedOrder));

    // Each item with its class's options; none for 0, 12 and 17.
    CComPtr<ITVOExportOptionsList> s = Supported();
    // The index is the position in the list and the format is looked up from it, which matters at
    // the end: i = 16 gives format 17, and i = 17 gives format 16.
    for (LONG i = 0; i < LONG(std::size(kSupportedOrder)); ++i) {
        const LONG format = kSupportedOrder[i];
        CComPtr<IDispatch> options = OptionsOf(s, i);
        // Only the absence of options is asserted in this loop. That the other formats do carry
        // options is sampled below, for positions 17, 8 and 11.
        if (format == 0 || format == 12 || format == 17) {
            EXPECT_EQ(options, nullptr) << format;
        }
        CComPtr<ITVOExportOptions> item;
        s->get_Item(i, &item);
        // Starts as VARIANT_TRUE, the opposite of the expected value, so a getter that leaves the
        // variable untouched fails the check.
        VARIANT_BOOL useDefault = VARIANT_TRUE;
        item->get_UseDefault(&useDefault);
        EXPECT_EQ(useDefault, VARIANT_FALSE);
    }
    EXPECT_TRUE(Answers(OptionsOf(s, 17), IID_ITVODataOnlyExcelExportFormatOptions)) << "16 stands last";
    EXPECT_TRUE(Answers(OptionsOf(s, 8), IID_ITVOCharacterSeparatedValuesExportFormatOptions));
    EXPECT_TRUE(Answers(OptionsOf(s, 11), IID_ITVOXMLExportFormatOptions));
}

TEST_F(ExportOptionsListTest, WithoutADesignatedListANewOneIsHandedOut) {
    // Mended: a NULL *ppVal (a late-bound caller's) receives a new, filled list.
    CComPtr<ITVOExportOptionsList> caller = NewList();
    ITVOExportOptionsList* target = nullptr;
    ASSERT_EQ(caller->createSupportedExportFormats(&target), S_OK);
    ASSERT_NE(target, nullptr);
    CComPtr<ITVOExportOptionsList> handed;
    // The new list arrives with a reference that belongs to the caller. Attach takes that
    // reference over without adding one; a plain assignment would add a second and the list would
    // never be freed.
    handed.Attach(target);
    EXPECT_FALSE(SameObject(handed, caller));
    EXPECT_EQ(FormatsOf(handed), std::vector<LONG>(std::begin(kSupportedOrder), std::end(kSupportedOrder)));
    EXPECT_EQ(caller->createSupportedExportFormats(nullptr), E_POINTER);

    // Without the export options class nothing can be made: S_FALSE, the list stays as it was.
    Revoke(CLSID_ExportOptions);
    CComPtr<ITVOExportOptionsList> list = NewList();
    target = list;
    // S_FALSE is a success code, so a caller that tests only with SUCCEEDED takes this outcome for
    // a filled list. It has to compare with S_OK or look at the count.
    EXPECT_EQ(caller->createSupportedExportFormats(&target), S_FALSE);
    EXPECT_TRUE(FormatsOf(list).empty());
}

TEST_F(ExportOptionsListTest, AnOptionsClassThatCannotBeCreatedLeavesItsItemsWithout) {
    // In contrast to a missing item class, a missing options class costs no items: the list still
    // has its 18 entries in order, and only the one at position 8 comes without options.
    Revoke(CLSID_CharacterSeparatedValuesExportFormatOptions);
    CComPtr<ITVOExportOptionsList> s = Supported();
    EXPECT_EQ(FormatsOf(s), std::vector<LONG>(std::begin(kSupportedOrder), std::end(kSupportedOrder)));
    EXPECT_EQ(OptionsOf(s, 8), nullptr);
}

TEST_F(ExportOptionsListTest, FormatsAreFoundAndTheFirstOfThemRemoved) {
    CComPtr<ITVOExportOptionsList> s = Supported();
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(s->isContainedExportFormatType(voReportExportFormatXLSX, &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(s->removeExportOptionsByExportFormatType(voReportExportFormatPDF, &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    std::vector<LONG> expected(std::begin(kSupportedOrder), std::end(kSupportedOrder));
    // PDF is format 5 and also stands at position 5, so erasing that position from the expected
    // order gives the list after the removal. The later items move down by one, so XLSX and the
    // others can no longer be found at their old index.
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(FormatsOf(s), expected);
    EXPECT_EQ(s->isContainedExportFormatType(voReportExportFormatPDF, &found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    // Removing a format that is not there is no error: the call returns S_OK, reports
    // VARIANT_FALSE and leaves the list unchanged. The out flag, not the HRESULT, tells whether
    // something was removed.
    EXPECT_EQ(s->removeExportOptionsByExportFormatType(voReportExportFormatPDF, &found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(FormatsOf(s), expected);

    // Only the first match goes; NULL items are passed over; any value may be searched.
    CComPtr<ITVOExportOptionsList> list = NewList();
    // The NULL item comes first on purpose, so both the search and the removal have to step over
    // it before they reach a match. The list built here is NULL, 8, -7, 8.
    ASSERT_EQ(list->Add(nullptr), S_OK);
    ASSERT_EQ(list->Add(Options(8)), S_OK);
    ASSERT_EQ(list->Add(Options(-7)), S_OK);
    ASSERT_EQ(list->Add(Options(8)), S_OK);
    EXPECT_EQ(list->isContainedExportFormatType(VoReportExportFormatEnum(-7), &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(list->removeExportOptionsByExportFormatType(voReportExportFormatCharacterSeparatedValues, &found), S_OK);
    // The 8 at position 1 is gone and the one at the end stays. The NULL item, shown as -100,
    // keeps its place.
    EXPECT_EQ(FormatsOf(list), (std::vector<LONG>{-100, -7, 8}));
    // The flag still holds VARIANT_TRUE from the calls before, so searching an empty list has to
    // write VARIANT_FALSE itself.
    EXPECT_EQ(NewList()->isContainedExportFormatType(voReportExportFormatPDF, &found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(list->isContainedExportFormatType(voReportExportFormatPDF, nullptr), E_POINTER);
    EXPECT_EQ(list->removeExportOptionsByExportFormatType(voReportExportFormatPDF, nullptr), E_POINTER);
}

TEST_F(ExportOptionsListTest, ItemsAreHeldAsExportOptions) {
    CComPtr<ITVOExportOptionsList> list = NewList();
    CComPtr<ITVOXMLExportFormatOptions> other = Create<ITVOXMLExportFormatOptions>(CLSID_XMLExportFormatOptions);
    // The cast passes an object of another class under the item type, as a careless caller could.
    // The call still works because COM interfaces begin with the IUnknown methods, so the list can
    // query the pointer for the interface it needs. It must do so before storing anything: the
    // refused object leaves the list empty.
    EXPECT_EQ(list->Add(reinterpret_cast<ITVOExportOptions*>(other.p)), E_NOINTERFACE);
    EXPECT_TRUE(FormatsOf(list).empty());
    // An impossible pointer value is preset so that the failing call has to overwrite it with
    // null. A caller that releases the out pointer after an error would otherwise act on garbage.
    ITVOExportOptions* item = reinterpret_cast<ITVOExportOptions*>(1);
    EXPECT_EQ(list->getExportOptions(0, &item), DISP_E_BADINDEX);
    EXPECT_EQ(item, nullptr);
    // An index out of range is answered differently by the two methods: getExportOptions gives
    // DISP_E_BADINDEX, while Remove gives E_INVALIDARG.
    EXPECT_EQ(list->Remove(0), E_INVALIDARG);

    // A loaded item of another class becomes a NULL item on either path and is passed over.
    const std::wstring dom = RootWith(
        L"<VireoRuvozov.ExportOptionsList>"
        L"<VireoRuvozov.ExportOptions xsi:type=\"VireoRuvozov.XMLExportFormatOptions\" version=\"2\">"
        L"<ExportSelection>1</ExportSelection></VireoRuvozov.ExportOptions>"
        L"<VireoRuvozov.ExportOptions xsi:type=\"VireoRuvozov.ExportOptions\" version=\"2\">"
        L"<ExportFormat>XML</ExportFormat></VireoRuvozov.ExportOptions>"
        L"</VireoRuvozov.ExportOptionsList>");
    ASSERT_EQ(LoadFrom(list, Parse(dom)), S_OK);
    // The mismatched item keeps its position as a NULL entry, shown as -100, and the XML item with
    // format 11 stays at position 1. Dropping the item instead would shift the indexes of those
    // after it.
    EXPECT_EQ(FormatsOf(list), (std::vector<LONG>{-100, 11}));
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(list->isContainedExportFormatType(voReportExportFormatXML, &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);

    CComPtr<ITVOExportOptionsList> viaSax = NewList();
    // The same case in the SAX form: the items stand directly under the object element without a
    // list container, and the class is named by a plain type attribute. The Text item must load as
    // format 7.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.ExportOptionsList\" version=\"2\">"
                      L"<VireoRuvozov.ExportOptions type=\"VireoRuvozov.XMLExportFormatOptions\" version=\"2\">"
                      L"</VireoRuvozov.ExportOptions>"
                      L"<VireoRuvozov.ExportOptions type=\"VireoRuvozov.ExportOptions\" version=\"2\">"
                      L"<ExportFormat>Text</ExportFormat></VireoRuvozov.ExportOptions></Object>",
                      viaSax),
              S_OK);
    EXPECT_EQ(FormatsOf(viaSax), (std::vector<LONG>{-100, 7}));
}

TEST_F(ExportOptionsListTest, ListsCompareTheirItemsInOrderAndCopyThem) {
    CComPtr<ITVOExportOptionsList> a = NewList(), b = NewList();
    CComPtr<ITVOExportOptions> pdf = Options(5), csv = Options(8);
    a->Add(pdf);
    a->Add(csv);
    // List a holds 5, 8 and list b holds 8, 5. The contents are the same, so only the order can
    // make them unequal.
    b->Add(Options(8));
    b->Add(Options(5));
    EXPECT_FALSE(AreEqualObjects<ITVOExportOptionsList>(a, b)) << "another order";
    EXPECT_TRUE(AreEqualObjects<ITVOExportOptionsList>(NewList(), NewList()));

    CComPtr<ITVOExportOptionsList> deep, shallow;
    // The flag decides about the items, not about the list: both calls give a new list, but the
    // deep clone gets new item objects while the shallow one shares the items of the source. A
    // change made through a shallow clone's item is therefore visible in the source too.
    ASSERT_EQ(a->Clone(VARIANT_TRUE, &deep), S_OK);
    ASSERT_EQ(a->Clone(VARIANT_FALSE, &shallow), S_OK);
    CComPtr<ITVOExportOptions> first;
    deep->get_Item(0, &first);
    EXPECT_FALSE(SameObject(first, pdf));
    // The pointer is emptied before it is reused as an out argument. CComPtr expects to be null
    // when its address is taken, and an overwritten pointer would lose its reference.
    first.Release();
    shallow->get_Item(0, &first);
    EXPECT_TRUE(SameObject(first, pdf));
    EXPECT_TRUE(AreEqualObjects<ITVOExportOptionsList>(a, deep));
    EXPECT_TRUE(AreEqualObjects<ITVOExportOptionsList>(a, shallow));

    CComPtr<ITVOExportOptionsList> s = Supported(), copy;
    ASSERT_EQ(s->Clone(VARIANT_TRUE, &copy), S_OK);
    EXPECT_TRUE(AreEqualObjects<ITVOExportOptionsList>(s, copy));
    // The copy is deep, so changing the separator at position 8 touches only the copy. The
    // inequality that follows shows that the comparison goes down into the options nested in an
    // item and does not stop at the format numbers.
    CComQIPtr<ITVOCharacterSeparatedValuesExportFormatOptions>(OptionsOf(copy, 8))->put_Separator(CComBSTR(L"#"));
    EXPECT_FALSE(AreEqualObjects<ITVOExportOptionsList>(s, copy)) << "the CSV options of one item differ";
    // The target already holds 18 items. The lists can only be equal afterwards if CopyTo replaces
    // them, including the changed separator, and does not append.
    ASSERT_EQ(s->CopyTo(copy, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(AreEqualObjects<ITVOExportOptionsList>(s, copy));
    EXPECT_EQ(s->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(s->Equals(copy, nullptr), E_POINTER);
    EXPECT_EQ(s->Equals(nullptr, &equal), E_POINTER);
}

TEST_F(ExportOptionsListTest, BothPathsCarryTheSupportedList) {
    CComPtr<ITVOExportOptionsList> source = Supported();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // In the DOM form the root has a single child, the list container, and the 18 items are nested
    // below it. The SAX form further down has no such container, so the two texts cannot be
    // exchanged.
    EXPECT_EQ(ChildNames(root), std::vector<std::wstring>{L"VireoRuvozov.ExportOptionsList"});
    EXPECT_EQ(ChildNames(Children(root, L"VireoRuvozov.ExportOptionsList")[0]),
              std::vector<std::wstring>(std::size(kSupportedOrder), L"VireoRuvozov.ExportOptions"));
    CComPtr<ITVOExportOptionsList> viaDom = NewList();
    // Five items are put in before the load. Loading must discard them: the result is the 18 saved
    // formats, not 5 + 18 = 23.
    for (LONG f : {1, 2, 3, 4, 5}) viaDom->Add(Options(f));
    ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(FormatsOf(viaDom), std::vector<LONG>(std::begin(kSupportedOrder), std::end(kSupportedOrder)));

    const std::wstring xml = SaxSave(source);
    EXPECT_EQ(xml.find(L"<VireoRuvozov.ExportOptionsList"), std::wstring::npos) << "bare items on SAX";
    CComPtr<ITVOExportOptionsList> viaSax = NewList();
    // The SAX path gets the same check with one old item, which must not survive the load.
    viaSax->Add(Options(1));
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
    EXPECT_EQ(FormatsOf(viaSax), std::vector<LONG>(std::begin(kSupportedOrder), std::end(kSupportedOrder)));
    // One text again from either (before a compare gives every item its bag).
    CComPtr<IXMLDOMElement> again = NewRoot();
    // The list read through SAX is saved as DOM, and the one read through DOM is saved as SAX.
    // Each must give the text of the original, so neither path may lose something that the other
    // one writes.
    ASSERT_EQ(SaveInto(viaSax, again), S_OK);
    EXPECT_EQ(XmlOf(again), XmlOf(root));
    EXPECT_EQ(SaxSave(viaDom), xml);
    EXPECT_TRUE(AreEqualObjects<ITVOExportOptionsList>(source, viaDom));
    EXPECT_TRUE(AreEqualObjects<ITVOExportOptionsList>(source, viaSax));
}

// Late-bound, the out value that reaches the method is NULL: it hands out a new list.
TEST_F(ExportOptionsListTest, CreateSupportedExportFormatsThroughIDispatch) {
    CComPtr<IDispatch> d = Create<IDispatch>(CLSID_ExportOptionsList);
    ASSERT_TRUE(d);
    // These numbers are what late-bound callers may have stored, so they have to stay fixed even
    // when methods are moved. The Invoke below relies on 4 for createSupportedExportFormats.
    const struct {
        const wchar_t* name;
        DISPID id;
    } kIds[] = {{L"getExportOptions", 1},     {L"isContainedExportFormatType", 2},
                {L"removeExportOptionsByExportFormatType", 3}, {L"createSupportedExportFormats", 4},
                {L"Count", 1010},              {L"Item", 0},
                {L"Add", 1011},                {L"FindIndexOf", 1016}};
    for (const auto& k : kIds) {
        // Preset to a number that is not in the table, so a lookup that reports success without
        // writing an id is noticed.
        DISPID id = -999;
        LPOLESTR names[] = {const_cast<LPOLESTR>(k.name)};
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << Narrow(k.name);
        EXPECT_EQ(id, k.id) << Narrow(k.name);
    }
    // Repeating the call shows that nothing builds up: every round gets a list of exactly 18
    // items, and the object called on is still empty at the end.
    for (int round = 0; round < 3; ++round) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        CComVariant result;
        // No argument is passed. The method's pointer parameter is served by the result variant,
        // which is how a script would receive the list.
        ASSERT_EQ(d->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), S_OK);
        ASSERT_TRUE(result.vt == VT_DISPATCH || result.vt == VT_UNKNOWN) << result.vt;
        // Reading punkVal is valid for both accepted variant types, because the members share one
        // union and IDispatch derives from IUnknown. The smart pointer takes a reference of its
        // own, and the variant releases its one at the end of the round.
        ATL::CComQIPtr<ITVOExportOptionsList> list(result.punkVal);
        ASSERT_TRUE(list);
        EXPECT_FALSE(SameObject(list, d));
        EXPECT_EQ(FormatsOf(list), std::vector<LONG>(std::begin(kSupportedOrder), std::end(kSupportedOrder)));
    }
    CComPtr<ITVOExportOptionsList> self;
    ASSERT_EQ(d->QueryInterface(IID_ITVOExportOptionsList, reinterpret_cast<void**>(&self)), S_OK);
    EXPECT_TRUE(FormatsOf(self).empty()) << "the list called on is not filled";
}

}  // namespace
