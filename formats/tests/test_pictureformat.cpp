// The picture format: four croppings stored as given, copied, compared and carried along both
// persistence paths.
#include "object_formats_test_support.h"

namespace object_formats_test {
namespace {

using PictureFormatTest = ObjectFormatsTest;
using I = ITVOPictureFormat;
using Get = HRESULT (STDMETHODCALLTYPE I::*)(LONG*);
using Put = HRESULT (STDMETHODCALLTYPE I::*)(LONG);

// Ties the XML element name of one cropping to its getter and setter, so a test can run the same
// check on the four sides in a loop and name the failing one.
struct Side {
    const wchar_t* element;
    Get get;
    Put put;
};
// The order matters: it is the index order of the vectors in CroppingsOf and SetCroppings (0 is
// left, 3 is bottom) and also the order in which the saves are expected to write the elements.
const Side kSides[] = {
    {L"LeftCropping", &I::get_LeftCropping, &I::put_LeftCropping},
    {L"TopCropping", &I::get_TopCropping, &I::put_TopCropping},
    {L"RightCropping", &I::get_RightCropping, &I::put_RightCropping},
    {L"BottomCropping", &I::get_BottomCropping, &I::put_BottomCropping},
};

std::vector<LONG> CroppingsOf(I* f) {
    std::vector<LONG> v;
    for (const Side& s : kSides) {
        // Starts from a value that no test here stores, so a getter that answers S_OK without
        // writing gives 4660 and cannot pass for a cropping of 0.
        LONG c = 0x1234;
        const Get get = s.get;
        EXPECT_EQ((f->*get)(&c), S_OK);
        v.push_back(c);
    }
    return v;
}
// A shorter vector leaves the remaining sides as they are. A longer one must not be passed, since
// i indexes the four rows of kSides without a check.
void SetCroppings(I* f, const std::vector<LONG>& v) {
    for (size_t i = 0; i < v.size(); ++i) {
        const Put put = kSides[i].put;
        EXPECT_EQ((f->*put)(v[i]), S_OK);
    }
}

CComPtr<I> NewFormat() { return LoadedModuleTest::Create<I>(CLSID_PictureFormat); }

TEST_F(PictureFormatTest, NewFormatCropsNothingAndAnswersItsInterfaces) {
    CComPtr<I> f = NewFormat();
    ASSERT_TRUE(f);
    EXPECT_EQ(CroppingsOf(f), (std::vector<LONG>{0, 0, 0, 0}));
    for (const Side& s : kSides) {
        const Get get = s.get;
        EXPECT_EQ((f->*get)(nullptr), E_POINTER) << Narrow(s.element);
    }
    EXPECT_EQ(SupportedIIDs(f), StandardIIDs<I>());
    CComPtr<ISupportErrorInfo> support;
    EXPECT_EQ(f->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), E_NOINTERFACE);
    CComBSTR name;
    EXPECT_EQ(f->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.PictureFormat");
    CComPtr<I> byProgId = CreatedByProgId<I>(L"VireoRuvozov.PictureFormat", CLSID_PictureFormat);
    ASSERT_TRUE(byProgId);
    EXPECT_EQ(CroppingsOf(byProgId), (std::vector<LONG>{0, 0, 0, 0}));
}

TEST_F(PictureFormatTest, SettersStoreAnyValue) {
    CComPtr<I> f = NewFormat();
    // Negative values and both ends of the 32-bit range must come back unchanged, so the setters
    // neither clamp nor refuse. The lowest value is written as a subtraction because 2147483648
    // does not fit a LONG before the minus sign applies.
    for (LONG v : {-100L, 0L, 2147483647L, -2147483647L - 1, 1440L}) {
        SetCroppings(f, {v, v, v, v});
        EXPECT_EQ(CroppingsOf(f), (std::vector<LONG>{v, v, v, v}));
    }
}

TEST_F(PictureFormatTest, CopyCloneAndCompareTakeEachSide) {
    CComPtr<I> source = NewFormat();
    // Four different values, so a copy that mixes up two sides does not pass.
    SetCroppings(source, {-100, 20, 30, -40});
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<I> target = NewFormat();
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        EXPECT_EQ(CroppingsOf(target), CroppingsOf(source));
        CComPtr<I> clone;
        ASSERT_EQ(source->Clone(deep, &clone), S_OK);
        // The clone has to be a second object with equal content, not one more reference to the
        // source.
        EXPECT_FALSE(SameObject(clone, source));
        EXPECT_TRUE(Equal<I>(clone, source));
    }
    for (size_t i = 0; i < std::size(kSides); ++i) {
        CComPtr<I> other = NewFormat();
        std::vector<LONG> v = CroppingsOf(source);
        // Moves one side by 1, for i = 1 from {-100, 20, 30, -40} to {-100, 21, 30, -40}. A
        // compare that skipped that side would still answer equal, and the message names the side.
        v[i] += 1;
        SetCroppings(other, v);
        EXPECT_FALSE(Equal<I>(source, other)) << Narrow(kSides[i].element);
        EXPECT_FALSE(Equal<I>(other, source)) << Narrow(kSides[i].element);
    }
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(source->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(source->Equals(source, nullptr), E_POINTER);
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    ExpectContentReference<I>(source, Create<ITVOBorder>(CLSID_Border));
}

TEST_F(PictureFormatTest, DomSavesEveryCroppingAndLoadsZeroForAMissingOne) {
    CComPtr<I> f = NewFormat();
    CComPtr<IXMLDOMElement> root = NewRoot();
    // A cropping of 0 does not count as empty: even with PersistFlagOmitEmpty the four elements
    // are written, with the text 0.
    ASSERT_EQ(SaveInto(f, root, PersistFlagOmitEmpty), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::wstring>{L"LeftCropping", L"TopCropping", L"RightCropping", L"BottomCropping"}));
    for (const Side& s : kSides) EXPECT_EQ(ChildText(root, s.element), L"0");

