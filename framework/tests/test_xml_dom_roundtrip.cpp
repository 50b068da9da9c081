// A record with a member of every kind saved and loaded again, in memory and through text,
// under the contexts a caller may hand over.
#include "xml_dom_test_support.h"

using namespace xmltest;

namespace {

CComPtr<ITestRecord> FullRecord() {
    CComObject<CTestRecord>* p = nullptr;
    CComPtr<ITestRecord> record = CTestRecord::Make(&p);
    p->m_name = L"Quarterly <sales> & \"returns\" 'Q1' \u00e9\u20ac\U0001F600";
    p->m_note = L"";  // empty, not NULL
    p->m_count = -123456;
    p->m_small = -32768;
    p->m_ratio = 0.1 + 0.2;
    p->m_flag = true;
    p->m_enabled = VARIANT_TRUE;
    p->m_lineStyle = 3;      // "Dashed"
    p->m_reportStyle = 259;  // a flag set
    p->m_areaKind = 5;
    p->m_plain = L"plain text";
    p->m_typed = CComVariant(2.75);
    SYSTEMTIME st{1999, 12, 0, 31, 23, 59, 58, 0};
    p->m_when.vt = VT_DATE;
    SystemTimeToVariantTime(&st, &p->m_when.date);
    p->m_password = L"s3cr\u00eat&<pw>";

    CComObject<CTestRecord>* child = nullptr;
    p->m_child = CTestRecord::Make(&child);
    child->m_name = L"child";
    child->m_typed = CComVariant(L"typed string");
    p->m_other = p->m_child;  // shared
    CComPtr<ITestLeaf> leaf;
    CTestLeaf::CreateInstance(&leaf);
    leaf->put_Value(17);
    p->m_leaf = leaf;
    for (int i = 0; i < 3; ++i) {
        CComObject<CTestRecord>* item = nullptr;
        p->m_items.push_back(CTestRecord::Make(&item));
        item->m_count = i;
        item->m_name = i == 1 ? nullptr : L"item";
    }
    p->m_items.push_back(nullptr);
    CComObject<CTestRecord>* formula = nullptr;
    p->m_formulas[2] = CTestRecord::Make(&formula);
    formula->m_name = L"top";
    p->m_formulas[8] = CTestRecord::Make();
    return record;
}

// What a record reads back as when NULL strings were left out: empty strings (the scrambled
// password reads back NULL either way).
void NullStringsToEmpty(ITestRecord* record) {
    if (!record) return;
    CTestRecord* r = CTestRecord::Of(record);
    if (!r->m_name) r->m_name = L"";
    if (!static_cast<const wchar_t*>(r->m_note)) r->m_note = L"";
    NullStringsToEmpty(r->m_child);
    if (r->m_other != r->m_child) NullStringsToEmpty(r->m_other);
    for (const auto& item : r->m_items) NullStringsToEmpty(item);
    for (const auto& [key, item] : r->m_formulas) NullStringsToEmpty(item);
}

struct RoundTripCase {
    const char* label;
    bool withContext;
    ULONG flags;
};

class XmlDomRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    void SetUp() override { RegisterTestClasses(); }
};

