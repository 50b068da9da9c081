// What lines and boxes share: the drawing members, the line colour kept in the border, copy and
// compare of the drawing part, and both persistence paths.
#include <functional>

#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using D = ITVODrawingObject;
using DrawingTest = ReportObjectsTest;

// The tests below run over both classes by these names, which ClassNamed turns into the row with
// the CLSID and the class name.
const char* const kDrawingClasses[] = {"LineObject", "BoxObject"};

// A free function stands outside the fixture, so it has to name the fixture class to reach its
// static Create.
CComPtr<D> NewDrawing(const char* coclass) { return LoadedModuleTest::Create<D>(*ClassNamed(coclass).clsid); }

// The five members that the drawing part holds itself. Line style and colour are left out because
// they live in the border. The switch stays a raw VARIANT_BOOL, so the defaulted comparison tells
// 1 from VARIANT_TRUE (-1) although both mean true.
struct DrawingValues {
    std::wstring endSectionName;
    VARIANT_BOOL extend = 0;
    LONG thickness = 0, right = 0, bottom = 0;
    bool operator==(const DrawingValues&) const = default;
};
// Uses EXPECT throughout, since gtest's ASSERT macros return without a value and do not compile in
// a function that returns one. A NULL string reads as "(null)" through Text, so it stays apart
// from an empty one.
DrawingValues DrawingValuesOf(D* o) {
    DrawingValues v;
    CComBSTR s;
    EXPECT_EQ(o->get_EndSectionName(&s), S_OK);
    v.endSectionName = Text(s);
    EXPECT_EQ(o->get_EnableExtendToBottomOfSection(&v.extend), S_OK);
    EXPECT_EQ(o->get_LineThickness(&v.thickness), S_OK);
    EXPECT_EQ(o->get_Right(&v.right), S_OK);
    EXPECT_EQ(o->get_Bottom(&v.bottom), S_OK);
    return v;
}
// Moves all five members off their defaults. The rows of kDrawingChanges are one step away from
// these values (40 to 41, 5000 to 5001, 700 to 701); a value changed here must not meet the one
// there, or that row would no longer make a difference.
void ChangeDrawing(D* o) {
    EXPECT_EQ(o->put_EndSectionName(CComBSTR(L"GroupFooterSection1")), S_OK);
    EXPECT_EQ(o->put_EnableExtendToBottomOfSection(VARIANT_TRUE), S_OK);
    EXPECT_EQ(o->put_LineThickness(40), S_OK);
    EXPECT_EQ(o->put_Right(5000), S_OK);
    EXPECT_EQ(o->put_Bottom(700), S_OK);
}