    SetCroppings(f, {-100, 0, 0, 0});
    CComPtr<IXMLDOMElement> changed = NewRoot();
    ASSERT_EQ(SaveInto(f, changed), S_OK);
    EXPECT_EQ(ChildText(changed, L"LeftCropping"), L"-100");

    // Only "TopCropping": the others become 0 on the DOM path and keep their values on the SAX path.
    const std::wstring body = L"<TopCropping>75</TopCropping>";
    // Both targets start with non-zero values, so a side that was reset to 0 can be told from one
    // that was left alone.
    CComPtr<I> viaDom = NewFormat(), viaSax = NewFormat();
    SetCroppings(viaDom, {1, 2, 3, 4});
    SetCroppings(viaSax, {1, 2, 3, 4});
    ASSERT_EQ(LoadFrom(viaDom, Parse(L"<Root>" + body + L"</Root>")), S_OK);
    ASSERT_EQ(SaxLoad(SaxDocument(L"VireoRuvozov.PictureFormat", body), viaSax), S_OK);
    EXPECT_EQ(CroppingsOf(viaDom), (std::vector<LONG>{0, 75, 0, 0}));
    EXPECT_EQ(CroppingsOf(viaSax), (std::vector<LONG>{1, 75, 3, 4}));

    // A cropping that is no number fails the load, the ones before it read.
    CComPtr<I> bad = NewFormat();
    // A failed load is not rolled back: LeftCropping is already stored as 5 when the text "wide"
    // is refused, so the object stays partly loaded.
    EXPECT_TRUE(FAILED(LoadFrom(bad, Parse(L"<Root><LeftCropping>5</LeftCropping><TopCropping>wide</TopCropping></Root>"))));
    EXPECT_EQ(CroppingsOf(bad)[0], 5);
}

TEST_F(PictureFormatTest, BothPathsRoundTripAndAgree) {
    CComPtr<I> source = NewFormat();
    SetCroppings(source, {-100, 2147483647, -2147483647 - 1, 12});
    CComPtr<I> viaDom = NewFormat(), viaSax = NewFormat(), across = NewFormat();
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, viaSax), S_OK);
    // Feeds the object that came out of the SAX path into the DOM path, so the values have to
    // survive both in a row.
    ASSERT_EQ(DomRoundTrip(viaSax, across), S_OK);
    for (I* loaded : {viaDom.p, viaSax.p, across.p}) {
        EXPECT_EQ(CroppingsOf(loaded), CroppingsOf(source));
        EXPECT_TRUE(Equal<I>(loaded, source));
    }
    const std::wstring xml = SaxSave(source);
    // Each fragment ends with the "<" of the closing tag, so "-100" cannot match the start of a
    // longer number such as -1000.
    EXPECT_TRUE(InOrder(xml, {L"<LeftCropping>-100<", L"<TopCropping>2147483647<", L"<RightCropping>-2147483648<",
                              L"<BottomCropping>12<"}))
        << Narrow(xml);
    // After SAX and then DOM the object must save the very same text as the source, which is
    // stricter than the compare by Equals above.
    EXPECT_EQ(SaxSave(across), xml);
}

}  // namespace
}  // namespace object_formats_test
