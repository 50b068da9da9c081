// The text objects and the subreport of the sample's group headers: carried along every road of
// both paths and across them with their plain text, paragraphs and links, cloned deep and
// shallow and compared; and a request's change of one text element, told apart and kept.
#include "endtoend_support.h"

namespace endtoend {
namespace {

class TextObjectsTest : public EndToEndTest {
protected:
    // The result is null both when no object has the name and when the object found lacks the
    // interface I. A failed lookup is recorded here, but a missing interface is not, so the caller
    // has to check.
    template <class I>
    static CComPtr<I> ObjectOf(ITVOReportDocument* document, const wchar_t* name) {
        CComPtr<ITVOReportDefinition> definition;
        EXPECT_EQ(document->get_ReportDefinition(&definition), S_OK);
        CComPtr<ITVOReportObject> object;
        if (definition) {
            EXPECT_EQ(definition->FindObjectByName(CComBSTR(name), &object), S_OK) << Narrow(name);
        }
        return CComQIPtr<I>(object);
    }
    static std::wstring TextOf(ITVOTextObject* text) {
        CComBSTR s;
        EXPECT_EQ(text->get_Text(&s), S_OK);
        // The marker keeps a null string apart from an empty one, which would otherwise both
        // become an empty wstring. Taking the length from the BSTR keeps any embedded null
        // characters.
        return s.m_str ? std::wstring(s.m_str, s.Length()) : L"(null)";
    }
    // Writes each link as main=sub/parameter in index order, so comparing the vectors checks order
    // and number as well as names. A link without a parameter ends in /(null).
    static std::vector<std::wstring> LinksOf(ITVOSubreportObject* subreport) {
        std::vector<std::wstring> names;
        CComPtr<ITVOSubreportLinks> links;
        EXPECT_EQ(subreport->get_SubreportLinks(&links), S_OK);
        LONG count = 0;
        EXPECT_EQ(links->get_Count(&count), S_OK);
        for (LONG i = 0; i < count; ++i) {
            CComPtr<ITVOSubreportLink> link;
            EXPECT_EQ(links->get_Item(i, &link), S_OK);
            CComBSTR main, sub, parameter;
            EXPECT_EQ(link->get_MainReportFieldName(&main), S_OK);
            EXPECT_EQ(link->get_SubreportFieldName(&sub), S_OK);
            EXPECT_EQ(link->get_LinkedParameterName(&parameter), S_OK);
            names.push_back(std::wstring(main) + L"=" + std::wstring(sub) + L"/" +
                            (parameter.m_str ? std::wstring(parameter) : L"(null)"));
        }
        return names;
    }
    static void ExpectTheSampleTexts(ITVOReportDocument* document) {
        CComPtr<ITVOTextObject> heading = ObjectOf<ITVOTextObject>(document, L"RegionHeading");
        CComPtr<ITVOFieldHeadingObject> amount = ObjectOf<ITVOFieldHeadingObject>(document, L"AmountHeading");
        CComPtr<ITVOSubreportObject> subreport = ObjectOf<ITVOSubreportObject>(document, L"CustomerOrders");
        // A failed ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_TRUE(heading && amount && subreport);
        EXPECT_EQ(TextOf(heading), L"Region: {Orders.Region}\nOrders:Count({Orders.ID}, {Orders.Region})\nby customer");
        EXPECT_EQ(TextOf(amount), L"Amount");
        CComBSTR field;
        EXPECT_EQ(amount->get_FieldObjectName(&field), S_OK);
        EXPECT_STREQ(field, L"OrderAmount");
        // The second link has no parameter name, and that must come back as null and not as an
        // empty string.
        EXPECT_EQ(LinksOf(subreport), (std::vector<std::wstring>{L"{Orders.CustomerID}={Customers.ID}/CustomerID",
                                                                  L"{Orders.Region}={Customers.Region}/(null)"}));
        // The heading's font colour is its first paragraph's, which is its first element's.
        CComPtr<ITVOFontColor> color;
        EXPECT_EQ(heading->get_FontColor(&color), S_OK);
        CComPtr<ITVOFont> font;
        EXPECT_EQ(color->get_Font(&font), S_OK);
        // Starts as false, so a getter that leaves it untouched cannot pass for bold.
        VARIANT_BOOL bold = VARIANT_FALSE;
        EXPECT_EQ(font->get_Bold(&bold), S_OK);
        EXPECT_EQ(bold, VARIANT_TRUE);
    }
};

TEST_F(TextObjectsTest, EveryRoadKeepsTheSampleTextsAndLinks) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        CComPtr<ITVOReportDocument> original = Build(kDocuments[1]);
        ASSERT_TRUE(original);
        const std::wstring domText = Save(Path::Dom, original);
        // The expected SAX text is worked out for the road at hand, while the DOM text is taken
        // straight from the built document and must be the same after each road.
        const std::wstring saxText = SaxTextAfter(road, original);
        CComPtr<ITVOReportDocument> current = original;
        for (Path leg : road.legs) {
            current = Loaded(leg, Save(leg, current));
            ASSERT_TRUE(current);
        }
        EXPECT_SAME_TEXT(Save(Path::Dom, current), domText);
        EXPECT_SAME_TEXT(Save(Path::Sax, current), saxText);
        ExpectTheSampleTexts(current);
        // Equality comes last because a comparison can give both documents identifier bags they
        // lack, which could alter the texts checked above.
        EXPECT_TRUE(Equal(current, original));
    }
}

