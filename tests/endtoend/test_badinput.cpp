// Bad report files: malformed XML, values of the wrong kind, classes that cannot be made, deep in
// the tree or at its top. Each answers a failure code (or is read as the model reads it), never a
// crash, and leaves a document that still saves and takes a good file afterwards.
#include <string>

#include "endtoend_support.h"
#include "persist/saxpersist.h"

namespace endtoend {
namespace {

// A section format inside a whole layout, in the DOM form; format holds its children.
std::wstring DomWithSectionFormat(const std::wstring& format) {
    return L"<ReportDocument><ReportDefinition xsi:type=\"VireoRuvozov.ReportDefinition\">"
           L"<Areas xsi:type=\"VireoRuvozov.Areas\"><Area xsi:type=\"VireoRuvozov.Area\">"
           L"<Sections xsi:type=\"VireoRuvozov.Sections\"><Section xsi:type=\"VireoRuvozov.Section\">"
           L"<Name>Details</Name><Format xsi:type=\"VireoRuvozov.SectionFormat\">" +
           format + L"</Format></Section></Sections></Area></Areas></ReportDefinition></ReportDocument>";
}

// The same in the SAX form.
std::wstring SaxWithSectionFormat(const std::wstring& format) {
    return L"<Root type=\"VireoRuvozov.ReportDocument\" version=\"2\" id=\"1\">"
           L"<ReportDefinition type=\"VireoRuvozov.ReportDefinition\" version=\"2\" id=\"2\">"
           L"<Areas type=\"VireoRuvozov.Areas\" version=\"2\" id=\"3\">"
           L"<Area type=\"VireoRuvozov.Area\" version=\"2\" id=\"4\">"
           L"<Sections type=\"VireoRuvozov.Sections\" version=\"2\" id=\"5\">"
           L"<Section type=\"VireoRuvozov.Section\" version=\"2\" id=\"6\"><Name>Details</Name>"
           L"<Format type=\"VireoRuvozov.SectionFormat\" version=\"2\" id=\"7\">" +
           format + L"</Format></Section></Sections></Area></Areas></ReportDefinition></Root>";
}

std::wstring Nested(int depth) {
    std::wstring xml;
    for (int i = 0; i < depth; ++i) xml += L"<ReportDefinition>";
    for (int i = 0; i < depth; ++i) xml += L"</ReportDefinition>";
    return xml;
}

struct BadInput {
    const char* name;
    Path path;
    std::wstring xml;
    HRESULT expected;
};

const BadInput kBadInputs[] = {
    // DOM path
    {"DomUnclosedElement", Path::Dom, L"<ReportDocument><Name>Orders</ReportDocument>", XML_E(0)},
    {"DomEmptyText", Path::Dom, L"", XML_E_EMPTY_DOCUMENT},
    {"DomTwoRoots", Path::Dom, L"<ReportDocument/><ReportDocument/>", XML_E_MULTIPLE_ROOTS},
    {"DomOneCharacterAfterTheRoot", Path::Dom, L"<ReportDocument/>x", XML_E_TEXT_AT_TOP_LEVEL},
    {"DomNestedTooDeep", Path::Dom, L"<ReportDocument>" + Nested(300) + L"</ReportDocument>", XML_E(0)},
    {"DomVersionNotANumber", Path::Dom, L"<ReportDocument><MajorVersion>thirteen</MajorVersion></ReportDocument>",
     DISP_E_TYPEMISMATCH},
    {"DomVersionOutOfRange", Path::Dom, L"<ReportDocument><MinorVersion>99999999999</MinorVersion></ReportDocument>",
     DISP_E_OVERFLOW},
    {"DomTimestampOfNoType", Path::Dom,
     L"<ReportDocument><Timestamp VariantType=\"Bogus\">1</Timestamp></ReportDocument>", E_UNEXPECTED},
    {"DomColourNotANumberDeepInTheLayout", Path::Dom, DomWithSectionFormat(L"<BackColor>red</BackColor>"),
     DISP_E_TYPEMISMATCH},
    {"DomChildOfAnUnknownClass", Path::Dom,
     L"<ReportDocument><ReportDefinition xsi:type=\"VireoRuvozov.NoSuchClass\"/></ReportDocument>", CO_E_CLASSSTRING},
    {"DomChildOfAClassOutsideTheModel", Path::Dom,
     L"<ReportDocument><ReportDefinition xsi:type=\"Other.Program\"/></ReportDocument>", CO_E_CLASSSTRING},
    // SAX path
    {"SaxUnclosedElement", Path::Sax, L"<Root type=\"VireoRuvozov.ReportDocument\"><Name>Orders</Root>", XML_E(0)},
    {"SaxEmptyText", Path::Sax, L"", XML_E_EMPTY_DOCUMENT},
    {"SaxOneCharacterAfterTheRoot", Path::Sax, L"<Root type=\"VireoRuvozov.ReportDocument\" id=\"1\"/>x",
     XML_E_TEXT_AT_TOP_LEVEL},
    {"SaxVersionNotANumber", Path::Sax,
     L"<Root type=\"VireoRuvozov.ReportDocument\"><MajorVersion>thirteen</MajorVersion></Root>", SAX_E_BADVALUE},
    {"SaxColourNotANumberDeepInTheLayout", Path::Sax, SaxWithSectionFormat(L"<BackColor>red</BackColor>"),
     SAX_E_BADVALUE},
    {"SaxSwitchNotABoolean", Path::Sax, SaxWithSectionFormat(L"<Suppress>perhaps</Suppress>"), SAX_E_BADVALUE},
    {"SaxChildWithoutClass", Path::Sax,
     L"<Root type=\"VireoRuvozov.ReportDocument\"><ReportDefinition id=\"2\"/></Root>", SAX_E_NOTYPE},
    {"SaxChildOfAnUnknownClass", Path::Sax,
     L"<Root type=\"VireoRuvozov.ReportDocument\"><ReportDefinition type=\"VireoRuvozov.NoSuchClass\" id=\"2\"/></Root>",
     CLASS_E_CLASSNOTAVAILABLE},
    {"SaxReferenceToNothing", Path::Sax,
     L"<Root type=\"VireoRuvozov.ReportDocument\" id=\"1\"><ReportDefinition ref=\"9\"/></Root>", SAX_E_BADREFERENCE},
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class BadInputTest : public EndToEndTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, AnswersAFailureAndLeavesAUsableDocument) {
    const BadInput& c = GetParam();
    CComPtr<ITVOReportDocument> document = NewDocument();
    ASSERT_TRUE(document);
    HRESULT hr = Load(c.path, c.xml, document);
    if (c.expected == XML_E(0)) {
        // Malformed text: one of the parser's codes.
        EXPECT_TRUE(FAILED(hr) && (uint32_t(hr) & 0xFFFFFF00u) == (uint32_t(XML_E(0)) & 0xFFFFFF00u))
            << std::hex << uint32_t(hr);
    } else {
        EXPECT_EQ(hr, c.expected) << std::hex << uint32_t(hr) << " " << LastErrorText();
    }
    // The document still answers, saves along both paths, and takes a good file.
    for (Path path : {Path::Dom, Path::Sax}) EXPECT_FALSE(Save(path, document).empty());
    CComPtr<ITVOReportDocument> sample = Build(kDocuments[1]);
    ASSERT_TRUE(sample);
    ASSERT_EQ(Load(c.path, Save(c.path, sample), document), S_OK) << LastErrorText();
    EXPECT_TRUE(Equal(document, sample));
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// Input that is odd but well-formed is read as the model reads it, without failing.
TEST_F(EndToEndTest, OddButWellFormedInputIsReadAsTheModelReadsIt) {
    struct Odd {
        const char* name;
        std::wstring xml;
        std::function<void(ITVOReportDocument*)> check;
    };
    const Odd kOdd[] = {
        // A child of another class than its member's: left empty, created afresh on the next get.
        {"ChildOfTheWrongClass",
         L"<ReportDocument><ReportDefinition xsi:type=\"VireoRuvozov.ReportOptions\"/></ReportDocument>",
         [](ITVOReportDocument* d) {
             CComPtr<ITVOReportDefinition> definition;
             ASSERT_EQ(d->get_ReportDefinition(&definition), S_OK);
             CComPtr<ITVOArea> area;
             EXPECT_EQ(definition->get_ReportHeaderArea(&area), S_FALSE);
         }},
        // Elements that the document does not know are passed over.
        {"UnknownElements", L"<ReportDocument><Colour>blue</Colour><MajorVersion>4</MajorVersion></ReportDocument>",
         [](ITVOReportDocument* d) {
             LONG major = 0;
             EXPECT_EQ(d->get_MajorVersion(&major), S_OK);
             EXPECT_EQ(major, 4);
         }},
        // A switch whose text is not "true" loads false; an orientation that is no tag keeps its value.
        {"UnmatchedSwitchAndOrientation", DomWithSectionFormat(L"<KeepTogether>yes</KeepTogether><PageOrientation>sideways</PageOrientation>"),
         [](ITVOReportDocument* d) {
             CComPtr<ITVOSectionFormat> format = SectionFormat(d, L"details");
             ASSERT_TRUE(format);
             VARIANT_BOOL keep = VARIANT_TRUE;
             VoPaperOrientationEnum orientation = voPaperOrientationLandscape;
             EXPECT_EQ(format->get_EnableKeepTogether(&keep), S_OK);
             EXPECT_EQ(format->get_PageOrientation(&orientation), S_OK);
             EXPECT_EQ(keep, VARIANT_FALSE);
             EXPECT_EQ(orientation, voPaperOrientationDefault);
         }},
    };
    for (const Odd& c : kOdd) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOReportDocument> document = NewDocument();
        ASSERT_TRUE(document);
        ASSERT_EQ(Load(Path::Dom, c.xml, document), S_OK) << LastErrorText();
        c.check(document);
    }
}

}  // namespace
}  // namespace endtoend
