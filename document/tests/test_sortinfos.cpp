// Sort infos and their collection: defaults, accessors, copy, compare, Find and both
// persistence paths.
#include "sortreport_test_support.h"

namespace {

using SortInfoTest = DocumentTest;


// Checks the sort info and its collection through their COM interfaces: values set and read back,
// copies, compares, lookups and XML written and read. Make builds a sort info through its setters
// and MakeCollection adds items in list order; results are then checked with ValuesOf, by
// comparing whole objects, or against expected XML. Many targets are filled with other content
// beforehand, because the main question is what a copy or load replaces and what it keeps. The two
// load paths differ there: the DOM path resets an absent group and name, while the SAX path leaves
// absent members alone.
struct Values {
    LONG group;
    CComBSTR field;
    LONG direction;
};

Values ValuesOf(ITVOSortInfo* s) {
    // The numbers have no initial value of their own, so the braces are needed: a getter that
    // fails then leaves 0 and not an undefined value.
    Values v{};
    VoSortDirectionEnum d{};
    EXPECT_EQ(s->get_GroupNumber(&v.group), S_OK);
    BSTR field = nullptr;
    EXPECT_EQ(s->get_SortFieldName(&field), S_OK);
    // The getter's string belongs to the caller. Assigning the raw BSTR straight to the CComBSTR
    // would copy it and leave the first one allocated, hence the detour through TakeBstr.
    v.field = TakeBstr(field);
    EXPECT_EQ(s->get_SortDirection(&d), S_OK);
    v.direction = LONG(d);
    return v;
}

// The direction is a plain number and is cast, so that tests can store values without a tag, such
// as 3 or 99.
CComPtr<ITVOSortInfo> Make(LONG group, const wchar_t* field, LONG direction) {
    CComPtr<ITVOSortInfo> s = DocumentTest::Create<ITVOSortInfo>(CLSID_SortInfo);
    // Without an object the setters below would be called through a null pointer, so the empty
    // result goes back to the caller.
    if (!s) return s;
    EXPECT_EQ(s->put_GroupNumber(group), S_OK);
    CComBSTR name(field);
    // A null field still calls the setter and passes NULL, which clears the name; an L"" argument
    // passes an empty string instead.
    EXPECT_EQ(s->put_SortFieldName(field ? name.m_str : nullptr), S_OK);
    EXPECT_EQ(s->put_SortDirection(static_cast<VoSortDirectionEnum>(direction)), S_OK);
    return s;
}

CComPtr<ITVOSortInfos> MakeCollection(std::initializer_list<ITVOSortInfo*> items) {
    CComPtr<ITVOSortInfos> c = DocumentTest::Create<ITVOSortInfos>(CLSID_SortInfos);
    // A null pointer in the list is passed to Add as well and has to be accepted; the Find test
    // relies on such an item.
    for (ITVOSortInfo* item : items) EXPECT_EQ(c->Add(item), S_OK);
    return c;
}

using com_test::CountOf;
using com_test::ItemOf;

// ---------------------------------------------------------------- the sort info

TEST_F(SortInfoTest, NewSortInfoHasItsDefaultsAndAnswersItsInterfaces) {
    CComPtr<ITVOSortInfo> s = Create<ITVOSortInfo>(CLSID_SortInfo);
    ASSERT_TRUE(s);
    Values v = ValuesOf(s);
    EXPECT_EQ(v.group, 0);
    // The default name is NULL and not an empty string; the compare treats the two alike, so the
    // difference shows only here and in the saved XML.
    EXPECT_EQ(v.field.m_str, nullptr);
    EXPECT_EQ(v.direction, 0);
    com_test::ExpectClassName(s, L"VireoRuvozov.SortInfo");

    // The last two rows expect a refusal: a sort info does not offer ISupportErrorInfo, whereas
    // its collection does.
    const struct {
        const IID* iid;
        bool answered;
    } kCases[] = {{&IID_IDispatch, true},           {&IID_IVOSAXEventHandler, true}, {&IID_IVOXmlSerialize, true},
                  {&IID_ISPersistXml, true},        {&IID_IMarshal, true},           {&IID_ITVOObject, true},
                  {&IID_ISupportErrorInfo, false},  {&IID_ISPersistXmlContentReference, false}};
    for (const auto& c : kCases) {
        // Declared inside the loop so that each row starts with a null pointer and an interface
        // obtained is released before the next row.
        CComPtr<IUnknown> p;
        EXPECT_EQ(SUCCEEDED(s->QueryInterface(*c.iid, reinterpret_cast<void**>(&p))), c.answered);
    }
}

TEST_F(SortInfoTest, GettersRefuseNullAndSettersStoreAnyValue) {
    CComPtr<ITVOSortInfo> s = Create<ITVOSortInfo>(CLSID_SortInfo);
    EXPECT_EQ(s->get_GroupNumber(nullptr), E_POINTER);
    EXPECT_EQ(s->get_SortFieldName(nullptr), E_POINTER);
    EXPECT_EQ(s->get_SortDirection(nullptr), E_POINTER);

    // No range checks: negative groups and a direction without a tag are kept.
    const LONG kValues[][2] = {{-5, 3}, {2147483647, -1}, {7, 7}};
    // The same object takes all rows, so each put must replace the values of the row before.
    for (const auto& value : kValues) {
        EXPECT_EQ(s->put_GroupNumber(value[0]), S_OK);
        EXPECT_EQ(s->put_SortDirection(static_cast<VoSortDirectionEnum>(value[1])), S_OK);
        Values v = ValuesOf(s);
        EXPECT_EQ(v.group, value[0]);
        EXPECT_EQ(v.direction, value[1]);
    }

    // The string is a copy each way; handing back what is stored changes nothing; NULL clears.
    CComBSTR field(L"Customer");
    ASSERT_EQ(s->put_SortFieldName(field), S_OK);
    // A raw BSTR is used because the test compares its address with the one passed in; the caller
    // owns the string and frees it below.
    BSTR got = nullptr;
    ASSERT_EQ(s->get_SortFieldName(&got), S_OK);
    EXPECT_NE(got, field.m_str);
    EXPECT_STREQ(got, L"Customer");
    SysFreeString(got);
    EXPECT_EQ(s->put_SortFieldName(nullptr), S_OK);
    EXPECT_EQ(ValuesOf(s).field.m_str, nullptr);
}

TEST_F(SortInfoTest, CopyPassesEveryMemberAndCloneIsEqual) {
    CComPtr<ITVOSortInfo> source = Make(3, L"Amount", 5);
    // Differs from the source in every member, so one that is not copied keeps its old value and
    // is noticed.
    CComPtr<ITVOSortInfo> target = Make(9, L"Other", 1);
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        Values v = ValuesOf(target);
        EXPECT_EQ(v.group, 3);
        EXPECT_STREQ(v.field, L"Amount");
        EXPECT_EQ(v.direction, 5);
    }
    // A NULL field name is passed on as NULL.
    CComPtr<ITVOSortInfo> empty = Create<ITVOSortInfo>(CLSID_SortInfo);
    // The target holds "Amount" at this point, so a copy that skipped a NULL name would leave that
    // text behind.
    ASSERT_EQ(empty->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_EQ(ValuesOf(target).field.m_str, nullptr);

    CComPtr<ITVOSortInfo> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    // A clone has to be a new object; equal content alone would also be true of the source itself.
    EXPECT_FALSE(SameObject(clone, source));
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfo>(clone, source));
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(source->Clone(VARIANT_TRUE, nullptr), E_POINTER);
}

