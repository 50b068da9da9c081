// Sections and their collection: the section code rule, the lazily created children, copy,
// compare, the kind encoding and both persistence paths.
#include <climits>

#include "definition_test_support.h"

namespace definition_test {
namespace {

using SectionTest = DefinitionTest;

// Drives a section object and its collection through their COM interfaces and checks what comes
// back: plain values, child objects, copies, compares and the saved XML. ValuesOf reads the plain
// members in one go, Filled sets them through the setters, and Collection adds sections in list
// order. Because Filled uses put_SectionCode, a negative code given to it is stored shifted, so
// tests that need an unshifted one load it from XML. FormatOf and ObjectsOf create a missing child
// as a side effect, which changes what a later save writes, so some checks depend on saving before
// calling them.
struct SectionValues {
    LONG code = 0, kind = 0, height = 0, width = 0;
    CComBSTR name;
};

// A failed getter is recorded and the rest are still read, leaving that field at 0 or NULL. The
// name is passed by address into a fresh CComBSTR, which must hold nothing at that point, as the
// getter overwrites the pointer without freeing what was there.
SectionValues ValuesOf(ITVOSection* s) {
    SectionValues v;
    VoAreaSectionKindEnum kind{};
    EXPECT_EQ(s->get_SectionCode(&v.code), S_OK);
    EXPECT_EQ(s->get_Kind(&kind), S_OK);
    v.kind = LONG(kind);
    EXPECT_EQ(s->get_Height(&v.height), S_OK);
    EXPECT_EQ(s->get_Width(&v.width), S_OK);
    EXPECT_EQ(s->get_Name(&v.name), S_OK);
    return v;
}

// The kind is a plain number here and cast on the way in, so that values outside the known kinds,
// such as 6 or 255, can be stored too.
CComPtr<ITVOSection> Filled(LONG code, LONG kind, const wchar_t* name, LONG height, LONG width) {
    CComPtr<ITVOSection> s = DefinitionTest::Create<ITVOSection>(CLSID_Section);
    EXPECT_EQ(s->put_SectionCode(code), S_OK);
    EXPECT_EQ(s->put_Kind(VoAreaSectionKindEnum(kind)), S_OK);
    // A null name skips the setter and leaves the NULL string of a new section. An L"" argument
    // does call it, so the two cases stay distinct for the compare test.
    if (name) {
        EXPECT_EQ(s->put_Name(CComBSTR(name)), S_OK);
    }
    EXPECT_EQ(s->put_Height(height), S_OK);
    EXPECT_EQ(s->put_Width(width), S_OK);
    return s;
}

// The returned CComPtr owns the reference the getter hands out, so a result used only inside an
// expression is released at the end of that expression.
CComPtr<ITVOSectionFormat> FormatOf(ITVOSection* s) {
    CComPtr<ITVOSectionFormat> f;
    EXPECT_EQ(s->get_Format(&f), S_OK);
    return f;
}
CComPtr<ITVOReportObjects> ObjectsOf(ITVOSection* s) {
    CComPtr<ITVOReportObjects> o;
    EXPECT_EQ(s->get_ReportObjects(&o), S_OK);
    return o;
}

// The list holds borrowed pointers. Callers may pass temporaries such as Filled(...), which live
// until the end of the calling expression and so outlast each Add; after that the collection
// depends on its own references.
CComPtr<ITVOSections> Collection(std::initializer_list<ITVOSection*> items) {
    CComPtr<ITVOSections> c = DefinitionTest::Create<ITVOSections>(CLSID_Sections);
    for (ITVOSection* item : items) EXPECT_EQ(c->Add(item), S_OK);
    return c;
}

// ---------------------------------------------------------------- members

TEST_F(SectionTest, NewSectionIsEmptyAndAnswersItsInterfacesInOrder) {
    CComPtr<ITVOSection> s = Create<ITVOSection>(CLSID_Section);
    ASSERT_TRUE(s);
    SectionValues v = ValuesOf(s);
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.kind, 0);
    EXPECT_EQ(v.height, 0);
    EXPECT_EQ(v.width, 0);
    // Looks at m_str because a NULL BSTR and an empty one both read as empty text; a new section
    // has NULL.
    EXPECT_EQ(v.name.m_str, nullptr);
    // The whole vectors are compared, so an additional or lost interface fails the test, and so
    // does a changed order.
    EXPECT_EQ(SupportedIIDs(s), (std::vector<IID>{IID_ITVOSection, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal,
                                                  IID_ITVOObject}));
    com_test::ExpectClassName(s, L"VireoRuvozov.Section");