// The values are read before and after the refused getters and the reserved methods, so a call
// that changed something on the way would show in the second reading.
TEST_F(DrawingTest, NewDrawingsHaveTheirDefaults) {
    for (const char* coclass : kDrawingClasses) {
        SCOPED_TRACE(coclass);
        CComPtr<D> o = NewDrawing(coclass);
        ASSERT_TRUE(o);
        EXPECT_EQ(DrawingValuesOf(o), (DrawingValues{L"(null)", VARIANT_FALSE, 20, 0, 0}));
        EXPECT_EQ(o->get_EndSectionName(nullptr), E_POINTER);
        EXPECT_EQ(o->get_EnableExtendToBottomOfSection(nullptr), E_POINTER);
        EXPECT_EQ(o->get_LineThickness(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Right(nullptr), E_POINTER);
        EXPECT_EQ(o->get_Bottom(nullptr), E_POINTER);
        // Line style and colour refuse a NULL out before they make the border.
        EXPECT_EQ(o->get_LineStyle(nullptr), E_POINTER);
        EXPECT_EQ(o->get_LineColor(nullptr), E_POINTER);
        // Saved without empty values, a border that was not made has no element at all.
        // "(missing)" therefore shows that the refused calls for style and colour left the object
        // without one.
        EXPECT_EQ(ChildType(Saved(o, PersistFlagOmitEmpty), L"Border"), L"(missing)");
        for (auto reserved : {&D::reserved10, &D::reserved11, &D::reserved12, &D::reserved13, &D::reserved14,
                              &D::reserved15, &D::reserved16, &D::reserved17, &D::reserved18, &D::reserved19})
            EXPECT_EQ((o.p->*reserved)(), S_OK);
        EXPECT_EQ(DrawingValuesOf(o), (DrawingValues{L"(null)", VARIANT_FALSE, 20, 0, 0}));
    }
}

// The switch keeps the 16-bit value it is given; a copy hands VARIANT_TRUE on, a compare and
// both paths take any non-zero value as true.
TEST_F(DrawingTest, TheStretchSwitchIsKeptAsGivenAndTravelsAsTrue) {
    for (const char* coclass : kDrawingClasses) {
        SCOPED_TRACE(coclass);
        // Three ways to say true: 1, -2 and VARIANT_TRUE (-1). A comparison of the raw 16 bits
        // would call them all different.
        CComPtr<D> one = NewDrawing(coclass), minusTwo = NewDrawing(coclass), set = NewDrawing(coclass);
        EXPECT_EQ(one->put_EnableExtendToBottomOfSection(1), S_OK);
        EXPECT_EQ(minusTwo->put_EnableExtendToBottomOfSection(-2), S_OK);
        EXPECT_EQ(set->put_EnableExtendToBottomOfSection(VARIANT_TRUE), S_OK);
        EXPECT_EQ(DrawingValuesOf(one).extend, 1);
        EXPECT_EQ(DrawingValuesOf(minusTwo).extend, -2);
        EXPECT_TRUE(Equal<D>(one, set));
        EXPECT_TRUE(Equal<D>(minusTwo, one));
        EXPECT_FALSE(Equal<D>(one, NewDrawing(coclass)));
        CComPtr<D> copy = NewDrawing(coclass);
        ASSERT_EQ(one->CopyTo(copy, VARIANT_TRUE), S_OK);
        EXPECT_EQ(DrawingValuesOf(copy).extend, VARIANT_TRUE);
        EXPECT_EQ(ChildText(Saved(one), L"ExtendToBottomOfSection"), L"true");
        EXPECT_EQ(ChildText(Saved(NewDrawing(coclass)), L"ExtendToBottomOfSection"), L"false");
        EXPECT_NE(SaxSave(one).find(L"<ExtendToBottomOfSection>true</ExtendToBottomOfSection>"), std::wstring::npos)
            << Narrow(SaxSave(one));
        // The DOM path carries the 1 and the SAX path the -2. Both arrive as VARIANT_TRUE because
        // the text between them is just "true", so the odd number is lost on the way.
        CComPtr<D> dom = NewDrawing(coclass), sax = NewDrawing(coclass);
        ASSERT_EQ(DomRoundTrip(one, dom), S_OK);
        ASSERT_EQ(SaxRoundTrip(minusTwo, sax), S_OK);
        EXPECT_EQ(DrawingValuesOf(dom).extend, VARIANT_TRUE);
        EXPECT_EQ(DrawingValuesOf(sax).extend, VARIANT_TRUE);
        // Read as true for "true" in any letter case, false for anything else.
        const struct {
            const wchar_t* text;
            VARIANT_BOOL read;
        } texts[] = {{L"TRUE", VARIANT_TRUE}, {L"True", VARIANT_TRUE}, {L"1", VARIANT_FALSE}, {L"yes", VARIANT_FALSE}};
        // The switch of this object is true when the row "1" is loaded, so that text has to clear
        // it.
        for (const auto& t : texts) {
            ASSERT_EQ(LoadFromText(set, std::wstring(L"<Root><ExtendToBottomOfSection>") + t.text +
                                            L"</ExtendToBottomOfSection></Root>"),
                      S_OK);
            EXPECT_EQ(DrawingValuesOf(set).extend, t.read) << Narrow(t.text);
        }
    }
}

// The line colour is the border's: reading it makes the border, writing it writes there.
TEST_F(DrawingTest, TheLineColourIsTheBordersColour) {
    for (const char* coclass : kDrawingClasses) {
        SCOPED_TRACE(coclass);
        CComPtr<D> o = NewDrawing(coclass);
        // Filled with a value the getter must overwrite: a new border answers 0, so leftover bits
        // would show.
        OLE_COLOR color = 0x12345678;
        EXPECT_EQ(o->get_LineColor(&color), S_OK);
        EXPECT_EQ(color, 0u);
        EXPECT_EQ(ChildType(Saved(o), L"Border"), L"VireoRuvozov.Border");
        EXPECT_EQ(o->put_LineColor(0x0000FF), S_OK);
        OLE_COLOR border = 0;
        // The border is fetched from the object and asked directly, which proves that the colour
        // was written into it and not into a second field beside it. The next put goes the other
        // way round.
        EXPECT_EQ(BorderOf(o)->get_BorderColor(&border), S_OK);
        EXPECT_EQ(border, 0x0000FFu);
        EXPECT_EQ(BorderOf(o)->put_BorderColor(0x00FF00), S_OK);
        EXPECT_EQ(o->get_LineColor(&color), S_OK);
        EXPECT_EQ(color, 0x00FF00u);
        // A new border put in its place is the one read from then on.
        CComPtr<ITVOBorder> other = Create<ITVOBorder>(CLSID_Border);
        EXPECT_EQ(other->put_BorderColor(0xABCDEF), S_OK);
        EXPECT_EQ(o->put_Border(other), S_OK);
        EXPECT_EQ(o->get_LineColor(&color), S_OK);
        EXPECT_EQ(color, 0xABCDEFu);
    }
}

TEST_F(DrawingTest, WithoutABorderLineStyleAndColourAnswerTheCreationsCode) {
    // With the border's class revoked, a get or put of style or colour cannot create the border it
    // needs.
    Revoke(CLSID_Border);
    for (const char* coclass : kDrawingClasses) {
        SCOPED_TRACE(coclass);
        CComPtr<D> o = NewDrawing(coclass);
        // Clears the thread's error slot, so that the GetErrorInfo at the end can find only what
        // these four calls left there.
        SetErrorInfo(0, nullptr);
        VoLineStyleEnum style = VoLineStyleEnum(77);
        OLE_COLOR color = 77;
        // The first code is kept and the other three calls must answer the same one: all of them
        // fail at making the border, the setters too, as they have nowhere to write. The 77 put in
        // beforehand shows that a failed getter leaves its out alone.
        const HRESULT hr = o->get_LineColor(&color);
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(color, 77u);
        EXPECT_EQ(o->put_LineColor(1), hr);
        EXPECT_EQ(o->get_LineStyle(&style), hr);
        EXPECT_EQ(style, VoLineStyleEnum(77));
        EXPECT_EQ(o->put_LineStyle(voLineStyleSingle), hr);
        CComPtr<IErrorInfo> info;
        // GetErrorInfo answers S_FALSE when no error object is set, so the failure is told by its
        // HRESULT alone.
        EXPECT_NE(GetErrorInfo(0, &info), S_OK);
    }
}

// One difference to be made on a clone, with the text that names it when a compare overlooks it.
struct DrawingChange {
    const char* what;
    std::function<void(D*)> apply;
};
// The first row differs in letter case alone, so the compare has to be case-sensitive. Line colour
// and style reach it through the border, and put_Top stands for the members that all report
// objects share.
const DrawingChange kDrawingChanges[] = {
    {"end section name in another letter case", [](D* o) { o->put_EndSectionName(CComBSTR(L"groupfootersection1")); }},
    {"stretch switch", [](D* o) { o->put_EnableExtendToBottomOfSection(VARIANT_FALSE); }},
    {"thickness", [](D* o) { o->put_LineThickness(41); }},
    {"right", [](D* o) { o->put_Right(5001); }},
    {"bottom", [](D* o) { o->put_Bottom(701); }},
    {"line colour", [](D* o) { o->put_LineColor(0x111111); }},
    {"line style", [](D* o) { o->put_LineStyle(voLineStyleDouble); }},
    {"a shared member", [](D* o) { o->put_Top(1); }},
};

TEST_F(DrawingTest, CopiesAndComparesTakeTheDrawingMembers) {
    for (const char* coclass : kDrawingClasses) {
        CComPtr<D> source = NewDrawing(coclass);
        ChangeBase(source);
        ChangeDrawing(source);
        for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
            CComPtr<D> target = NewDrawing(coclass);
            ASSERT_EQ(source->CopyTo(target, deep), S_OK);
            EXPECT_EQ(DrawingValuesOf(target), DrawingValuesOf(source));
            EXPECT_TRUE(Equal<D>(target, source));
        }
        // Each change gets a clone of its own, so that a single difference is tested at a time.
        // The clone has to be deep: with a shared border, a new line colour would change the
        // source as well and the two would still be equal.
        for (const DrawingChange& change : kDrawingChanges) {
            CComPtr<ITVOReportObject> cloned;
            ASSERT_EQ(source->Clone(VARIANT_TRUE, &cloned), S_OK);
            CComPtr<D> clone;
            ASSERT_EQ(cloned->QueryInterface(IID_ITVODrawingObject, reinterpret_cast<void**>(&clone)), S_OK);
            change.apply(clone);
            // Asked from both sides, since each object runs its own Equals.
            EXPECT_FALSE(Equal<D>(clone, source)) << coclass << ": " << change.what;
            EXPECT_FALSE(Equal<D>(source, clone)) << coclass << ": " << change.what;
        }
    }
}