TEST_F(SortInfoTest, CompareTakesEveryMemberAndNullFieldEqualsEmpty) {
    // Each row after the first changes a single member. "Named" begins with "Name", so it checks
    // that the compare runs over the full length and not just a common start.
    const struct {
        const char* what;
        LONG group;
        const wchar_t* field;
        LONG direction;
        bool equal;
    } kCases[] = {
        {"same content", 2, L"Name", 1, true},
        {"other group", 3, L"Name", 1, false},
        {"other letter case", 2, L"name", 1, false},
        {"other field", 2, L"Named", 1, false},
        {"other direction", 2, L"Name", 0, false},
    };
    CComPtr<ITVOSortInfo> base = Make(2, L"Name", 1);
    for (const auto& c : kCases) {
        CComPtr<ITVOSortInfo> other = Make(c.group, c.field, c.direction);
        EXPECT_EQ(AreEqualObjects<ITVOSortInfo>(base, other), c.equal) << c.what;
        EXPECT_EQ(AreEqualObjects<ITVOSortInfo>(other, base), c.equal) << c.what;
    }
    // One name is NULL and the other empty, with group and direction the same, so the result
    // depends on the names alone.
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfo>(Make(1, nullptr, 0), Make(1, L"", 0)));
    com_test::ExpectCompareRefusesNull(base, base);
}

