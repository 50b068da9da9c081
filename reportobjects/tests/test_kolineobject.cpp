// The line: its style read from the border side that its direction picks, and written to the
// left and top sides.
#include "reportobjects_test_support.h"

namespace reportobjects_test {
namespace {

using L = ITVOLineObject;
using LineTest = ReportObjectsTest;

CComPtr<L> NewLine() { return LoadedModuleTest::Create<L>(CLSID_LineObject); }

// The getter comes in as a member pointer, so one helper reads whichever of the four sides the
// caller names. The style goes back as a LONG, which lets a value without a constant, such as 99,
// be compared as a plain number.
LONG StyleOf(ITVOBorder* b, HRESULT (STDMETHODCALLTYPE ITVOBorder::*get)(VoLineStyleEnum*)) {
    VoLineStyleEnum style{};
    EXPECT_EQ((b->*get)(&style), S_OK);
    return style;
}

// A vertical line answers the left style and a horizontal one the top style, even if that is 0. A
// slanted line or a point takes the left style unless it is 0, and then the top: 2 and 4 answer 2,
// but 0 and 4 answer 4.
TEST_F(LineTest, TheStyleComesFromTheSideTheDirectionPicks) {
    const struct {
        const char* what;
        LONG left, right, top, bottom;
        LONG leftStyle, topStyle;
        LONG answered;
    } cases[] = {
        {"vertical", 100, 100, 0, 500, 1, 3, 1},
        {"vertical, left style none", 100, 100, 0, 500, 0, 3, 0},
        {"horizontal", 0, 500, 100, 100, 1, 3, 3},
        {"horizontal, top style none", 0, 500, 100, 100, 1, 0, 0},
        {"slanted, left style none", 0, 500, 0, 500, 0, 4, 4},
        {"slanted", 0, 500, 0, 500, 2, 4, 2},
        {"a point, left style none", 7, 7, 7, 7, 0, 4, 4},
        {"a point", 7, 7, 7, 7, 2, 4, 2},
        {"styles without a constant", 0, 5, 0, 5, 0, 99, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<L> line = NewLine();
        EXPECT_EQ(line->put_Left(c.left), S_OK);
        EXPECT_EQ(line->put_Right(c.right), S_OK);
        EXPECT_EQ(line->put_Top(c.top), S_OK);
        EXPECT_EQ(line->put_Bottom(c.bottom), S_OK);
        CComPtr<ITVOBorder> border = BorderOf(line);
        EXPECT_EQ(border->put_LeftLineStyle(VoLineStyleEnum(c.leftStyle)), S_OK);
        EXPECT_EQ(border->put_TopLineStyle(VoLineStyleEnum(c.topStyle)), S_OK);
        // Right and bottom hold the same style in all rows, while the expected answers change with
        // left and top alone.
        EXPECT_EQ(border->put_RightLineStyle(voLineStyleDouble), S_OK);
        EXPECT_EQ(border->put_BottomLineStyle(voLineStyleDouble), S_OK);
        VoLineStyleEnum style{};
        EXPECT_EQ(line->get_LineStyle(&style), S_OK);
        EXPECT_EQ(style, c.answered);
    }
    // A new line answers "no line" and has made its border.
    CComPtr<L> fresh = NewLine();
    // Starting from another style makes the check fail if the getter returns S_OK without writing.
    VoLineStyleEnum style = voLineStyleDashed;
    EXPECT_EQ(fresh->get_LineStyle(&style), S_OK);
    EXPECT_EQ(style, voLineStyleNoLine);
    EXPECT_EQ(ChildType(Saved(fresh), L"Border"), L"VireoRuvozov.Border");
}

TEST_F(LineTest, AStyleIsWrittenToTheLeftAndTopSidesOnly) {
    // The put stores the number without checking its range: 99 has no constant and still arrives
    // on both sides.
    for (LONG put : {2L, 99L, 0L}) {
        CComPtr<L> line = NewLine();
        CComPtr<ITVOBorder> border = BorderOf(line);
        // The dotted right side is set before the put, so it would show an overwrite. The bottom
        // side is left as a new border has it, with no line.
        EXPECT_EQ(border->put_RightLineStyle(voLineStyleDotted), S_OK);
        EXPECT_EQ(line->put_LineStyle(VoLineStyleEnum(put)), S_OK);
        EXPECT_EQ(StyleOf(border, &ITVOBorder::get_LeftLineStyle), put);
        EXPECT_EQ(StyleOf(border, &ITVOBorder::get_TopLineStyle), put);
        EXPECT_EQ(StyleOf(border, &ITVOBorder::get_RightLineStyle), voLineStyleDotted);
        EXPECT_EQ(StyleOf(border, &ITVOBorder::get_BottomLineStyle), voLineStyleNoLine);
    }
}

}  // namespace
}  // namespace reportobjects_test
