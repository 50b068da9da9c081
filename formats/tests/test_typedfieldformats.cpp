// What the seven typed formats of the field format share: creation through COM by CLSID and by
// ProgID, the interface map, the exchange order of both paths, and that every member goes with
// each path, across them, with each copy and clone and takes part in the compare. The six that
// hold condition formulas share the behaviour of that collection too.
#include <algorithm>

#include "fieldformats_test_support.h"

namespace field_formats_test {
namespace {

template <class I>
class TypedFieldFormatTest : public FieldFormatsTest {};
template <class I>
class RegisteredTypedFieldFormatTest : public RegisteredFieldFormatsTest {};

using AllFormats = ::testing::Types<ITVOCommonFieldFormat, ITVOBooleanFieldFormat, ITVONumericFieldFormat,
                                    ITVODateFieldFormat, ITVOTimeFieldFormat, ITVODateTimeFieldFormat,
                                    ITVOStringFieldFormat>;
TYPED_TEST_SUITE(TypedFieldFormatTest, AllFormats);
TYPED_TEST_SUITE(RegisteredTypedFieldFormatTest, AllFormats);

TYPED_TEST(TypedFieldFormatTest, ClassNameInterfaceMapAndErrorInfoSupport) {
    using T = FieldFormatTraits<TypeParam>;
    CComPtr<TypeParam> f = NewFormat<TypeParam>();
    ASSERT_TRUE(f);
    com_test::ExpectClassName(f, (std::wstring(L"VireoRuvozov.") + T::coclass).c_str());
    std::vector<IID> map = {::uuidof<TypeParam>(), IID_IDispatch};
    if (T::errorInfo) map.push_back(IID_ISupportErrorInfo);
    for (const IID& iid : {IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
                           IID_ISPersistXmlContentReference, IID_IMarshal, IID_ITVOObject})
        map.push_back(iid);
    EXPECT_EQ(SupportedIIDs(f), map);
    CComPtr<ISupportErrorInfo> support;
    EXPECT_EQ(SUCCEEDED(f->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))), T::errorInfo);
    if (support) {
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(::uuidof<TypeParam>()), S_OK);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITVOObject), S_FALSE);
    }
}

TYPED_TEST(RegisteredTypedFieldFormatTest, ProgIdCreatesTheClass) {
    using T = FieldFormatTraits<TypeParam>;
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID((std::wstring(L"VireoRuvozov.") + T::coclass).c_str(), &clsid), S_OK);
    EXPECT_EQ(clsid, *T::clsid);
    CComPtr<TypeParam> f = this->template Create<TypeParam>(clsid);
    ASSERT_TRUE(f);
    EXPECT_TRUE(Equal<TypeParam>(f, NewFormat<TypeParam>()));
}

// Both paths write one element per member in the exchange order, after the version; a new
// object's child is written as a null object (an empty element), none with empty values omitted.
TYPED_TEST(TypedFieldFormatTest, BothPathsWriteTheMembersInTheExchangeOrder) {
    using T = FieldFormatTraits<TypeParam>;
    const std::vector<std::wstring> order = T::Order();
    CComPtr<TypeParam> fresh = NewFormat<TypeParam>();
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(this->SaveInto(fresh, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), order);
    // With empty values omitted the child goes (and so do NULL strings), the rest keep the order.
    const std::vector<std::wstring> omitting = this->SavedNames(fresh, PersistFlagOmitEmpty);
    EXPECT_LT(omitting.size(), order.size());
    for (const wchar_t* child : {L"ConditionFormulas", L"IndentAndSpacingFormat"})
        EXPECT_EQ(std::count(omitting.begin(), omitting.end(), child), 0);
    std::vector<std::wstring> kept = order;
    std::erase_if(kept, [&](const std::wstring& n) { return std::count(omitting.begin(), omitting.end(), n) == 0; });
    EXPECT_EQ(omitting, kept);

    CComPtr<TypeParam> populated = Populated<TypeParam>();
    EXPECT_EQ(this->SavedNames(populated), order);
    std::vector<std::wstring> opened;
    for (const std::wstring& n : order) opened.push_back(L"<" + n);
    const std::wstring sax = SaxSave(populated);
    EXPECT_TRUE(InOrder(sax, opened)) << Narrow(sax);
}

