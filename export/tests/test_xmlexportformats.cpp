// The collection of XML export formats: defaults, the collection methods with bad input, copy
// and compare with the default selection, both persistence paths, and what the report document
// relies on.
#include "accessors.h"
#include "export_test_support.h"
#include "xml_dom_objects.h"

namespace {

using XMLExportFormatsTest = ExportTest;

// Every format gets the extension "xml", so two of them differ in name and blob flag alone, which
// the search and compare cases build on. A null name is passed on as a null BSTR.
CComPtr<ITVOXMLExportFormat> Format(const wchar_t* name, VARIANT_BOOL blob = VARIANT_FALSE) {
    CComPtr<ITVOXMLExportFormat> f = ExportTest::Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat);
    if (!f) return f;
    CComBSTR text(name);
    EXPECT_EQ(f->put_Name(name ? text.m_str : nullptr), S_OK);
    CComBSTR extension(L"xml");
    EXPECT_EQ(f->put_FileExtension(extension), S_OK);
    EXPECT_EQ(f->put_ExportBlobField(blob), S_OK);
    return f;
}

// The list holds raw pointers. Temporaries such as Format(L"a") live until the caller's full
// statement ends, and after that the collection's own references must keep the items alive. A
// nullptr in the list becomes a NULL item, and the selection left out is -1, the same as in a new
// collection.
CComPtr<ITVOXMLExportFormats> Formats(std::initializer_list<ITVOXMLExportFormat*> items, LONG selection = -1) {
    CComPtr<ITVOXMLExportFormats> c = ExportTest::Create<ITVOXMLExportFormats>(CLSID_XMLExportFormats);
    if (!c) return c;
    for (ITVOXMLExportFormat* item : items) EXPECT_EQ(c->Add(item), S_OK);
    EXPECT_EQ(c->put_DefaultExportSelection(selection), S_OK);
    return c;
}

using com_test::CountOf;
LONG SelectionOf(ITVOXMLExportFormats* c) {
    // -99 is stored by no test here, so it shows a getter that succeeded without writing.
    LONG n = -99;
    EXPECT_EQ(c->get_DefaultExportSelection(&n), S_OK);
    return n;
}

using com_test::ItemOf;

// A NULL item and a format without a name give different texts, so the name lists below can tell
// the two apart.
std::wstring NameOf(ITVOXMLExportFormat* f) {
    if (!f) return L"(null item)";
    CComBSTR name;
    EXPECT_EQ(f->get_Name(&name), S_OK);
    return name ? std::wstring(name, name.Length()) : std::wstring(L"(null)");
}

// Puts the names in index order, so one comparison covers the count, the order and the places of
// NULL items.
std::vector<std::wstring> NamesOf(ITVOXMLExportFormats* c) {
    std::vector<std::wstring> names;
    for (LONG i = 0; i < CountOf(c); ++i) names.push_back(NameOf(ItemOf(c, i)));
    return names;
}

// ---------------------------------------------------------------- creation and the collection