TEST_F(SortInfoTest, DomSaveWritesTheMembersInOrder) {
    CComPtr<ITVOSortInfo> s = Create<ITVOSortInfo>(CLSID_SortInfo);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(s, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"GroupNumber", L"SortFieldName", L"SortDirection"}));
    EXPECT_EQ(ChildText(root, L"GroupNumber"), L"0");
    // A NULL name still gets its element, marked as nil, as long as empty values are not to be
    // omitted.
    EXPECT_EQ(ChildText(root, L"SortFieldName"), L"(nil)");
    EXPECT_EQ(ChildText(root, L"SortDirection"), L"AscendingOrder");

    // Every tag, and a value without one (nil, or left out when empty ones are omitted).
    const struct {
        // The rows cover the tags other than AscendingOrder, which is checked above. 3 lies in a
        // gap between the known values and 99 beyond them; both are written as nil in plain mode
        // and have no element when empty ones are omitted.
        LONG direction;
        const wchar_t* written;
        const wchar_t* omitting;
    } kCases[] = {
        {1, L"DescendingOrder", L"DescendingOrder"}, {2, L"NoSort", L"NoSort"},
        {4, L"TopNOrder", L"TopNOrder"},             {5, L"BottomNOrder", L"BottomNOrder"},
        {6, L"TopNPercentage", L"TopNPercentage"},   {7, L"BottomNPercentage", L"BottomNPercentage"},
        {3, L"(nil)", L"(missing)"},                 {99, L"(nil)", L"(missing)"},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOSortInfo> item = Make(-4, L"F", c.direction);
        // Each save gets its own element, so the children of one form cannot be mistaken for those
        // of the other.
        CComPtr<IXMLDOMElement> plain = NewRoot(), omitting = NewRoot();
        ASSERT_EQ(SaveInto(item, plain), S_OK);
        ASSERT_EQ(SaveInto(item, omitting, PersistFlagOmitEmpty), S_OK);
        EXPECT_EQ(ChildText(plain, L"SortDirection"), c.written) << c.direction;
        EXPECT_EQ(ChildText(omitting, L"SortDirection"), c.omitting) << c.direction;
        EXPECT_EQ(ChildText(plain, L"GroupNumber"), L"-4");
    }
    // Saves the untouched sort info again. Its NULL name was written as nil above and is now left
    // out, so the flag alone makes the difference.
    CComPtr<IXMLDOMElement> omitting = NewRoot();
    ASSERT_EQ(SaveInto(s, omitting, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(omitting, L"SortFieldName"), L"(missing)");
}

TEST_F(SortInfoTest, DomLoadReadsWhatItCanAndKeepsTheDirectionOtherwise) {
    // Loads go into a sort info holding 77, "Before" and 6. With an empty body the group becomes 0
    // and the name an empty string, but the direction stays 6. A nil name gives NULL instead of
    // empty, and a tag that is unknown or in other letter case leaves the direction as it was.
    const struct {
        const char* what;
        const wchar_t* body;
        LONG group;
        const wchar_t* field;  // nullptr: a NULL string
        LONG direction;
    } kCases[] = {
        {"all members", L"<GroupNumber>12</GroupNumber><SortFieldName>Region</SortFieldName>"
                        L"<SortDirection>BottomNOrder</SortDirection>",
         12, L"Region", 5},
        {"nothing: zero, empty name, direction kept", L"", 0, L"", 6},
        {"tag in other letter case", L"<SortDirection>descendingorder</SortDirection>", 0, L"", 6},
        {"unknown tag", L"<SortDirection>Sideways</SortDirection>", 0, L"", 6},
        {"empty tag", L"<SortDirection></SortDirection>", 0, L"", 6},
        {"nil name and direction",
         L"<SortFieldName xsi:nil=\"true\"/><SortDirection xsi:nil=\"true\"/>", 0, nullptr, 6},
    };
    for (const auto& c : kCases) {
        CComPtr<ITVOSortInfo> s = Make(77, L"Before", 6);
        // The xsi prefix has to be declared on the root, otherwise the parser would reject the row
        // that uses xsi:nil.
        std::wstring xml = L"<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\">";
        xml += c.body;
        xml += L"</Root>";
        // The load succeeds for each row, so an unreadable direction is not reported as an error;
        // only the kept value tells.
        ASSERT_EQ(LoadFrom(s, Parse(xml)), S_OK) << c.what;
        Values v = ValuesOf(s);
        EXPECT_EQ(v.group, c.group) << c.what;
        if (c.field) {
            // Tells an empty string from NULL, which the table keeps apart: an absent name gives
            // the first, a nil one the second.
            ASSERT_NE(v.field.m_str, nullptr) << c.what;
            EXPECT_STREQ(v.field, c.field) << c.what;
        } else {
            EXPECT_EQ(v.field.m_str, nullptr) << c.what;
        }
        EXPECT_EQ(v.direction, c.direction) << c.what;
    }
}

