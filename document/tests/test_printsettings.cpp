// Printer settings and page settings: defaults, checks, copy, compare and both persistence
// paths, with the content sizes that only the SAX path persists.
#include "printsetup_test_support.h"

namespace printsetup_test {
namespace {

using PrintSettingsTest = PrintSetupTest;
using PageSettingsTest = PrintSetupTest;

// A null name goes in as a default CComBSTR, which is a NULL BSTR, while L"" becomes an allocated
// empty string. The compare cases depend on that difference, so the two must not be merged here.
// The duplex value arrives as a plain LONG and is cast, so callers can pass numbers without naming
// an enum member.
CComPtr<ITVOPelmPrinterSettings> NewPrinter(const wchar_t* name = nullptr, LONG duplex = 0) {
    CComPtr<ITVOPelmPrinterSettings> p = Create<ITVOPelmPrinterSettings>(CLSID_PelmPrinterSettings);
    EXPECT_EQ(p->put_PrinterName(name ? CComBSTR(name) : CComBSTR()), S_OK);
    EXPECT_EQ(p->put_PrinterDuplex(static_cast<VoPrinterDuplexEnum>(duplex)), S_OK);
    return p;
}

CComBSTR NameOf(ITVOPelmPrinterSettings* p) {
    // The getter fills the BSTR inside this CComBSTR, which then owns and frees it. Callers can
    // look at m_str in the result to tell a NULL name from an empty one.
    CComBSTR name;
    EXPECT_EQ(p->get_PrinterName(&name), S_OK);
    return name;
}

LONG DuplexOf(ITVOPelmPrinterSettings* p) {
    // Starts at zero, so a getter that fails without writing returns 0 here along with the failed
    // expectation.
    VoPrinterDuplexEnum duplex{};
    EXPECT_EQ(p->get_PrinterDuplex(&duplex), S_OK);
    return duplex;
}

// The page settings' integer members, read and written as LONG.
struct PageValue {
    // Doubles as the lookup key for ValueNamed, so it must be unique and match the text used in
    // the tests exactly, case included.
    const wchar_t* name;
    // What a freshly created object must return from the getter before anything is put.
    LONG start;
    // Accepts a null out pointer and passes it on as null, which lets one loop test the E_POINTER
    // answer of every member.
    std::function<HRESULT(ITVOPelmPageSettings*, LONG*)> get;
    std::function<HRESULT(ITVOPelmPageSettings*, LONG)> put;
};

// Wraps a typed getter and setter in lambdas that speak LONG, so members of different types can
// share one table. E is deduced from both member pointers, so a getter and setter that disagree on
// the type do not compile.
template <class E>
PageValue EnumValue(const wchar_t* name, LONG start, HRESULT (STDMETHODCALLTYPE ITVOPelmPageSettings::*get)(E*),
                    HRESULT (STDMETHODCALLTYPE ITVOPelmPageSettings::*put)(E)) {
    return {name, start,
            [get](ITVOPelmPageSettings* s, LONG* out) {
                // The getter writes into a local of its real type and the result is converted
                // afterwards, so no LONG pointer is ever cast to a pointer to E.
                E value{};
                HRESULT hr = (s->*get)(out ? &value : nullptr);
                if (out) *out = LONG(value);
                return hr;
            },
            [put](ITVOPelmPageSettings* s, LONG value) { return (s->*put)(static_cast<E>(value)); }};
}

const std::vector<PageValue>& PageValues() {
    // Built once on the first call and kept for the life of the process, so the references handed
    // out by ValueNamed stay valid. A member added to this table is picked up by the start value,
    // copy and SAX loops without further changes there.
    static const std::vector<PageValue> values = {
        EnumValue(L"PaperOrientation", 1, &ITVOPelmPageSettings::get_PaperOrientation,
                  &ITVOPelmPageSettings::put_PaperOrientation),
        EnumValue(L"PaperSize", 0, &ITVOPelmPageSettings::get_PaperSize, &ITVOPelmPageSettings::put_PaperSize),
        EnumValue(L"PaperSource", 15, &ITVOPelmPageSettings::get_PaperSource, &ITVOPelmPageSettings::put_PaperSource),
        EnumValue(L"PageContentWidth", 0, &ITVOPelmPageSettings::get_PageContentWidth,
                  &ITVOPelmPageSettings::put_PageContentWidth),
        EnumValue(L"PageContentHeight", 0, &ITVOPelmPageSettings::get_PageContentHeight,
                  &ITVOPelmPageSettings::put_PageContentHeight),
    };
    return values;
}

const PageValue& ValueNamed(const wchar_t* name) {
    for (const PageValue& v : PageValues())
        if (std::wcscmp(v.name, name) == 0) return v;
    // A misspelt member name ends the test with an exception instead of quietly checking nothing.
    throw std::logic_error("no such value");
}

LONG Get(ITVOPelmPageSettings* s, const wchar_t* name) {
    LONG value = -1;
    EXPECT_EQ(ValueNamed(name).get(s, &value), S_OK) << name;
    return value;
}

void Put(ITVOPelmPageSettings* s, const wchar_t* name, LONG value) {
    EXPECT_EQ(ValueNamed(name).put(s, value), S_OK) << name;
}

CComPtr<ITVOPelmPageSettings> NewPage() { return Create<ITVOPelmPageSettings>(CLSID_PelmPageSettings); }

// Page settings with every value changed from its start, content sizes included.
CComPtr<ITVOPelmPageSettings> FilledPage(bool withMargins) {
    // The values differ from the table's start values: orientation 1 becomes 2, size 0 becomes 9,
    // source 15 becomes 7, and the content sizes go from 0 to 100 and 200. A copy or load that
    // skips a member therefore shows up as a mismatch.
    CComPtr<ITVOPelmPageSettings> s = NewPage();
    Put(s, L"PaperOrientation", 2);
    Put(s, L"PaperSize", 9);
    Put(s, L"PaperSource", 7);
    Put(s, L"PageContentWidth", 100);
    Put(s, L"PageContentHeight", 200);
    if (withMargins) {
        // Only Left and Bottom are set; the other sides keep what a new margins object has. Each
        // call makes its own margins object, so two filled pages never share one.
        CComPtr<ITVOPageMargins> m = Create<ITVOPageMargins>(CLSID_PageMargins);
        EXPECT_EQ(m->put_Left(360), S_OK);
        EXPECT_EQ(m->put_Bottom(720), S_OK);
        EXPECT_EQ(s->put_PageMargins(m), S_OK);
    }
    return s;
}

CComPtr<ITVOPageMargins> MarginsOf(ITVOPelmPageSettings* s) {
    // Stays null when the settings hold no margins, since the getter still answers S_OK then.
    // Otherwise this is the held object itself, and changing it changes the settings.
    CComPtr<ITVOPageMargins> m;
    EXPECT_EQ(s->get_PageMargins(&m), S_OK);
    return m;
}

// ---------------------------------------------------------------- printer settings

TEST_F(PrintSettingsTest, StartsUnnamedWithDefaultDuplex) {
    // Created directly because NewPrinter calls both setters and would hide the start values.
    CComPtr<ITVOPelmPrinterSettings> p = Create<ITVOPelmPrinterSettings>(CLSID_PelmPrinterSettings);
    EXPECT_EQ(NameOf(p).m_str, nullptr);
    EXPECT_EQ(DuplexOf(p), 0);
    EXPECT_EQ(p->get_PrinterName(nullptr), E_POINTER);
    EXPECT_EQ(p->get_PrinterDuplex(nullptr), E_POINTER);
    // The setter does no range check: each of these numbers must be stored and read back
    // unchanged.
    for (LONG duplex : {LONG(3), LONG(-1), LONG(1000)}) {
        EXPECT_EQ(p->put_PrinterDuplex(static_cast<VoPrinterDuplexEnum>(duplex)), S_OK);
        EXPECT_EQ(DuplexOf(p), duplex);
    }
    EXPECT_EQ(p->put_PrinterName(CComBSTR(L"Office")), S_OK);
    EXPECT_STREQ(NameOf(p), L"Office");
    // Putting NULL takes the name back to NULL, not to an empty string.
    EXPECT_EQ(p->put_PrinterName(nullptr), S_OK);
    EXPECT_EQ(NameOf(p).m_str, nullptr);
}

TEST_F(PrintSettingsTest, CompareTakesNameWithItsCaseAndDuplex) {
    struct Case {
        const char* name;
        const wchar_t* nameA;
        LONG duplexA;
        const wchar_t* nameB;
        LONG duplexB;
        bool equal;
    };
    // A NULL and an empty name count as equal, although the getter tells them apart. Names are
    // compared with their case, so "Office" and "office" differ.
    const Case cases[] = {
        {"new ones", nullptr, 0, nullptr, 0, true},
        {"NULL equals empty", nullptr, 0, L"", 0, true},
        {"same name", L"Office", 2, L"Office", 2, true},
        {"case differs", L"Office", 0, L"office", 0, false},
        {"duplex differs", L"Office", 1, L"Office", 2, false},
        {"name differs", L"Office", 0, L"Hall", 0, false},
    };
    for (const Case& c : cases) {
        CComPtr<ITVOPelmPrinterSettings> a = NewPrinter(c.nameA, c.duplexA);
        CComPtr<ITVOPelmPrinterSettings> b = NewPrinter(c.nameB, c.duplexB);
        // Compared in both directions, because a comparison that treats its two sides differently
        // could pass in one order and fail in the other.
        EXPECT_EQ(Equal<ITVOPelmPrinterSettings>(a, b), c.equal) << c.name;
        EXPECT_EQ(Equal<ITVOPelmPrinterSettings>(b, a), c.equal) << c.name;
    }
}

TEST_F(PrintSettingsTest, CopyAndCloneCarryBothMembers) {
    CComPtr<ITVOPelmPrinterSettings> source = NewPrinter(L"Office", 2);
    // Both members start out different from the source, so the copy has to overwrite each of them
    // to pass.
    CComPtr<ITVOPelmPrinterSettings> target = NewPrinter(L"Hall", 3);
    ASSERT_EQ(source->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_STREQ(NameOf(target), L"Office");
    EXPECT_EQ(DuplexOf(target), 2);
    CComPtr<ITVOPelmPrinterSettings> clone;
    // The copy above asks for a deep copy and the clone for a shallow one; both must carry the
    // name and duplex.
    ASSERT_EQ(source->Clone(VARIANT_FALSE, &clone), S_OK);
    EXPECT_TRUE(Equal<ITVOPelmPrinterSettings>(clone, source));

    com_test::ExpectCompareRefusesNull(source, target);
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(PrintSettingsTest, AnswersItsInterfacesInOrder) {
    CComPtr<ITVOPelmPrinterSettings> p = NewPrinter();
    // Vector equality depends on order, so moving an interface in the list fails this test just as
    // adding or removing one does.
    EXPECT_EQ(SupportedIIDs(p), (std::vector<IID>{IID_ITVOPelmPrinterSettings, IID_IDispatch, IID_ISupportErrorInfo,
                                                  IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                                  IID_IMarshal, IID_ITVOObject}));
    CComPtr<ISPersistXmlContentReference> ref;
    EXPECT_EQ(p->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&ref)), E_NOINTERFACE);
    com_test::ExpectErrorInfoOnlyFor(p, IID_ITVOPelmPrinterSettings, {&IID_ITVOPageMargins});
    com_test::ExpectClassName(p, L"VireoRuvozov.PelmPrinterSettings");
}

TEST_F(PrintSettingsTest, DomSavesTagsAndKeepsUnknownDuplexTags) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(DomSave(NewPrinter(), root), S_OK);
    // An unnamed printer still writes the element, marked as nil, which is distinct from an
    // element that is absent or empty.
    EXPECT_EQ(ChildText(root, L"PrinterName"), L"(nil)");
    EXPECT_EQ(ChildText(root, L"PrinterDuplex"), L"Default");