    EXPECT_EQ(s->get_SectionCode(nullptr), E_POINTER);
    EXPECT_EQ(s->get_Kind(nullptr), E_POINTER);
    EXPECT_EQ(s->get_Name(nullptr), E_POINTER);
    EXPECT_EQ(s->get_Height(nullptr), E_POINTER);
    EXPECT_EQ(s->get_Width(nullptr), E_POINTER);

    // The kind is declared on the sink; without a sink the answer is E_FAIL.
    CComPtr<IVOXmlSerialize> serialize;
    ASSERT_EQ(s->QueryInterface(IID_IVOXmlSerialize, reinterpret_cast<void**>(&serialize)), S_OK);
    EXPECT_EQ(serialize->DeclareNamespaces(nullptr), E_FAIL);
    CComPtr<NamespaceSink> sink;
    ASSERT_EQ(SaxCreateNamespaceSink(&sink), S_OK);
    EXPECT_EQ(serialize->DeclareNamespaces(sink), S_OK);
    CComBSTR uri;
    // The prefix must be bound because a saved kind consists of qualified names such as vos:Group,
    // which a reader can resolve only with this declaration.
    EXPECT_EQ(sink->FindNamespaceUri(CComBSTR(L"vos"), &uri), S_OK);
    EXPECT_STREQ(uri, L"urn:vireo-reports:schemas");
}

TEST_F(SectionTest, PutSectionCodeAddsOnceTo65536BelowZero) {
    // -1 becomes -1 + 65536 = 65535. -70000 becomes -4464 and stays negative, which tells a single
    // addition from a wrap into 0..65535. 70000 lies above that range and is stored unchanged.
    // Even INT_MIN cannot overflow, since a positive number is added to a negative one.
    const struct {
        LONG put, stored;
    } kCases[] = {{-1, 65535}, {-65536, 0}, {-70000, -4464}, {0, 0}, {65535, 65535}, {70000, 70000},
                  {INT_MIN, INT_MIN + 65536}};
    CComPtr<ITVOSection> s = Create<ITVOSection>(CLSID_Section);
    // One section serves all rows, so each put must also replace the code left by the row before.
    for (const auto& c : kCases) {
        EXPECT_EQ(s->put_SectionCode(c.put), S_OK);
        EXPECT_EQ(ValuesOf(s).code, c.stored) << c.put;
    }
    // Kind, height and width take any value.
    for (LONG value : {LONG(-3), LONG(6), LONG(255), LONG(INT_MAX)}) {
        EXPECT_EQ(s->put_Kind(VoAreaSectionKindEnum(value)), S_OK);
        EXPECT_EQ(s->put_Height(value), S_OK);
        // The width gets the opposite sign, so height and width hold different numbers and a
        // mix-up of the two would show. INT_MAX can be negated within a LONG; INT_MIN could not,
        // so it does not belong in this list.
        EXPECT_EQ(s->put_Width(-value), S_OK);
        SectionValues v = ValuesOf(s);
        EXPECT_EQ(v.kind, value);
        EXPECT_EQ(v.height, value);
        EXPECT_EQ(v.width, -value);
    }
}

TEST_F(SectionTest, ChildrenAreCreatedOnFirstGetEvenForANullOut) {
    CComPtr<ITVOSection> s = Create<ITVOSection>(CLSID_Section);
    EXPECT_EQ(s->get_Format(nullptr), E_POINTER);
    EXPECT_EQ(s->get_ReportObjects(nullptr), E_POINTER);
    CComPtr<ITVOSectionFormat> format = FormatOf(s);
    CComPtr<ITVOReportObjects> objects = ObjectsOf(s);
    ASSERT_TRUE(format && objects);
    // These compare pointers: a second get must hand out the child made by the first, not another
    // one with equal content.
    EXPECT_EQ(FormatOf(s), format);
    EXPECT_EQ(ObjectsOf(s), objects);
    // Both are held (and so saved) from then on.
    CComPtr<IXMLDOMElement> root = Saved(s);
    EXPECT_EQ(ChildType(root, L"Format"), L"VireoRuvozov.SectionFormat");
    EXPECT_EQ(ChildType(root, L"Objects"), L"VireoRuvozov.ReportObjects");

    // A put replaces; NULL lets the next get make a fresh child.
    CComPtr<ITVOSectionFormat> other = Create<ITVOSectionFormat>(CLSID_SectionFormat);
    EXPECT_EQ(s->put_Format(other), S_OK);
    EXPECT_EQ(FormatOf(s), other);
    EXPECT_EQ(s->put_Format(nullptr), S_OK);
    EXPECT_EQ(s->put_ReportObjects(nullptr), S_OK);
    // The first FormatOf creates the new child and the second returns the same one. The variables
    // format and other still hold their objects, so the new child cannot land on either address
    // and pass as an old one.
    EXPECT_TRUE(FormatOf(s) != other && FormatOf(s) != format);
    EXPECT_NE(ObjectsOf(s), objects);
}

TEST_F(SectionTest, FailedChildCreationIsReportedWithTheChildsName) {
    const struct {
        const CLSID* clsid;
        bool format;
        const wchar_t* text;
        LONG line;
    } kCases[] = {{&CLSID_SectionFormat, true, L"RuvozoVectionFormat", 164},
                  {&CLSID_ReportObjects, false, L"ReportObjects", 192}};
    for (const auto& c : kCases) {
        // With its class revoked the child cannot be created, while the section itself still can,
        // so the failure surfaces in the child getter.
        Revoke(*c.clsid);
        CComPtr<ITVOSection> s = Create<ITVOSection>(CLSID_Section);
        // Clears the error object of the thread, so that the report taken below can only come from
        // the getter call that follows.
        SetErrorInfo(0, nullptr);
        CComPtr<IUnknown> child;
        // Both getters write into one IUnknown pointer. That works because the result is only
        // tested for null and released, and a COM interface pointer can be used as IUnknown for
        // that.
        const HRESULT hr = c.format ? s->get_Format(reinterpret_cast<ITVOSectionFormat**>(&child))
                                    : s->get_ReportObjects(reinterpret_cast<ITVOReportObjects**>(&child));
        EXPECT_TRUE(FAILED(hr)) << Narrow(c.text);
        EXPECT_FALSE(child);
        ErrorReport r = TakeErrorReport();
        ASSERT_TRUE(r.present);
        EXPECT_EQ(r.hr, hr);
        const std::wstring suffix = std::wstring(L" - ") + c.text;
        // Must stop the test when the description is too short: the subtraction in the next line
        // would wrap around to a huge position and substr would throw. The suffix " -
        // ReportObjects", for example, needs 16 characters.
        ASSERT_GE(r.description.size(), suffix.size());
        EXPECT_EQ(r.description.substr(r.description.size() - suffix.size()), suffix);
        EXPECT_EQ(r.FileTitle(), L"koreportsection");
        // The file title and the line are part of the expected report, 164 for the format and 192
        // for the report objects, so the check pins the reported place and not just the HRESULT.
        EXPECT_EQ(r.line, c.line);
        // A compare needs the child, so it ends with the same code.
        VARIANT_BOOL equal = VARIANT_TRUE;
        EXPECT_EQ(s->Equals(Create<ITVOSection>(CLSID_Section), &equal), hr);
    }
}

// ---------------------------------------------------------------- copy and compare

TEST_F(SectionTest, CompareTakesEveryMemberAndCreatesTheChildren) {
    CComPtr<ITVOSection> a = Create<ITVOSection>(CLSID_Section);
    CComPtr<ITVOSection> b = Create<ITVOSection>(CLSID_Section);
    // Neither section has been asked for a child yet. The compare fetches them on both sides, and
    // since saving creates none, the Format and Objects elements found below come from this call.
    EXPECT_TRUE(Equal<ITVOSection>(a, b));
    for (ITVOSection* s : {a.p, b.p}) {
        CComPtr<IXMLDOMElement> root = Saved(s);
        EXPECT_EQ(ChildType(root, L"Format"), L"VireoRuvozov.SectionFormat");
        EXPECT_EQ(ChildType(root, L"Objects"), L"VireoRuvozov.ReportObjects");
    }

    // Each row after the first differs from the base in exactly one member, so a failing row names
    // the member the compare passed over.
    const struct {
        const char* what;
        LONG code, kind;
        const wchar_t* name;
        LONG height, width;
        bool equal;
    } kCases[] = {
        {"same", 7, 3, L"GH1", 300, 1000, true},
        {"code", 8, 3, L"GH1", 300, 1000, false},
        {"kind", 7, 5, L"GH1", 300, 1000, false},
        {"name in other letter case", 7, 3, L"gh1", 300, 1000, false},
        {"height", 7, 3, L"GH1", 301, 1000, false},
        {"width", 7, 3, L"GH1", 300, 999, false},
    };
    CComPtr<ITVOSection> base = Filled(7, 3, L"GH1", 300, 1000);
    for (const auto& c : kCases) {
        CComPtr<ITVOSection> other = Filled(c.code, c.kind, c.name, c.height, c.width);
        // Both directions are checked, since the compare runs inside the object it is called on
        // and must give the same answer either way round.
        EXPECT_EQ(Equal<ITVOSection>(base, other), c.equal) << c.what;
        EXPECT_EQ(Equal<ITVOSection>(other, base), c.equal) << c.what;
    }
    // The left name was never set and is NULL, the right one is empty; the compare treats them as
    // equal.
    EXPECT_TRUE(Equal<ITVOSection>(Filled(0, 0, nullptr, 0, 0), Filled(0, 0, L"", 0, 0)));

    // The children take part.
    CComPtr<ITVOSection> changed = Filled(7, 3, L"GH1", 300, 1000);
    // The plain members match the base, so only the changed flag in the format can make the two
    // differ.
    EXPECT_EQ(FormatOf(changed)->put_EnableNewPageBefore(VARIANT_TRUE), S_OK);
    EXPECT_FALSE(Equal<ITVOSection>(base, changed));

    com_test::ExpectCompareRefusesNull(base, changed);
    EXPECT_EQ(base->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(SectionTest, ShallowCopySharesTheChildrenDeepCopyClonesThem) {
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        // The source code -2 is stored as 65534, and that is the value the copy has to carry.
        CComPtr<ITVOSection> source = Filled(-2, 4, L"D", 120, 9000);
        CComPtr<ITVOSectionFormat> format = FormatOf(source);
        // Gives the format content that differs from a new one; otherwise a fresh format in the
        // target would compare equal to a real clone.
        EXPECT_EQ(format->put_EnableSuppress(VARIANT_TRUE), S_OK);
        CComPtr<ITVOReportObjects> objects = ObjectsOf(source);
        // The target starts with other values in its plain members, so one that is not copied
        // breaks the compare below.
        CComPtr<ITVOSection> target = Filled(1, 1, L"old", 1, 1);
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        // !deep is true for VARIANT_FALSE (0) and false for VARIANT_TRUE (-1): the same object is
        // expected after a shallow copy and a different one after a deep copy.
        EXPECT_EQ(SameObject(FormatOf(target), format), !deep);
        EXPECT_EQ(SameObject(ObjectsOf(target), objects), !deep);
        EXPECT_TRUE(Equal<ITVOSection>(source, target));
        SectionValues v = ValuesOf(target);
        EXPECT_EQ(v.code, 65534);
        EXPECT_STREQ(v.name, L"D");

        CComPtr<ITVOSection> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_EQ(SameObject(FormatOf(clone), format), !deep);
        EXPECT_TRUE(Equal<ITVOSection>(clone, source));
    }
    // Children the source does not hold are cleared in the target, whose next get makes new ones.
    CComPtr<ITVOSection> bare = Create<ITVOSection>(CLSID_Section);
    CComPtr<ITVOSection> target = Create<ITVOSection>(CLSID_Section);
    // Keeps the old format alive past the copy, so that the new child made at the end cannot get
    // its address.
    CComPtr<ITVOSectionFormat> held = FormatOf(target);
    ASSERT_EQ(bare->CopyTo(target, VARIANT_TRUE), S_OK);
    // The save has to come before FormatOf in the next line, which would create a format and hide
    // that the copy had cleared it.
    EXPECT_EQ(ChildType(Saved(target), L"Format"), L"");
    EXPECT_NE(FormatOf(target), held);
}

// ---------------------------------------------------------------- DOM path

TEST_F(SectionTest, DomSaveWritesTheKindAsTwoQualifiedNames) {
    // A kind is split into a pair and a type: 3 and 5 share the pair vos:Group and differ in
    // Header and Footer, while 1 and 8 do the same for vos:Report. A null pair marks kinds without
    // such names, for which neither element is written.
    const struct {
        LONG kind;
        const wchar_t* pair;
        const wchar_t* type;
    } kCases[] = {{1, L"vos:Report", L"vos:Header"}, {3, L"vos:Group", L"vos:Header"},
                  {4, L"vos:Details", L"vos:Details"}, {5, L"vos:Group", L"vos:Footer"},
                  {8, L"vos:Report", L"vos:Footer"}, {0, nullptr, nullptr},
                  {6, nullptr, nullptr},                {255, nullptr, nullptr}};
    for (const auto& c : kCases) {
        CComPtr<ITVOSection> s = Filled(3, c.kind, L"S", 10, 20);
        CComPtr<IXMLDOMElement> root = Saved(s);
        EXPECT_EQ(VersionOf(root), L"2");
        std::vector<std::wstring> names = {L"SectionCode", L"AreaPairType", L"AreaType", L"Name",
                                           L"Width",       L"Height",       L"Format",   L"Objects"};
        // Drops positions 1 and 2, AreaPairType and AreaType, as the end position 3 is excluded;
        // the other six elements keep their order.
        if (!c.pair) names.erase(names.begin() + 1, names.begin() + 3);
        EXPECT_EQ(ChildNames(root), names) << c.kind;
        // The namespace is declared on the element only when the kind is written, as nothing else
        // there uses the prefix.
        EXPECT_EQ(Attribute(root, L"xmlns:vos"), c.pair ? L"urn:vireo-reports:schemas" : L"(none)") << c.kind;
        if (c.pair) {
            EXPECT_EQ(ChildText(root, L"AreaPairType"), c.pair);
            EXPECT_EQ(ChildText(root, L"AreaType"), c.type);
        }
        CComPtr<ITVOSection> loaded = Create<ITVOSection>(CLSID_Section);
        ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
        // Kinds without names do not survive a round trip: 6 and 255 are saved without a kind and
        // load as 0.
        EXPECT_EQ(ValuesOf(loaded).kind, c.pair ? c.kind : 0);
    }
}

TEST_F(SectionTest, DomLoadSetsEveryMemberAndStoresTheCodeAsRead) {
    CComPtr<ITVOSection> s = Filled(5, 4, L"Before", 7, 8);
    CComPtr<ITVOSectionFormat> held = FormatOf(s);
    // The XML has only two elements, so the values checked below for the others show what a DOM
    // load does with absent ones: they are reset, not kept.
    ASSERT_EQ(LoadFrom(s, Parse(L"<Root><SectionCode>-1</SectionCode><AreaType>vos:Footer</AreaType></Root>")), S_OK);
    SectionValues v = ValuesOf(s);
    // Load bypasses the shift of put_SectionCode; through the setter, -1 would have become 65535.
    EXPECT_EQ(v.code, -1);
    EXPECT_EQ(v.kind, 0);  // a type without its pair names no kind
    // An absent Name gives an empty but allocated string, unlike the NULL name of a new section.
    ASSERT_NE(v.name.m_str, nullptr);
    EXPECT_STREQ(v.name, L"");
    EXPECT_EQ(v.height, 0);
    EXPECT_EQ(v.width, 0);
    // The format held before is gone; the next get makes a fresh one.
    EXPECT_EQ(ChildType(Saved(s), L"Format"), L"");
    EXPECT_NE(FormatOf(s), held);
}

// Only put_SectionCode shifts the code; a copy carries it as held, so that a copy of a section
// holding a negative code (loaded on either path, or -70000 set as -4464) equals it.
TEST_F(SectionTest, CopiesCarryTheSectionCodeAsHeld) {
    CComPtr<ITVOSection> loadedDom = Create<ITVOSection>(CLSID_Section);
    ASSERT_EQ(LoadFrom(loadedDom, Parse(L"<Root><SectionCode>-1</SectionCode></Root>")), S_OK);
    // Filled cannot yield -3, because its setter would store 65533. A section with code 7 is saved
    // instead and the number is changed in the text.
    std::wstring text = SaxSave(Filled(7, 3, L"GH", 240, 5000));
    const size_t at = text.find(L"<SectionCode>7<");
    ASSERT_NE(at, std::wstring::npos) << Narrow(text);
    // 15 is the length of "<SectionCode>7<". The closing bracket in the search text makes sure the
    // whole number is 7 and not just its first digit.
    text.replace(at, 15, L"<SectionCode>-3<");
    CComPtr<ITVOSection> loadedSax = Create<ITVOSection>(CLSID_Section);
    ASSERT_EQ(SaxLoad(text, loadedSax), S_OK);
    CComPtr<ITVOSection> set = Filled(-70000, 3, L"GH", 240, 5000);
    // The table borrows its pointers; the three CComPtr variables above must outlive the loop.
    const struct {
        ITVOSection* source;
        LONG code;
    } sources[] = {{loadedDom, -1}, {loadedSax, -3}, {set, -4464}};
    for (const auto& c : sources) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ValuesOf(c.source).code, c.code);
        for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
            CComPtr<ITVOSection> clone;
            ASSERT_EQ(c.source->Clone(deep, &clone), S_OK);
            // A copy made through put_SectionCode would shift again: -1 would arrive as 65535 and
            // -4464 as 61072.
            EXPECT_EQ(ValuesOf(clone).code, c.code);
            EXPECT_TRUE(Equal<ITVOSection>(clone, c.source));
            CComPtr<ITVOSection> copy = Create<ITVOSection>(CLSID_Section);
            ASSERT_EQ(c.source->CopyTo(copy, deep), S_OK);
            EXPECT_EQ(ValuesOf(copy).code, c.code);
        }
    }
}

