// The DOM path of the condition formula and the collections: what is written, what loads back.
#include <cwchar>

#include "formats_test_support.h"
#include "persist/persistcontext.h"
#include "platform/xmldom.h"

namespace {

using FormatsDomTest = FormatsRegisteredTest;

// Putting the element in as document element gives the save a real tree to write into, where
// createElement alone would leave the node detached. Callers hold only the returned element, as
// the local document pointer is released on return.
CComPtr<IXMLDOMElement> NewRoot() {
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateXmlDocument(&document), S_OK);
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(document->createElement(CComBSTR(L"Root"), &root), S_OK);
    EXPECT_EQ(document->putref_documentElement(root), S_OK);
    return root;
}

// A parse failure shows in the flag as well as in the HRESULT, so both are checked. The
// expectations only record a failure and the helper still returns, so xml has to be well formed
// for the callers to get a usable root.
CComPtr<IXMLDOMElement> Parse(const std::wstring& xml) {
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(CreateXmlDocument(&document), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(document->loadXML(CComBSTR(xml.c_str()), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    return root;
}

// The length is passed along so that the copy doesn't stop at an embedded null. A null BSTR
// becomes an empty string, since std::wstring must not be built from a null pointer.
std::wstring XmlOf(IXMLDOMNode* node) {
    CComBSTR xml;
    EXPECT_EQ(node->get_xml(&xml), S_OK);
    return xml ? std::wstring(xml, xml.Length()) : std::wstring();
}

// Serialises the element and parses the result into a second document. A load then sees only what
// survives as text, not the nodes the save itself built.
CComPtr<IXMLDOMElement> ThroughText(IXMLDOMElement* element) { return Parse(XmlOf(element)); }

CComPtr<PersistenceContext> NewContext(ULONG flags = 0) {
    CComPtr<PersistenceContext> context;
    EXPECT_EQ(CreatePersistenceContext(flags, nullptr, &context), S_OK);
    return context;
}

// Callers use the result without a null check, so pass only objects that support ISPersistXml. The
// query hands over a counted reference, which the smart pointer releases.
CComPtr<ISPersistXml> PersistOf(IUnknown* object) {
    CComPtr<ISPersistXml> persist;
    EXPECT_EQ(object->QueryInterface(IID_ISPersistXml, reinterpret_cast<void**>(&persist)), S_OK);
    return persist;
}

// The temporary context lives until the end of the full expression, so it outlasts the Save call.
// The object writes its children and attributes into the given element, so separate saves need
// separate roots.
HRESULT SaveInto(IUnknown* object, IXMLDOMElement* element, ULONG flags = 0) {
    return PersistOf(object)->Save(element, FALSE, NewContext(flags));
}
// Loads run with context flags 0, so the flags given to SaveInto shape only the writing side.
HRESULT LoadFrom(IUnknown* object, IXMLDOMElement* element) { return PersistOf(object)->Load(element, NewContext()); }

// The child elements of node named name, in document order.
std::vector<CComPtr<IXMLDOMElement>> Children(IXMLDOMNode* node, const wchar_t* name) {
    // Looks at direct children only; an element of the same name deeper in the tree is not found.
    std::vector<CComPtr<IXMLDOMElement>> out;
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        CComPtr<IXMLDOMElement> element;
        // Text nodes and comments are siblings too. They don't answer for IXMLDOMElement and are
        // passed over here.
        if (SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) && element) {
            CComBSTR tag;
            element->get_tagName(&tag);
            if (tag && std::wcscmp(tag, name) == 0) out.push_back(element);
        }
        // The sibling goes into a pointer of its own because child is still the object being
        // called, and CComPtr expects to be empty when its address is taken.
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return out;
}

// The text of child name: "(missing)" without it, "(nil)" for an "xsi:nil" one.
std::wstring ChildText(IXMLDOMNode* parent, const wchar_t* name) {
    // Only the first match counts. An element that is present, not nil and without content gives
    // an empty string, which keeps it apart from both marker texts.
    auto children = Children(parent, name);
    if (children.empty()) return L"(missing)";
    CComVariant nil;
    children[0]->getAttribute(CComBSTR(L"xsi:nil"), &nil);
    // The variant type is tested first because an absent attribute doesn't come back as a string.
    // Only the spelling "true" counts as nil.
    if (nil.vt == VT_BSTR && nil.bstrVal && std::wcscmp(nil.bstrVal, L"true") == 0) return L"(nil)";
    CComBSTR text;
    children[0]->get_text(&text);
    return text ? std::wstring(text, text.Length()) : std::wstring();
}

// The "ID" texts of a saved collection, in document order.
std::vector<std::wstring> SavedIds(IXMLDOMElement* element) {
    // An item without a usable ID still adds its marker text, so positions and length match the
    // saved items one to one.
    std::vector<std::wstring> ids;
    for (const auto& item : Children(element, L"Formula")) ids.push_back(ChildText(item, L"ID"));
    return ids;
}

CComBSTR TextOf(ITVOConditionFormula* f) {
    BSTR text = nullptr;
    EXPECT_EQ(f->get_Text(&text), S_OK);
    return TakeBstr(text);
}

// The expected result matters because the pointer alone is ambiguous: S_OK with a null formula is
// an entry holding NULL, while S_FALSE means there is no entry for that kind.
CComPtr<ITVOConditionFormula> ItemOf(ITVOConditionFormulas* c, LONG id, HRESULT expected = S_OK) {
    CComPtr<ITVOConditionFormula> f;
    EXPECT_EQ(c->get_InternalItem(id, &f), expected) << "id " << id;
    return f;
}

LONG CountOf(ITVOConditionFormulas* c) {
    // Starts at -1 so that a getter which writes nothing can't pass for an empty collection.
    LONG n = -1;
    EXPECT_EQ(c->get_Count(&n), S_OK);
    return n;
}

// The array is allocated by the callee and owned by the caller, so it is copied before
// CoTaskMemFree. The order is kept, and the tests compare it as well.
std::vector<IID> SupportedIIDs(IUnknown* object) {
    ULONG n = 0;
    IID* iids = nullptr;
    EXPECT_EQ(PersistOf(object)->GetSupportedIIDs(&n, &iids), S_OK);
    std::vector<IID> out(iids, iids + n);
    CoTaskMemFree(iids);
    return out;
}

// ---------------------------------------------------------------- condition formula

TEST_F(FormatsDomTest, NewFormulaSavesItsDefaultTags) {
    CComPtr<ITVOConditionFormula> f = Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(f, root), S_OK);
    CComVariant version;
    root->getAttribute(CComBSTR(L"version"), &version);
    // This has to stop the test, since bstrVal is only meaningful for VT_BSTR.
    ASSERT_EQ(version.vt, VT_BSTR);
    EXPECT_STREQ(version.bstrVal, L"2");
    EXPECT_EQ(ChildText(root, L"Syntax"), L"Vireo");
    EXPECT_EQ(ChildText(root, L"Text"), L"(nil)");
    EXPECT_EQ(ChildText(root, L"FormulaNullTreatment"), L"Exception");

    // A second root is needed: the first already holds a nil Text child, which the lookup would
    // find. With the flag the unset text is left out altogether instead of being written as nil.
    CComPtr<IXMLDOMElement> omitting = NewRoot();
    ASSERT_EQ(SaveInto(f, omitting, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(omitting, L"Text"), L"(missing)");

    EXPECT_EQ(SupportedIIDs(f), (std::vector<IID>{IID_ITVOConditionFormula, IID_IDispatch, IID_IVOSAXEventHandler,
                                                 IID_IVOXmlSerialize, IID_ISPersistXml, IID_ISupportErrorInfo,
                                                 IID_IMarshal, IID_ITVOObject}));
}

TEST_F(FormatsDomTest, FormulaRoundTripsAndKeepsItsValuesForWhatIsNoTag) {
    struct Case {
        const char* what;
        const wchar_t* text;
        LONG syntax;
        LONG nullTreatment;
        const wchar_t* savedSyntax;
        LONG loadedSyntax;  // into a new formula
    };
    // Syntax 2, -1 and 1 have tags and come back unchanged. 0 has none: it is saved as nil, and
    // the load then leaves the new formula at its own default, 1.
    const Case cases[] = {
        {"basic", L"{t.a} > 0", 2, 1, L"Basic", 2},
        {"sql", L"a = b", -1, 0, L"SQL", -1},
        {"syntax without tag", L"x", 0, 0, L"(nil)", 1},
        {"empty text", L"", 1, 1, L"Vireo", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<ITVOConditionFormula> f = NewFormula(c.text, c.syntax, c.nullTreatment);
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(f, root), S_OK);
        EXPECT_EQ(ChildText(root, L"Syntax"), c.savedSyntax);
        CComPtr<ITVOConditionFormula> loaded = Create<ITVOConditionFormula>(CLSID_ConditionFormula);
        ASSERT_EQ(LoadFrom(loaded, ThroughText(root)), S_OK);
        // Starts at 0, which no case expects after loading, so a getter that writes nothing is
        // noticed.
        VoFormulaSyntaxEnum syntax{};
        EXPECT_EQ(loaded->get_Syntax(&syntax), S_OK);
        EXPECT_EQ(syntax, c.loadedSyntax);
        VoFormulaNullTreatmentEnum nullTreatment{};
        EXPECT_EQ(loaded->get_FormulaNullTreatment(&nullTreatment), S_OK);
        EXPECT_EQ(nullTreatment, c.nullTreatment);
        EXPECT_STREQ(TextOf(loaded), c.text);
    }
}

TEST_F(FormatsDomTest, FormulaLoadedWithoutTextHasAnEmptyText) {
    // Begins with values unlike the defaults to tell resetting from keeping. The missing Text
    // clears "old" to an empty string, while the unknown tag "vireo" leaves syntax at 2.
    CComPtr<ITVOConditionFormula> f = NewFormula(L"old", 2, 1);
    ASSERT_EQ(LoadFrom(f, Parse(L"<Root><Syntax>vireo</Syntax></Root>")), S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(f->get_Text(&text), S_OK);
    // Checked on the raw pointer, because by COM convention a null BSTR also reads as an empty
    // string and the next check couldn't tell them apart.
    EXPECT_NE(text, nullptr);
    EXPECT_STREQ(TakeBstr(text), L"");
    VoFormulaSyntaxEnum syntax{};
    EXPECT_EQ(f->get_Syntax(&syntax), S_OK);
    EXPECT_EQ(syntax, 2) << "tags are compared with their case";
    VARIANT_BOOL equal = VARIANT_FALSE;
    // Built with the same 2 and 1 that f began with, so the comparison turns on a null text
    // against an empty one, which count as equal.
    CComPtr<ITVOConditionFormula> nullText = NewFormula(nullptr, 2, 1);
    EXPECT_EQ(f->Equals(nullText, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

// ---------------------------------------------------------------- collections

struct CollectionRow {
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const CLSID* clsid;
    // The kind whose tag is lastTag; 0 is used where first and last are the same tag.
    LONG lastKind;
    const wchar_t* firstTag;
    const wchar_t* lastTag;
};

// GoogleTest finds this through the namespace of the row type. Without it, a failing row would be
// printed as raw bytes.
void PrintTo(const CollectionRow& r, std::ostream* os) { *os << r.name; }

// Each row ties kind 0 to firstTag and lastKind to lastTag. For Border, kind 0 must be saved as
// LeftLineStyle and kind 8 as TightVertical. A further collection class needs a row here and its
// interface in the list the round trip test probes.
const CollectionRow kRows[] = {
    {"BooleanFieldFormat", &CLSID_BooleanFieldFormatConditionFormulas, 0, L"OutputFormat", L"OutputFormat"},
    {"Border", &CLSID_BorderConditionFormulas, 8, L"LeftLineStyle", L"TightVertical"},
    {"CommonFieldFormat", &CLSID_CommonFieldFormatConditionFormulas, 1, L"SuppressIfDuplicated", L"UseSystemDefault"},
    {"DateFieldFormat", &CLSID_DateFieldFormatConditionFormulas, 13, L"YearFormat", L"DateSuffixSeparator"},
    {"DateTimeFieldFormat", &CLSID_DateTimeFieldFormatConditionFormulas, 1, L"DateTimeOrder", L"DateTimeSeparator"},
    {"FontColor", &CLSID_FontColorConditionFormulas, 5, L"Color", L"Underline"},
    {"NumericFieldFormat", &CLSID_NumericFieldFormatConditionFormulas, 13, L"NDecimalPlaces", L"ZeroValueString"},
    {"ObjectFormat", &CLSID_ObjectFormatConditionFormulas, 12, L"EnableSuppress", L"VerticalAlignment"},
    {"PageMargin", &CLSID_PageMarginConditionFormulas, 3, L"Top", L"Right"},
    {"SectionAreaFormat", &CLSID_SectionAreaFormatConditionFormulas, 12, L"EnableSuppress", L"EnableClampPageFooter"},
    {"TimeFieldFormat", &CLSID_TimeFieldFormatConditionFormulas, 8, L"TimeBase", L"HourMinuteSeparator"},
};

class EveryCollectionOnTheDom : public FormatsDomTest, public ::testing::WithParamInterface<CollectionRow> {};

TEST_P(EveryCollectionOnTheDom, RoundTripsItsKindsAsTags) {
    const CollectionRow& r = GetParam();
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(*r.clsid);
    // The higher kind goes in first, so the saved order shows sorting by kind and not by
    // insertion. Where lastKind is 0 both puts address the same kind, and a single entry is left
    // to save.
    ASSERT_EQ(c->put_InternalItem(r.lastKind, NewFormula(L"last", 2, 1)), S_OK);
    ASSERT_EQ(c->put_InternalItem(0, NewFormula(L"first")), S_OK);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(c, root), S_OK);
    if (r.lastKind == 0) {
        EXPECT_EQ(SavedIds(root), std::vector<std::wstring>{r.firstTag});
    } else {
        EXPECT_EQ(SavedIds(root), (std::vector<std::wstring>{r.firstTag, r.lastTag}));
    }
    for (const auto& item : Children(root, L"Formula")) {
        auto values = Children(item, L"Value");
        ASSERT_EQ(values.size(), 1u);
        CComVariant type;
        values[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
        ASSERT_EQ(type.vt, VT_BSTR);
        EXPECT_STREQ(type.bstrVal, L"VireoRuvozov.ConditionFormula");
    }

    CComPtr<ITVOConditionFormulas> loaded = Create<ITVOConditionFormulas>(*r.clsid);
    // This kind is not in the saved document, so it would still be there if the load merged
    // instead of replacing.
    ASSERT_EQ(loaded->put_InternalItem(77, NewFormula(L"replaced")), S_OK);
    ASSERT_EQ(LoadFrom(loaded, ThroughText(root)), S_OK);
    EXPECT_FALSE(ItemOf(loaded, 77, S_FALSE)) << "a load replaces the content";
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(loaded->Equals(c, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);

    // Finds the interface of this particular class by asking for the candidates in turn. It stays
    // null if none answers, which the assertion below catches before the pointer is used.
    const IID* typed = nullptr;
    CComPtr<IUnknown> probe;
    for (const IID* iid : {&IID_ITVOBooleanFieldFormatConditionFormulas, &IID_ITVOBorderConditionFormulas,
                           &IID_ITVOCommonFieldFormatConditionFormulas, &IID_ITVODateFieldFormatConditionFormulas,
                           &IID_ITVODateTimeFieldFormatConditionFormulas, &IID_ITVOFontColorConditionFormulas,
                           &IID_ITVONumericFieldFormatConditionFormulas, &IID_ITVOObjectFormatConditionFormulas,
                           &IID_ITVOPageMarginConditionFormulas, &IID_ITVOSectionAreaFormatConditionFormulas,
                           &IID_ITVOTimeFieldFormatConditionFormulas}) {
        // Emptied on each round because CComPtr expects a null pointer when its address is taken,
        // and a reference left from a match would otherwise leak.
        probe.Release();
        if (SUCCEEDED(c->QueryInterface(*iid, reinterpret_cast<void**>(&probe)))) typed = iid;
    }
    ASSERT_NE(typed, nullptr);
    // The specific interface comes first, then the common ones in this exact order. Unlike the
    // formula's list, this one has no IID_ISupportErrorInfo.
    EXPECT_EQ(SupportedIIDs(c), (std::vector<IID>{*typed, IID_IDispatch, IID_ITVOConditionFormulas,
                                                 IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                                 IID_IMarshal, IID_ITVOObject}));
}

INSTANTIATE_TEST_SUITE_P(Classes, EveryCollectionOnTheDom, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatsDomTest, EntriesAreWrittenInAscendingKindOrderNullFormulasIncluded) {
    // Filled in the order 3, 0, 1 and written as 0, 1, 3, which are LeftLineStyle, RightLineStyle
    // and BottomLineStyle. The entry holding NULL keeps its place and its ID.
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    ASSERT_EQ(c->put_InternalItem(3, NewFormula(L"three")), S_OK);
    ASSERT_EQ(c->put_InternalItem(0, NewFormula(L"zero")), S_OK);
    ASSERT_EQ(c->put_InternalItem(1, nullptr), S_OK);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(c, root), S_OK);
    EXPECT_EQ(SavedIds(root), (std::vector<std::wstring>{L"LeftLineStyle", L"RightLineStyle", L"BottomLineStyle"}));

    CComPtr<ITVOConditionFormulas> loaded = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    ASSERT_EQ(LoadFrom(loaded, ThroughText(root)), S_OK);
    EXPECT_EQ(CountOf(loaded), 3);
    EXPECT_FALSE(ItemOf(loaded, 1, S_OK)) << "the NULL formula comes back as an entry holding NULL";
    EXPECT_STREQ(TextOf(ItemOf(loaded, 3)), L"three");
}

// Kinds without a tag are written with a nil "ID"; loading drops such items instead of filing
// them under kind 0, so the formula that kind 0 really has survives.
TEST_F(FormatsDomTest, KindsWithoutTagAreDroppedOnLoad) {
    // Kinds sort as signed numbers, so -1, 0, 99 are written as nil, LeftLineStyle, nil. Three
    // items are saved and one comes back.
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    ASSERT_EQ(c->put_InternalItem(99, NewFormula(L"ninety-nine")), S_OK);
    ASSERT_EQ(c->put_InternalItem(-1, NewFormula(L"minus one")), S_OK);
    ASSERT_EQ(c->put_InternalItem(0, NewFormula(L"zero")), S_OK);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(c, root), S_OK);
    EXPECT_EQ(SavedIds(root), (std::vector<std::wstring>{L"(nil)", L"LeftLineStyle", L"(nil)"}));

    CComPtr<ITVOConditionFormulas> loaded = Create<ITVOConditionFormulas>(CLSID_BorderConditionFormulas);
    ASSERT_EQ(LoadFrom(loaded, ThroughText(root)), S_OK);
    EXPECT_EQ(CountOf(loaded), 1);
    EXPECT_STREQ(TextOf(ItemOf(loaded, 0)), L"zero");
}

TEST_F(FormatsDomTest, ItemsAreReadByTheirOwnMapExactlyAndTheFirstOfAKindStays) {
    const std::wstring formula = L"<Value xsi:type=\"VireoRuvozov.ConditionFormula\"><Text>";
    // The prefix string opens Value and Text and this lambda closes them, so the two must be
    // changed together.
    auto item = [&](const wchar_t* id, const wchar_t* text) {
        return L"<Formula><ID>" + std::wstring(id) + L"</ID>" + formula + text + L"</Text></Value></Formula>";
    };
    // Of these five elements only the first may become an entry: the second repeats its kind, the
    // third differs in case, the fourth has an empty ID, and the last is not a Formula.
    const std::wstring xml = L"<Root>" + item(L"BackgroundColor", L"first") + item(L"BackgroundColor", L"second") +
                             item(L"leftlinestyle", L"lower case") + item(L"", L"empty") +
                             L"<Other><ID>Top</ID></Other>" + L"</Root>";
    struct Case {
        const CLSID* clsid;
        LONG kind;
    };
    // The same tag has a different number in each class: BackgroundColor is kind 5 for borders and
    // 8 for section areas. A map shared between classes would fail one of the two.
    for (const Case& k : {Case{&CLSID_BorderConditionFormulas, 5}, Case{&CLSID_SectionAreaFormatConditionFormulas, 8}}) {
        CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(*k.clsid);
        ASSERT_EQ(LoadFrom(c, Parse(xml)), S_OK);
        EXPECT_EQ(CountOf(c), 1);
        CComPtr<ITVOConditionFormula> f = ItemOf(c, k.kind);
        // Stops here on a null formula, because TextOf calls through the pointer.
        ASSERT_TRUE(f);
        EXPECT_STREQ(TextOf(f), L"first");
    }
}

TEST_F(FormatsDomTest, ItemWithoutIdOrValueFailsTheLoad) {
    // One document lacks the Value, the other the ID. A missing child fails the whole load, unlike
    // an ID that is present but unknown, which merely drops its item.
    const wchar_t* documents[] = {
        L"<Root><Formula><ID>Top</ID></Formula></Root>",
        L"<Root><Formula><Value/></Formula></Root>",
    };
    for (const wchar_t* xml : documents) {
        // Narrows character by character, which is enough because these documents are plain ASCII.
        SCOPED_TRACE(std::string(xml, xml + wcslen(xml)));
        CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_PageMarginConditionFormulas);
        EXPECT_EQ(LoadFrom(c, Parse(xml)), E_UNEXPECTED);
    }
    // A value without a type gives an entry holding NULL.
    CComPtr<ITVOConditionFormulas> c = Create<ITVOConditionFormulas>(CLSID_PageMarginConditionFormulas);
    // Left is kind 2 in the page margin map. The empty Value element counts as present, so the
    // load succeeds and the entry exists, as the S_OK below shows.
    ASSERT_EQ(LoadFrom(c, Parse(L"<Root><Formula><ID>Left</ID><Value/></Formula></Root>")), S_OK);
    EXPECT_EQ(CountOf(c), 1);
    EXPECT_FALSE(ItemOf(c, 2, S_OK));
}

}  // namespace
