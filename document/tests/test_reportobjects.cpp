// The report-object collection: the name index, copy and compare of its items, and both
// persistence paths, with the model's report objects as items (and one of another module).
#include "layout_test_support.h"

namespace layout_test {
namespace {

// Builds small collections, runs one operation on them and reads the result back by position, as
// items or as names. Two kinds of sameness run through the checks: SameObject tells whether two
// pointers are one object, while Equal compares content, and together they separate a shared item
// from a cloned one. The save and load tests send a collection through DOM or SAX into a second
// one, which often already holds an item so that leftovers would show. Each test makes its own
// objects, so the tests do not depend on their order.
class ReportObjectsTest : public LayoutTest {
protected:
    // CLSID_SortInfo is listed beside the collection because the load tests name that class in an
    // item element, as an object that can be created but is not a report object.
    std::vector<const CLSID*> Classes() const override {
        return report_object_classes::WithClasses({&CLSID_ReportObjects, &CLSID_SortInfo});
    }
};

// Items are appended in list order, so the list position is the index used later. The list holds
// raw pointers: a temporary from Make lives until the end of the calling statement, and after that
// only the collection's own reference keeps the item alive.
CComPtr<ITVOReportObjects> MakeObjects(std::initializer_list<ITVOReportObject*> items) {
    CComPtr<ITVOReportObjects> c = LoadedModuleTest::Create<ITVOReportObjects>(CLSID_ReportObjects);
    for (ITVOReportObject* item : items) EXPECT_EQ(c->Add(item), S_OK);
    return c;
}

// The index goes in as a LONG variant, which selects by position; a string variant would select by
// name. An empty place is also expected to answer S_OK, with a null item.
CComPtr<ITVOReportObject> ItemAt(ITVOReportObjects* c, LONG i) {
    CComPtr<ITVOReportObject> item;
    EXPECT_EQ(c->get_Item(CComVariant(i), &item), S_OK);
    return item;
}

// Three cases stay apart in the result: no object gives "(no object)", a null BSTR gives "(null)",
// and a name of length zero gives an empty string.
std::wstring NameOf(ITVOReportObject* o) {
    if (!o) return L"(no object)";
    CComBSTR name;
    EXPECT_EQ(o->get_Name(&name), S_OK);
    return name ? std::wstring(name) : std::wstring(L"(null)");
}

std::vector<std::wstring> NamesOf(ITVOReportObjects* c) {
    std::vector<std::wstring> names;
    for (LONG i = 0, n = CountOf(c); i < n; ++i) names.push_back(NameOf(ItemAt(c, i)));
    return names;
}

TEST_F(ReportObjectsTest, AnswersItsInterfacesInOrderAndItsClassName) {
    CComPtr<ITVOReportObjects> c = MakeObjects({});
    // Comparing whole vectors makes the order count, and one interface too many fails just like a
    // missing one.
    EXPECT_EQ(SupportedIIDs(c), (std::vector<IID>{IID_ITVOReportObjects, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_ITVOObject,
                                                  IID_IMarshal}));
    for (const IID* refused : {&IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference}) {
        CComPtr<IUnknown> p;
        EXPECT_EQ(c->QueryInterface(*refused, reinterpret_cast<void**>(&p)), E_NOINTERFACE);
    }
    com_test::ExpectClassName(c, L"VireoRuvozov.ReportObjects");
    EXPECT_EQ(CountOf(c), 0);
}

// Names are matched case-sensitively and the first item of a name wins, for every operation
// that takes an index.
TEST_F(ReportObjectsTest, NameIndexFindsTheFirstItemOfExactlyThatName) {
    // Each row states the outcome of the lookup; whether Remove and Insert should work follows
    // from get alone.
    struct Case {
        const char* what;
        const wchar_t* index;
        HRESULT get;        // get_Item
        // The -1 of the failing rows is a filler and is never used as an index, since position is
        // read only in the S_OK branch.
        LONG position;      // the item it finds (when get succeeds)
    };
    const Case cases[] = {
        {"exact name", L"Field1", S_OK, 0},
        {"other letter case", L"field1", E_INVALIDARG, -1},
        {"second of two with one name", L"Twin", S_OK, 1},
        {"no such name", L"Box", E_INVALIDARG, -1},
        {"empty name matches the unnamed item", L"", S_OK, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The items and the collection are rebuilt for each row because the successful branch
        // changes the collection. Make(nullptr) puts an item without a name at position 3, the one
        // an empty string must find.
        CComPtr<ITVOReportObject> items[] = {Make(L"Field1"), Make(L"Twin", 1),
                                             Make(L"Twin", 2), Make(nullptr)};
        CComPtr<ITVOReportObjects> objects = MakeObjects({items[0], items[1], items[2], items[3]});
        CComPtr<ITVOReportObject> got;
        EXPECT_EQ(objects->get_Item(CComVariant(c.index), &got), c.get);
        if (c.get == S_OK) {
            EXPECT_TRUE(SameObject(got, items[c.position]));
            // Remove and Insert resolve the name the same way.
            CComPtr<ITVOReportObject> inserted = Make(L"New");
            // Insert places the new item before the one found. For "Twin" the order becomes
            // Field1, New, Twin, Twin and the unnamed item, so New sits at position 1. Removing
            // New and then the first Twin takes the count from 5 to 4 to 3.
            EXPECT_EQ(objects->Insert(CComVariant(c.index), inserted), S_OK);
            EXPECT_TRUE(SameObject(ItemAt(objects, c.position), inserted));
            EXPECT_EQ(objects->Remove(CComVariant(L"New")), S_OK);
            EXPECT_EQ(objects->Remove(CComVariant(c.index)), S_OK);
            EXPECT_EQ(CountOf(objects), 3);
        } else {
            EXPECT_FALSE(got);
            EXPECT_EQ(objects->Remove(CComVariant(c.index)), E_INVALIDARG);
            EXPECT_EQ(objects->Insert(CComVariant(c.index), Make(L"New")), E_INVALIDARG);
            EXPECT_EQ(CountOf(objects), 4);
        }
    }
}

TEST_F(ReportObjectsTest, PositionsOutOfRangeAreRefused) {
    CComPtr<ITVOReportObject> a = Make(L"A"), b = Make(L"B");
    CComPtr<ITVOReportObjects> objects = MakeObjects({a, b});
    struct Case {
        // The item column serves both get_Item and put_Item, which refuse a bad position with
        // another code than Remove and Insert do.
        LONG position;
        HRESULT item, remove, insert;
    };
    const Case cases[] = {
        {-1, DISP_E_BADINDEX, E_INVALIDARG, E_INVALIDARG},
        {2, DISP_E_BADINDEX, E_INVALIDARG, S_OK},  // inserting at the count appends
        {3, DISP_E_BADINDEX, E_INVALIDARG, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CComPtr<ITVOReportObject> got;
        EXPECT_EQ(objects->get_Item(CComVariant(c.position), &got), c.item);
        // Replacing never appends: position 2 in a collection of two is refused here, although
        // Insert accepts it below.
        EXPECT_EQ(objects->put_Item(CComVariant(c.position), a), c.item);
        EXPECT_EQ(objects->Remove(CComVariant(c.position)), c.remove);
        CComPtr<ITVOReportObject> extra = Make(L"Extra");
        EXPECT_EQ(objects->Insert(CComVariant(c.position), extra), c.insert);
        if (c.insert == S_OK) {
            // Taking the appended item out again restores the count of 2. Otherwise position 3 in
            // the next row would equal the count, and Insert would append instead of refusing.
            EXPECT_EQ(objects->Remove(CComVariant(c.position)), S_OK);
        }
    }
    // The refused calls must leave no trace, so the original two items remain in their order.
    EXPECT_EQ(NamesOf(objects), (std::vector<std::wstring>{L"A", L"B"}));

    LONG index = 0;
    EXPECT_EQ(objects->FindIndexOf(b, &index), S_OK);
    EXPECT_EQ(index, 1);
    // An equal object is found as well; one of other content is not.
    EXPECT_EQ(objects->FindIndexOf(Make(L"B"), &index), S_OK);
    EXPECT_EQ(index, 1);
    // S_FALSE is a success code, so a caller testing only with SUCCEEDED would miss that nothing
    // was found. The index is overwritten too, from the 1 of the previous search to -1.
    EXPECT_EQ(objects->FindIndexOf(Make(L"C"), &index), S_FALSE);
    EXPECT_EQ(index, -1);
}

TEST_F(ReportObjectsTest, CompareTakesCountOrderAndContent) {
    CComPtr<ITVOReportObject> a = Make(L"A", 10), b = Make(L"B", 20);
    struct Case {
        const char* what;
        CComPtr<ITVOReportObjects> left, right;
        bool equal;
    };
    const Case cases[] = {
        {"both empty", MakeObjects({}), MakeObjects({}), true},
        {"same objects", MakeObjects({a, b}), MakeObjects({a, b}), true},
        {"equal copies", MakeObjects({a, b}),
         MakeObjects({Make(L"A", 10), Make(L"B", 20)}), true},
        {"swapped order", MakeObjects({a, b}), MakeObjects({b, a}), false},
        {"one more", MakeObjects({a}), MakeObjects({a, b}), false},
        {"empty and not", MakeObjects({}), MakeObjects({a}), false},
        {"content differs", MakeObjects({a, b}), MakeObjects({a, Make(L"B", 21)}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Equal<ITVOReportObjects>(c.left, c.right), c.equal) << c.what;
        // The reverse direction matters for unequal counts: a comparison that walked only the
        // items of the left side would call {a} and {a, b} equal one way round but not the other.
        EXPECT_EQ(Equal<ITVOReportObjects>(c.right, c.left), c.equal) << c.what;
    }
    com_test::ExpectCompareRefusesNull(MakeObjects({}), MakeObjects({}));
}

TEST_F(ReportObjectsTest, ShallowCopySharesTheObjectsAndDeepCopyClonesThem) {
    // VARIANT_TRUE is -1 and VARIANT_FALSE is 0, so deep can be used directly as a condition and
    // !deep gives the expected bool.
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVOReportObject> a = Make(L"A", 1, 2, 3, 4), b = Make(L"B");
        CComPtr<ITVOReportObjects> source = MakeObjects({a, b});
        // The target starts with an item of its own, so the name check below also proves that
        // CopyTo replaces the contents rather than adding to them.
        CComPtr<ITVOReportObjects> target = MakeObjects({Make(L"Old")});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(NamesOf(target), (std::vector<std::wstring>{L"A", L"B"}));
        EXPECT_TRUE(Equal<ITVOReportObjects>(target, source));
        EXPECT_EQ(SameObject(ItemAt(target, 0), a), !deep);
        EXPECT_EQ(SameObject(ItemAt(target, 1), b), !deep);

        // A change made through the source shows through the target only when they share.
        EXPECT_EQ(a->put_Name(CComBSTR(L"Renamed")), S_OK);
        EXPECT_EQ(NameOf(ItemAt(target, 0)), deep ? L"A" : L"Renamed");
        // With a shallow copy both sides hold the renamed object and stay equal. With a deep copy
        // the target still has "A" against "Renamed", so equality is lost.
        EXPECT_EQ(Equal<ITVOReportObjects>(target, source), !deep);
    }
}

TEST_F(ReportObjectsTest, CopyOfAnEmptyCollectionEmptiesTheTargetAndCloneIsEqual) {
    CComPtr<ITVOReportObjects> target = MakeObjects({Make(L"Old")});
    ASSERT_EQ(MakeObjects({})->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_EQ(CountOf(target), 0);
    EXPECT_EQ(MakeObjects({})->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);

    CComPtr<ITVOReportObjects> source = MakeObjects({Make(L"X"), Make(L"Y")});
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<ITVOReportObjects> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        // Even a shallow clone is a new collection; deep decides only whether the items inside it
        // are shared.
        EXPECT_FALSE(SameObject(clone, source));
        EXPECT_TRUE(Equal<ITVOReportObjects>(clone, source));
        EXPECT_EQ(SameObject(ItemAt(clone, 1), ItemAt(source, 1)), deep == VARIANT_FALSE);
    }
}

// ---------------------------------------------------------------- DOM path

TEST_F(ReportObjectsTest, DomSaveWritesOneObjectElementPerItemInOrder) {
    CComPtr<IXMLDOMElement> empty = NewRoot();
    ASSERT_EQ(SaveInto(MakeObjects({}), empty), S_OK);
    // The version is written even when there are no items to save.
    EXPECT_EQ(VersionOf(empty), L"2");
    EXPECT_TRUE(ChildNames(empty).empty()) << XmlOf(empty);

    CComPtr<ITVOReportObjects> objects =
        MakeObjects({Make(L"First", 5), Make(L"Second"), Make()});
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(objects, root), S_OK);
    auto items = Children(root, nullptr);
    // This must be an ASSERT: the loop below indexes names, which has three entries, by the number
    // of elements found.
    ASSERT_EQ(items.size(), 3u) << XmlOf(root);
    // The unnamed third item is expected to read as "(nil)" through ChildText, a different marker
    // from the "(null)" that NameOf gives for an object in memory.
    const wchar_t* names[] = {L"First", L"Second", L"(nil)"};
    for (size_t i = 0; i < items.size(); ++i) {
        CComBSTR tag;
        items[i]->get_tagName(&tag);
        EXPECT_STREQ(tag, L"ReportObject");
        CComVariant type;
        items[i]->getAttribute(CComBSTR(L"xsi:type"), &type);
        // The attribute arrives as a VARIANT, and bstrVal may be read only once the type is known
        // to be VT_BSTR; a missing attribute does not yield a string.
        ASSERT_EQ(type.vt, VT_BSTR);
        EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.ReportObject");
        EXPECT_EQ(ChildText(items[i], L"ObjectName"), names[i]);
    }
}

TEST_F(ReportObjectsTest, DomRoundTripRecreatesTheItemsAndEmptiesFirst) {
    struct Case {
        const char* what;
        std::vector<CComPtr<ITVOReportObject>> items;
    };
    const Case cases[] = {
        {"empty", {}},
        {"three, one unnamed, two of one name",
         {Make(L"Field1", 1, 2, 3, 4), Make(), Make(L"Field1", 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<ITVOReportObjects> source = MakeObjects({});
        for (const auto& item : c.items) EXPECT_EQ(source->Add(item), S_OK);
        // If the load did not empty the collection first, "Before" would stay and the count would
        // be 1 instead of 0, or 4 instead of 3.
        CComPtr<ITVOReportObjects> loaded = MakeObjects({Make(L"Before")});
        ASSERT_EQ(DomRoundTrip(source, loaded), S_OK);
        EXPECT_EQ(CountOf(loaded), LONG(c.items.size()));
        EXPECT_TRUE(Equal<ITVOReportObjects>(loaded, source));
        // Equality alone would also hold for shared items, so identity is checked to show that the
        // load created new objects.
        for (LONG i = 0; i < CountOf(loaded); ++i) EXPECT_FALSE(SameObject(ItemAt(loaded, i), ItemAt(source, i)));
    }
}

TEST_F(ReportObjectsTest, DomLoadKeepsOnlyReportObjects) {
    // Other elements are passed over; an object of another class leaves an empty place.
    CComPtr<ITVOReportObjects> objects = MakeObjects({});
    // Of the four child elements three are ReportObject, so three places result: the line object
    // at 0, a null for SortInfo at 1 and the box object at 2. Keeping the empty place preserves
    // the positions of the items after it.
    ASSERT_EQ(LoadFrom(objects, Parse(L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                      L"<ReportObject xsi:type=\"VireoRuvozov.LineObject\"><ObjectName>A</ObjectName>"
                                      L"</ReportObject><Other/>"
                                      L"<ReportObject xsi:type=\"VireoRuvozov.SortInfo\"/>"
                                      L"<ReportObject xsi:type=\"VireoRuvozov.BoxObject\"><ObjectName>B</ObjectName>"
                                      L"</ReportObject></Root>")),
              S_OK);
    EXPECT_EQ(NamesOf(objects), (std::vector<std::wstring>{L"A", L"(no object)", L"B"}));

    // A class that cannot be created fails the load.
    EXPECT_TRUE(FAILED(LoadFrom(objects, Parse(L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                               L"<ReportObject xsi:type=\"VireoRuvozov.NoSuchObject\"/></Root>"))));
}

// ---------------------------------------------------------------- SAX path

TEST_F(ReportObjectsTest, SaxRoundTripRecreatesTheItemsInOrder) {
    CComPtr<ITVOReportObjects> source =
        MakeObjects({Make(L"One", 1), Make(L"Two", 2), Make()});
    const std::wstring xml = SaxSave(source);
    // A failed find returns npos, the largest value, so a missing item element fails this check
    // and a missing "One" fails the next.
    EXPECT_LT(xml.find(L"<ReportObject"), xml.find(L"One"));
    EXPECT_LT(xml.find(L"One"), xml.find(L"Two"));
    CComPtr<ITVOReportObjects> loaded = MakeObjects({Make(L"Before")});
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK) << std::string(xml.begin(), xml.end());
    // The item without a name comes back with a null name, not with an empty one.
    EXPECT_EQ(NamesOf(loaded), (std::vector<std::wstring>{L"One", L"Two", L"(null)"}));
    EXPECT_TRUE(Equal<ITVOReportObjects>(loaded, source));

    // An empty collection writes no item and reads back empty.
    CComPtr<ITVOReportObjects> empty = MakeObjects({});
    const std::wstring emptyXml = SaxSave(empty);
    // The searched text is also the beginning of "<ReportObjects", so this holds only while no
    // element of the document, the root included, has a tag starting that way.
    EXPECT_EQ(emptyXml.find(L"<ReportObject"), std::wstring::npos) << std::string(emptyXml.begin(), emptyXml.end());
    // The collection still holds the three items of the previous load, so the count of 0 shows
    // that an empty document clears it.
    ASSERT_EQ(SaxLoad(emptyXml, loaded), S_OK);
    EXPECT_EQ(CountOf(loaded), 0);
}

TEST_F(ReportObjectsTest, SaxLoadKeepsOnlyReportObjects) {
    CComPtr<ITVOReportObjects> objects = MakeObjects({});
    // Here the class name stands in a plain type attribute beside a version, whereas the DOM form
    // uses xsi:type.
    const std::wstring xml = SaxDocument(
        L"VireoRuvozov.ReportObjects",
        L"<ReportObject type=\"VireoRuvozov.FlashObject\" version=\"2\"><ObjectName>A</ObjectName></ReportObject>"
        L"<ReportObject type=\"VireoRuvozov.SortInfo\" version=\"2\"/>");
    ASSERT_EQ(SaxLoad(xml, objects), S_OK);
    EXPECT_EQ(NamesOf(objects), (std::vector<std::wstring>{L"A", L"(no object)"}));
}

// A report object of another module is held, copied, compared and persisted as the model's own.
TEST_F(ReportObjectsTest, AReportObjectOfAnotherModuleIsHeldAsTheModelsOwn) {
    CComPtr<ITVOReportObjects> source = MakeObjects({MakeFakeReportObject(L"Foreign", 5), Make(L"Own", 6)});
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<ITVOReportObjects> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_TRUE(Equal<ITVOReportObjects>(clone, source));
        // Position 0 is the foreign object, so a deep clone has to produce a second object for it
        // while a shallow one keeps the same pointer.
        EXPECT_EQ(SameObject(ItemAt(clone, 0), ItemAt(source, 0)), deep == VARIANT_FALSE);
    }
    for (const bool dom : {true, false}) {
        CComPtr<ITVOReportObjects> loaded = MakeObjects({});
        // Only the chosen path runs, each time into a fresh collection, so neither format can pass
        // on what the other one loaded.
        ASSERT_EQ(dom ? DomRoundTrip(source, loaded) : SaxLoad(SaxSave(source), loaded), S_OK);
        EXPECT_EQ(NamesOf(loaded), (std::vector<std::wstring>{L"Foreign", L"Own"}));
        EXPECT_TRUE(Equal<ITVOReportObjects>(loaded, source));
    }
}

}  // namespace
}  // namespace layout_test