TEST_F(SectionTest, DomRoundTripKeepsMembersAndChildren) {
    // The angle brackets in the name check that text is escaped on save and restored on load.
    CComPtr<ITVOSection> source = Filled(12, 5, L"Group footer <1>", 360, 11520);
    EXPECT_EQ(FormatOf(source)->put_EnableNewPageAfter(VARIANT_TRUE), S_OK);
    CComPtr<ITVOSection> loaded = Create<ITVOSection>(CLSID_Section);
    ASSERT_EQ(DomRoundTrip(source, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOSection>(loaded, source));
    // Reads the flag directly, starting from the opposite value, so the result does not rest on
    // the compare alone.
    VARIANT_BOOL after = VARIANT_FALSE;
    EXPECT_EQ(FormatOf(loaded)->get_EnableNewPageAfter(&after), S_OK);
    EXPECT_EQ(after, VARIANT_TRUE);
}

// ---------------------------------------------------------------- SAX path

TEST_F(SectionTest, SaxRoundTripKeepsMembersAndChildren) {
    CComPtr<ITVOSection> source = Filled(-1, 3, L"GH", 240, 5000);
    // A changed flag in the format shows that the child's content travels too, not merely an
    // element for it.
    EXPECT_EQ(FormatOf(source)->put_EnableSuppressIfBlank(VARIANT_TRUE), S_OK);
    const std::wstring xml = SaxSave(source);
    EXPECT_NE(xml.find(L"xmlns:vos=\"urn:vireo-reports:schemas\""), std::wstring::npos) << Narrow(xml);
    EXPECT_NE(xml.find(L"<AreaPairType>vos:Group</AreaPairType>"), std::wstring::npos) << Narrow(xml);
    // The first positions of neighbouring tags are compared in turn. Format and Objects are
    // searched with a trailing blank because their start tags carry attributes.
    const wchar_t* order[] = {L"<SectionCode>", L"<AreaPairType>", L"<AreaType>", L"<Name>",
                              L"<Width>",       L"<Height>",       L"<Format ",   L"<Objects "};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(xml.find(order[i - 1]), xml.find(order[i])) << Narrow(order[i]) << " in " << Narrow(xml);
    CComPtr<ITVOSection> loaded = Create<ITVOSection>(CLSID_Section);
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOSection>(loaded, source));
    EXPECT_EQ(ValuesOf(loaded).code, 65535);  // the code was already shifted by its put

    // A section of kind 0 writes no kind at all.
    const std::wstring plain = SaxSave(Filled(0, 0, L"x", 0, 0));
    EXPECT_EQ(plain.find(L"AreaPairType"), std::wstring::npos) << Narrow(plain);
}

