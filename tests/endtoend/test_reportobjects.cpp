// Report objects of every class on the sections of a whole document, beside those the sample
// holds: carried along every road, found by name across the tree, copied by a deep clone and
// shared by a shallow one.
#include "endtoend_support.h"

namespace endtoend {
namespace {

// One row per object to add. The section, clsid, name and place are inputs, while kind is what the
// finished object has to report, so a new row needs both halves right.
struct Placement {
    const wchar_t* section;
    const CLSID* clsid;
    // Nothing here ever puts a kind. get_Kind has to answer from the class created, so after a
    // load this value also shows that the right class was made again.
    VoReportObjectKindEnum kind;
    const wchar_t* name;
    LONG left, top, width, height;
};
// Rows are added in table order, so OrderID comes before Amount in DetailSection1, and the order
// check in the first test relies on that. Names have to stay distinct even when letter case is
// ignored, because the lookups across the document go by name alone.
const Placement kPlacements[] = {
    {L"ReportHeaderSection1", &CLSID_SimpleTextObject, voReportObjectKindText, L"Subtitle", 0, 600, 7200, 480},
    {L"PageHeaderSection1", &CLSID_ReportObject, voReportObjectKindInvalid, L"PrintDate", 8640, 60, 1800, 240},
    {L"DetailSection1", &CLSID_MapObject, voReportObjectKindMap, L"OrderID", 0, 0, 1200, 240},
    {L"DetailSection1", &CLSID_BoxObject, voReportObjectKindBox, L"Amount", 1440, 0, 1440, 240},
    {L"GroupFooterSection1", &CLSID_LineObject, voReportObjectKindLine, L"Subtotal", 1440, 30, 1440, 240},
    {L"ReportFooterSection1", &CLSID_OlapGridObject, voReportObjectKindOlapGrid, L"GrandTotal", 1440, 60, 1440, 240},
    {L"ReportFooterSection1", &CLSID_FlashObject, voReportObjectKindFlash, L"Logo", 0, 60, 1440, 240},
};

// ASSERT macros need a function that returns void, so a failure is recorded here and a null
// pointer handed back for the caller to test. A null section counts as a failure too, without
// being dereferenced.
CComPtr<ITVOReportObjects> ObjectsOf(ITVOSection* section) {
    CComPtr<ITVOReportObjects> objects;
    EXPECT_TRUE(section && section->get_ReportObjects(&objects) == S_OK);
    return objects;
}
// The count starts at -1 so that a failed call cannot pass for an empty collection.
LONG CountOf(ITVOReportObjects* objects) {
    LONG count = -1;
    EXPECT_EQ(objects->get_Count(&count), S_OK);
    return count;
}

// Lowers one wchar_t at a time under the current C locale, which is enough for the plain ASCII
// names used here: PrintDate becomes printdate.
std::wstring Lower(const wchar_t* s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = wchar_t(std::towlower(wint_t(c)));
    return out;
}

class ReportObjectsTest : public EndToEndTest {
protected:
    // The sample with the placements' report objects after its own on its sections; each has a
    // border whose colour tells them apart.
    CComPtr<ITVOReportDocument> SampleWithObjects() {
        // A new document on each call, so a test may change what it gets without touching another
        // test's copy.
        CComPtr<ITVOReportDocument> document = Build(kDocuments[1]);
        if (!document) return document;
        OLE_COLOR color = 0x000010;
        for (const Placement& p : kPlacements) {
            CComPtr<ITVOReportObjects> objects = ObjectsOf(FindSection(document, p.section));
            CComPtr<ITVOReportObject> object;
            EXPECT_EQ(CoCreateInstance(*p.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOReportObject,
                                       reinterpret_cast<void**>(&object)),
                      S_OK);
            // Either null has already been recorded as a failure. Skipping the row lets the
            // remaining ones still be placed.
            if (!objects || !object) continue;
            EXPECT_EQ(object->put_Name(CComBSTR(p.name)), S_OK);
            EXPECT_EQ(object->put_Left(p.left), S_OK);
            EXPECT_EQ(object->put_Top(p.top), S_OK);
            EXPECT_EQ(object->put_Width(p.width), S_OK);
            EXPECT_EQ(object->put_Height(p.height), S_OK);
            CComPtr<ITVOBorder> border;
            EXPECT_EQ(object->get_Border(&border), S_OK);
            if (border) {
                // The colour is raised before it is passed, so the first object gets 0x20 and the
                // seventh 0x80. Distinct values make a border that ends up on the wrong object
                // show in the texts.
                EXPECT_EQ(border->put_BorderColor(color += 0x10), S_OK);
            }
            // Added last, with name, place and border already set, so nothing depends on a later
            // change reaching the collection.
            EXPECT_EQ(objects->Add(object), S_OK);
        }
        return document;
    }

