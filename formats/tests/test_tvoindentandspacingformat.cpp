// The indent-and-spacing format: defaults, the range checks of its setters, both persistence
// paths, copy, clone and compare, and the values that only a load can give it.
#include <cmath>
#include <limits>

#include "platform/unknown_impl.h"
#include "textformats_test_support.h"

namespace {

using IndentTest = TextFormatsTest;
using RegisteredIndentTest = RegisteredTextFormatsTest;

// NaN compares unequal to itself and to any number, so tests that expect it need std::isnan. A
// range check written as v < 0.0 would also be false for it, which is why the setter is tried with
// NaN as a case of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The tables below fill this struct by position, so the field order matters: first line, left,
// right, type, spacing, the same order in which the format saves its members. The type is a plain
// LONG so that a row can hold a value such as 7, which has no tag.
struct Indents {
    LONG first, left, right, type;
    double spacing;
};

// Reads the format back through its public getters. The checks are EXPECT because an ASSERT cannot
// be used in a function that returns a value. A getter that fails without writing leaves the 0
// from the empty initialiser, so the caller's comparison goes on with that 0.
Indents IndentsOf(ITVOIndentAndSpacingFormat* f) {
    Indents v{};
    VoLineSpacingTypeEnum type{};
    EXPECT_EQ(f->get_FirstLineIndent(&v.first), S_OK);
    EXPECT_EQ(f->get_LeftIndent(&v.left), S_OK);
    EXPECT_EQ(f->get_RightIndent(&v.right), S_OK);
    EXPECT_EQ(f->get_LineSpacingType(&type), S_OK);
    EXPECT_EQ(f->get_LineSpacing(&v.spacing), S_OK);
    v.type = LONG(type);
    return v;
}

// The text in what goes with each failure message, so a table-driven test shows which row failed.
// The spacing is compared exactly, without a tolerance, so expected values have to be what the
// format holds to the last bit.
void ExpectIndents(ITVOIndentAndSpacingFormat* f, const Indents& want, const char* what = "") {
    const Indents v = IndentsOf(f);
    EXPECT_EQ(v.first, want.first) << what;
    EXPECT_EQ(v.left, want.left) << what;
    EXPECT_EQ(v.right, want.right) << what;
    EXPECT_EQ(v.type, want.type) << what;
    // EXPECT_EQ of NaN with NaN would fail, so an expected NaN is tested by kind instead of by
    // value.
    if (std::isnan(want.spacing))
        EXPECT_TRUE(std::isnan(v.spacing)) << what;
    else
        EXPECT_EQ(v.spacing, want.spacing) << what;
}

// Calls the fixture's Create by its class name, since a free function is not inside a TEST_F body.
// The result can be null if the creation fails, which is why Make tests it before use.
CComPtr<ITVOIndentAndSpacingFormat> NewFormat() {
    return TextFormatsTest::Create<ITVOIndentAndSpacingFormat>(CLSID_IndentAndSpacingFormat);
}

// A format with every member set through its setters.
CComPtr<ITVOIndentAndSpacingFormat> Make(const Indents& v) {
    // Each put is expected to succeed, so this suits only values the setters accept: indents from
    // 0 up and a spacing from 0.0 up. Values outside those ranges have to come in through a load,
    // as the tests near the end of this file do.
    CComPtr<ITVOIndentAndSpacingFormat> f = NewFormat();
    if (!f) return f;
    EXPECT_EQ(f->put_FirstLineIndent(v.first), S_OK);
    EXPECT_EQ(f->put_LeftIndent(v.left), S_OK);
    EXPECT_EQ(f->put_RightIndent(v.right), S_OK);
    // The cast lets a row pass a number with no enumerator, for example 7. The setter is expected
    // to take it as it takes the named ones.
    EXPECT_EQ(f->put_LineSpacingType(VoLineSpacingTypeEnum(v.type)), S_OK);
    EXPECT_EQ(f->put_LineSpacing(v.spacing), S_OK);
    return f;
}

// Each member differs from its default of 0, 0, 0, Multiple and 1.0, so a member that a save, copy
// or clone forgets shows up. 14.5 has an exact binary form, so it survives the way to text and
// back without rounding.
const Indents kPopulated = {-360, 720, 180, voLineSpacingTypeExact, 14.5};

// An indent-and-spacing format of another implementation, whose setters refuse what the
// module's refuse; it records the puts it is given.
class ForeignFormat : public com_test::ForeignObjectStub<ITVOIndentAndSpacingFormat> {
public:
    using Interfaces = InterfaceList<ITVOIndentAndSpacingFormat, IDispatch>;