    CComPtr<ITVOPelmPrinterSettings> source = NewPrinter(L"Office", 2);
    // The target starts with another name and duplex, so equality afterwards shows that both were
    // really loaded.
    CComPtr<ITVOPelmPrinterSettings> loaded = NewPrinter(L"kept", 3);
    ASSERT_EQ(DomRoundTrip(source, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOPelmPrinterSettings>(loaded, source));

    struct Case {
        const char* name;
        const wchar_t* xml;
        const wchar_t* printer;  // a missing name loads as empty, not NULL
        LONG duplex;
    };
    // The two members treat absence differently. With an empty root the name "kept" is replaced by
    // an empty string, but the duplex stays 3. An unknown tag such as "Sideways" also leaves the
    // duplex at 3 and does not fail the load.
    const Case cases[] = {
        {"nothing arrives", L"<Root/>", L"", 3},
        {"unknown tag", L"<Root><PrinterName>Hall</PrinterName><PrinterDuplex>Sideways</PrinterDuplex></Root>",
         L"Hall", 3},
    };
    for (const Case& c : cases) {
        CComPtr<ITVOPelmPrinterSettings> p = NewPrinter(L"kept", 3);
        ASSERT_EQ(DomLoad(p, Parse(c.xml)), S_OK) << c.name;
        EXPECT_EQ(DuplexOf(p), c.duplex) << c.name;
        // EXPECT_STREQ treats NULL and an empty string as different, so this also proves that the
        // loaded name is not NULL.
        EXPECT_STREQ(NameOf(p), c.printer) << c.name;
    }
}

TEST_F(PrintSettingsTest, SaxRoundTripKeepsBothMembers) {
    // The accented letter checks that text outside ASCII survives writing and parsing.
    CComPtr<ITVOPelmPrinterSettings> source = NewPrinter(L"Office \u00e9", 2);
    const std::wstring xml = SaxSave(source);
    EXPECT_NE(xml.find(L"<PrinterDuplex>"), std::wstring::npos) << xml;
    CComPtr<ITVOPelmPrinterSettings> loaded = NewPrinter();
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOPelmPrinterSettings>(loaded, source));
}

// ---------------------------------------------------------------- page settings

TEST_F(PageSettingsTest, StartValuesChecksAndAnyStoredValue) {
    CComPtr<ITVOPelmPageSettings> s = NewPage();
    for (const PageValue& v : PageValues()) {
        EXPECT_EQ(Get(s, v.name), v.start) << v.name;
        EXPECT_EQ(v.get(s, nullptr), E_POINTER) << v.name;
        // 2147483647 is the largest LONG. The object is reused for the whole table, so the start
        // value of a later member is read after earlier ones were changed, which would expose a
        // setter that writes to the wrong field.
        for (LONG stored : {LONG(-3), LONG(77), LONG(2147483647)}) {
            Put(s, v.name, stored);
            EXPECT_EQ(Get(s, v.name), stored) << v.name;
        }
    }
    EXPECT_EQ(s->get_PageMargins(nullptr), E_POINTER);
    CComPtr<ITVOPageMargins> none = MarginsOf(s);
    EXPECT_FALSE(none);
    EXPECT_FALSE(MarginsOf(s));  // the getter never creates

    CComPtr<ITVOPageMargins> m = Create<ITVOPageMargins>(CLSID_PageMargins);
    EXPECT_EQ(s->put_PageMargins(m), S_OK);
    // Putting the object that is already held must succeed and leave it held.
    EXPECT_EQ(s->put_PageMargins(m), S_OK);
    // Compares pointers: the settings keep the caller's margins object itself, not a copy.
    EXPECT_EQ(MarginsOf(s), m);
    EXPECT_EQ(s->put_PageMargins(nullptr), S_OK);
    EXPECT_FALSE(MarginsOf(s));
}

TEST_F(PageSettingsTest, CompareLeavesContentSizesOut) {
    struct Case {
        const char* name;
        const wchar_t* member;  // changed on b; NULL: the margins' Bottom
        bool equal;
    };
    const Case cases[] = {
        {"content width", L"PageContentWidth", true},
        {"content height", L"PageContentHeight", true},
        {"orientation", L"PaperOrientation", false},
        {"size", L"PaperSize", false},
        {"source", L"PaperSource", false},
        {"margins", nullptr, false},
    };
    for (const Case& c : cases) {
        CComPtr<ITVOPelmPageSettings> a = FilledPage(true);
        CComPtr<ITVOPelmPageSettings> b = FilledPage(true);
        // The two pages hold separate margins objects, so this equality shows that margins are
        // compared by their values and not by pointer.
        EXPECT_TRUE(Equal<ITVOPelmPageSettings>(a, b)) << c.name;
        if (c.member) {
            // One step is enough to differ: a width of 100 becomes 101 and the pages stay equal,
            // while a size of 9 becomes 10 and they do not.
            Put(b, c.member, Get(b, c.member) + 1);
        } else {
            // Edits b's margins in place through the pointer from the getter, taking Bottom from
            // 720 to 1.
            EXPECT_EQ(MarginsOf(b)->put_Bottom(1), S_OK);
        }
        EXPECT_EQ(Equal<ITVOPelmPageSettings>(a, b), c.equal) << c.name;
        EXPECT_EQ(Equal<ITVOPelmPageSettings>(b, a), c.equal) << c.name;
    }

    // Margins on one side only are a difference; none on both is not, and nothing is created.
    CComPtr<ITVOPelmPageSettings> bare = FilledPage(false);
    EXPECT_FALSE(Equal<ITVOPelmPageSettings>(bare, FilledPage(true)));
    EXPECT_FALSE(Equal<ITVOPelmPageSettings>(FilledPage(true), bare));
    EXPECT_TRUE(Equal<ITVOPelmPageSettings>(bare, FilledPage(false)));
    EXPECT_FALSE(MarginsOf(bare));
}

TEST_F(PageSettingsTest, CopyAndCloneCarryEverythingIncludingContentSizes) {
    struct Case {
        const char* name;
        bool withMargins;
        VARIANT_BOOL deep;
        bool clone;
    };
    const Case cases[] = {
        {"deep copy", true, VARIANT_TRUE, false},
        {"shallow copy", true, VARIANT_FALSE, false},
        {"copy without margins", false, VARIANT_TRUE, false},
        {"deep clone", true, VARIANT_TRUE, true},
        {"shallow clone", true, VARIANT_FALSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOPelmPageSettings> source = FilledPage(c.withMargins);
        CComPtr<ITVOPelmPageSettings> target;
        if (c.clone) {
            ASSERT_EQ(source->Clone(c.deep, &target), S_OK);
        } else {
            target = NewPage();
            // The target is given margins first, so copying from a source without any must clear
            // them rather than leave the old ones.
            EXPECT_EQ(target->put_PageMargins(Create<ITVOPageMargins>(CLSID_PageMargins)), S_OK);
            ASSERT_EQ(source->CopyTo(target, c.deep), S_OK);
        }
        // Checked member by member because the comparison ignores the content sizes and would not
        // notice if they were lost.
        for (const PageValue& v : PageValues()) EXPECT_EQ(Get(target, v.name), Get(source, v.name)) << v.name;
        CComPtr<ITVOPageMargins> mine = MarginsOf(source), theirs = MarginsOf(target);
        if (!c.withMargins) {
            EXPECT_FALSE(theirs);
            continue;
        }
        ASSERT_TRUE(theirs);
        // A shallow copy shares the source's margins object, so the pointers match; a deep one
        // gets its own object with equal values.
        EXPECT_EQ(mine == theirs, c.deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal<ITVOPageMargins>(theirs, mine));
        EXPECT_TRUE(Equal<ITVOPelmPageSettings>(target, source));
    }
    CComPtr<ITVOPelmPageSettings> s = NewPage();
    com_test::ExpectCompareRefusesNull(s, NewPage());
    EXPECT_EQ(s->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(PageSettingsTest, AnswersItsInterfacesInOrder) {
    CComPtr<ITVOPelmPageSettings> s = NewPage();
    EXPECT_EQ(SupportedIIDs(s), (std::vector<IID>{IID_ITVOPelmPageSettings, IID_IDispatch, IID_ISupportErrorInfo,
                                                  IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                                                  IID_IMarshal, IID_ITVOObject}));
    com_test::ExpectErrorInfoOnlyFor(s, IID_ITVOPelmPageSettings, {&IID_ITVOPelmPrinterSettings});
    com_test::ExpectClassName(s, L"VireoRuvozov.PelmPageSettings");
}

TEST_F(PageSettingsTest, DomSavesTagsAndNoContentSizes) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    // Each start number is saved as a word: 1 as "Portrait", 0 as "Default" and 15 as
    // "FormSource".
    ASSERT_EQ(DomSave(NewPage(), root), S_OK);
    EXPECT_EQ(ChildText(root, L"PaperOrientation"), L"Portrait");
    EXPECT_EQ(ChildText(root, L"PaperSize"), L"Default");
    EXPECT_EQ(ChildText(root, L"PaperSource"), L"FormSource");
    EXPECT_EQ(ChildText(root, L"PageMargins"), L"");
    EXPECT_EQ(ChildText(root, L"PageContentWidth"), L"(missing)");
    EXPECT_EQ(ChildText(root, L"PageContentHeight"), L"(missing)");
    CComPtr<IXMLDOMElement> omitting = NewRoot();
    // Without margins the plain save writes an empty PageMargins element; this flag leaves the
    // element out.
    ASSERT_EQ(DomSave(NewPage(), omitting, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(omitting, L"PageMargins"), L"(missing)");
}

TEST_F(PageSettingsTest, DomRoundTripLeavesTheLoadersContentSizes) {
    CComPtr<ITVOPelmPageSettings> source = FilledPage(true);
    CComPtr<ITVOPelmPageSettings> loaded = NewPage();
    ASSERT_EQ(DomRoundTrip(source, loaded), S_OK);
    EXPECT_TRUE(Equal<ITVOPelmPageSettings>(loaded, source));
    // The source had 100 and 200, but this path does not write them, so the new object keeps its
    // zeros. The equality check above still passes because it skips both.
    EXPECT_EQ(Get(loaded, L"PageContentWidth"), 0);
    EXPECT_EQ(Get(loaded, L"PageContentHeight"), 0);
    EXPECT_EQ(Get(loaded, L"PaperSize"), 9);
    CComPtr<ITVOPageMargins> m = MarginsOf(loaded);
    ASSERT_TRUE(m);
    // Loading builds a margins object of its own and does not share the source's.
    EXPECT_NE(m, MarginsOf(source));

    // Missing or unknown tags keep the values; a missing "PageMargins" drops the held ones.
    CComPtr<ITVOPelmPageSettings> kept = FilledPage(true);
    ASSERT_EQ(DomLoad(kept, Parse(L"<Root><PaperSize>Nonsense</PaperSize></Root>")), S_OK);
    EXPECT_EQ(Get(kept, L"PaperOrientation"), 2);
    // An unknown tag does not fail the load; the 9 from before stays.
    EXPECT_EQ(Get(kept, L"PaperSize"), 9);
    EXPECT_EQ(Get(kept, L"PaperSource"), 7);
    EXPECT_EQ(Get(kept, L"PageContentWidth"), 100);
    EXPECT_FALSE(MarginsOf(kept));
}

TEST_F(PageSettingsTest, SaxRoundTripCarriesContentSizes) {
    struct Case {
        const char* name;
        bool withMargins;
    };
    // The second case makes sure that loading does not create margins when the source had none.
    for (const Case& c : {Case{"with margins", true}, Case{"without margins", false}}) {
        CComPtr<ITVOPelmPageSettings> source = FilledPage(c.withMargins);
        const std::wstring xml = SaxSave(source);
        CComPtr<ITVOPelmPageSettings> loaded = NewPage();
        // The XML is narrowed character by character just to be readable in the failure message.
        ASSERT_EQ(SaxLoad(xml, loaded), S_OK) << c.name << "\n" << std::string(xml.begin(), xml.end());
        // This loop is what proves the content sizes arrived, as the equality check below cannot
        // see them.
        for (const PageValue& v : PageValues()) EXPECT_EQ(Get(loaded, v.name), Get(source, v.name)) << v.name;
        EXPECT_TRUE(Equal<ITVOPelmPageSettings>(loaded, source)) << c.name;
        EXPECT_EQ(MarginsOf(loaded) != nullptr, c.withMargins) << c.name;
    }
}

TEST_F(PageSettingsTest, SaxLoadRefusesAValueOfTheWrongKind) {
    // The width starts at 100, so the last check can tell an untouched value from one reset to 0.
    CComPtr<ITVOPelmPageSettings> s = FilledPage(false);
    const HRESULT hr = SaxLoad(L"<Object type=\"VireoRuvozov.PelmPageSettings\" version=\"2\">"
                               L"<PageContentWidth>wide</PageContentWidth></Object>",
                               s);
    // Any failure code will do; the exact one is not part of what is tested.
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_EQ(Get(s, L"PageContentWidth"), 100);
}

}  // namespace
}  // namespace printsetup_test