TEST_F(SectionTest, SaxLoadSetsOnlyWhatArrives) {
    CComPtr<ITVOSection> s = Filled(5, 4, L"Kept", 7, 8);
    CComPtr<ITVOSectionFormat> held = FormatOf(s);
    // Unlike the DOM load, this one leaves members without an element as they were: kind 4, the
    // name, width 8 and the very same format object remain, while code and height change. The code
    // is again stored unshifted.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.Section\" version=\"2\"><SectionCode>-1</SectionCode>"
                      L"<Height>99</Height></Object>",
                      s),
              S_OK);
    SectionValues v = ValuesOf(s);
    EXPECT_EQ(v.code, -1);
    EXPECT_EQ(v.kind, 4);
    EXPECT_STREQ(v.name, L"Kept");
    EXPECT_EQ(v.height, 99);
    EXPECT_EQ(v.width, 8);
    EXPECT_EQ(FormatOf(s), held);

    // A type that comes without its pair gives kind 0.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.Section\" version=\"2\"><AreaType>vos:Header</AreaType></Object>",
                      s),
              S_OK);
    // The kind was 4 before this load, so 0 comes from the lone type and is not a leftover.
    EXPECT_EQ(ValuesOf(s).kind, 0);
}

// ---------------------------------------------------------------- the collection