    // Names of the setters in the order they were called, refused calls included. Tests read it to
    // see the order of a copy and where the copy stopped, and clear it between two copies.
    std::vector<std::string> puts;

    // The getters give no values, so a successful copy onto this object shows that the copy does
    // not depend on reading its target. A compare does read them, and so ends with E_NOTIMPL.
    STDMETHOD(get_FirstLineIndent)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_FirstLineIndent)(LONG) override { return Put("FirstLineIndent", true); }
    STDMETHOD(get_LeftIndent)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_LeftIndent)(LONG v) override { return Put("LeftIndent", v >= 0); }
    STDMETHOD(get_RightIndent)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_RightIndent)(LONG v) override { return Put("RightIndent", v >= 0); }
    STDMETHOD(get_LineSpacingType)(VoLineSpacingTypeEnum*) override { return E_NOTIMPL; }
    STDMETHOD(put_LineSpacingType)(VoLineSpacingTypeEnum) override { return Put("LineSpacingType", true); }
    STDMETHOD(get_LineSpacing)(double*) override { return E_NOTIMPL; }
    // Written as v >= 0.0 and not as a refusal of v < 0.0, so that NaN is refused too: a
    // comparison with NaN is false.
    STDMETHOD(put_LineSpacing)(double v) override { return Put("LineSpacing", v >= 0.0); }

protected:
    // Protected, so that the object cannot be destroyed through a plain ForeignFormat pointer. The
    // tests create it wrapped in UnknownImpl and let a smart pointer release it.
    ~ForeignFormat() = default;

private:
    HRESULT Put(const char* name, bool accepted) {
        // The name is recorded before the answer is chosen, so a refused put is the last entry of
        // the list when a copy stops at it.
        puts.push_back(name);
        return accepted ? S_OK : E_INVALIDARG;
    }
};

// ---------------------------------------------------------------- creation and accessors

TEST_F(IndentTest, NewFormatHasItsDefaultsAndItsInterfaceMap) {
    CComPtr<ITVOIndentAndSpacingFormat> f = NewFormat();
    ASSERT_TRUE(f);
    ExpectIndents(f, {0, 0, 0, voLineSpacingTypeMultiple, 1.0});
    CComBSTR name;
    EXPECT_EQ(f->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.IndentAndSpacingFormat");

    // Vectors compare element by element, so the order counts as well as the content. An interface
    // added to the class needs its entry at the matching place here.
    const std::vector<IID> kMap = {IID_ITVOIndentAndSpacingFormat,
                                   IID_IDispatch,
                                   IID_ISupportErrorInfo,
                                   IID_IVOSAXEventHandler,
                                   IID_IVOXmlSerialize,
                                   IID_ISPersistXml,
                                   IID_ISPersistXmlContentReference,
                                   IID_IMarshal,
                                   IID_ITVOObject};
    EXPECT_EQ(SupportedIIDs(f), kMap);
    for (const IID& iid : kMap) {
        // Declared inside the loop so that each query starts with an empty pointer and the
        // reference is released before the next one. Holding it as IUnknown works for all the
        // interfaces, since COM interfaces derive from it.
        CComPtr<IUnknown> p;
        EXPECT_EQ(f->QueryInterface(iid, reinterpret_cast<void**>(&p)), S_OK);
    }
    CComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(f->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_ITVOIndentAndSpacingFormat), S_OK);
    // The format does support ITVOObject, as the map above shows, yet it answers S_FALSE here:
    // being in the interface map does not make an interface one that reports error information.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_ITVOObject), S_FALSE);
}

