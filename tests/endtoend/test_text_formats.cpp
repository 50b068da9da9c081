// The text and cross-tab formats as a client uses them: populated objects built through COM,
// carried along every road of the two persistence paths and across them, cloned deep and
// shallow, and compared, each road giving back the texts it started from.
#include "endtoend_support.h"

namespace endtoend {
namespace {

// Brings each builder's own interface down to the one pointer type that FormatCase can hold. Null
// goes through as null without a failure of its own, since the step that lost the object has
// already recorded one. QueryInterface adds the reference the result owns, so the caller may let
// its typed pointer go.
CComPtr<ITVOObject> AsObject(IUnknown* p) {
    CComPtr<ITVOObject> object;
    if (p) {
        EXPECT_EQ(p->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object)), S_OK);
    }
    return object;
}

// A failed creation is recorded with EXPECT, as gtest's ASSERT macros cannot be used in a function
// that returns a value. The caller then gets null, which is why the builders test the pointer
// before they call a setter.
template <class I>
CComPtr<I> New(REFCLSID clsid) {
    CComPtr<I> p;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&p)), S_OK);
    return p;
}

CComPtr<ITVOObject> IndentAndSpacing() {
    CComPtr<ITVOIndentAndSpacingFormat> f = New<ITVOIndentAndSpacingFormat>(CLSID_IndentAndSpacingFormat);
    if (!f) return nullptr;
    // The first line's indent is negative but smaller than the left one: -288 + 576 = 288, so the
    // sum stays above zero.
    EXPECT_EQ(f->put_FirstLineIndent(-288), S_OK);
    EXPECT_EQ(f->put_LeftIndent(576), S_OK);
    EXPECT_EQ(f->put_RightIndent(144), S_OK);
    EXPECT_EQ(f->put_LineSpacingType(voLineSpacingTypeExact), S_OK);
    // 12.75 is exact in binary, so a text that differs after a trip cannot be blamed on rounding
    // of the input.
    EXPECT_EQ(f->put_LineSpacing(12.75), S_OK);
    return AsObject(f);
}

CComPtr<ITVOObject> TextObjectFormat() {
    CComPtr<ITVOTextObjectFormat> f = New<ITVOTextObjectFormat>(CLSID_TextObjectFormat);
    if (!f) return nullptr;
    EXPECT_EQ(f->put_EnableSuppressIfDuplicated(VARIANT_TRUE), S_OK);
    EXPECT_EQ(f->put_EnableSuppressEmbedBlankLines(VARIANT_FALSE), S_OK);
    return AsObject(f);
}

CComPtr<ITVOObject> TabStops() {
    CComPtr<ITVOTabStops> stops = New<ITVOTabStops>(CLSID_TabStops);
    if (!stops) return nullptr;
    // The offsets are not in ascending order and one is negative. A load that put the stops in
    // another order than Add did, or lost the sign of -360, would change the saved text.
    const LONG kStops[][2] = {{720, voAlignmentLeft}, {2880, voAlignmentDecimal}, {-360, voAlignmentRight}};
    for (const auto& s : kStops) {
        CComPtr<ITVOTabStop> stop = New<ITVOTabStop>(CLSID_TabStop);
        if (!stop) return nullptr;
        EXPECT_EQ(stop->put_XOffset(s[0]), S_OK);
        EXPECT_EQ(stop->put_Alignment(VoAlignmentEnum(s[1])), S_OK);
        EXPECT_EQ(stops->Add(stop), S_OK);
    }
    return AsObject(stops);
}

CComPtr<ITVOObject> CrossTabFormat() {
    CComPtr<ITVOCrossTabFormat> f = New<ITVOCrossTabFormat>(CLSID_CrossTabFormat);
    if (!f) return nullptr;
    CComPtr<ITVOCrossTabStyle> style;
    // The style is the object the format holds, not a copy, so the setters below change the format
    // and nothing has to be put back.
    EXPECT_EQ(f->get_CrossTabStyle(&style), S_OK);
    if (!style) return nullptr;
    EXPECT_EQ(style->put_EnableShowGrid(VARIANT_TRUE), S_OK);
    // The argument is 1 where its neighbours pass VARIANT_TRUE, which is -1. Whatever the setter
    // makes of it has to survive each save and load unchanged.
    EXPECT_EQ(style->put_EnableSuppressEmptyRows(1), S_OK);
    EXPECT_EQ(style->put_EnableRepeatRowLabels(VARIANT_TRUE), S_OK);
    EXPECT_EQ(style->put_RowGrandTotalColor(0x00C0FFEE), S_OK);
    // The top bit is set: read as a signed 32-bit number this is -2147483640. The colour must come
    // back from the text with the same bits.
    EXPECT_EQ(style->put_ColumnGrandTotalColor(0x80000008), S_OK);
    return AsObject(f);
}