// Every member travels each path and both across, each copy and clone, and a change of any one
// member alone makes the object unequal to a new one.
TYPED_TEST(TypedFieldFormatTest, EveryMemberTravelsAndIsCompared) {
    using T = FieldFormatTraits<TypeParam>;
    CComPtr<TypeParam> source = Populated<TypeParam>();
    ASSERT_TRUE(source);
    EXPECT_FALSE(Equal<TypeParam>(source, NewFormat<TypeParam>()));
    EXPECT_FALSE(Equal<TypeParam>(NewFormat<TypeParam>(), source));

    CComPtr<TypeParam> dom = NewFormat<TypeParam>(), sax = NewFormat<TypeParam>(), middle = NewFormat<TypeParam>(),
                       across = NewFormat<TypeParam>();
    ASSERT_EQ(this->DomRoundTrip(source, dom), S_OK);
    ASSERT_EQ(this->SaxCopy(source, sax), S_OK);
    ASSERT_EQ(this->AcrossCopy(source, middle, across), S_OK);
    for (TypeParam* copy : {dom.p, sax.p, across.p}) {
        EXPECT_TRUE(Equal<TypeParam>(copy, source));
        EXPECT_TRUE(Equal<TypeParam>(source, copy));
    }
    EXPECT_EQ(this->DomText(across), this->DomText(source));
    EXPECT_EQ(SaxSave(dom), SaxSave(source));

    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<TypeParam> clone, target = NewFormat<TypeParam>();
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        EXPECT_FALSE(SameObject(clone, source));
        EXPECT_TRUE(Equal<TypeParam>(clone, source));
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_TRUE(Equal<TypeParam>(target, source));
        EXPECT_EQ(this->DomText(target), this->DomText(source));
    }

    for (const auto& change : T::Changes()) {
        CComPtr<TypeParam> one = NewFormat<TypeParam>();
        ASSERT_EQ(change.apply(one), S_OK) << change.member;
        EXPECT_FALSE(Equal<TypeParam>(one, NewFormat<TypeParam>())) << change.member;
        EXPECT_FALSE(Equal<TypeParam>(NewFormat<TypeParam>(), one)) << change.member;
        CComPtr<TypeParam> dom1 = NewFormat<TypeParam>(), sax1 = NewFormat<TypeParam>();
        ASSERT_EQ(this->DomRoundTrip(one, dom1), S_OK) << change.member;
        ASSERT_EQ(this->SaxCopy(one, sax1), S_OK) << change.member;
        EXPECT_TRUE(Equal<TypeParam>(dom1, one)) << change.member;
        EXPECT_TRUE(Equal<TypeParam>(sax1, one)) << change.member;
    }
}