// Uses the registered fixture because the class is looked up by name before it is created. The
// other tests of this file go by the CLSID alone.
TEST_F(RegisteredIndentTest, ProgIdCreatesTheFormat) {
    const CLSID clsid = ClassOfProgId(L"IndentAndSpacingFormat");
    EXPECT_EQ(clsid, CLSID_IndentAndSpacingFormat);
    CComPtr<ITVOIndentAndSpacingFormat> f = Create<ITVOIndentAndSpacingFormat>(clsid);
    ASSERT_TRUE(f);
    // The type 0 is voLineSpacingTypeMultiple, so these are the same defaults as those of a format
    // created by its CLSID.
    ExpectIndents(f, {0, 0, 0, 0, 1.0});
}

TEST_F(IndentTest, GettersRefuseNull) {
    CComPtr<ITVOIndentAndSpacingFormat> f = NewFormat();
    EXPECT_EQ(f->get_FirstLineIndent(nullptr), E_POINTER);
    EXPECT_EQ(f->get_LeftIndent(nullptr), E_POINTER);
    EXPECT_EQ(f->get_RightIndent(nullptr), E_POINTER);
    EXPECT_EQ(f->get_LineSpacingType(nullptr), E_POINTER);
    EXPECT_EQ(f->get_LineSpacing(nullptr), E_POINTER);
}

// The indents are never below 0 and the spacing never below 0.0 nor NaN; the first line's
// indent and the type take anything. A refused value leaves the old one, without error
// information.
TEST_F(IndentTest, SettersCheckTheIndentsAndTheSpacing) {
    // The starting values differ from each other and from the defaults, so a setter that wrote to
    // the wrong member would be noticed. The rows below run one after another on this one format,
    // and each after column carries the results of the rows before it: the -200 of the first row
    // stays to the last. Moving or removing a row means adjusting those that follow.
    CComPtr<ITVOIndentAndSpacingFormat> f = Make({5, 6, 7, 1, 2.0});
    const struct {
        const char* what;
        HRESULT (*put)(ITVOIndentAndSpacingFormat*);
        HRESULT hr;
        Indents after;
    } kCases[] = {
        {"negative first line", [](ITVOIndentAndSpacingFormat* x) { return x->put_FirstLineIndent(-200); }, S_OK,
         {-200, 6, 7, 1, 2.0}},
        {"left -1", [](ITVOIndentAndSpacingFormat* x) { return x->put_LeftIndent(-1); }, E_INVALIDARG,
         {-200, 6, 7, 1, 2.0}},
        {"left 0", [](ITVOIndentAndSpacingFormat* x) { return x->put_LeftIndent(0); }, S_OK, {-200, 0, 7, 1, 2.0}},
        {"right -1", [](ITVOIndentAndSpacingFormat* x) { return x->put_RightIndent(-1); }, E_INVALIDARG,
         {-200, 0, 7, 1, 2.0}},
        {"right max", [](ITVOIndentAndSpacingFormat* x) { return x->put_RightIndent(2147483647); }, S_OK,
         {-200, 0, 2147483647, 1, 2.0}},
        {"type without tag", [](ITVOIndentAndSpacingFormat* x) { return x->put_LineSpacingType(VoLineSpacingTypeEnum(7)); },
         S_OK, {-200, 0, 2147483647, 7, 2.0}},
        {"spacing 0.0", [](ITVOIndentAndSpacingFormat* x) { return x->put_LineSpacing(0.0); }, S_OK,
         {-200, 0, 2147483647, 7, 0.0}},
        {"spacing -0.5", [](ITVOIndentAndSpacingFormat* x) { return x->put_LineSpacing(-0.5); }, E_INVALIDARG,
         {-200, 0, 2147483647, 7, 0.0}},
        {"spacing NaN", [](ITVOIndentAndSpacingFormat* x) { return x->put_LineSpacing(kNaN); }, E_INVALIDARG,
         {-200, 0, 2147483647, 7, 0.0}},
        {"spacing -infinity", [](ITVOIndentAndSpacingFormat* x) { return x->put_LineSpacing(-kInfinity); },
         E_INVALIDARG, {-200, 0, 2147483647, 7, 0.0}},
        {"spacing 1.5", [](ITVOIndentAndSpacingFormat* x) { return x->put_LineSpacing(1.5); }, S_OK,
         {-200, 0, 2147483647, 7, 1.5}},
    };
    for (const auto& c : kCases) {
        // Clears the thread's error object first, so that one found after the put can only come
        // from that put. The check holds for refused values as well: E_INVALIDARG comes back bare.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(c.put(f), c.hr) << c.what;
        EXPECT_FALSE(ErrorInfoSet()) << c.what;
        ExpectIndents(f, c.after, c.what);
    }
}

