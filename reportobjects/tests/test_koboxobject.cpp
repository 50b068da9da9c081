// The box: its line style over the four sides of its border, its fill colour as the border's
// background, and its corner sizes.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using B = ITVOBoxObject;
using BoxTest = ReportObjectsTest;

CComPtr<B> NewBox() { return LoadedModuleTest::Create<B>(CLSID_BoxObject); }

// Reads the four sides through member pointers, so the result is in the order left, right, top,
// bottom. The styles are widened to LONG so that a value outside the enum, such as 99, can be
// compared as a plain number.
std::vector<LONG> StylesOf(ITVOBorder* b) {
    std::vector<LONG> styles;
    for (auto get : {&ITVOBorder::get_LeftLineStyle, &ITVOBorder::get_RightLineStyle, &ITVOBorder::get_TopLineStyle,
                     &ITVOBorder::get_BottomLineStyle}) {
        VoLineStyleEnum style{};
        EXPECT_EQ((b->*get)(&style), S_OK);
        styles.push_back(style);
    }
    return styles;
}

// A put on the box writes all four sides, but a get looks at the left side alone. Changing just
// the left side to dotted therefore changes the box's answer while the other three are still
// double.
TEST_F(BoxTest, TheStyleIsWrittenToEverySideAndReadFromTheLeft) {
    CComPtr<B> box = NewBox();
    EXPECT_EQ(box->put_LineStyle(voLineStyleDouble), S_OK);
    CComPtr<ITVOBorder> border = BorderOf(box);
    EXPECT_EQ(StylesOf(border), (std::vector<LONG>{2, 2, 2, 2}));
    EXPECT_EQ(border->put_LeftLineStyle(voLineStyleDotted), S_OK);
    VoLineStyleEnum style{};
    EXPECT_EQ(box->get_LineStyle(&style), S_OK);
    EXPECT_EQ(style, voLineStyleDotted);
    EXPECT_EQ(border->put_LeftLineStyle(voLineStyleNoLine), S_OK);
    EXPECT_EQ(box->get_LineStyle(&style), S_OK);
    EXPECT_EQ(style, voLineStyleNoLine);
    // The put does no range check: 99 is stored on all four sides as it is.
    EXPECT_EQ(box->put_LineStyle(VoLineStyleEnum(99)), S_OK);
    EXPECT_EQ(StylesOf(border), (std::vector<LONG>{99, 99, 99, 99}));
}

// The box has no colour of its own to answer with: both the get and the put go to the border,
// which is why sharing or losing the border shows up in the fill.
TEST_F(BoxTest, TheFillColourIsTheBordersBackground) {
    CComPtr<B> box = NewBox();
    OLE_COLOR fill = 0;
    EXPECT_EQ(box->get_FillColor(&fill), S_OK);
    EXPECT_EQ(fill, 0xFFFFFFFFu);
    EXPECT_EQ(ChildType(Saved(box), L"Border"), L"VireoRuvozov.Border");
    EXPECT_EQ(box->put_FillColor(0x00C0C0C0), S_OK);
    OLE_COLOR back = 0;
    EXPECT_EQ(BorderOf(box)->get_BackgroundColor(&back), S_OK);
    EXPECT_EQ(back, 0x00C0C0C0u);
    EXPECT_EQ(box->get_FillColor(nullptr), E_POINTER);

    // After a shallow copy the two boxes share one fill; after a deep one they do not.
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<B> other = NewBox();
        ASSERT_EQ(box->CopyTo(other, deep), S_OK);
        EXPECT_EQ(other->put_FillColor(0x00112233), S_OK);
        EXPECT_EQ(box->get_FillColor(&fill), S_OK);
        EXPECT_EQ(fill, deep ? 0x00C0C0C0u : 0x00112233u);
        // Puts the grey back for the next round. In the shallow round the put on the other box
        // also changed this one to 0x00112233, and the deep round expects 0x00C0C0C0.
        EXPECT_EQ(box->put_FillColor(0x00C0C0C0), S_OK);
    }

    // With the border class revoked a new box can still be made, but its fill can be neither read
    // nor written. The failed get leaves the caller's 5 alone. This step comes last because the
    // boxes above need their borders.
    Revoke(CLSID_Border);
    CComPtr<B> bare = NewBox();
    fill = 5;
    EXPECT_TRUE(FAILED(bare->get_FillColor(&fill)));
    EXPECT_EQ(fill, 5u);
    EXPECT_TRUE(FAILED(bare->put_FillColor(1)));
}

TEST_F(BoxTest, CornerSizesArePlainMembersOfBothPaths) {
    CComPtr<B> box = NewBox();
    // Starting from -1 shows that the getters really write the default 0.
    LONG height = -1, width = -1;
    EXPECT_EQ(box->get_CornerEllipseHeight(&height), S_OK);
    EXPECT_EQ(box->get_CornerEllipseWidth(&width), S_OK);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(box->get_CornerEllipseHeight(nullptr), E_POINTER);
    EXPECT_EQ(box->get_CornerEllipseWidth(nullptr), E_POINTER);
    // A negative size is accepted, and has to survive as text and through both loads.
    EXPECT_EQ(box->put_CornerEllipseHeight(-30), S_OK);
    EXPECT_EQ(box->put_CornerEllipseWidth(60), S_OK);
    EXPECT_EQ(box->put_FillColor(0x00FFEEDD), S_OK);
    CComPtr<IXMLDOMElement> saved = Saved(box);
    EXPECT_EQ(ChildText(saved, L"CornerEllipseHeight"), L"-30");
    EXPECT_EQ(ChildText(saved, L"CornerEllipseWidth"), L"60");
    for (const bool dom : {true, false}) {
        CComPtr<B> loaded = NewBox();
        ASSERT_EQ(dom ? DomRoundTrip(box, loaded) : SaxRoundTrip(box, loaded), S_OK);
        EXPECT_TRUE(Equal<B>(loaded, box));
        EXPECT_EQ(loaded->get_CornerEllipseHeight(&height), S_OK);
        EXPECT_EQ(loaded->get_CornerEllipseWidth(&width), S_OK);
        EXPECT_EQ(height, -30);
        EXPECT_EQ(width, 60);
        OLE_COLOR fill = 0;
        EXPECT_EQ(loaded->get_FillColor(&fill), S_OK);
        EXPECT_EQ(fill, 0x00FFEEDDu);
    }
    // Each corner size tells two boxes apart, and goes with a copy.
    for (auto put : {&B::put_CornerEllipseHeight, &B::put_CornerEllipseWidth}) {
        // A fresh copy each round keeps the two sizes apart: the put of 1 differs from both -30
        // and 60, so one changed size alone must make the boxes unequal.
        CComPtr<B> copy = NewBox();
        ASSERT_EQ(box->CopyTo(copy, VARIANT_TRUE), S_OK);
        EXPECT_TRUE(Equal<B>(copy, box));
        EXPECT_EQ((copy.p->*put)(1), S_OK);
        EXPECT_FALSE(Equal<B>(copy, box));
    }
}

}  // namespace
}  // namespace reportobjects_test