TEST_F(SectionTest, CollectionAnswersItsInterfacesAndFindsNamesCaseSensitively) {
    // Two sections share one name and the third separates them, so both a lookup by name and a
    // removal by mistake can be seen from the positions.
    CComPtr<ITVOSection> details = NewSection(L"Details"), other = NewSection(L"Other"), twin = NewSection(L"Details");
    CComPtr<ITVOSections> c = Collection({details, other, twin});
    EXPECT_EQ(SupportedIIDs(c), (std::vector<IID>{IID_ITVOSections, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_ITVOObject,
                                                  IID_IMarshal}));
    CComBSTR className;
    EXPECT_EQ(c->get_ClassName(&className), S_OK);
    EXPECT_STREQ(className, L"VireoRuvozov.Sections");

    CComPtr<ITVOSection> got;
    EXPECT_EQ(c->get_Item(CComVariant(L"Details"), &got), S_OK);
    EXPECT_EQ(got, details);  // the first of that name
    // Needed before the pointer is passed by address again: the getter would overwrite it and the
    // reference held would be lost. The two failing calls that follow leave it null for the last
    // one.
    got.Release();
    EXPECT_EQ(c->get_Item(CComVariant(L"details"), &got), E_INVALIDARG);
    // Three items take the indexes 0 to 2, so 3 is the first one out of range. A bad index and an
    // unknown name have different error codes.
    EXPECT_EQ(c->get_Item(Index(3), &got), DISP_E_BADINDEX);
    EXPECT_EQ(c->Remove(CComVariant(L"DETAILS")), E_INVALIDARG);
    EXPECT_EQ(c->get_Item(Index(1), &got), S_OK);
    // Had Remove matched regardless of case and taken the first item, index 1 would now give the
    // twin instead of Other.
    EXPECT_EQ(got, other);
}

