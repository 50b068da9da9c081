// Report objects on the sections of a whole document (stand-in report objects of the document
// tests): carried along every road, found by name across the tree, copied by a deep clone and
// shared by a shallow one.
#include "endtoend_support.h"
#include "fake_report_object.h"

namespace endtoend {
namespace {

struct Placement {
    const wchar_t* section;
    const wchar_t* name;
    LONG left, top, width, height;
};
const Placement kPlacements[] = {
    {L"ReportHeaderSection1", L"Title", 0, 0, 7200, 480},
    {L"PageHeaderSection1", L"PrintDate", 8640, 60, 1800, 240},
    {L"DetailSection1", L"OrderID", 0, 0, 1200, 240},
    {L"DetailSection1", L"Amount", 1440, 0, 1440, 240},
    {L"GroupFooterSection1", L"Subtotal", 1440, 30, 1440, 240},
    {L"ReportFooterSection1", L"GrandTotal", 1440, 60, 1440, 240},
};

std::wstring Lower(const wchar_t* s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = wchar_t(std::towlower(wint_t(c)));
    return out;
}

class ReportObjectsTest : public EndToEndTest {
protected:
    std::vector<tabulon_client::NamedClass> MoreClasses() const override {
        return {{kFakeReportObjectClassName, CLSID_FakeReportObject}};
    }
    void SetUp() override {
        ASSERT_TRUE(m_fakeClass.Registered());
        EndToEndTest::SetUp();
    }
    void TearDown() override {
        EndToEndTest::TearDown();
        EXPECT_EQ(FakeReportObjectsAlive(), 0) << "report objects left alive";
    }

    // The sample with the placements' report objects on its sections.
    CComPtr<ITVOReportDocument> SampleWithObjects() {
        CComPtr<ITVOReportDocument> document = Build(kDocuments[1]);
        if (!document) return document;
        for (const Placement& p : kPlacements) {
            CComPtr<ITVOSection> section = FindSection(document, p.section);
            CComPtr<ITVOReportObjects> objects;
            EXPECT_TRUE(section && section->get_ReportObjects(&objects) == S_OK);
            if (objects) {
                EXPECT_EQ(objects->Add(MakeFakeReportObject(p.name, p.left, p.top, p.width, p.height)), S_OK);
            }
        }
        return document;
    }

    static CComPtr<ITVOReportObject> FindObject(ITVOReportDocument* document, const std::wstring& name) {
        CComPtr<ITVOReportDefinition> definition;
        EXPECT_EQ(document->get_ReportDefinition(&definition), S_OK);
        CComPtr<ITVOReportObject> object;
        if (definition) {
            EXPECT_EQ(definition->FindObjectByName(CComBSTR(name.c_str()), &object), S_OK) << Narrow(name);
        }
        return object;
    }

private:
    FakeReportObjectClass m_fakeClass;
};

TEST_F(ReportObjectsTest, EveryRoadKeepsTheObjectsOfEachSection) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        CComPtr<ITVOReportDocument> original = SampleWithObjects();
        ASSERT_TRUE(original);
        const std::wstring domText = Save(Path::Dom, original);
        const std::wstring saxText = SaxTextAfter(road, original);
        CComPtr<ITVOReportDocument> current = original;
        for (Path leg : road.legs) {
            current = Loaded(leg, Save(leg, current));
            ASSERT_TRUE(current);
        }
        EXPECT_SAME_TEXT(Save(Path::Dom, current), domText);
        EXPECT_SAME_TEXT(Save(Path::Sax, current), saxText);
        EXPECT_TRUE(Equal(current, original));
        // Each object is found by its name in other letter case, with its place kept.
        for (const Placement& p : kPlacements) {
            CComPtr<ITVOReportObject> object = FindObject(current, Lower(p.name));
            ASSERT_TRUE(object) << Narrow(p.name);
            CComBSTR name;
            LONG left = -1, width = -1;
            object->get_Name(&name);
            object->get_Left(&left);
            object->get_Width(&width);
            EXPECT_EQ(Narrow(name), Narrow(p.name));
            EXPECT_EQ(left, p.left);
            EXPECT_EQ(width, p.width);
        }
        // The two objects of the first detail section, in their order.
        CComPtr<ITVOSection> detail = FindSection(current, L"DetailSection1");
        ASSERT_TRUE(detail);
        CComPtr<ITVOReportObjects> objects;
        ASSERT_EQ(detail->get_ReportObjects(&objects), S_OK);
        LONG count = 0;
        EXPECT_EQ(objects->get_Count(&count), S_OK);
        ASSERT_EQ(count, 2);
        CComPtr<ITVOReportObject> second;
        ASSERT_EQ(objects->get_Item(CComVariant(LONG(1)), &second), S_OK);
        CComBSTR name;
        second->get_Name(&name);
        EXPECT_EQ(Narrow(name), "Amount");
    }
}

TEST_F(ReportObjectsTest, ADeepCloneCopiesTheObjectsAndAShallowOneSharesThem) {
    struct CloneCase {
        const char* name;
        VARIANT_BOOL deep;
        bool shares;
    };
    const CloneCase kClones[] = {{"deep", VARIANT_TRUE, false}, {"shallow", VARIANT_FALSE, true}};
    for (const CloneCase& c : kClones) {
        SCOPED_TRACE(c.name);
        CComPtr<ITVOReportDocument> source = SampleWithObjects();
        ASSERT_TRUE(source);
        const LONG clonesBefore = FakeReportObjectClones();
        CComPtr<ITVODocument> made;
        ASSERT_EQ(source->Clone(c.deep, &made), S_OK) << LastErrorText();
        CComQIPtr<ITVOReportDocument> clone(made);
        ASSERT_TRUE(clone);
        EXPECT_EQ(FakeReportObjectClones() - clonesBefore, c.shares ? 0 : LONG(std::size(kPlacements)));
        EXPECT_TRUE(Equal(clone, source));

        CComPtr<ITVOReportObject> inClone = FindObject(clone, L"amount");
        CComPtr<ITVOReportObject> inSource = FindObject(source, L"AMOUNT");
        ASSERT_TRUE(inClone && inSource);
        EXPECT_EQ(inClone.IsEqualObject(inSource), c.shares);
        ASSERT_EQ(inClone->put_Left(2880), S_OK);
        LONG left = 0;
        EXPECT_EQ(inSource->get_Left(&left), S_OK);
        EXPECT_EQ(left == 2880, c.shares);
        EXPECT_EQ(Equal(clone, source), c.shares);
    }
}

TEST_F(ReportObjectsTest, ANameThatNoObjectBearsIsNotFound) {
    CComPtr<ITVOReportDocument> document = SampleWithObjects();
    ASSERT_TRUE(document);
    CComPtr<ITVOReportDefinition> definition;
    ASSERT_EQ(document->get_ReportDefinition(&definition), S_OK);
    for (const wchar_t* name : {L"NoSuchObject", L"", L"DetailSection1"}) {
        CComPtr<ITVOReportObject> object;
        EXPECT_EQ(definition->FindObjectByName(CComBSTR(name), &object), S_FALSE) << Narrow(name);
        EXPECT_FALSE(object);
    }
}

}  // namespace
}  // namespace endtoend