TEST_P(XmlDomRoundTrip, SavedRecordLoadsBackEqual) {
    const RoundTripCase& c = GetParam();
    CComPtr<ITestRecord> record = FullRecord();
    for (bool throughText : {false, true}) {
        SCOPED_TRACE(throughText ? "through text" : "in memory");
        CComPtr<IXMLDOMElement> root = NewRoot(L"Record");
        CComPtr<PersistenceContext> saving = c.withContext ? NewContext(c.flags) : nullptr;
        CComQIPtr<ISPersistXml> persist(record);
        ASSERT_EQ(persist->Save(root, TRUE, saving), S_OK);
        CComPtr<IXMLDOMElement> source = throughText ? ThroughText(root) : root;

        CComPtr<ITestRecord> loaded = CTestRecord::Make();
        CComPtr<PersistenceContext> loading = c.withContext ? NewContext() : nullptr;
        CComQIPtr<ISPersistXml> target(loaded);
        ASSERT_EQ(target->Load(source, loading), S_OK) << XmlOf(root);
        CTestRecord* l = CTestRecord::Of(loaded);
        CComPtr<ITestRecord> expected = record;
        if (c.flags & PersistFlagOmitEmpty) {
            expected.Release();
            ASSERT_EQ(record->Clone(VARIANT_TRUE, &expected), S_OK);
            NullStringsToEmpty(expected);
        }
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(expected->Equals(loaded, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE) << XmlOf(root);

        // A context shares the object that two members held; without one each is its own.
        EXPECT_EQ(l->m_child.p == l->m_other.p, c.withContext);
        EXPECT_EQ(AttributeOf(root, L"version"), L"2");
        CComPtr<IXMLDOMElement> child = FindChildElement(root, L"Child");
        EXPECT_EQ(AttributeOf(child, L"version"), c.flags & PersistFlagVersionKnown ? L"(none)" : L"2");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, XmlDomRoundTrip,
    ::testing::Values(RoundTripCase{"no context", false, 0}, RoundTripCase{"plain context", true, 0},
                      RoundTripCase{"omitting empty values", true, PersistFlagOmitEmpty},
                      RoundTripCase{"content references", true, PersistFlagContentReference},
                      RoundTripCase{"known versions", true, PersistFlagVersionKnown},
                      RoundTripCase{"every flag", true,
                                    PersistFlagOmitEmpty | PersistFlagContentReference | PersistFlagVersionKnown}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(XmlDomRoundTripLoad, LoadingSetsEveryMemberTheDocumentLacks) {
    RegisterTestClasses();
    // A full record loaded from an element that holds nothing: strings empty, numbers 0,
    // booleans false, objects NULL, containers empty; enums without a tag keep their value.
    CComPtr<ITestRecord> record = FullRecord();
    CComQIPtr<ISPersistXml> persist(record);
    ASSERT_EQ(persist->Load(Parse(L"<Record/>"), nullptr), S_OK);
    CTestRecord* r = CTestRecord::Of(record);
    EXPECT_STREQ(r->m_name, L"");
    EXPECT_EQ(r->m_count, 0);
    EXPECT_EQ(r->m_small, 0);
    EXPECT_EQ(r->m_ratio, 0.0);
    EXPECT_FALSE(r->m_flag);
    EXPECT_EQ(r->m_enabled, VARIANT_FALSE);
    EXPECT_EQ(r->m_lineStyle, 3);
    EXPECT_EQ(r->m_reportStyle, 255);  // an empty list: the map's default
    EXPECT_EQ(r->m_areaKind, 0);
    EXPECT_EQ(r->m_plain.vt, VT_EMPTY);
    EXPECT_EQ(r->m_typed.vt, VT_EMPTY);
    EXPECT_TRUE(r->m_password.m_str == nullptr);
    EXPECT_FALSE(r->m_child);
    EXPECT_FALSE(r->m_leaf);
    EXPECT_TRUE(r->m_items.empty());
    EXPECT_TRUE(r->m_formulas.empty());
}

TEST(XmlDomRoundTripLoad, FailedLoadKeepsWhatWasReadAndHoldsNoHalfMember) {
    RegisterTestClasses();
    CComPtr<ITestRecord> record = FullRecord();
    CComQIPtr<ISPersistXml> persist(record);
    // Everything up to the password reads; the child object fails inside its own load.
    EXPECT_EQ(persist->Load(Parse(L"<Record><Name>new</Name><Count>5</Count>"
                                  L"<Child xsi:type=\"VireoRuvozov.TestRecord\"><Small>x</Small></Child>"
                                  L"<Other xsi:type=\"VireoRuvozov.TestRecord\"/></Record>"),
                            nullptr),
              DISP_E_TYPEMISMATCH);
    CTestRecord* r = CTestRecord::Of(record);
    EXPECT_STREQ(r->m_name, L"new");
    EXPECT_EQ(r->m_count, 5);
    EXPECT_FALSE(r->m_child);  // released before it was read, not replaced by the failed one
    EXPECT_TRUE(r->m_other);   // not reached
    EXPECT_EQ(r->m_items.size(), 4u);
}

}  // namespace