// A shallow copy shares the border, so a line colour or style set on one shows on the other.
TEST_F(DrawingTest, AShallowCopySharesTheBorderAndWithItStyleAndColour) {
    for (const char* coclass : kDrawingClasses) {
        for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
            SCOPED_TRACE(std::string(coclass) + (deep ? " deep" : " shallow"));
            CComPtr<D> source = NewDrawing(coclass), target = NewDrawing(coclass);
            EXPECT_EQ(source->put_LineColor(0x0000FF), S_OK);
            ASSERT_EQ(source->CopyTo(target, deep), S_OK);
            EXPECT_EQ(target->put_LineColor(0x00FF00), S_OK);
            EXPECT_EQ(target->put_LineStyle(voLineStyleDashed), S_OK);
            OLE_COLOR color = 0;
            EXPECT_EQ(source->get_LineColor(&color), S_OK);
            // The target was set to 0x00FF00 after the copy. Shallow, the source reads that value
            // from the shared border; deep, it keeps its own 0x0000FF and, below, the default
            // style voLineStyleNoLine.
            EXPECT_EQ(color, deep ? 0x0000FFu : 0x00FF00u);
            VoLineStyleEnum style{};
            EXPECT_EQ(source->get_LineStyle(&style), S_OK);
            EXPECT_EQ(style, deep ? voLineStyleNoLine : voLineStyleDashed);
        }
    }
}