TYPED_TEST(TypedFieldFormatTest, StandardFrameOfCopyAndCompare) {
    CComPtr<TypeParam> f = Populated<TypeParam>();
    com_test::ExpectCompareRefusesNull(f, NewFormat<TypeParam>());
    EXPECT_EQ(f->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(f->Clone(VARIANT_TRUE, nullptr), E_POINTER);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(f->Equals(f, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(f->CopyTo(f, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(Equal<TypeParam>(f, Populated<TypeParam>()));

    CComPtr<ITVOObject> object;
    ASSERT_EQ(f->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object)), S_OK);
    CComPtr<ITVOObject> clone;
    ASSERT_EQ(object->Clone(VARIANT_TRUE, &clone), S_OK);
    equal = VARIANT_FALSE;
    EXPECT_EQ(object->Equals(clone, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TYPED_TEST(TypedFieldFormatTest, ContentReferenceComparesAndClonesTheContent) {
    CComPtr<TypeParam> f = Populated<TypeParam>();
    CComPtr<ISPersistXmlContentReference> content;
    ASSERT_EQ(f->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&content)), S_OK);
    VARIANT_BOOL same = VARIANT_FALSE;
    EXPECT_EQ(content->IsSameContent(Populated<TypeParam>(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    EXPECT_EQ(content->IsSameContent(NewFormat<TypeParam>(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE);
    same = VARIANT_TRUE;
    EXPECT_EQ(content->IsSameContent(this->template Create<ITVOConditionFormula>(CLSID_ConditionFormula), &same),
              S_FALSE);
    EXPECT_EQ(same, VARIANT_FALSE);
    EXPECT_EQ(content->IsSameContent(nullptr, &same), E_INVALIDARG);
    CComPtr<IUnknown> cloned;
    ASSERT_EQ(content->CloneContent(&cloned), S_OK);
    CComPtr<TypeParam> clone;
    ASSERT_EQ(cloned->QueryInterface(::uuidof<TypeParam>(), reinterpret_cast<void**>(&clone)), S_OK);
    EXPECT_FALSE(SameObject(clone, f));
    EXPECT_TRUE(Equal<TypeParam>(clone, f));
}

// ---------------------------------------------------------------- the condition formulas

template <class I>
class FormulasOfTypedFormatTest : public FieldFormatsTest {};
using FormatsWithFormulas = ::testing::Types<ITVOCommonFieldFormat, ITVOBooleanFieldFormat, ITVONumericFieldFormat,
                                             ITVODateFieldFormat, ITVOTimeFieldFormat, ITVODateTimeFieldFormat>;
TYPED_TEST_SUITE(FormulasOfTypedFormatTest, FormatsWithFormulas);

// The collection is made on the first get, before the out pointer is tested; a put replaces it
// (NULL lets the next get make a new one).
TYPED_TEST(FormulasOfTypedFormatTest, CollectionIsCreatedOnFirstGetAndReplacedByAPut) {
    using T = FieldFormatTraits<TypeParam>;
    CComPtr<TypeParam> f = NewFormat<TypeParam>();
    EXPECT_EQ((f->*T::getFormulas)(nullptr), E_POINTER);
    EXPECT_EQ(this->SavedNames(f, PersistFlagOmitEmpty), this->SavedNames(NewFormat<TypeParam>(), PersistFlagOmitEmpty));
    CComPtr<typename T::Formulas> held = ChildOf(f.p, T::getFormulas);
    ASSERT_TRUE(held);
    EXPECT_TRUE(HandsOverItsChild(f.p, NewFormat<TypeParam>().p, T::getFormulas));
    ExpectChildKeptReplacedAndRemade(f.p, T::getFormulas, T::putFormulas, *T::formulasClass);
}

// Without its class the collection is not made: the getter answers the creation's code and sets
// no error information.
TYPED_TEST(FormulasOfTypedFormatTest, FailedCreationIsAnsweredWithoutErrorInformation) {
    using T = FieldFormatTraits<TypeParam>;
    CComPtr<TypeParam> f = NewFormat<TypeParam>();
    this->Revoke(*T::formulasClass);
    SetErrorInfo(0, nullptr);
    CComPtr<typename T::Formulas> c;
    const HRESULT hr = (f->*T::getFormulas)(&c);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(c);
    EXPECT_FALSE(TakeErrorReport().present);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(f->Equals(NewFormat<TypeParam>(), &equal), hr);
    EXPECT_EQ(f->CopyTo(NewFormat<TypeParam>(), VARIANT_TRUE), S_OK);
}

// Saved only while it holds a formula; a compare creates it on both sides; a deep copy gives the
// target its own collection, a shallow one shares it, and a source without one empties the
// target's.
TYPED_TEST(FormulasOfTypedFormatTest, CollectionIsSavedWhileItHoldsAFormulaAndCopiedAsHeld) {
    using T = FieldFormatTraits<TypeParam>;
    CComPtr<TypeParam> a = NewFormat<TypeParam>(), b = NewFormat<TypeParam>();
    EXPECT_TRUE(Equal<TypeParam>(a, b));
    CComPtr<typename T::Formulas> ca = ChildOf(a.p, T::getFormulas);
    EXPECT_EQ(ChildText(Parse(this->DomText(a)), L"ConditionFormulas"), L"");
    EXPECT_EQ(CountOf(ca), 0);
    EXPECT_EQ(CountOf(ChildOf(b.p, T::getFormulas)), 0);

    ASSERT_EQ(ca->put_Formula(typename T::FormulaKind(T::formulaKind), NewFormula(L"x = 1")),
              S_OK);
    EXPECT_FALSE(Equal<TypeParam>(a, b));
    CComPtr<IXMLDOMElement> saved = Parse(this->DomText(a));
    ASSERT_EQ(Children(saved, L"ConditionFormulas").size(), 1u);
    EXPECT_EQ(ChildNames(Children(saved, L"ConditionFormulas")[0]), (std::vector<std::wstring>{L"Formula"}));

    for (const HeldChildCopy& c : kHeldChildCopies) {
        SCOPED_TRACE(c.name);
        CComPtr<TypeParam> source = c.sourceHolds ? a : NewFormat<TypeParam>();
        CComPtr<TypeParam> target = NewFormat<TypeParam>();
        CComPtr<typename T::Formulas> before = ChildOf(target.p, T::getFormulas);
        ASSERT_EQ(source->CopyTo(target, c.deep), S_OK);
        CComPtr<typename T::Formulas> after = ChildOf(target.p, T::getFormulas);
        if (!c.sourceHolds) {
            EXPECT_NE(after, before);  // emptied, then made anew
            EXPECT_EQ(CountOf(after), 0);
        } else if (c.deep) {
            EXPECT_NE(after, ca);
            EXPECT_EQ(CountOf(after), 1);
        } else {
            EXPECT_EQ(after, ca);
        }
        EXPECT_TRUE(Equal<TypeParam>(target, source));
    }
    CComPtr<TypeParam> dom = NewFormat<TypeParam>(), sax = NewFormat<TypeParam>();
    ASSERT_EQ(this->DomRoundTrip(a, dom), S_OK);
    ASSERT_EQ(this->SaxCopy(a, sax), S_OK);
    EXPECT_EQ(CountOf(ChildOf(dom.p, T::getFormulas)), 1);
    EXPECT_EQ(CountOf(ChildOf(sax.p, T::getFormulas)), 1);
}

}  // namespace
}  // namespace field_formats_test