TEST_F(SectionTest, CollectionDomFormHasNoWrapperAndLoadReplaces) {
    CComPtr<ITVOSections> source = Collection({Filled(1, 3, L"a", 10, 20), Filled(2, 5, L"b", 30, 40)});
    CComPtr<IXMLDOMElement> root = Saved(source);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"Section", L"Section"}));
    EXPECT_EQ(Attribute(Children(root, L"Section")[1], L"xsi:type"), L"VireoRuvozov.Section");

    // Starts with three items against two in the XML, so a load that appended or only overwrote
    // would leave a count other than 2.
    CComPtr<ITVOSections> target = Collection({NewSection(L"x"), NewSection(L"y"), NewSection(L"z")});
    ASSERT_EQ(LoadFrom(target, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(CountOf(target.p), 2);
    EXPECT_TRUE(Equal<ITVOSections>(target, source));

    CComPtr<IXMLDOMElement> empty = Saved(Collection({}));
    EXPECT_TRUE(ChildNames(empty).empty());
    // An element without sections is valid input and empties the collection.
    ASSERT_EQ(LoadFrom(target, empty), S_OK);
    EXPECT_EQ(CountOf(target.p), 0);
}

TEST_F(SectionTest, CollectionSaxRoundTripEmptiesFirst) {
    CComPtr<ITVOSections> source = Collection({Filled(1, 1, L"a", 1, 2), Filled(2, 8, L"b", 3, 4)});
    const std::wstring xml = SaxSave(source);
    // The old item must go: a SAX load of a single section keeps what is not mentioned, but a
    // collection starts afresh and does not append.
    CComPtr<ITVOSections> target = Collection({NewSection(L"old")});
    ASSERT_EQ(SaxLoad(xml, target), S_OK);
    EXPECT_EQ(CountOf(target.p), 2);
    EXPECT_TRUE(Equal<ITVOSections>(target, source));
}

TEST_F(SectionTest, CollectionCopiesShareOrCloneTheSections) {
    CComPtr<ITVOSection> a = NewSection(L"a"), b = NewSection(L"b");
    CComPtr<ITVOSections> source = Collection({a, b});
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<ITVOSections> target = Collection({NewSection(L"old")});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        ASSERT_EQ(CountOf(target.p), 2);
        CComPtr<ITVOSection> first;
        EXPECT_EQ(target->get_Item(Index(0), &first), S_OK);
        // Only a shallow copy holds the source's own section; a deep one holds a clone with equal
        // content, which the compare after it confirms.
        EXPECT_EQ(SameObject(first, a), !deep);
        EXPECT_TRUE(Equal<ITVOSections>(target, source));
    }
    // Same sections, other order: the position of an item counts in the compare.
    EXPECT_FALSE(Equal<ITVOSections>(source, Collection({b, a})));
}

}  // namespace
}  // namespace definition_test