TEST_F(XMLExportFormatsTest, NewCollectionIsEmptyAndAnswersNoObjectInterface) {
    CComPtr<ITVOXMLExportFormats> c = Create<ITVOXMLExportFormats>(CLSID_XMLExportFormats);
    ASSERT_TRUE(c);
    EXPECT_EQ(CountOf(c), 0);
    // A new collection starts at -1, unlike the options object, whose selection starts at 0.
    EXPECT_EQ(SelectionOf(c), -1);
    CComBSTR name;
    EXPECT_EQ(c->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.XMLExportFormats");

    const struct {
        const IID* iid;
        bool answered;
    } kCases[] = {{&IID_IDispatch, true},          {&IID_IVOSAXEventHandler, true}, {&IID_IVOXmlSerialize, true},
                  {&IID_ISPersistXml, true},       {&IID_ISupportErrorInfo, true},  {&IID_IMarshal, true},
                  {&IID_ITVOObject, false},        {&IID_ISPersistXmlContentReference, false}};
    for (const auto& k : kCases) EXPECT_EQ(Answers(c, *k.iid), k.answered);
    // The pointer starts as a non-null dummy to prove that a refused QueryInterface sets it to
    // null, as COM requires.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(c->QueryInterface(IID_ITVOObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    CComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(c->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    // Rich errors are claimed for the collection's own interface. The item interface and IDispatch
    // get S_FALSE, which is a success code, so callers must compare with S_OK.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_ITVOXMLExportFormats), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_ITVOXMLExportFormat), S_FALSE);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

// The document creates its collection this way and relies on S_OK with an empty collection.
TEST_F(XMLExportFormatsTest, DocumentCreatesItThroughComWithTheChildClassContext) {
    CComPtr<ITVOXMLExportFormats> c;
    // Calls CoCreateInstance directly instead of the Create helper, so the class context and the
    // returned code are themselves under test.
    ASSERT_EQ(CoCreateInstance(CLSID_XMLExportFormats, nullptr, KO_CHILD_CLSCTX, IID_ITVOXMLExportFormats,
                               reinterpret_cast<void**>(&c)),
              S_OK);
    ASSERT_TRUE(c);
    EXPECT_EQ(CountOf(c), 0);
    EXPECT_EQ(SelectionOf(c), -1);
}

TEST_F(XMLExportFormatsTest, SelectionIsStoredWithoutCheck) {
    CComPtr<ITVOXMLExportFormats> c = Formats({Format(L"a")});
    // The collection holds one item, so 5 and -7 match no index and are stored all the same: the
    // setter does not compare the selection with the count.
    for (LONG value : {5, -1, 0, -7, 2147483647}) {
        EXPECT_EQ(c->put_DefaultExportSelection(value), S_OK);
        EXPECT_EQ(SelectionOf(c), value);
    }
    EXPECT_EQ(c->get_DefaultExportSelection(nullptr), E_POINTER);
}

TEST_F(XMLExportFormatsTest, BadIndexesAndNullPointersGetTheirCodes) {
    CComPtr<ITVOXMLExportFormat> a = Format(L"a");
    CComPtr<ITVOXMLExportFormats> c = Formats({a, Format(L"b")});
    // With two items the valid indexes are 0 and 1, so 2 is the first one past the end; the last
    // entry is the lowest LONG.
    const LONG kOutside[] = {-1, 2, 100, -2147483647 - 1};
    for (LONG index : kOutside) {
        ITVOXMLExportFormat* item = reinterpret_cast<ITVOXMLExportFormat*>(1);  // cleared even on failure
        EXPECT_EQ(c->get_Item(index, &item), DISP_E_BADINDEX) << index;
        EXPECT_EQ(item, nullptr) << index;
        // Reading and replacing answer a bad index with DISP_E_BADINDEX, while Remove and Insert
        // answer E_INVALIDARG. Callers that test for a code depend on this difference.
        EXPECT_EQ(c->put_Item(index, a), DISP_E_BADINDEX) << index;
        EXPECT_EQ(c->Remove(index), E_INVALIDARG) << index;
    }
    // Insert also accepts the count itself, which appends. So 2 is left out here and 3 is the
    // first index refused.
    for (LONG index : {-1, 3, 100}) EXPECT_EQ(c->Insert(index, a), E_INVALIDARG) << index;
    EXPECT_EQ(NamesOf(c), (std::vector<std::wstring>{L"a", L"b"})) << "nothing changed";

    EXPECT_EQ(c->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(c->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(c->FindIndexOf(a, nullptr), E_POINTER);
    EXPECT_EQ(c->get__NewEnum(nullptr), E_POINTER);
    EXPECT_EQ(c->Clone(VARIANT_TRUE, nullptr), E_POINTER);
    EXPECT_EQ(c->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(c->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(c->Equals(c, nullptr), E_POINTER);
    EXPECT_EQ(c->get_ClassName(nullptr), E_POINTER);

    // An object of another class is refused as an item.
    CComPtr<ITVOXMLExportFormatOptions> options = Create<ITVOXMLExportFormatOptions>(CLSID_XMLExportFormatOptions);
    // The cast only satisfies the compiler; the object does not implement the item interface. Add
    // has to ask the object for it before storing, or later item calls would go through the wrong
    // method table.
    EXPECT_EQ(c->Add(reinterpret_cast<ITVOXMLExportFormat*>(options.p)), E_NOINTERFACE);
    EXPECT_EQ(CountOf(c), 2);
}

TEST_F(XMLExportFormatsTest, ItemsAreAddedInsertedReplacedAndRemovedInPlace) {
    CComPtr<ITVOXMLExportFormats> c = Formats({Format(L"a"), Format(L"b")});
    // The steps build on one another, and each list of names is the state after all steps so far.
    // Replacing index 1 hits "a" only because "z" was put in front before, so the rows cannot be
    // reordered. The lambdas capture nothing, which lets them convert to the plain function
    // pointer.
    const struct {
        const char* what;
        HRESULT (*step)(ITVOXMLExportFormats*);
        std::vector<std::wstring> names;
    } kSteps[] = {
        {"insert at the count appends", [](ITVOXMLExportFormats* c) { return c->Insert(2, Format(L"c")); },
         {L"a", L"b", L"c"}},
        {"insert at 0", [](ITVOXMLExportFormats* c) { return c->Insert(0, Format(L"z")); },
         {L"z", L"a", L"b", L"c"}},
        {"NULL item", [](ITVOXMLExportFormats* c) { return c->Add(nullptr); },
         {L"z", L"a", L"b", L"c", L"(null item)"}},
        {"replace", [](ITVOXMLExportFormats* c) { return c->put_Item(1, Format(L"y")); },
         {L"z", L"y", L"b", L"c", L"(null item)"}},
        {"remove", [](ITVOXMLExportFormats* c) { return c->Remove(0); }, {L"y", L"b", L"c", L"(null item)"}},
        {"remove all", [](ITVOXMLExportFormats* c) { return c->RemoveAll(); }, {}},
    };
    for (const auto& s : kSteps) {
        EXPECT_EQ(s.step(c), S_OK) << s.what;
        EXPECT_EQ(NamesOf(c), s.names) << s.what;
    }
    EXPECT_EQ(SelectionOf(c), -1) << "the selection does not follow the items";
}

TEST_F(XMLExportFormatsTest, FindIndexOfFindsTheFirstEqualFormat) {
    // Stands at index 2 with an equal format behind it at index 3, so a search that returned the
    // last match would give 3.
    CComPtr<ITVOXMLExportFormat> second = Format(L"b");
    CComPtr<ITVOXMLExportFormats> c = Formats({Format(L"a"), nullptr, second, Format(L"b")});
    // The search goes by content: a separate format named "b" is found at 2. Name case and blob
    // flag both count, so "B" and an "a" with the flag set are not found although "a" is at 0.
    const struct {
        const char* what;
        CComPtr<ITVOXMLExportFormat> searched;
        HRESULT hr;
        LONG index;
    } kCases[] = {
        {"the item itself", second, S_OK, 2},
        {"equal content", Format(L"b"), S_OK, 2},
        {"first of its content", Format(L"a"), S_OK, 0},
        {"other letter case", Format(L"B"), S_FALSE, -1},
        {"other blob flag", Format(L"a", VARIANT_TRUE), S_FALSE, -1},
        {"NULL finds the NULL item", nullptr, S_OK, 1},
    };
    for (const auto& k : kCases) {
        // 42 is no index of this collection, so -1 must really have been written when nothing is
        // found. That case returns S_FALSE, which passes SUCCEEDED; callers have to look at the
        // code or the index.
        LONG index = 42;
        EXPECT_EQ(c->FindIndexOf(k.searched, &index), k.hr) << k.what;
        EXPECT_EQ(index, k.index) << k.what;
    }
    LONG index = 42;
    EXPECT_EQ(Formats({})->FindIndexOf(second, &index), S_FALSE);
    EXPECT_EQ(index, -1);
}

// ---------------------------------------------------------------- copy and compare

TEST_F(XMLExportFormatsTest, CollectionsCompareTheirItemsInOrderAndTheSelection) {
    CComPtr<ITVOXMLExportFormat> a = Format(L"a"), b = Format(L"b");
    // Most rows share the objects a and b between both sides. The second and third build new
    // formats on the right, which shows that items are compared by content and not by address.
    const struct {
        const char* what;
        CComPtr<ITVOXMLExportFormats> left, right;
        bool equal;
    } kCases[] = {
        {"both empty", Formats({}), Formats({}), true},
        {"equal items in order", Formats({a, b}, 1), Formats({Format(L"a"), Format(L"b")}, 1), true},
        {"NULL items at one place", Formats({a, nullptr}), Formats({Format(L"a"), nullptr}), true},
        {"swapped", Formats({a, b}), Formats({b, a}), false},
        {"other count", Formats({a}), Formats({a, b}), false},
        {"NULL item against a format", Formats({a, nullptr}), Formats({a, b}), false},
        {"other selection", Formats({a, b}, 0), Formats({a, b}, 1), false},
        {"empty, other selection", Formats({}, -1), Formats({}, 0), false},
    };
    for (const auto& k : kCases) {
        // Both directions are compared, since a loop over the left items alone could miss an extra
        // item on the right, as with one item against two.
        EXPECT_EQ(AreEqualObjects<ITVOXMLExportFormats>(k.left, k.right), k.equal) << k.what;
        EXPECT_EQ(AreEqualObjects<ITVOXMLExportFormats>(k.right, k.left), k.equal) << k.what;
    }
    // The same collection is equal to itself whatever it holds.
    CComPtr<ITVOXMLExportFormats> c = Formats({a, nullptr}, 3);
    VARIANT_BOOL equal = VARIANT_FALSE;
    // The flag starts false here, so the true below must come from Equals.
    EXPECT_EQ(c->Equals(c, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(XMLExportFormatsTest, CopyAndCloneCarryTheItemsAndTheSelection) {
    CComPtr<ITVOXMLExportFormat> a = Format(L"a"), b = Format(L"b"), c = Format(L"c", VARIANT_TRUE);
    CComPtr<ITVOXMLExportFormats> source = Formats({a, b, c}, 2);
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        // The target starts with an item and a selection that the source lacks, so anything left
        // over from before the copy would show.
        CComPtr<ITVOXMLExportFormats> target = Formats({Format(L"old")}, 7);
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(NamesOf(target), (std::vector<std::wstring>{L"a", L"b", L"c"}));
        // VARIANT_TRUE is -1 and VARIANT_FALSE is 0, so !deep is true for the shallow copy alone:
        // that one shares the item objects with the source, and the deep copy must hold new ones.
        EXPECT_EQ(SameObject(ItemOf(target, 0), a), !deep);
        EXPECT_EQ(SameObject(ItemOf(target, 2), c), !deep);
        EXPECT_EQ(SelectionOf(target), 2);
        EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormats>(target, source));
    }
    // Three formats and the selection 2: the clone holds both and is equal.
    CComPtr<ITVOXMLExportFormats> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_FALSE(SameObject(clone, source));
    EXPECT_EQ(CountOf(clone), 3);
    EXPECT_EQ(SelectionOf(clone), 2);
    // A deep clone has its own items; a shared one would let a change to the clone reach the
    // source.
    EXPECT_FALSE(SameObject(ItemOf(clone, 1), b));
    EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormats>(clone, source));

    // An empty source empties the target and hands over its selection; NULL items stay NULL.
    CComPtr<ITVOXMLExportFormats> target = Formats({a}, 1);
    // The target's 1 becomes -1, the selection that Formats({}) carries, so an empty source still
    // copies its selection.
    ASSERT_EQ(Formats({})->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_EQ(CountOf(target), 0);
    EXPECT_EQ(SelectionOf(target), -1);
    CComPtr<ITVOXMLExportFormats> withNull;
    ASSERT_EQ(Formats({nullptr, a}, 0)->Clone(VARIANT_TRUE, &withNull), S_OK);
    EXPECT_EQ(NamesOf(withNull), (std::vector<std::wstring>{L"(null item)", L"a"}));
    EXPECT_EQ(SelectionOf(withNull), 0);

    // Onto itself nothing changes.
    EXPECT_EQ(source->CopyTo(source, VARIANT_TRUE), S_OK);
    EXPECT_EQ(CountOf(source), 3);
    EXPECT_TRUE(SameObject(ItemOf(source, 0), a));
}

// ---------------------------------------------------------------- persistence

TEST_F(XMLExportFormatsTest, DomSaveWritesTheContainerThenTheSelection) {
    // The NULL item sits in the middle, so a save that skipped it would move "c" to index 1 and
    // fail the count below.
    CComPtr<ITVOXMLExportFormats> source = Formats({Format(L"a"), nullptr, Format(L"c", VARIANT_TRUE)}, 2);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // The order is part of the check: first the container, named after the collection's class,
    // then the selection beside it and not inside it.
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"VireoRuvozov.XMLExportFormats", L"DefaultExportSelection"}));
    EXPECT_EQ(ChildText(root, L"DefaultExportSelection"), L"2");
    auto container = Children(root, L"VireoRuvozov.XMLExportFormats");
    ASSERT_EQ(container.size(), 1u);
    auto items = Children(container[0], nullptr);
    ASSERT_EQ(items.size(), 3u);
    // The NULL item carries the same tag as the others; it keeps its place in the container
    // without any content.
    for (const auto& item : items) {
        CComBSTR tag;
        item->get_tagName(&tag);
        EXPECT_STREQ(tag, L"VireoRuvozov.XMLExportFormat");
    }
    CComVariant type;
    items[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
    // The variant holds a string only if the attribute exists, so its type is checked before
    // bstrVal is read.
    ASSERT_EQ(type.vt, VT_BSTR);
    EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.XMLExportFormat");
    EXPECT_EQ(ChildText(items[0], L"Name"), L"a");
    EXPECT_TRUE(ChildNames(items[1]).empty()) << "a NULL item is an empty element";
    EXPECT_EQ(ChildText(items[2], L"ExportBlobField"), L"true");

    // Loading replaces every item and the selection.
    CComPtr<ITVOXMLExportFormats> target = Formats({Format(L"x"), Format(L"y"), Format(L"z"), Format(L"w")}, 0);
    ASSERT_EQ(LoadFrom(target, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(NamesOf(target), (std::vector<std::wstring>{L"a", L"(null item)", L"c"}));
    EXPECT_EQ(SelectionOf(target), 2);
    EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormats>(target, source));
}

TEST_F(XMLExportFormatsTest, DomLoadOfOddDocuments) {
    // The item has a name but no extension or blob flag, and it still loads; absent children of an
    // item do not fail the collection.
    const std::wstring item =
        L"<VireoRuvozov.XMLExportFormat xsi:type=\"VireoRuvozov.XMLExportFormat\" version=\"2\">"
        L"<Name>f</Name></VireoRuvozov.XMLExportFormat>";
    // The bodies go inside the root element. Items count only within the container, and an item
    // whose type names another class keeps its place as a NULL item, so the indexes of those after
    // it do not move.
    const struct {
        const char* what;
        std::wstring body;
        std::vector<std::wstring> names;
        LONG selection;
    } kCases[] = {
        {"nothing: no items, selection 0", L"", {}, 0},
        {"items without selection", L"<VireoRuvozov.XMLExportFormats>" + item + item + L"</VireoRuvozov.XMLExportFormats>",
         {L"f", L"f"}, 0},
        {"other children passed over",
         L"<VireoRuvozov.XMLExportFormats><Other/>" + item + L"</VireoRuvozov.XMLExportFormats>"
         L"<DefaultExportSelection>-1</DefaultExportSelection>",
         {L"f"}, -1},
        {"items outside the container are not read", item + L"<DefaultExportSelection>4</DefaultExportSelection>", {}, 4},
        {"an item of another class is a NULL item",
         L"<VireoRuvozov.XMLExportFormats><VireoRuvozov.XMLExportFormat xsi:type=\"VireoRuvozov.XMLExportFormatOptions\""
         L" version=\"2\"/>" + item + L"</VireoRuvozov.XMLExportFormats>",
         {L"(null item)", L"f"}, 0},
    };
    for (const auto& k : kCases) {
        // Neither "old" nor 9 may survive any case. A missing selection becomes 0 on this path,
        // not the -1 of a new collection and not the earlier value.
        CComPtr<ITVOXMLExportFormats> c = Formats({Format(L"old")}, 9);
        ASSERT_EQ(LoadFrom(c, Parse(RootWith(k.body))), S_OK) << k.what;
        EXPECT_EQ(NamesOf(c), k.names) << k.what;
        EXPECT_EQ(SelectionOf(c), k.selection) << k.what;
    }
    // A selection that is no number fails the load.
    CComPtr<ITVOXMLExportFormats> c = Formats({});
    EXPECT_TRUE(FAILED(LoadFrom(c, Parse(RootWith(L"<DefaultExportSelection>many</DefaultExportSelection>")))));
}

TEST_F(XMLExportFormatsTest, BothPathsRoundTripTheItemsAndTheSelection) {
    // The first case needs -1 to be written out, since a DOM load without the element would give 0
    // and the compare would fail. The format without a name in the second case must also come back
    // equal.
    const struct {
        const char* what;
        CComPtr<ITVOXMLExportFormats> source;
    } kCases[] = {
        {"new collection keeps -1", Formats({})},
        {"three formats", Formats({Format(L"a"), Format(L"b", VARIANT_TRUE), Format(nullptr)}, 2)},
        {"a NULL item", Formats({Format(L"a"), nullptr}, 0)},
    };
    for (const auto& k : kCases) {
        // The preset item and the selection 5 match none of the sources, so a load that changes
        // nothing cannot pass as equal.
        CComPtr<ITVOXMLExportFormats> viaDom = Formats({Format(L"old")}, 5);
        ASSERT_EQ(DomRoundTrip(k.source, viaDom), S_OK) << k.what;
        EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormats>(viaDom, k.source)) << k.what;

        const std::wstring xml = SaxSave(k.source);
        // On the SAX path the items stand directly under the root. The searched text ends in the
        // plural "s" and starts with "<", so neither the item tags nor the class name in the
        // root's type attribute match it.
        EXPECT_EQ(xml.find(L"<VireoRuvozov.XMLExportFormats"), std::wstring::npos) << "no container element";
        CComPtr<ITVOXMLExportFormats> viaSax = Formats({Format(L"old")}, 5);
        ASSERT_EQ(SaxLoad(xml, viaSax), S_OK) << k.what;
        EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormats>(viaSax, k.source)) << k.what << "\n" << Narrow(xml);
    }
    EXPECT_EQ(SelectionOf(Formats({})), -1);
}

TEST_F(XMLExportFormatsTest, SaxWritesOneElementPerItemAndLoadKeepsAMissingSelection) {
    CComPtr<ITVOXMLExportFormats> source = Formats({Format(L"a"), Format(L"b")}, 1);
    const std::wstring xml = SaxSave(source);
    size_t n = 0;
    // The blank after the name ends the tag, so a tag with the plural name would not be counted,
    // nor would closing tags.
    const std::wstring open = L"<VireoRuvozov.XMLExportFormat ";
    for (size_t at = xml.find(open); at != std::wstring::npos; at = xml.find(open, at + 1)) ++n;
    EXPECT_EQ(n, 2u) << Narrow(xml);
    // The start of the last item must come before the selection, so all items are written first.
    EXPECT_LT(xml.rfind(open), xml.find(L"<DefaultExportSelection>1</DefaultExportSelection>")) << Narrow(xml);

    // Without its element the selection keeps its value; the items are replaced all the same.
    std::wstring without = xml;
    const std::wstring selection = L"<DefaultExportSelection>1</DefaultExportSelection>";
    ASSERT_NE(without.find(selection), std::wstring::npos);
    without.erase(without.find(selection), selection.size());
    // Three items and the selection 6 go in, and two items and still 6 come out. The DOM path
    // would have reset the selection to 0 for the same gap.
    CComPtr<ITVOXMLExportFormats> target = Formats({Format(L"x"), Format(L"y"), Format(L"z")}, 6);
    ASSERT_EQ(SaxLoad(without, target), S_OK);
    EXPECT_EQ(NamesOf(target), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(SelectionOf(target), 6);

    // An item of another class is kept as a NULL item.
    std::wstring foreign = xml;
    // The closing quote keeps the search off the root's type, whose name goes on with "s". The
    // first match is therefore the item "a", which turns into the NULL item below while "b" loads
    // as before.
    const std::wstring type = L"\"VireoRuvozov.XMLExportFormat\"";
    ASSERT_NE(foreign.find(type), std::wstring::npos) << Narrow(xml);
    foreign.replace(foreign.find(type), type.size(), L"\"VireoRuvozov.XMLExportFormatOptions\"");
    CComPtr<ITVOXMLExportFormats> mixed = Formats({});
    ASSERT_EQ(SaxLoad(foreign, mixed), S_OK);
    EXPECT_EQ(NamesOf(mixed), (std::vector<std::wstring>{L"(null item)", L"b"}));
}

// The document writes the collection as its object element "XMLExportFormats" and creates it
// again from the element's type, on either path.
TEST_F(XMLExportFormatsTest, DocumentPersistsItAsAChildObjectOnBothPaths) {
    CComPtr<ITVOXMLExportFormats> source = Formats({Format(L"a"), Format(L"b", VARIANT_TRUE)}, 1);

    CComPtr<IXMLDOMElement> root = NewRoot();
    // The DOM helpers report failure by throwing, not through a returned code, so the test guards
    // them with ASSERT_NO_THROW.
    ASSERT_NO_THROW(_xml_util::WriteObjectChild(root, L"XMLExportFormats", source, NewContext()));
    auto children = Children(root, L"XMLExportFormats");
    ASSERT_EQ(children.size(), 1u);
    CComVariant type;
    children[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
    ASSERT_EQ(type.vt, VT_BSTR);
    // The element is named after the property and not the class, so this attribute is what tells
    // the reader which class to create.
    EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.XMLExportFormats");
    CComPtr<ISPersistXml> read;
    // The reader gets just the element name and returns a general persistence interface. The query
    // below proves that the object it created is really a formats collection.
    ASSERT_NO_THROW(read = _xml_util::ReadObjectChild(Parse(XmlOf(root)), L"XMLExportFormats", NewContext()));
    CComPtr<ITVOXMLExportFormats> viaDom;
    ASSERT_TRUE(read);
    ASSERT_EQ(read->QueryInterface(IID_ITVOXMLExportFormats, reinterpret_cast<void**>(&viaDom)), S_OK);
    EXPECT_FALSE(SameObject(viaDom, source));
    EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormats>(viaDom, source));

    BSTR raw = nullptr;
    ASSERT_EQ(SaxSaveObject(source, L"XMLExportFormats", nullptr, &raw), S_OK);
    CComBSTR xml;
    // Attach takes over the returned string without copying it, so it is freed with xml even if a
    // later assertion leaves the test.
    xml.Attach(raw);
    // SAX writes the class as plain type, where the DOM path uses xsi:type.
    EXPECT_NE(std::wstring(xml, xml.Length()).find(L"<XMLExportFormats type=\"VireoRuvozov.XMLExportFormats\""),
              std::wstring::npos)
        << Narrow(std::wstring(xml, xml.Length()));
    CComPtr<ITVOXMLExportFormats> viaSax;
    // Unlike SaxLoad, which fills an object given to it, this call creates the collection itself,
    // so the viaSax pointer starts out null.
    ASSERT_EQ(SaxLoadObject(xml, NewContext(), nullptr, IID_ITVOXMLExportFormats, reinterpret_cast<void**>(&viaSax)),
              S_OK);
    ASSERT_TRUE(viaSax);
    EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormats>(viaSax, source));
}

}  // namespace