TEST_F(TextObjectsTest, ClonesOfTheSampleCopyOrShareTheParagraphsAndLinks) {
    CComPtr<ITVOReportDocument> source = Build(kDocuments[1]);
    ASSERT_TRUE(source);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVOReportDocument> clone = CloneOf(source, deep);
        ASSERT_TRUE(clone);
        ExpectTheSampleTexts(clone);
        CComPtr<ITVOParagraphs> a, b;
        EXPECT_EQ(ObjectOf<ITVOTextObject>(clone, L"RegionHeading")->get_Paragraphs(&a), S_OK);
        EXPECT_EQ(ObjectOf<ITVOTextObject>(source, L"RegionHeading")->get_Paragraphs(&b), S_OK);
        // A shallow clone must hand out the very same paragraphs object, a deep one its own. The
        // links below follow the same rule.
        EXPECT_EQ(a.IsEqualObject(b), deep == VARIANT_FALSE);
        CComPtr<ITVOSubreportLinks> l1, l2;
        EXPECT_EQ(ObjectOf<ITVOSubreportObject>(clone, L"CustomerOrders")->get_SubreportLinks(&l1), S_OK);
        EXPECT_EQ(ObjectOf<ITVOSubreportObject>(source, L"CustomerOrders")->get_SubreportLinks(&l2), S_OK);
        EXPECT_EQ(l1.IsEqualObject(l2), deep == VARIANT_FALSE);
        // Both sides are saved now, after the cloning, and not against a text kept from before it,
        // as cloning can add an identifier bag to the source too.
        EXPECT_SAME_TEXT(Save(Path::Dom, clone), Save(Path::Dom, source));
        EXPECT_SAME_TEXT(Save(Path::Sax, clone), Save(Path::Sax, source));
        EXPECT_TRUE(Equal(clone, source));
    }
}

// A request's road: a text element of the loaded sample's heading changed; both paths carry the
// change into the plain text, and the changed document no longer equals the sample.
TEST_F(TextObjectsTest, AChangedTextElementTravelsAndIsToldApart) {
    CComPtr<ITVOReportDocument> sample = Build(kDocuments[1]);
    ASSERT_TRUE(sample);
    // The change is made on a reloaded copy, which shares no objects with the sample, so the
    // sample keeps its old text for the comparison.
    CComPtr<ITVOReportDocument> document = Loaded(Path::Sax, Save(Path::Sax, sample));
    ASSERT_TRUE(document);
    CComPtr<ITVOParagraphs> paragraphs;
    // The name is in lower case here and mixed case elsewhere, so this also relies on the lookup
    // ignoring case.
    ASSERT_EQ(ObjectOf<ITVOTextObject>(document, L"regionheading")->get_Paragraphs(&paragraphs), S_OK);
    CComPtr<ITVOParagraph> last;
    // The heading's plain text has three lines, one for each paragraph, so index 2 is the last:
    // "by customer".
    ASSERT_EQ(paragraphs->get_Item(2, &last), S_OK);
    CComPtr<ITVOParagraphElements> elements;
    ASSERT_EQ(last->get_ParagraphElements(&elements), S_OK);
    CComPtr<ITVOParagraphElement> element;
    ASSERT_EQ(elements->get_Item(0, &element), S_OK);
    ASSERT_EQ(CComQIPtr<ITVOParagraphTextElement>(element)->put_Text(CComBSTR(L"by customer and date")), S_OK);
    // Checked before any save, so the difference must come from the changed element itself and not
    // from a trip.
    EXPECT_FALSE(Equal(document, sample));
    for (Path path : {Path::Dom, Path::Sax}) {
        // Each path starts from the changed document, not from the other path's result, so a
        // failure points to one path.
        CComPtr<ITVOReportDocument> reloaded = Loaded(path, Save(path, document));
        ASSERT_TRUE(reloaded);
        const std::wstring text = TextOf(ObjectOf<ITVOTextObject>(reloaded, L"RegionHeading"));
        // Takes what follows the last line feed, which is the changed paragraph alone. Without a
        // line feed, rfind gives npos, npos + 1 wraps to 0 and the whole text is compared, so a
        // heading that lost its line breaks fails.
        EXPECT_EQ(text.substr(text.rfind(L'\n') + 1), L"by customer and date") << PathName(path);
        EXPECT_TRUE(Equal(reloaded, document)) << PathName(path);
    }
}

}  // namespace
}  // namespace endtoend