// A format whose indents and spacing only a load can give (the setters refuse them).
CComPtr<ITVOObject> LoadedIndentAndSpacing() {
    CComPtr<ITVOIndentAndSpacingFormat> f = New<ITVOIndentAndSpacingFormat>(CLSID_IndentAndSpacingFormat);
    if (!f) return nullptr;
    const std::wstring xml =
        L"<Format xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        L"xsi:type=\"VireoRuvozov.IndentAndSpacingFormat\" version=\"2\"><FirstLineIndent>10</FirstLineIndent>"
        L"<LeftIndent>-720</LeftIndent><RightIndent>-30</RightIndent><LineSpacingType>Multiple</LineSpacingType>"
        L"<LineSpacing>-1.5</LineSpacing></Format>";
    CComPtr<PersistObjectFactory> factory;
    EXPECT_EQ(CreateClassFactory(&factory), S_OK);
    // Only DOM reads this literal. The SAX path meets the same values later, when the tests save
    // this object and load it again.
    EXPECT_EQ(DomLoad(f, xml, factory), S_OK) << LastErrorText();
    return AsObject(f);
}

// The clsid must name the class that build creates, because the text comes from the built object
// while the object that loads it is created from the clsid. Two entries share one clsid and differ
// in their values, so the name is what tells them apart in a trace.
struct FormatCase {
    const char* name;
    CLSID clsid;
    // A function rather than an object: nothing is created during static initialisation, and each
    // call gives a new object that no other test or round has touched.
    CComPtr<ITVOObject> (*build)();
};
const FormatCase kFormats[] = {
    {"IndentAndSpacingFormat", CLSID_IndentAndSpacingFormat, &IndentAndSpacing},
    {"TextObjectFormat", CLSID_TextObjectFormat, &TextObjectFormat},
    {"TabStops", CLSID_TabStops, &TabStops},
    {"CrossTabFormat", CLSID_CrossTabFormat, &CrossTabFormat},
    {"LoadedIndentAndSpacingFormat", CLSID_IndentAndSpacingFormat, &LoadedIndentAndSpacing},
};

class TextFormatsEndToEnd : public EndToEndTest {
protected:
    CComPtr<ITVOObject> Fresh(const FormatCase& c) {
        CComPtr<ITVOObject> object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOObject,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
        return object;
    }
    // A new object of the case's class loaded from xml along path.
    CComPtr<ITVOObject> LoadedFrom(const FormatCase& c, Path path, const std::wstring& xml) {
        // A failed load is recorded, yet the object is still returned. A caller's check for null
        // therefore catches a failed creation only, and a half-loaded object shows up in the
        // comparisons that follow.
        CComPtr<ITVOObject> object = Fresh(c);
        if (object) {
            EXPECT_EQ(Load(path, xml, object), S_OK) << PathName(path) << " load: " << LastErrorText();
        }
        return object;
    }
    static bool Same(ITVOObject* a, ITVOObject* b) {
        // Starting from VARIANT_FALSE makes a failed Equals count as different. The first argument
        // is called through, so it must not be null.
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(a->Equals(b, &equal), S_OK) << LastErrorText();
        return equal == VARIANT_TRUE;
    }
};

TEST_F(TextFormatsEndToEnd, EveryRoadGivesBackTheTextsAndAnEqualObject) {
    for (const FormatCase& c : kFormats) {
        for (const Road& road : kRoads) {
            SCOPED_TRACE(std::string(c.name) + ", " + road.name);
            CComPtr<ITVOObject> original = c.build();
            ASSERT_TRUE(original);
            // Both texts are taken before the first leg, so they describe the built object and not
            // something that has already travelled.
            const std::wstring domText = Save(Path::Dom, original);
            const std::wstring saxText = Save(Path::Sax, original);
            CComPtr<ITVOObject> current = original;
            for (Path leg : road.legs) {
                // The save runs on the old object before the assignment replaces it. On a road of
                // DOM then SAX, the SAX text is written from what the DOM load gave, so a loss on
                // an early leg is carried to the end.
                current = LoadedFrom(c, leg, Save(leg, current));
                ASSERT_TRUE(current);
                // Each leg is compared with the original rather than with the leg before, in both
                // directions, since an Equals that looked at one side's values only could pass one
                // way.
                EXPECT_TRUE(Same(current, original));
                EXPECT_TRUE(Same(original, current));
            }
            // Both texts are checked whatever the last leg was, so a value that one path drops is
            // also seen in the other path's text.
            EXPECT_SAME_TEXT(Save(Path::Dom, current), domText);
            EXPECT_SAME_TEXT(Save(Path::Sax, current), saxText);
        }
    }
}