TEST_F(SortInfoTest, BothPathsRoundTripEveryMember) {
    // The name has a letter outside ASCII and characters that XML must escape, so encoding and
    // escaping are checked on both paths along with the negative group.
    CComPtr<ITVOSortInfo> source = Make(-17, L"Ord\u00e9r <&> name", 7);
    CComPtr<ITVOSortInfo> viaDom = Create<ITVOSortInfo>(CLSID_SortInfo);
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfo>(viaDom, source));

    const std::wstring xml = SaxSave(source);
    // The direction is stored as its tag and not as the number 7, and a reader has to map it back.
    EXPECT_NE(xml.find(L"<SortDirection>BottomNPercentage</SortDirection>"), std::wstring::npos);
    EXPECT_LT(xml.find(L"<GroupNumber>"), xml.find(L"<SortFieldName>"));
    EXPECT_LT(xml.find(L"<SortFieldName>"), xml.find(L"<SortDirection>"));
    CComPtr<ITVOSortInfo> viaSax = Create<ITVOSortInfo>(CLSID_SortInfo);
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfo>(viaSax, source));
}

TEST_F(SortInfoTest, SaxLoadSetsOnlyWhatArrives) {
    CComPtr<ITVOSortInfo> s = Make(5, L"Kept", 2);
    // The text has no name, and "Kept" stays, where a DOM load would have made it empty. The
    // unknown element Other is passed over without an error.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.SortInfo\" version=\"2\"><GroupNumber>8</GroupNumber>"
                      L"<SortDirection>TopNOrder</SortDirection><Other>1</Other></Object>",
                      s),
              S_OK);
    Values v = ValuesOf(s);
    EXPECT_EQ(v.group, 8);
    EXPECT_STREQ(v.field, L"Kept");
    EXPECT_EQ(v.direction, 4);
}

// ---------------------------------------------------------------- the collection