TEST_F(DrawingTest, BothPathsKeepTheDrawingMembersAndTheBorderWithStyleAndColour) {
    for (const char* coclass : kDrawingClasses) {
        SCOPED_TRACE(coclass);
        CComPtr<D> source = NewDrawing(coclass);
        ChangeBase(source);
        ChangeDrawing(source);
        EXPECT_EQ(source->put_LineColor(0x336699), S_OK);
        EXPECT_EQ(source->put_LineStyle(voLineStyleDotted), S_OK);
        CComPtr<IXMLDOMElement> saved = Saved(source);
        const struct {
            const wchar_t* element;
            const wchar_t* text;
        } texts[] = {{L"EndSectionName", L"GroupFooterSection1"}, {L"ExtendToBottomOfSection", L"true"},
                     {L"LineThickness", L"40"}, {L"Right", L"5000"}, {L"Bottom", L"700"}};
        for (const auto& t : texts) EXPECT_EQ(ChildText(saved, t.element), t.text) << Narrow(t.element);
        // No style or colour of its own: they stand in the border.
        for (const wchar_t* absent : {L"LineStyle", L"LineColor", L"FillColor"})
            EXPECT_EQ(ChildText(saved, absent), L"(missing)");
        // The colour is written as a decimal number: 0x336699 is 51 * 65536 + 102 * 256 + 153 =
        // 3368601.
        EXPECT_EQ(ChildText(Children(saved, L"Border")[0], L"BorderColor"), L"3368601");

        // The third object is filled by a SAX round trip from the one loaded over DOM, so it holds
        // what survives both paths in turn.
        CComPtr<D> dom = NewDrawing(coclass), sax = NewDrawing(coclass), across = NewDrawing(coclass);
        ASSERT_EQ(DomRoundTrip(source, dom), S_OK);
        ASSERT_EQ(SaxRoundTrip(source, sax), S_OK);
        ASSERT_EQ(SaxRoundTrip(dom, across), S_OK);
        for (D* o : {dom.p, sax.p, across.p}) {
            EXPECT_TRUE(Equal<D>(o, source));
            EXPECT_EQ(DrawingValuesOf(o), DrawingValuesOf(source));
            OLE_COLOR color = 0;
            EXPECT_EQ(o->get_LineColor(&color), S_OK);
            EXPECT_EQ(color, 0x336699u);
            VoLineStyleEnum style{};
            EXPECT_EQ(o->get_LineStyle(&style), S_OK);
            EXPECT_EQ(style, voLineStyleDotted);
        }
        // A DOM load without them sets the drawing members to empty; the SAX path keeps them.
        ASSERT_EQ(LoadFromText(dom, L"<Root/>"), S_OK);
        // Empty is not the same as new: the thickness falls to 0, not to the default 20, and the
        // name becomes an empty string, not NULL.
        EXPECT_EQ(DrawingValuesOf(dom), (DrawingValues{L"", VARIANT_FALSE, 0, 0, 0}));
        ASSERT_EQ(SaxLoad(SaxDocument(ClassNamed(coclass).className, L"<Right>9</Right>"), sax), S_OK);
        // The SAX object equalled the source before this load, so the source's values with the one
        // arriving member replaced are what it must hold now.
        DrawingValues kept = DrawingValuesOf(source);
        kept.right = 9;
        EXPECT_EQ(DrawingValuesOf(sax), kept);
    }
}

}  // namespace
}  // namespace reportobjects_test
