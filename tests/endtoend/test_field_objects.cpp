// The field objects of the sample, whose field formats hold every typed format with condition
// formulas: carried along every road of both paths and across them, cloned deep and shallow and
// compared; and a request's road over them: a field object found by name, its numeric format
// changed, the change kept by both paths and by clones, and told apart by the compare.
#include "endtoend_support.h"

namespace endtoend {
namespace {

// The sample's field objects, their sections and the typed formats each holds.
struct SampleField {
    const wchar_t* name;
    const wchar_t* section;
    const wchar_t* source;
    std::vector<const wchar_t*> formats;
};
const SampleField kFields[] = {
    {L"OrderAmount", L"DetailSection2", L"{Orders.Amount}", {L"NumericFormat"}},
    {L"OrderDate", L"DetailSection2", L"{Orders.OrderDate}", {L"DateFormat", L"TimeFormat", L"DateTimeFormat"}},
    {L"Shipped", L"DetailSection2", L"{Orders.Shipped}", {L"CommonFormat", L"BooleanFormat"}},
    {L"OrderNote", L"DetailSection2", L"{Orders.Note}", {L"StringFormat"}},
    {L"PageNumber", L"PageHeaderSection1", L"PageNumber", {L"NumericFormat"}},
};

class FieldObjectsTest : public EndToEndTest {
protected:
    static CComPtr<ITVOFieldObject> FieldOf(ITVOReportDocument* document, const std::wstring& name) {
        CComPtr<ITVOReportDefinition> definition;
        EXPECT_EQ(document->get_ReportDefinition(&definition), S_OK);
        CComPtr<ITVOReportObject> object;
        if (definition) {
            EXPECT_EQ(definition->FindObjectByName(CComBSTR(name.c_str()), &object), S_OK) << Narrow(name);
        }
        return CComQIPtr<ITVOFieldObject>(object);
    }
    static CComPtr<ITVOFieldFormat> FormatOf(ITVOFieldObject* field) {
        CComPtr<ITVOFieldFormat> format;
        EXPECT_TRUE(field && field->get_FieldFormat(&format) == S_OK && format);
        return format;
    }
    static CComPtr<ITVONumericFieldFormat> NumericOf(ITVOFieldObject* field) {
        CComPtr<ITVONumericFieldFormat> numeric;
        CComPtr<ITVOFieldFormat> format = FormatOf(field);
        EXPECT_TRUE(format && format->get_NumericFormat(&numeric) == S_OK && numeric);
        return numeric;
    }
    static bool SameObjects(ITVOReportObject* a, ITVOReportObject* b) {
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(a->Equals(b, &equal), S_OK) << LastErrorText();
        return equal == VARIANT_TRUE;
    }
    // The elements of the field format's save: the typed formats it holds (empty ones left out).
    static std::vector<std::wstring> HeldFormats(ITVOFieldObject* field) {
        std::wstring xml;
        EXPECT_EQ(DomSave(FormatOf(field), L"FieldFormat", &xml, PersistFlagOmitEmpty), S_OK);
        std::vector<std::wstring> names;
        for (const wchar_t* kind : {L"CommonFormat", L"DateFormat", L"NumericFormat", L"BooleanFormat", L"TimeFormat",
                                    L"DateTimeFormat", L"StringFormat"})
            if (xml.find(std::wstring(L"<") + kind + L" ") != std::wstring::npos) names.push_back(kind);
        return names;
    }
};

TEST_F(FieldObjectsTest, EveryRoadKeepsTheSampleFieldObjectsAndTheirFormats) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        CComPtr<ITVOReportDocument> original = Build(kDocuments[1]);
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
        for (const SampleField& f : kFields) {
            SCOPED_TRACE(Narrow(f.name));
            CComPtr<ITVOFieldObject> carried = FieldOf(current, f.name), made = FieldOf(original, f.name);
            ASSERT_TRUE(carried && made);
            CComBSTR source, section;
            EXPECT_EQ(carried->get_DataSource(&source), S_OK);
            EXPECT_EQ(carried->get_SectionName(&section), S_OK);
            EXPECT_STREQ(source, f.source);
            EXPECT_STREQ(section, f.section);
            std::vector<std::wstring> expected(f.formats.begin(), f.formats.end());
            EXPECT_EQ(HeldFormats(carried), expected);
            EXPECT_TRUE(SameObjects(carried, made));
            EXPECT_TRUE(SameObjects(made, carried));
        }
        EXPECT_TRUE(Equal(current, original));
    }
}