TEST_F(SortInfoTest, CollectionAnswersItsInterfacesAndErrorInfo) {
    CComPtr<ITVOSortInfos> c = Create<ITVOSortInfos>(CLSID_SortInfos);
    ASSERT_TRUE(c);
    EXPECT_EQ(CountOf(c), 0);
    com_test::ExpectClassName(c, L"VireoRuvozov.SortInfos");
    // Rich error information is confirmed for the collection's own interface and denied for that
    // of its items.
    com_test::ExpectErrorInfoOnlyFor(c, IID_ITVOSortInfos, {&IID_ITVOSortInfo});
    for (const IID* iid : {&IID_IDispatch, &IID_IVOSAXEventHandler, &IID_IVOXmlSerialize, &IID_ISPersistXml,
                           &IID_ITVOObject, &IID_IMarshal}) {
        CComPtr<IUnknown> p;
        EXPECT_EQ(c->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
    }
}

TEST_F(SortInfoTest, FindAnswersTheFirstItemOfTheGroup) {
    CComPtr<ITVOSortInfos> empty = Create<ITVOSortInfos>(CLSID_SortInfos);
    // Starts from a value that is neither an index here nor -1, so the -1 below must have been
    // written by Find.
    LONG index = 5;
    EXPECT_EQ(empty->Find(0, &index), S_OK);
    // A group that is not found is no error: the call answers S_OK and only the index -1 says so.
    // FindIndexOf differs and answers S_FALSE.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(empty->Find(0, nullptr), E_INVALIDARG);

    // The null item at index 1 is skipped in the search but still counts as a position, so group 7
    // is found at 2. The second item of group 7, at index 4, is not reported.
    CComPtr<ITVOSortInfos> c = MakeCollection(
        {Make(1, L"a", 0), nullptr, Make(7, L"b", 0), Make(2, L"c", 1), Make(7, L"d", 1)});
    const struct {
        LONG group;
        LONG index;
    } kCases[] = {{1, 0}, {7, 2}, {2, 3}, {0, -1}, {-7, -1}};
    for (const auto& k : kCases) {
        // Reset for each row, so an index left over from the row before cannot pass as the answer.
        index = 99;
        EXPECT_EQ(c->Find(k.group, &index), S_OK) << k.group;
        EXPECT_EQ(index, k.index) << k.group;
    }
}

TEST_F(SortInfoTest, FindIndexOfFindsEqualContent) {
    CComPtr<ITVOSortInfo> second = Make(2, L"x", 1);
    CComPtr<ITVOSortInfos> c = MakeCollection({Make(1, L"x", 1), second});
    LONG index = -5;
    EXPECT_EQ(c->FindIndexOf(second, &index), S_OK);
    EXPECT_EQ(index, 1);
    // A new object with the same content finds index 1 as well, so the search compares content and
    // not pointers. The first item differs only in its group and must not match.
    EXPECT_EQ(c->FindIndexOf(Make(2, L"x", 1), &index), S_OK);
    EXPECT_EQ(index, 1);
    // Only the letter case of the field differs, which is enough for no match: the call answers
    // S_FALSE and still sets the index to -1.
    EXPECT_EQ(c->FindIndexOf(Make(2, L"X", 1), &index), S_FALSE);
    EXPECT_EQ(index, -1);
}

TEST_F(SortInfoTest, CollectionsCompareItemByItemInOrder) {
    CComPtr<ITVOSortInfo> a = Make(1, L"a", 0), b = Make(2, L"b", 1);
    const struct {
        const char* what;
        CComPtr<ITVOSortInfos> left, right;
        bool equal;
    } kCases[] = {
        {"both empty", MakeCollection({}), MakeCollection({}), true},
        {"equal items in order", MakeCollection({a, b}), MakeCollection({Make(1, L"a", 0), Make(2, L"b", 1)}), true},
        {"swapped", MakeCollection({a, b}), MakeCollection({b, a}), false},
        {"other count", MakeCollection({a}), MakeCollection({a, b}), false},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(AreEqualObjects<ITVOSortInfos>(k.left, k.right), k.equal) << k.what;
        EXPECT_EQ(AreEqualObjects<ITVOSortInfos>(k.right, k.left), k.equal) << k.what;
    }
}

TEST_F(SortInfoTest, ShallowCopySharesItemsDeepCopyClonesThem) {
    CComPtr<ITVOSortInfo> a = Make(1, L"a", 0), b = Make(2, L"b", 1);
    CComPtr<ITVOSortInfos> source = MakeCollection({a, b});
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        // A fresh target with an old item for each round; the count of 2 shows that the copy
        // replaced the content and did not append.
        CComPtr<ITVOSortInfos> target = MakeCollection({Make(9, L"old", 0)});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        ASSERT_EQ(CountOf(target), 2);
        // !deep makes the expectation follow the mode: shared items for VARIANT_FALSE, separate
        // ones for VARIANT_TRUE.
        EXPECT_EQ(SameObject(ItemOf(target, 0), a), !deep);
        EXPECT_EQ(SameObject(ItemOf(target, 1), b), !deep);
        EXPECT_TRUE(AreEqualObjects<ITVOSortInfos>(target, source));
    }
    CComPtr<ITVOSortInfos> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfos>(clone, source));
    EXPECT_FALSE(SameObject(ItemOf(clone, 0), a));
}

