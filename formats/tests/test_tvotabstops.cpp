// The tab stops collection: the collection rules by index, copies that share or clone the tab
// stops, compares in order, both persistence paths with the items directly under the
// collection's element, and items held only as tab stops.
#include "textformats_test_support.h"

namespace {

using TabStopsTest = TextFormatsTest;
using RegisteredTabStopsTest = RegisteredTextFormatsTest;

// The alignment defaults to Left, not to the Default value of a new tab stop, so Stop(0) is not
// equal to a newly created one.
CComPtr<ITVOTabStop> Stop(LONG offset, LONG alignment = voAlignmentLeft) {
    CComPtr<ITVOTabStop> t = TextFormatsTest::Create<ITVOTabStop>(CLSID_TabStop);
    if (!t) return t;
    EXPECT_EQ(t->put_XOffset(offset), S_OK);
    EXPECT_EQ(t->put_Alignment(VoAlignmentEnum(alignment)), S_OK);
    return t;
}

// Adds the items in the order given. Callers often pass temporaries such as Stop(200), whose own
// references end with the calling statement, so the collection has to hold references of its own
// for later reads to work. A nullptr in the list is added as a NULL item.
CComPtr<ITVOTabStops> Stops(std::initializer_list<ITVOTabStop*> items) {
    CComPtr<ITVOTabStops> c = TextFormatsTest::Create<ITVOTabStops>(CLSID_TabStops);
    for (ITVOTabStop* item : items) EXPECT_EQ(c->Add(item), S_OK);
    return c;
}

using com_test::CountOf;
using com_test::ItemOf;

// Starts from -99 so that a getter which leaves its argument unwritten does not pass for a real
// offset.
LONG OffsetOf(ITVOTabStop* t) {
    LONG x = -99;
    EXPECT_EQ(t->get_XOffset(&x), S_OK);
    return x;
}

// An object of another class handed over where a tab stop belongs.
ITVOTabStop* Posing(IUnknown* other) { return reinterpret_cast<ITVOTabStop*>(other); }

TEST_F(TabStopsTest, NewCollectionIsEmptyAndHasItsInterfaceMap) {
    CComPtr<ITVOTabStops> c = Create<ITVOTabStops>(CLSID_TabStops);
    ASSERT_TRUE(c);
    EXPECT_EQ(CountOf(c), 0);
    CComBSTR name;
    EXPECT_EQ(c->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.TabStops");
    // The order is part of the check and is not the same as for a single tab stop: here ITVOObject
    // comes before IMarshal.
    EXPECT_EQ(SupportedIIDs(c), (std::vector<IID>{IID_ITVOTabStops, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_ITVOObject, IID_IMarshal}));
    for (const IID* iid : {&IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference}) {
        CComPtr<IUnknown> none;
        EXPECT_EQ(c->QueryInterface(*iid, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    }
    EXPECT_EQ(c->get_Count(nullptr), E_POINTER);
}

TEST_F(RegisteredTabStopsTest, ProgIdCreatesTheCollection) {
    EXPECT_EQ(ClassOfProgId(L"TabStops"), CLSID_TabStops);
    CComPtr<ITVOTabStops> c = Create<ITVOTabStops>(ClassOfProgId(L"TabStops"));
    ASSERT_TRUE(c);
    EXPECT_EQ(CountOf(c), 0);
}

TEST_F(TabStopsTest, IndexesOutOfRangeAreRefused) {
    CComPtr<ITVOTabStop> a = Stop(100), b = Stop(200);
    CComPtr<ITVOTabStops> c = Stops({a, b});
    CComPtr<ITVOTabStop> item = Stop(1);
    // With two items the valid indexes are 0 and 1, so -1 and 2 are the nearest values outside on
    // each side. Reading and replacing answer DISP_E_BADINDEX, while Remove answers E_INVALIDARG
    // for the same indexes.
    for (LONG bad : {-1L, 2L}) {
        ITVOTabStop* out = a;  // not the caller's reference: the getter clears it
        EXPECT_EQ(c->get_Item(bad, &out), DISP_E_BADINDEX) << bad;
        EXPECT_EQ(out, nullptr) << bad;
        EXPECT_EQ(c->put_Item(bad, item), DISP_E_BADINDEX) << bad;
        EXPECT_EQ(c->Remove(bad), E_INVALIDARG) << bad;
    }
    // Insert accepts one index more than the other calls, because Count itself means append. With
    // two items 2 is therefore valid and 3 is the first one refused.
    EXPECT_EQ(c->Insert(-1, item), E_INVALIDARG);
    EXPECT_EQ(c->Insert(3, item), E_INVALIDARG);
    EXPECT_EQ(c->get_Item(0, nullptr), E_POINTER);
    // None of the refused calls above may have changed the collection.
    EXPECT_EQ(CountOf(c), 2);

    // Insert at Count appends, at 0 goes first; put replaces; Remove closes the gap.
    CComPtr<ITVOTabStop> last = Stop(300), first = Stop(50);
    // By offset the collection goes from 100, 200 to 100, 200, 300 and then to 50, 100, 200, 300.
    // The put turns 100 into 1, and the Remove leaves 50, 200, 300, which brings b to index 1.
    EXPECT_EQ(c->Insert(2, last), S_OK);
    EXPECT_EQ(c->Insert(0, first), S_OK);
    ASSERT_EQ(CountOf(c), 4);
    EXPECT_EQ(ItemOf(c, 0), first);
    EXPECT_EQ(ItemOf(c, 3), last);
    EXPECT_EQ(c->put_Item(1, item), S_OK);
    EXPECT_EQ(ItemOf(c, 1), item);
    EXPECT_EQ(c->Remove(1), S_OK);
    EXPECT_EQ(ItemOf(c, 1), b);
    // Capacity is only a hint for storage: negative and zero requests succeed, and no request
    // changes the number of items.
    EXPECT_EQ(c->EnsureCapacity(-5), S_OK);
    EXPECT_EQ(c->EnsureCapacity(0), S_OK);
    EXPECT_EQ(c->EnsureCapacity(64), S_OK);
    EXPECT_EQ(CountOf(c), 3);
    EXPECT_EQ(c->RemoveAll(), S_OK);
    EXPECT_EQ(CountOf(c), 0);
}

TEST_F(TabStopsTest, FindIndexOfFindsTheFirstEqualTabStop) {
    CComPtr<ITVOTabStop> a = Stop(100), b = Stop(200, voAlignmentRight);
    // The third item equals b but is a separate object, so index 1 shows that the search stops at
    // the first match.
    CComPtr<ITVOTabStops> c = Stops({a, b, Stop(200, voAlignmentRight)});
    LONG index = -5;
    EXPECT_EQ(c->FindIndexOf(b, &index), S_OK);
    EXPECT_EQ(index, 1);
    // The search goes by value, not by identity: a tab stop that was never added is found at 1
    // when offset and alignment both match. With another alignment the answer is S_FALSE, a
    // success code, and the index is set to -1.
    EXPECT_EQ(c->FindIndexOf(Stop(200, voAlignmentRight), &index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(c->FindIndexOf(Stop(200, voAlignmentLeft), &index), S_FALSE);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(c->FindIndexOf(a, nullptr), E_POINTER);
}

TEST_F(TabStopsTest, EnumeratorIsASnapshot) {
    CComPtr<ITVOTabStop> a = Stop(100), b = Stop(200);
    CComPtr<ITVOTabStops> c = Stops({a, b});
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(c->get__NewEnum(&unknown), S_OK);
    CComPtr<IEnumVARIANT> items;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    // The collection is emptied after the enumerator was made and before anything is fetched, so
    // the items can only come from references the enumerator holds itself.
    EXPECT_EQ(c->RemoveAll(), S_OK);
    // Three slots are asked for and two items exist, so Next answers S_FALSE with a count of 2.
    // All slots are initialized first because VariantClear later runs over the three of them,
    // including the one not filled; it also releases the references that were handed out.
    VARIANT v[3];
    for (VARIANT& x : v) VariantInit(&x);
    ULONG fetched = 0;
    EXPECT_EQ(items->Next(3, v, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_TRUE(SameObject(v[0].pdispVal, a));
    EXPECT_TRUE(SameObject(v[1].pdispVal, b));
    for (VARIANT& x : v) VariantClear(&x);
}

TEST_F(TabStopsTest, ShallowCopySharesTheTabStopsDeepCopyClonesThem) {
    CComPtr<ITVOTabStop> a = Stop(100), b = Stop(200, voAlignmentDecimal);
    CComPtr<ITVOTabStops> source = Stops({a, b});

    // The target starts with more items than the source, so a final count of 2 shows that a copy
    // replaces the contents instead of adding to them or overwriting only the first ones.
    CComPtr<ITVOTabStops> shallow = Stops({Stop(1), Stop(2), Stop(3)});
    ASSERT_EQ(source->CopyTo(shallow, VARIANT_FALSE), S_OK);
    ASSERT_EQ(CountOf(shallow), 2);
    EXPECT_EQ(ItemOf(shallow, 0), a);
    EXPECT_EQ(ItemOf(shallow, 1), b);

    CComPtr<ITVOTabStops> deep = Stops({Stop(1)});
    ASSERT_EQ(source->CopyTo(deep, VARIANT_TRUE), S_OK);
    ASSERT_EQ(CountOf(deep), 2);
    EXPECT_NE(ItemOf(deep, 0), a);
    EXPECT_TRUE(EqualObjects<ITVOTabStops>(deep, source));

    // Changing a shared tab stop shows in both collections, not in the deep copy.
    ASSERT_EQ(a->put_XOffset(150), S_OK);
    // The source holds a itself, so it now reads 150 as the shallow copy does. The deep copy keeps
    // 100 and stops being equal to the source.
    EXPECT_EQ(OffsetOf(ItemOf(shallow, 0)), 150);
    EXPECT_EQ(OffsetOf(ItemOf(deep, 0)), 100);
    EXPECT_FALSE(EqualObjects<ITVOTabStops>(deep, source));

    CComPtr<ITVOTabStops> clone;
    // Made after the change, so this clone takes over 150 and equals the source again, while its
    // items are still objects of its own.
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_NE(ItemOf(clone, 1), b);
    EXPECT_TRUE(EqualObjects<ITVOTabStops>(clone, source));

    // An empty source empties the target.
    ASSERT_EQ(Stops({})->CopyTo(shallow, VARIANT_TRUE), S_OK);
    EXPECT_EQ(CountOf(shallow), 0);
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(TabStopsTest, CollectionsCompareTabStopByTabStopInOrder) {
    CComPtr<ITVOTabStop> a = Stop(100), b = Stop(200);
    // Items are compared by content, so separate tab stops with equal members match. A NULL item
    // equals only another NULL at the same place; against a tab stop it makes the collections
    // unequal. Each row is run with the sides swapped too, so that NULL and the shorter collection
    // appear on either side.
    const struct {
        const char* what;
        CComPtr<ITVOTabStops> left, right;
        bool equal;
    } kCases[] = {
        {"both empty", Stops({}), Stops({}), true},
        {"equal tab stops in order", Stops({a, b}), Stops({Stop(100), Stop(200)}), true},
        {"other order", Stops({a, b}), Stops({b, a}), false},
        {"other count", Stops({a}), Stops({a, b}), false},
        {"other alignment", Stops({a}), Stops({Stop(100, voAlignmentRight)}), false},
        {"a NULL item", Stops({a, nullptr}), Stops({a, b}), false},
        {"NULL items alike", Stops({nullptr, a}), Stops({nullptr, Stop(100)}), true},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(EqualObjects<ITVOTabStops>(k.left, k.right), k.equal) << k.what;
        EXPECT_EQ(EqualObjects<ITVOTabStops>(k.right, k.left), k.equal) << k.what;
    }
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(Stops({})->Equals(Stops({}), nullptr), E_POINTER);
    EXPECT_EQ(Stops({})->Equals(nullptr, &equal), E_POINTER);
}

TEST_F(TabStopsTest, DomSavePutsTheTabStopsDirectlyUnderTheElementAndLoadReplaces) {
    CComPtr<ITVOTabStops> source = Stops({Stop(100, voAlignmentLeft), Stop(200, voAlignmentRight)});
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"TabStop", L"TabStop"}));
    auto items = Children(root, L"TabStop");
    CComVariant type;
    // The xsi:type attribute carries the class name of the item, and loading depends on it: an
    // item whose type names another class does not come back as a tab stop.
    items[1]->getAttribute(CComBSTR(L"xsi:type"), &type);
    ASSERT_EQ(type.vt, VT_BSTR);
    EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.TabStop");
    EXPECT_EQ(ChildNames(items[1]), (std::vector<std::wstring>{L"Alignment", L"XOffset"}));
    EXPECT_EQ(ChildText(items[1], L"Alignment"), L"Right");
    EXPECT_EQ(ChildText(items[1], L"XOffset"), L"200");

    // Three items are replaced by two, so leftovers from before the load would show in the count.
    CComPtr<ITVOTabStops> target = Stops({Stop(1), Stop(2), Stop(3)});
    ASSERT_EQ(LoadFrom(target, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(CountOf(target), 2);
    EXPECT_TRUE(EqualObjects<ITVOTabStops>(target, source));

    // Other child elements are passed over; an element without tab stops empties the collection.
    std::wstring xml = XmlOf(root);
    // The extra elements go in before the first item. The empty TabStops element has a name that
    // merely begins like an item's, so it must not be read as one.
    xml.insert(xml.find(L"<TabStop"), L"<Other>1</Other><TabStops/>");
    CComPtr<ITVOTabStops> again = Create<ITVOTabStops>(CLSID_TabStops);
    ASSERT_EQ(LoadFrom(again, Parse(xml)), S_OK);
    EXPECT_TRUE(EqualObjects<ITVOTabStops>(again, source));
    // The same object still holds two items from the load before, and a load that finds none has
    // to remove them.
    ASSERT_EQ(LoadFrom(again, Element(L"")), S_OK);
    EXPECT_EQ(CountOf(again), 0);
}

TEST_F(TabStopsTest, SaxPathWritesOneElementPerTabStopAndReplacesOnLoad) {
    CComPtr<ITVOTabStops> source = Stops({Stop(100), Stop(-50, voAlignmentDecimal), Stop(300, voAlignmentBottom)});
    const std::wstring xml = SaxSave(source);
    size_t n = 0;
    // The space after the name keeps the search from matching TabStops, and it relies on each item
    // element having an attribute. Searching on from at + 1 moves past the match just counted.
    for (size_t at = xml.find(L"<TabStop "); at != std::wstring::npos; at = xml.find(L"<TabStop ", at + 1)) ++n;
    EXPECT_EQ(n, 3u) << Narrow(xml);
    EXPECT_EQ(xml.find(L"<TabStops"), std::wstring::npos) << Narrow(xml);
    CComPtr<ITVOTabStops> target = Stops({Stop(9)});
    ASSERT_EQ(SaxLoad(xml, target), S_OK);
    EXPECT_EQ(CountOf(target), 3);
    EXPECT_TRUE(EqualObjects<ITVOTabStops>(target, source));
}

// Every item is held as a tab stop: an object without that interface is refused and leaves the
// collection as it was; loaded, it becomes a NULL item; nothing calls it as a tab stop.
TEST_F(TabStopsTest, ItemsThatAreNoTabStopsAreRefusedOrLoadedAsNull) {
    CComPtr<ITVOCrossTabStyle> style = Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle);
    CComPtr<ITVOTabStop> a = Stop(100);
    CComPtr<ITVOTabStops> c = Stops({a});
    // The cast in Posing changes only the static type, so the collection has to ask the object for
    // the tab stop interface before it stores it or calls it. Add, Insert at both ends, and
    // put_Item each pass that error back.
    EXPECT_EQ(c->Add(Posing(style)), E_NOINTERFACE);
    EXPECT_EQ(c->Insert(0, Posing(style)), E_NOINTERFACE);
    EXPECT_EQ(c->Insert(1, Posing(style)), E_NOINTERFACE);
    EXPECT_EQ(c->put_Item(0, Posing(style)), E_NOINTERFACE);
    // Starts at 7 to show that the index is set to -1 even when the search ends in an error.
    LONG index = 7;
    EXPECT_EQ(c->FindIndexOf(Posing(style), &index), E_NOINTERFACE);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(CountOf(c), 1);
    EXPECT_EQ(ItemOf(c, 0), a);

    // NULL is an item like any other.
    EXPECT_EQ(c->Add(nullptr), S_OK);
    // Puts NULL over the NULL just added, so replacing works with no object on either side and the
    // count stays at 2.
    EXPECT_EQ(c->put_Item(1, nullptr), S_OK);
    EXPECT_EQ(CountOf(c), 2);
    EXPECT_FALSE(ItemOf(c, 1));

    // A "TabStop" element of another class reads as a NULL item, on both paths.
    CComPtr<ITVOTabStops> source = Stops({Stop(100), Stop(200)});
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    std::wstring dom = XmlOf(root);
    // The closing quote belongs to the search text, so only the complete class name matches and
    // not a longer one such as that of the collection. Just the first match is replaced: item 0
    // changes class and item 1 stays a tab stop with offset 200.
    const std::wstring type = L"VireoRuvozov.TabStop\"";
    dom.replace(dom.find(type), type.size(), L"VireoRuvozov.CrossTabStyle\"");
    CComPtr<ITVOTabStops> fromDom = Create<ITVOTabStops>(CLSID_TabStops);
    ASSERT_EQ(LoadFrom(fromDom, Parse(dom)), S_OK);
    // The load succeeds and the foreign element still takes up its place. If it were dropped, the
    // tab stop with offset 200 would move to index 0.
    ASSERT_EQ(CountOf(fromDom), 2);
    EXPECT_FALSE(ItemOf(fromDom, 0));
    EXPECT_EQ(OffsetOf(ItemOf(fromDom, 1)), 200);

    std::wstring sax = SaxSave(source);
    const size_t at = sax.find(type);
    ASSERT_NE(at, std::wstring::npos) << Narrow(sax);
    sax.replace(at, type.size(), L"VireoRuvozov.CrossTabStyle\"");
    CComPtr<ITVOTabStops> fromSax = Create<ITVOTabStops>(CLSID_TabStops);
    ASSERT_EQ(SaxLoad(sax, fromSax), S_OK);
    ASSERT_EQ(CountOf(fromSax), 2);
    EXPECT_FALSE(ItemOf(fromSax, 0));
    EXPECT_EQ(OffsetOf(ItemOf(fromSax, 1)), 200);

    // Such a collection still copies, compares and persists.
    CComPtr<ITVOTabStops> clone;
    // A deep clone has to step over the NULL item, as there is nothing to clone, and keep its
    // position for the clone to be equal.
    ASSERT_EQ(fromDom->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_TRUE(EqualObjects<ITVOTabStops>(clone, fromDom));
    // Both paths must give the same contents from the same change: NULL first, then the tab stop
    // at 200.
    EXPECT_TRUE(EqualObjects<ITVOTabStops>(fromSax, fromDom));
    CComPtr<IXMLDOMElement> resaved = NewRoot();
    EXPECT_EQ(SaveInto(fromDom, resaved), S_OK);
    EXPECT_FALSE(SaxSave(fromSax).empty());
}

}  // namespace
