// Deep and shallow clones of whole documents: equal to their source, sharing its children or
// holding their own, and telling a later change apart accordingly.
#include "endtoend_support.h"

namespace endtoend {
namespace {

struct CloneCase {
    const char* name;
    VARIANT_BOOL deep;
    bool sharesChildren;
};
const CloneCase kClones[] = {
    {"deep", VARIANT_TRUE, false},
    {"shallow", VARIANT_FALSE, true},
};

// Documents with a layout, so that a section can be changed through the clone.
struct LayoutCase {
    const char* name;
    std::function<HRESULT(ITVOReportDocument**)> build;
    const wchar_t* section;
};
const LayoutCase kLayouts[] = {
    {"Sample", [](ITVOReportDocument** d) { return BuildSampleReport(d); }, L"DetailSection2"},
    {"SixtySections", [](ITVOReportDocument** d) { return BuildGeneratedReport(60, d); }, L"Section42"},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Clone : public EndToEndTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    CComPtr<ITVOReportDocument> CloneOf(ITVOReportDocument* document, VARIANT_BOOL deep) {
        CComPtr<ITVODocument> clone;
        EXPECT_EQ(document->Clone(deep, &clone), S_OK) << LastErrorText();
        CComQIPtr<ITVOReportDocument> copy(clone);
        return CComPtr<ITVOReportDocument>(copy);
    }
};

template <class D, class I>
bool SameObject(ITVOReportDocument* a, ITVOReportDocument* b, HRESULT (STDMETHODCALLTYPE D::*get)(I**)) {
    CComPtr<I> x, y;
    EXPECT_EQ((a->*get)(&x), S_OK);
    EXPECT_EQ((b->*get)(&y), S_OK);
    return x && x.IsEqualObject(y);
}

TEST_P(Clone, EqualsItsSourceAndSavesAsTheSameText) {
    CComPtr<ITVOReportDocument> source = Build({GetParam().name, GetParam().build});
    ASSERT_TRUE(source);
    for (const CloneCase& c : kClones) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOReportDocument> clone = CloneOf(source, c.deep);
        ASSERT_TRUE(clone);
        EXPECT_FALSE(clone.IsEqualObject(source));
        EXPECT_SAME_TEXT(Save(Path::Dom, clone), Save(Path::Dom, source));
        EXPECT_SAME_TEXT(Save(Path::Sax, clone), Save(Path::Sax, source));
        EXPECT_TRUE(Equal(clone, source));
        EXPECT_TRUE(Equal(source, clone));
        EXPECT_EQ(SameObject(clone, source, &ITVOReportDocument::get_ReportDefinition), c.sharesChildren);
        EXPECT_EQ(SameObject(clone, source, &ITVOReportDocument::get_PrintOptions), c.sharesChildren);
        EXPECT_EQ(SameObject(clone, source, &ITVOReportDocument::get_ReportOptions), c.sharesChildren);
        EXPECT_EQ(SameObject(clone, source, &ITVOReportDocument::get_Database), c.sharesChildren);
        // A deep clone rebuilds its data definition; a shallow one shares it.
        EXPECT_EQ(SameObject(clone, source, &ITVOReportDocument::get_DataDefinition), c.sharesChildren);
    }
}

// A section changed through the clone: a shallow clone shares the section, so the source shows
// the change and both still compare equal; a deep clone keeps it to itself.
TEST_P(Clone, AChangeThroughTheCloneReachesTheSourceOnlyWhenShared) {
    for (const CloneCase& c : kClones) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOReportDocument> source = Build({GetParam().name, GetParam().build});
        ASSERT_TRUE(source);
        CComPtr<ITVOReportDocument> clone = CloneOf(source, c.deep);
        ASSERT_TRUE(clone);
        CComPtr<ITVOSectionFormat> format = SectionFormat(clone, GetParam().section);
        ASSERT_TRUE(format);
        ASSERT_EQ(format->put_BackgroundColor(0x00123456), S_OK);
        ASSERT_EQ(format->put_EnableUnderlaySection(VARIANT_TRUE), S_OK);

        CComPtr<ITVOSectionFormat> sourceFormat = SectionFormat(source, GetParam().section);
        ASSERT_TRUE(sourceFormat);
        OLE_COLOR color = 0;
        EXPECT_EQ(sourceFormat->get_BackgroundColor(&color), S_OK);
        EXPECT_EQ(color == 0x00123456, c.sharesChildren);
        EXPECT_EQ(Equal(clone, source), c.sharesChildren);
        EXPECT_EQ(Equal(source, clone), c.sharesChildren);
    }
}

// Clones of clones and clones of loaded documents stay equal to the first source. (Their text may
// hold more than the source's: a deep copy creates the empty children it re-binds into.)
TEST_P(Clone, ClonesOfLoadedDocumentsAndOfClonesStayEqual) {
    CComPtr<ITVOReportDocument> source = Build({GetParam().name, GetParam().build});
    ASSERT_TRUE(source);
    for (Path path : {Path::Dom, Path::Sax}) {
        SCOPED_TRACE(PathName(path));
        CComPtr<ITVOReportDocument> loaded = Loaded(path, Save(path, source));
        ASSERT_TRUE(loaded);
        CComPtr<ITVOReportDocument> deep = CloneOf(loaded, VARIANT_TRUE);
        ASSERT_TRUE(deep);
        CComPtr<ITVOReportDocument> shallowOfDeep = CloneOf(deep, VARIANT_FALSE);
        ASSERT_TRUE(shallowOfDeep);
        CComPtr<ITVOReportDocument> deepOfDeep = CloneOf(deep, VARIANT_TRUE);
        ASSERT_TRUE(deepOfDeep);
        EXPECT_TRUE(Equal(shallowOfDeep, source));
        EXPECT_TRUE(Equal(deepOfDeep, source));
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, Clone, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A new document has no data definition to re-bind: it clones deep as well as shallow.
TEST_F(EndToEndTest, ANewDocumentClonesDeepAndShallow) {
    CComPtr<ITVOReportDocument> source = NewDocument();
    ASSERT_TRUE(source);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVODocument> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK) << LastErrorText();
        CComQIPtr<ITVOReportDocument> copy(clone);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(Equal(copy, source));
        EXPECT_SAME_TEXT(Save(Path::Dom, copy), Save(Path::Dom, source));
    }
}

}  // namespace
}  // namespace endtoend