TEST_F(SortInfoTest, DomSavePutsItemsDirectlyUnderTheElementAndLoadReplaces) {
    CComPtr<ITVOSortInfos> source = MakeCollection({Make(1, L"a", 0), Make(2, L"b", 1)});
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    // The items are the only children, with no count and no enclosing element around them.
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"SortInfo", L"SortInfo"}));
    auto items = Children(root, L"SortInfo");
    CComVariant type;
    items[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
    // Must end the test when the attribute is not a string, because bstrVal may be read only while
    // the variant holds VT_BSTR; an absent attribute yields another type.
    ASSERT_EQ(type.vt, VT_BSTR);
    EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.SortInfo");
    EXPECT_EQ(ChildText(items[1], L"SortDirection"), L"DescendingOrder");

    // Three items against two in the XML, so leftovers from before the load would show in the
    // count.
    CComPtr<ITVOSortInfos> target = MakeCollection({Make(5, L"x", 0), Make(6, L"y", 0), Make(7, L"z", 0)});
    ASSERT_EQ(LoadFrom(target, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(CountOf(target), 2);
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfos>(target, source));

    // Other child elements are passed over.
    std::wstring xml = XmlOf(root);
    // The foreign element goes in front of the first item, so the load has to move past it before
    // it finds anything and must not count it.
    xml.insert(xml.find(L"<SortInfo"), L"<Other>1</Other>");
    CComPtr<ITVOSortInfos> again = Create<ITVOSortInfos>(CLSID_SortInfos);
    ASSERT_EQ(LoadFrom(again, Parse(xml)), S_OK);
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfos>(again, source));
}

// An item element naming another class of the module reads as a NULL item, which Find passes.
TEST_F(SortInfoTest, DomItemOfAnotherClassBecomesANullItem) {
    CComPtr<ITVOSortInfos> source = MakeCollection({Make(1, L"a", 0), Make(2, L"b", 1)});
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    std::wstring xml = XmlOf(root);
    // The closing quote belongs to the search text, so only the full class name matches and not a
    // longer one that begins the same way. Only the first occurrence is replaced, which leaves the
    // second item intact.
    const std::wstring type = L"VireoRuvozov.SortInfo\"";
    xml.replace(xml.find(type), type.size(), L"VireoRuvozov.ReportOptions\"");
    CComPtr<ITVOSortInfos> target = Create<ITVOSortInfos>(CLSID_SortInfos);
    ASSERT_EQ(LoadFrom(target, Parse(xml)), S_OK);
    // The foreign item keeps its place in the count. If it were dropped, the sort info of group 2
    // would move to index 0 and Find could not answer 1.
    ASSERT_EQ(CountOf(target), 2);
    EXPECT_EQ(ItemOf(target, 0).p, nullptr);
    LONG index = -5;
    EXPECT_EQ(target->Find(2, &index), S_OK);
    EXPECT_EQ(index, 1);
}

TEST_F(SortInfoTest, SaxRoundTripOfTheCollection) {
    // The third item has a NULL name. As the compare takes NULL and empty as equal, the round trip
    // may bring back either.
    CComPtr<ITVOSortInfos> source = MakeCollection({Make(1, L"a", 0), Make(2, L"b", 4), Make(3, nullptr, 2)});
    const std::wstring xml = SaxSave(source);
    size_t n = 0;
    // Counts start tags by searching on from one character past each hit; end tags begin with "</"
    // and do not match.
    for (size_t at = xml.find(L"<SortInfo"); at != std::wstring::npos; at = xml.find(L"<SortInfo", at + 1)) ++n;
    EXPECT_EQ(n, 3u) << std::string(xml.begin(), xml.end());
    CComPtr<ITVOSortInfos> target = MakeCollection({Make(9, L"old", 0)});
    ASSERT_EQ(SaxLoad(xml, target), S_OK);
    EXPECT_EQ(CountOf(target), 3);
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfos>(target, source));

    // An item of another class is kept as a NULL item, not as a sort info.
    std::wstring foreign = xml;
    const std::wstring type = L"VireoRuvozov.SortInfo\"";
    const size_t at = foreign.find(type);
    // Has to stop the test when nothing is found, since replace would throw for the position npos.
    ASSERT_NE(at, std::wstring::npos) << std::string(xml.begin(), xml.end());
    foreign.replace(at, type.size(), L"VireoRuvozov.ReportOptions\"");
    CComPtr<ITVOSortInfos> mixed = Create<ITVOSortInfos>(CLSID_SortInfos);
    ASSERT_EQ(SaxLoad(foreign, mixed), S_OK);
    ASSERT_EQ(CountOf(mixed), 3);
    EXPECT_EQ(ItemOf(mixed, 0).p, nullptr);
    // The items after the foreign one are still read and keep their positions, so index 1 matches
    // the source's index 1.
    EXPECT_TRUE(AreEqualObjects<ITVOSortInfo>(ItemOf(mixed, 1), ItemOf(source, 1)));
}

}  // namespace
