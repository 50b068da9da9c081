// The plain report object: the one class that stores the kind it is given or loads, and that
// copies onto and compares with report objects of any class.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using I = ITVOReportObject;
using PlainReportObjectTest = ReportObjectsTest;

CComPtr<I> NewPlain() { return LoadedModuleTest::Create<I>(CLSID_ReportObject); }

LONG KindOf(I* o) {
    VoReportObjectKindEnum kind{};
    EXPECT_EQ(o->get_Kind(&kind), S_OK);
    return kind;
}

TEST_F(PlainReportObjectTest, TheKindPutTravelsWithCopiesAndSaves) {
    CComPtr<I> o = NewPlain();
    EXPECT_EQ(o->put_Kind(voReportObjectKindChart), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<I> clone;
        ASSERT_EQ(o->Clone(deep, &clone), S_OK);
        EXPECT_EQ(KindOf(clone), voReportObjectKindChart);
        EXPECT_TRUE(Equal<I>(clone, o));
    }
    EXPECT_EQ(ChildText(Saved(o), L"Kind"), L"Chart");
    // The kind alone tells two plain objects apart.
    CComPtr<I> other = NewPlain();
    EXPECT_FALSE(Equal<I>(other, o));
    ASSERT_EQ(o->CopyTo(other, VARIANT_TRUE), S_OK);
    EXPECT_EQ(KindOf(other), voReportObjectKindChart);
}

// Both paths store a known tag, whatever class it names; an unknown or missing one keeps the
// kind.
TEST_F(PlainReportObjectTest, LoadingStoresTheKindFound) {
    const struct {
        const char* what;
        const wchar_t* kindElement;
        LONG kind;
    } cases[] = {
        {"another class's kind", L"<Kind>Flash</Kind>", voReportObjectKindFlash},
        {"the invalid kind", L"<Kind>Invalid</Kind>", voReportObjectKindInvalid},
        {"a tag in another letter case", L"<Kind>flash</Kind>", voReportObjectKindBox},
        {"a text that is no tag", L"<Kind>Oval</Kind>", voReportObjectKindBox},
        {"no kind", L"", voReportObjectKindBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<I> dom = NewPlain(), sax = NewPlain();
        for (I* o : {dom.p, sax.p}) EXPECT_EQ(o->put_Kind(voReportObjectKindBox), S_OK);
        ASSERT_EQ(LoadFromText(dom, std::wstring(L"<Root>") + c.kindElement + L"</Root>"), S_OK);
        ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.ReportObject", c.kindElement), sax), S_OK);
        EXPECT_EQ(KindOf(dom), c.kind);
        EXPECT_EQ(KindOf(sax), c.kind);
    }
}

TEST_F(PlainReportObjectTest, ItHoldsNothingButTheSharedMembers) {
    CComPtr<I> o = NewPlain();
    EXPECT_EQ(ChildNames(Saved(o)), BaseElements());
    EXPECT_EQ(SaxTopLevelNames(SaxSave(o)), BaseElements());
    ChangeBase(o, L"Plain");
    CComPtr<I> loaded = NewPlain();
    ASSERT_EQ(DomRoundTrip(o, loaded), S_OK);
    EXPECT_TRUE(Equal<I>(loaded, o));
}

}  // namespace
}  // namespace reportobjects_test