    // Searches the whole document by name, whatever section holds the object. S_FALSE counts as a
    // failure here, so a test that expects no match has to call FindObjectByName itself.
    static CComPtr<ITVOReportObject> FindObject(ITVOReportDocument* document, const std::wstring& name) {
        CComPtr<ITVOReportDefinition> definition;
        EXPECT_EQ(document->get_ReportDefinition(&definition), S_OK);
        CComPtr<ITVOReportObject> object;
        if (definition) {
            EXPECT_EQ(definition->FindObjectByName(CComBSTR(name.c_str()), &object), S_OK) << Narrow(name);
        }
        return object;
    }
};

TEST_F(ReportObjectsTest, EveryRoadKeepsTheObjectsOfEachSection) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        CComPtr<ITVOReportDocument> original = SampleWithObjects();
        ASSERT_TRUE(original);
        // Both reference texts are taken before Equal runs, since a compare may create children
        // and so alter what is saved.
        const std::wstring domText = Save(Path::Dom, original);
        // The expected SAX text depends on the road travelled, so it is worked out for this road
        // instead of being saved straight from the original.
        const std::wstring saxText = SaxTextAfter(road, original);
        CComPtr<ITVOReportDocument> current = original;
        for (Path leg : road.legs) {
            // Saves and loads along the same path, then replaces current, so each leg starts from
            // what the previous one produced.
            current = Loaded(leg, Save(leg, current));
            ASSERT_TRUE(current);
        }
        EXPECT_SAME_TEXT(Save(Path::Dom, current), domText);
        EXPECT_SAME_TEXT(Save(Path::Sax, current), saxText);
        EXPECT_TRUE(Equal(current, original));
        // Each object is found by its name in other letter case, of its class and kind, with its
        // place kept.
        for (const Placement& p : kPlacements) {
            CComPtr<ITVOReportObject> object = FindObject(current, Lower(p.name));
            ASSERT_TRUE(object) << Narrow(p.name);
            CComBSTR name;
            // No placement uses -1, so a getter that fails or writes nothing shows up as a wrong
            // value below.
            LONG left = -1, width = -1;
            VoReportObjectKindEnum kind{};
            object->get_Name(&name);
            object->get_Left(&left);
            object->get_Width(&width);
            object->get_Kind(&kind);
            // The search used lower case, yet the name must come back as it was put: amount finds
            // Amount.
            EXPECT_EQ(Narrow(name), Narrow(p.name));
            EXPECT_EQ(left, p.left);
            EXPECT_EQ(width, p.width);
            EXPECT_EQ(kind, p.kind) << Narrow(p.name);
        }
        // The first detail section's objects: the sample's two, then the two placed, in order.
        CComPtr<ITVOReportObjects> objects = ObjectsOf(FindSection(current, L"DetailSection1"));
        ASSERT_TRUE(objects);
        ASSERT_EQ(CountOf(objects), 4);
        const wchar_t* kNames[] = {L"RegionChart", L"DetailSeparator", L"OrderID", L"Amount"};
        for (LONG i = 0; i < 4; ++i) {
            CComPtr<ITVOReportObject> item;
            // A LONG in the variant selects by position, counted from zero; the string variant
            // further down selects by name.
            ASSERT_EQ(objects->get_Item(CComVariant(i), &item), S_OK);
            CComBSTR name;
            item->get_Name(&name);
            EXPECT_EQ(Narrow(name), Narrow(kNames[i]));
            // The name index finds the same object.
            CComPtr<ITVOReportObject> byName;
            EXPECT_EQ(objects->get_Item(CComVariant(kNames[i]), &byName), S_OK);
            // IsEqualObject compares COM identity, so an equal copy would not pass.
            EXPECT_TRUE(item.IsEqualObject(byName));
        }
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
        // Built anew for each case, because the put_Left below writes through to the source when
        // the clone is shallow.
        CComPtr<ITVOReportDocument> source = SampleWithObjects();
        ASSERT_TRUE(source);
        CComPtr<ITVODocument> made;
        ASSERT_EQ(source->Clone(c.deep, &made), S_OK) << LastErrorText();
        // Clone hands back the base document interface. The query for ITVOReportDocument gives
        // null if the clone is of some other class.
        CComQIPtr<ITVOReportDocument> clone(made);
        ASSERT_TRUE(clone);
        EXPECT_TRUE(Equal(clone, source));
        // Every object, and its border, is the source's own in a shallow clone, a copy in a deep one.
        for (const Placement& p : kPlacements) {
            CComPtr<ITVOReportObject> a = FindObject(clone, p.name), b = FindObject(source, p.name);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a.IsEqualObject(b), c.shares) << Narrow(p.name);
            CComPtr<ITVOBorder> ba, bb;
            EXPECT_EQ(a->get_Border(&ba), S_OK);
            EXPECT_EQ(b->get_Border(&bb), S_OK);
            // Checked apart from the object, since a copied object could still point at the
            // source's border.
            EXPECT_EQ(ba.IsEqualObject(bb), c.shares) << Narrow(p.name);
        }

        CComPtr<ITVOReportObject> inClone = FindObject(clone, L"amount");
        CComPtr<ITVOReportObject> inSource = FindObject(source, L"AMOUNT");
        ASSERT_TRUE(inClone && inSource);
        EXPECT_EQ(inClone.IsEqualObject(inSource), c.shares);
        // Amount was placed at 1440, so 2880 is a visible change. After a shallow clone the source
        // reads 2880 and the two stay equal; after a deep one it still reads 1440 and they differ.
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
    // An absent name, an empty one, and one that belongs to a section, which shows that the search
    // looks at report objects and not at sections.
    for (const wchar_t* name : {L"NoSuchObject", L"", L"DetailSection1"}) {
        CComPtr<ITVOReportObject> object;
        // S_FALSE is a success code, so a SUCCEEDED test would not tell a miss from a hit. Callers
        // have to compare with S_OK or look at the pointer.
        EXPECT_EQ(definition->FindObjectByName(CComBSTR(name), &object), S_FALSE) << Narrow(name);
        EXPECT_FALSE(object);
    }
}

}  // namespace
}  // namespace endtoend