// ---------------------------------------------------------------- DOM path

TEST_F(IndentTest, DomSaveWritesEveryMemberInOrder) {
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(Make(kPopulated), root), S_OK);
    // The version goes with the element itself, not with a child, so it does not appear in the
    // list of child names checked next.
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"FirstLineIndent", L"LeftIndent", L"RightIndent",
                                                           L"LineSpacingType", L"LineSpacing"}));
    EXPECT_EQ(ChildText(root, L"FirstLineIndent"), L"-360");
    EXPECT_EQ(ChildText(root, L"LeftIndent"), L"720");
    EXPECT_EQ(ChildText(root, L"RightIndent"), L"180");
    // The type is saved as its tag and not as its number: the value 1 becomes the text Exact. This
    // is why a value without a tag needs the special case further down.
    EXPECT_EQ(ChildText(root, L"LineSpacingType"), L"Exact");
    EXPECT_EQ(ChildText(root, L"LineSpacing"), L"14.5");

    CComPtr<IXMLDOMElement> fresh = NewRoot();
    ASSERT_EQ(SaveInto(NewFormat(), fresh), S_OK);
    EXPECT_EQ(ChildText(fresh, L"LineSpacingType"), L"Multiple");
    // A spacing of 1.0 is written without a decimal point, while 14.5 above keeps its fraction.
    // Readers of the text have to accept both forms.
    EXPECT_EQ(ChildText(fresh, L"LineSpacing"), L"1");

    // A type without a tag is a NULL string: nil, or left out when empty values are omitted.
    CComPtr<ITVOIndentAndSpacingFormat> untagged = Make({0, 0, 0, 7, 1.0});
    // Two separate roots, so that the children of the two saves do not mix and the list of names
    // can be checked for one save alone.
    CComPtr<IXMLDOMElement> plain = NewRoot(), omitting = NewRoot();
    ASSERT_EQ(SaveInto(untagged, plain), S_OK);
    ASSERT_EQ(SaveInto(untagged, omitting, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(ChildText(plain, L"LineSpacingType"), L"(nil)");
    EXPECT_EQ(ChildText(omitting, L"LineSpacingType"), L"(missing)");
    // Only the type is left out. The three indents are 0 here and are still written, so a zero
    // number does not count as an empty value.
    EXPECT_EQ(ChildNames(omitting),
              (std::vector<std::wstring>{L"FirstLineIndent", L"LeftIndent", L"RightIndent", L"LineSpacing"}));
}

// A DOM load treats numbers and the type differently. A number whose element is missing becomes 0,
// and for the spacing that is 0.0 and not the default 1.0. A type that is missing, empty, nil or
// not an exact tag leaves the old one. Negative numbers are stored as read, since the load does
// not apply the setters' checks.
TEST_F(IndentTest, DomLoadStoresWhatItReadsAndKeepsAnUnknownType) {
    const struct {
        const char* what;
        const wchar_t* body;
        Indents after;
    } kCases[] = {
        {"every member",
         L"<FirstLineIndent>-5</FirstLineIndent><LeftIndent>10</LeftIndent><RightIndent>20</RightIndent>"
         L"<LineSpacingType>Multiple</LineSpacingType><LineSpacing>2.25</LineSpacing>",
         {-5, 10, 20, 0, 2.25}},
        {"nothing: numbers 0, the spacing too, type kept", L"", {0, 0, 0, 1, 0.0}},
        {"type in other letter case", L"<LineSpacingType>exact</LineSpacingType>", {0, 0, 0, 1, 0.0}},
        {"unknown type", L"<LineSpacingType>Double</LineSpacingType>", {0, 0, 0, 1, 0.0}},
        {"empty and nil type", L"<LineSpacingType/><LineSpacingType xsi:nil=\"true\"/>", {0, 0, 0, 1, 0.0}},
        {"values the setters refuse",
         L"<LeftIndent>-720</LeftIndent><RightIndent>-1</RightIndent><LineSpacing>-3.5</LineSpacing>",
         {0, -720, -1, 1, -3.5}},
    };
    for (const auto& c : kCases) {
        // A new format for each row, filled with 9s and Exact, so that both effects can be seen.
        // With an empty body the numbers go from 9 to 0 and the spacing from 9.0 to 0.0, while the
        // type stays 1.
        CComPtr<ITVOIndentAndSpacingFormat> f = Make({9, 9, 9, voLineSpacingTypeExact, 9.0});
        ASSERT_EQ(LoadFrom(f, Element(c.body)), S_OK) << c.what;
        ExpectIndents(f, c.after, c.what);
    }
    // The rows above start from Exact, so a stored Exact would look the same as a kept one. This
    // case starts from Multiple and shows that the tag is really read.
    CComPtr<ITVOIndentAndSpacingFormat> f = Make({9, 9, 9, voLineSpacingTypeMultiple, 9.0});
    ASSERT_EQ(LoadFrom(f, Element(L"<LineSpacingType>Exact</LineSpacingType>")), S_OK);
    EXPECT_EQ(IndentsOf(f).type, voLineSpacingTypeExact);

    // A number that does not convert fails the load.
    EXPECT_TRUE(FAILED(LoadFrom(NewFormat(), Element(L"<LeftIndent>wide</LeftIndent>"))));
    // The text has to convert as a whole. A leading part that would convert, here 1.5, is not
    // taken on its own.
    EXPECT_TRUE(FAILED(LoadFrom(NewFormat(), Element(L"<LineSpacing>1.5.5</LineSpacing>"))));
}

// ---------------------------------------------------------------- SAX path

TEST_F(IndentTest, SaxPathWritesEveryMemberAndLoadsOnlyWhatArrives) {
    const std::wstring xml = SaxSave(Make(kPopulated));
    // Each search starts at the last hit, so the loop checks the order of the elements and not
    // just their presence. The start of the hit is enough to go on from, because the parts differ
    // and one place cannot match two of them.
    size_t at = 0;
    // The last part stops before the number, whose value is checked by loading the text back. Its
    // closing bracket matters: without it, the search would also match the start of
    // LineSpacingType.
    for (const wchar_t* part : {L"<FirstLineIndent>-360</FirstLineIndent>", L"<LeftIndent>720</LeftIndent>",
                                L"<RightIndent>180</RightIndent>", L"<LineSpacingType>Exact</LineSpacingType>",
                                L"<LineSpacing>"}) {
        const size_t found = xml.find(part, at);
        ASSERT_NE(found, std::wstring::npos) << Narrow(part) << " in " << Narrow(xml);
        at = found;
    }
    CComPtr<ITVOIndentAndSpacingFormat> loaded = NewFormat();
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    ExpectIndents(loaded, kPopulated);

    // Nothing is reset: what does not arrive keeps its value; an unknown tag keeps the type;
    // the setters' checks do not apply.
    CComPtr<ITVOIndentAndSpacingFormat> f = Make({1, 2, 3, voLineSpacingTypeExact, 4.0});
    // The first line's 1 and the right indent's 3 have no element and stay, where a DOM load would
    // make them 0. The left indent goes from 2 to -40 and the spacing from 4.0 to -0.25. The
    // lower-case exact is not a known tag, so the type stays Exact.
    ASSERT_EQ(SaxLoad(SaxText(L"IndentAndSpacingFormat",
                              L"<LeftIndent>-40</LeftIndent><LineSpacingType>exact</LineSpacingType>"
                              L"<LineSpacing>-0.25</LineSpacing>"),
                      f),
              S_OK);
    ExpectIndents(f, {1, -40, 3, voLineSpacingTypeExact, -0.25});
}

// ---------------------------------------------------------------- copy and compare

TEST_F(IndentTest, CopyPassesEveryMemberAndCloneIsEqual) {
    CComPtr<ITVOIndentAndSpacingFormat> source = Make(kPopulated);
    // The members are plain values with no child object, so a shallow and a deep copy have to give
    // the same result.
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        // Each member of the target differs from the source, so one that the copy left out would
        // keep its old value and fail the check.
        CComPtr<ITVOIndentAndSpacingFormat> target = Make({1, 1, 1, 0, 3.0});
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        ExpectIndents(target, kPopulated);
        EXPECT_TRUE(EqualObjects<ITVOIndentAndSpacingFormat>(target, source));
    }
    CComPtr<ITVOIndentAndSpacingFormat> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    // Equal content is not enough here: the clone has to be another object, so that a later change
    // to one does not reach the other.
    EXPECT_FALSE(SameObject(clone, source));
    ExpectIndents(clone, kPopulated);
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(source->Clone(VARIANT_TRUE, nullptr), E_POINTER);
    // Starts as false, so the true expected below must have been written by the call.
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(source->Equals(source, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(source->Equals(clone, nullptr), E_POINTER);
    EXPECT_EQ(source->Equals(nullptr, &equal), E_POINTER);
}

// Each row after the first changes one member, so a compare that skipped that member would call
// the two formats equal. The spacing differs by 0.0000001 and still counts as different: there is
// no tolerance. The type 1 in the rows is Exact, the same as in kPopulated.
TEST_F(IndentTest, CompareTakesEveryMemberExactly) {
    const struct {
        const char* what;
        Indents other;
        bool equal;
    } kCases[] = {
        {"same", kPopulated, true},
        {"first line", {-361, 720, 180, 1, 14.5}, false},
        {"left", {-360, 721, 180, 1, 14.5}, false},
        {"right", {-360, 720, 0, 1, 14.5}, false},
        {"type", {-360, 720, 180, 0, 14.5}, false},
        {"spacing", {-360, 720, 180, 1, 14.5000001}, false},
    };
    CComPtr<ITVOIndentAndSpacingFormat> base = Make(kPopulated);
    for (const auto& c : kCases) {
        CComPtr<ITVOIndentAndSpacingFormat> other = Make(c.other);
        EXPECT_EQ(EqualObjects<ITVOIndentAndSpacingFormat>(base, other), c.equal) << c.what;
        // Asked in both directions, since a compare has to give the same answer whichever object
        // it is called on.
        EXPECT_EQ(EqualObjects<ITVOIndentAndSpacingFormat>(other, base), c.equal) << c.what;
    }
    EXPECT_TRUE(EqualObjects<ITVOIndentAndSpacingFormat>(NewFormat(), NewFormat()));
}

TEST_F(IndentTest, ContentReferenceComparesAndClonesTheContent) {
    CComPtr<ITVOIndentAndSpacingFormat> f = Make(kPopulated);
    CComPtr<ISPersistXmlContentReference> content;
    ASSERT_EQ(f->QueryInterface(IID_ISPersistXmlContentReference, reinterpret_cast<void**>(&content)), S_OK);
    VARIANT_BOOL same = VARIANT_TRUE;
    EXPECT_EQ(content->IsSameContent(Make(kPopulated), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    EXPECT_EQ(content->IsSameContent(NewFormat(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE);
    // Set back to true so that the false expected next shows that the call writes its result even
    // when it answers S_FALSE. Another class gives S_FALSE, whereas different content of the same
    // class, as just above, gives S_OK with false.
    same = VARIANT_TRUE;
    EXPECT_EQ(content->IsSameContent(Create<ITVOTabStop>(CLSID_TabStop), &same), S_FALSE);
    EXPECT_EQ(same, VARIANT_FALSE);
    // A null object is E_INVALIDARG here, while Equals on the format's own interface answers
    // E_POINTER for it.
    EXPECT_EQ(content->IsSameContent(nullptr, &same), E_INVALIDARG);
    CComPtr<IUnknown> cloned;
    ASSERT_EQ(content->CloneContent(&cloned), S_OK);
    CComPtr<ITVOIndentAndSpacingFormat> clone;
    ASSERT_EQ(cloned->QueryInterface(IID_ITVOIndentAndSpacingFormat, reinterpret_cast<void**>(&clone)), S_OK);
    EXPECT_FALSE(SameObject(clone, f));
    ExpectIndents(clone, kPopulated);
}

// ---------------------------------------------------------------- what only a load gives

// Negative indents and a negative spacing, which only a load stores, go with every copy onto
// another format of this class and with every clone, so that a loaded format always clones and
// equals its clone; the setters still refuse them from callers.
TEST_F(IndentTest, LoadedValuesOutsideTheSettersRangesAreCopiedAsHeld) {
    // The left and right indents and the spacing are outside what the setters take, so Make could
    // not build this format. The first line's -10 is a value its setter would accept.
    const Indents kLoaded = {-10, -720, -5, voLineSpacingTypeExact, -2.5};
    const std::wstring dom = L"<FirstLineIndent>-10</FirstLineIndent><LeftIndent>-720</LeftIndent>"
                             L"<RightIndent>-5</RightIndent><LineSpacingType>Exact</LineSpacingType>"
                             L"<LineSpacing>-2.5</LineSpacing>";
    // The SAX text wraps the same member elements as the DOM case, so both paths are expected to
    // end with the same values.
    const std::wstring sax = SaxText(L"IndentAndSpacingFormat", dom);
    for (bool viaDom : {true, false}) {
        SCOPED_TRACE(viaDom ? "DOM" : "SAX");
        CComPtr<ITVOIndentAndSpacingFormat> loaded = NewFormat();
        ASSERT_EQ(viaDom ? LoadFrom(loaded, Element(dom)) : SaxLoad(sax, loaded), S_OK);
        ExpectIndents(loaded, kLoaded);

        for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
            CComPtr<ITVOIndentAndSpacingFormat> clone;
            ASSERT_EQ(loaded->Clone(deep, &clone), S_OK);
            ExpectIndents(clone, kLoaded);
            EXPECT_TRUE(EqualObjects<ITVOIndentAndSpacingFormat>(clone, loaded));
            EXPECT_TRUE(EqualObjects<ITVOIndentAndSpacingFormat>(loaded, clone));
        }
        // Starts with valid values, so the check shows that the copy replaced them with values the
        // target's own setters refuse.
        CComPtr<ITVOIndentAndSpacingFormat> target = Make(kPopulated);
        ASSERT_EQ(loaded->CopyTo(target, VARIANT_TRUE), S_OK);
        ExpectIndents(target, kLoaded);

        // Callers still cannot set them, on the target either.
        EXPECT_EQ(target->put_LeftIndent(-720), E_INVALIDARG);
        EXPECT_EQ(target->put_RightIndent(-5), E_INVALIDARG);
        EXPECT_EQ(target->put_LineSpacing(-2.5), E_INVALIDARG);
        // The three refused puts leave the target as the copy made it. A refusal does not pull the
        // held value back into range.
        ExpectIndents(target, kLoaded);

        // Saved again, the clone gives the text it was loaded from.
        CComPtr<ITVOIndentAndSpacingFormat> clone;
        ASSERT_EQ(loaded->Clone(VARIANT_TRUE, &clone), S_OK);
        CComPtr<IXMLDOMElement> a = NewRoot(), b = NewRoot();
        ASSERT_EQ(SaveInto(loaded, a), S_OK);
        ASSERT_EQ(SaveInto(clone, b), S_OK);
        // Compares the saved texts of the source and the clone, first as DOM and then as SAX,
        // which covers what the getters do not show.
        EXPECT_EQ(XmlOf(a), XmlOf(b));
        EXPECT_EQ(SaxSave(loaded), SaxSave(clone));
    }
}

// Onto a format of another implementation the copy goes through its setters, which refuse the
// loaded values: the copy stops at the first refusal with its code.
TEST_F(IndentTest, CopyOntoAnotherImplementationGoesThroughItsSetters) {
    CComPtr<ITVOIndentAndSpacingFormat> valid = Make(kPopulated);
    CComPtr<ITVOIndentAndSpacingFormat> loaded = NewFormat();
    // The first line's 3 is a value the setters take and the left indent's -1 is not, so the copy
    // should get past one setter and fail at the second.
    ASSERT_EQ(LoadFrom(loaded, Element(L"<FirstLineIndent>3</FirstLineIndent><LeftIndent>-1</LeftIndent>")), S_OK);

    // The raw pointer is kept to read the recorded puts. Attach takes over the object's reference
    // without adding one, so target owns it and foreign is valid only as long as target holds the
    // object.
    auto* foreign = new UnknownImpl<ForeignFormat>();
    CComPtr<ITVOIndentAndSpacingFormat> target;
    target.Attach(foreign);
    ASSERT_EQ(valid->CopyTo(target, VARIANT_TRUE), S_OK);
    EXPECT_EQ(foreign->puts, (std::vector<std::string>{"FirstLineIndent", "LeftIndent", "RightIndent",
                                                       "LineSpacingType", "LineSpacing"}));
    foreign->puts.clear();
    EXPECT_EQ(loaded->CopyTo(target, VARIANT_TRUE), E_INVALIDARG);
    // LeftIndent is in the list although it was refused, and the three later members were not
    // tried. The first line's value was already passed on and nothing takes it back, so a failed
    // copy can leave the target partly changed.
    EXPECT_EQ(foreign->puts, (std::vector<std::string>{"FirstLineIndent", "LeftIndent"}));

    // Cloning such a foreign object is its own business; a compare with it reads its getters.
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(valid->Equals(target, &equal), E_NOTIMPL);
}

// A spacing that is not a number arrives only from a caller's SAX reader (the DOM path does not
// convert the text "NaN"); the clone carries it and equals its source, and the setter refuses it.
TEST_F(IndentTest, LoadedNaNSpacingIsCarriedByTheClone) {
    EXPECT_TRUE(FAILED(LoadFrom(NewFormat(), Element(L"<LineSpacing>NaN</LineSpacing>"))));

    CComPtr<ITVOIndentAndSpacingFormat> loaded = NewFormat();
    CComPtr<IVOSAXEventHandler> handler;
    ASSERT_EQ(loaded->QueryInterface(IID_IVOSAXEventHandler, reinterpret_cast<void**>(&handler)), S_OK);
    ValueKind kind{};
    // The calls follow the order of a reader: open the outer element, open the member, give its
    // value, then close the two in reverse. DoubleValue hands over a ready double, so no text
    // conversion stands between the NaN and the format.
    ASSERT_EQ(handler->StartElement(L"", nullptr, &kind), S_OK);
    ASSERT_EQ(handler->StartElement(L"LineSpacing", nullptr, &kind), S_OK);
    ASSERT_EQ(handler->DoubleValue(L"LineSpacing", kNaN), S_OK);
    ASSERT_EQ(handler->EndElement(L"LineSpacing"), S_OK);
    ASSERT_EQ(handler->EndElement(L""), S_OK);
    double spacing = 0.0;
    ASSERT_EQ(loaded->get_LineSpacing(&spacing), S_OK);
    // An ASSERT, because the clone checks below mean nothing if the NaN did not arrive.
    ASSERT_TRUE(std::isnan(spacing));

    CComPtr<ITVOIndentAndSpacingFormat> clone;
    ASSERT_EQ(loaded->Clone(VARIANT_TRUE, &clone), S_OK);
    ASSERT_EQ(clone->get_LineSpacing(&spacing), S_OK);
    EXPECT_TRUE(std::isnan(spacing));
    // A plain == would call two NaN spacings different, so the compare has to treat NaN on both
    // sides as equal. NaN against the default 1.0 is still a difference, as the last compare
    // shows.
    EXPECT_TRUE(EqualObjects<ITVOIndentAndSpacingFormat>(clone, loaded));
    EXPECT_TRUE(EqualObjects<ITVOIndentAndSpacingFormat>(loaded, clone));
    EXPECT_FALSE(EqualObjects<ITVOIndentAndSpacingFormat>(loaded, NewFormat()));
    EXPECT_EQ(clone->put_LineSpacing(kNaN), E_INVALIDARG);
}

}  // namespace