TEST_F(FieldObjectsTest, ClonesOfTheSampleCopyOrShareTheFieldFormats) {
    CComPtr<ITVOReportDocument> source = Build(kDocuments[1]);
    ASSERT_TRUE(source);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        CComPtr<ITVOReportDocument> clone = CloneOf(source, deep);
        ASSERT_TRUE(clone);
        EXPECT_SAME_TEXT(Save(Path::Dom, clone), Save(Path::Dom, source));
        EXPECT_SAME_TEXT(Save(Path::Sax, clone), Save(Path::Sax, source));
        for (const SampleField& f : kFields) {
            CComPtr<ITVOFieldObject> a = FieldOf(clone, f.name), b = FieldOf(source, f.name);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(FormatOf(a).IsEqualObject(FormatOf(b)), deep == VARIANT_FALSE) << Narrow(f.name);
            EXPECT_TRUE(SameObjects(a, b)) << Narrow(f.name);
        }
        EXPECT_TRUE(Equal(clone, source));
        // The clone of a carried document equals the original too.
        CComPtr<ITVOReportDocument> carried = Loaded(Path::Sax, Save(Path::Sax, Loaded(Path::Dom, Save(Path::Dom, clone))));
        ASSERT_TRUE(carried);
        EXPECT_TRUE(Equal(CloneOf(carried, deep), source));
    }
}

// A request's road: the loaded sample's field object found by its name in another letter case,
// its numeric format changed; both paths carry the change, clones keep it, and the changed
// document no longer equals the sample.
TEST_F(FieldObjectsTest, ARequestsChangeOfANumericFormatTravelsAndIsToldApart) {
    CComPtr<ITVOReportDocument> sample = Build(kDocuments[1]);
    ASSERT_TRUE(sample);
    CComPtr<ITVOReportDocument> document = Loaded(Path::Dom, Save(Path::Dom, sample));
    ASSERT_TRUE(document);
    CComPtr<ITVONumericFieldFormat> numeric = NumericOf(FieldOf(document, L"orderamount"));
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->put_NDecimalPlaces(11), E_INVALIDARG);
    ASSERT_EQ(numeric->put_NDecimalPlaces(4), S_OK);
    EXPECT_FALSE(Equal(document, sample));
    EXPECT_FALSE(Equal(sample, document));
    for (Path path : {Path::Dom, Path::Sax}) {
        CComPtr<ITVOReportDocument> reloaded = Loaded(path, Save(path, document));
        ASSERT_TRUE(reloaded);
        LONG places = -1;
        EXPECT_EQ(NumericOf(FieldOf(reloaded, L"OrderAmount"))->get_NDecimalPlaces(&places), S_OK);
        EXPECT_EQ(places, 4) << PathName(path);
        EXPECT_TRUE(Equal(reloaded, document)) << PathName(path);
    }
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOReportDocument> clone = CloneOf(document, deep);
        ASSERT_TRUE(clone);
        CComPtr<ITVONumericFieldFormat> cloned = NumericOf(FieldOf(clone, L"ORDERAMOUNT"));
        LONG places = -1;
        EXPECT_EQ(cloned->get_NDecimalPlaces(&places), S_OK);
        EXPECT_EQ(places, 4);
        EXPECT_EQ(cloned.IsEqualObject(numeric), deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal(clone, document));
    }
}

}  // namespace
}  // namespace endtoend