// What travelled clones deep and shallow into objects that save the same texts and equal it; a
// clone loaded back along the other path equals it too.
TEST_F(TextFormatsEndToEnd, ClonesOfWhatTravelledSaveTheSameTextsAndEqualIt) {
    for (const FormatCase& c : kFormats) {
        for (Path path : {Path::Dom, Path::Sax}) {
            SCOPED_TRACE(std::string(c.name) + ", " + PathName(path));
            CComPtr<ITVOObject> original = c.build();
            ASSERT_TRUE(original);
            CComPtr<ITVOObject> travelled = LoadedFrom(c, path, Save(path, original));
            ASSERT_TRUE(travelled);
            for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
                CComPtr<ITVOObject> clone;
                ASSERT_EQ(travelled->Clone(deep, &clone), S_OK) << LastErrorText();
                ASSERT_TRUE(clone);
                EXPECT_TRUE(Same(clone, travelled));
                EXPECT_TRUE(Same(clone, original));
                EXPECT_SAME_TEXT(Save(Path::Dom, clone), Save(Path::Dom, original));
                EXPECT_SAME_TEXT(Save(Path::Sax, clone), Save(Path::Sax, original));
                // The clone goes back along the path its source did not take: with path DOM it is
                // saved and loaded by SAX, so the result has crossed both.
                const Path other = path == Path::Dom ? Path::Sax : Path::Dom;
                CComPtr<ITVOObject> across = LoadedFrom(c, other, Save(other, clone));
                ASSERT_TRUE(across);
                EXPECT_TRUE(Same(across, original));
            }
            // A copy onto a fresh object of the class is equal as well.
            CComPtr<ITVOObject> target = Fresh(c);
            ASSERT_EQ(travelled->CopyTo(target, VARIANT_TRUE), S_OK) << LastErrorText();
            EXPECT_TRUE(Same(target, original));
        }
    }
}

// A deep clone of a cross-tab format owns its style, a shallow one shares it; tab stops alike.
TEST_F(TextFormatsEndToEnd, ShallowClonesShareTheChildrenDeepClonesOwnThem) {
    CComPtr<ITVOObject> formatObject = CrossTabFormat(), stopsObject = TabStops();
    ASSERT_TRUE(formatObject && stopsObject);
    CComQIPtr<ITVOCrossTabFormat> format(formatObject);
    CComQIPtr<ITVOTabStops> stops(stopsObject);
    ASSERT_TRUE(format && stops);
    // These two children are held for the whole test, as the identity checks below need the
    // originals alive to compare against.
    CComPtr<ITVOCrossTabStyle> style;
    ASSERT_EQ(format->get_CrossTabStyle(&style), S_OK);
    CComPtr<ITVOTabStop> firstStop;
    ASSERT_EQ(stops->get_Item(0, &firstStop), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVOCrossTabFormat> formatClone;
        ASSERT_EQ(format->Clone(deep, &formatClone), S_OK);
        CComPtr<ITVOCrossTabStyle> cloneStyle;
        ASSERT_EQ(formatClone->get_CrossTabStyle(&cloneStyle), S_OK);
        // IsEqualObject compares COM identity, not content. VARIANT_TRUE is -1, so !deep is false
        // and the styles must be two objects; VARIANT_FALSE is 0, so !deep is true and they must
        // be one.
        EXPECT_EQ(cloneStyle.IsEqualObject(style), !deep);
        CComPtr<ITVOTabStops> stopsClone;
        ASSERT_EQ(stops->Clone(deep, &stopsClone), S_OK);
        CComPtr<ITVOTabStop> cloneStop;
        ASSERT_EQ(stopsClone->get_Item(0, &cloneStop), S_OK);
        EXPECT_EQ(cloneStop.IsEqualObject(firstStop), !deep);
    }
}

}  // namespace
}  // namespace endtoend
