// The condition formula: defaults, stores, copy and compare.
#include "formats_test_support.h"

namespace {

using ConditionFormulaTest = FormatsTest;

// Pins the state of a formula nobody has set: NULL text, syntax 1 and null treatment 0. The out
// variables for these three start with other values, so a getter that returned S_OK without
// writing would fail.
TEST_F(ConditionFormulaTest, NewFormulaHasItsDefaultsAndInterfaces) {
    CComPtr<ITVOConditionFormula> f = Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    ASSERT_TRUE(f);
    // The pointer starts as 1 rather than NULL, so the check for NULL passes only when get_Text
    // has written to it. Nothing reads or frees the 1.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(f->get_Text(&text), S_OK);
    EXPECT_EQ(text, nullptr);
    VoFormulaSyntaxEnum syntax{};
    EXPECT_EQ(f->get_Syntax(&syntax), S_OK);
    EXPECT_EQ(syntax, 1);
    // Zero is the expected default, so the variable starts at 7 to show that the getter wrote it.
    VoFormulaNullTreatmentEnum nullTreatment = static_cast<VoFormulaNullTreatmentEnum>(7);
    EXPECT_EQ(f->get_FormulaNullTreatment(&nullTreatment), S_OK);
    EXPECT_EQ(nullTreatment, 0);
    BSTR name = nullptr;
    EXPECT_EQ(f->get_ClassName(&name), S_OK);
    EXPECT_STREQ(TakeBstr(name), L"VireoRuvozov.ConditionFormula");

    EXPECT_EQ(f->get_Text(nullptr), E_POINTER);
    EXPECT_EQ(f->get_Syntax(nullptr), E_POINTER);
    EXPECT_EQ(f->get_FormulaNullTreatment(nullptr), E_POINTER);

    // The formula reports rich error info for its own interface and answers S_FALSE for the two
    // general ones asked about here.
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(f->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITVOConditionFormula), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITVOObject), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    for (const IID* iid : {&IID_IDispatch, &IID_IMarshal, &IID_ITVOObject}) {
        CComPtr<IUnknown> p;
        EXPECT_EQ(f->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
    }
}

// The setters do not check ranges: negative and large numbers come back unchanged. Text is cut at
// its first NUL, and a NULL string clears it.
TEST_F(ConditionFormulaTest, StoresAnyValueAndTextUpToItsFirstNul) {
    CComPtr<ITVOConditionFormula> f = Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    ASSERT_TRUE(f);
    for (LONG value : {0, -1, 2, 12345}) {
        EXPECT_EQ(f->put_Syntax(static_cast<VoFormulaSyntaxEnum>(value)), S_OK);
        VoFormulaSyntaxEnum syntax{};
        EXPECT_EQ(f->get_Syntax(&syntax), S_OK);
        EXPECT_EQ(syntax, value);
        EXPECT_EQ(f->put_FormulaNullTreatment(static_cast<VoFormulaNullTreatmentEnum>(value)), S_OK);
        VoFormulaNullTreatmentEnum nullTreatment{};
        EXPECT_EQ(f->get_FormulaNullTreatment(&nullTreatment), S_OK);
        EXPECT_EQ(nullTreatment, value);
    }
    // The array holds 7 characters before its terminator: 3 for {a}, the embedded NUL, and 3 for
    // {b}.
    const wchar_t withNul[] = L"{a}\0{b}";
    CComBSTR held;
    // SysAllocStringLen copies all 7 characters, where building the CComBSTR from the pointer
    // would stop at the NUL and leave nothing to cut. Attach hands the new string to held, which
    // frees it.
    held.Attach(SysAllocStringLen(withNul, 7));
    EXPECT_EQ(f->put_Text(held), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(f->get_Text(&text), S_OK);
    // EXPECT_STREQ stops at a NUL by itself, so this length of 3 is what proves that the tail is
    // gone.
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_STREQ(TakeBstr(text), L"{a}");
    EXPECT_EQ(f->put_Text(nullptr), S_OK);
    EXPECT_EQ(f->get_Text(&text), S_OK);
    EXPECT_EQ(text, nullptr);
}

// Two formulas, each given in the argument order of NewFormula, and whether they should compare
// equal.
struct FormulaPair {
    const char* what;
    const wchar_t* text1;
    LONG syntax1;
    LONG null1;
    const wchar_t* text2;
    LONG syntax2;
    LONG null2;
    bool equal;
};

void PrintTo(const FormulaPair& p, std::ostream* os) { *os << p.what; }

class ConditionFormulaCompare : public FormatsTest, public ::testing::WithParamInterface<FormulaPair> {};

// Compares in both directions, so an Equals that looked at one side only would show. The result
// starts at 3, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0).
TEST_P(ConditionFormulaCompare, ComparesEveryMember) {
    const FormulaPair& c = GetParam();
    CComPtr<ITVOConditionFormula> a = NewFormula(c.text1, c.syntax1, c.null1);
    CComPtr<ITVOConditionFormula> b = NewFormula(c.text2, c.syntax2, c.null2);
    ASSERT_TRUE(a && b);
    VARIANT_BOOL equal = 3;
    EXPECT_EQ(a->Equals(b, &equal), S_OK);
    EXPECT_EQ(equal, c.equal ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(b->Equals(a, &equal), S_OK);
    EXPECT_EQ(equal, c.equal ? VARIANT_TRUE : VARIANT_FALSE);
}

// The unequal pairs differ in exactly one member, so a failure names the member that was not
// compared.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ConditionFormulaCompare,
    ::testing::Values(FormulaPair{"same", L"{x} > 1", 1, 0, L"{x} > 1", 1, 0, true},
                      FormulaPair{"text case", L"{x} > 1", 1, 0, L"{X} > 1", 1, 0, false},
                      FormulaPair{"null and empty text", nullptr, 1, 0, L"", 1, 0, true},
                      FormulaPair{"syntax", L"a", 1, 0, L"a", 2, 0, false},
                      FormulaPair{"null treatment", L"a", 1, 0, L"a", 1, 1, false}),
    [](const auto& info) {
        // Test names may not contain spaces, so "text case" becomes "text_case".
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(ConditionFormulaTest, CloneCopyToAndTheirRefusals) {
    CComPtr<ITVOConditionFormula> f = NewFormula(L"{t.a} = 2", 2, 1);
    ASSERT_TRUE(f);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVOConditionFormula> clone;
        ASSERT_EQ(f->Clone(deep, &clone), S_OK);
        EXPECT_FALSE(SameObject(clone, f));
        VARIANT_BOOL equal = VARIANT_FALSE;
        EXPECT_EQ(clone->Equals(f, &equal), S_OK);
        EXPECT_EQ(equal, VARIANT_TRUE);
    }
    CComPtr<ITVOConditionFormula> target = Create<ITVOConditionFormula>(CLSID_ConditionFormula);
    ASSERT_EQ(f->CopyTo(target, VARIANT_TRUE), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(target->get_Text(&text), S_OK);
    EXPECT_STREQ(TakeBstr(text), L"{t.a} = 2");

    EXPECT_EQ(f->Clone(VARIANT_TRUE, nullptr), E_POINTER);
    EXPECT_EQ(f->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(f->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(f->Equals(target, nullptr), E_POINTER);

    // Through ITVOObject, an object of another class is refused.
    CComPtr<ITVOObject> object;
    ASSERT_EQ(f->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object)), S_OK);
    // A collection also offers ITVOObject, so the call below gets a valid pointer of the wrong
    // class. It is refused with E_POINTER, the same code as for NULL.
    CComPtr<ITVOObject> collection =
        Create<ITVOObject>(CLSID_BorderConditionFormulas);
    EXPECT_EQ(object->CopyTo(collection, VARIANT_TRUE), E_POINTER);
    CComPtr<ITVOObject> objectClone;
    ASSERT_EQ(object->Clone(VARIANT_TRUE, &objectClone), S_OK);
    EXPECT_EQ(object->Equals(objectClone, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

}  // namespace
