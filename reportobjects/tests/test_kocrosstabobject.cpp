// The cross-tab object: its cross-tab format made on the first get (and reported by name when
// that fails), shared by a shallow copy, cloned by a deep one, made on both sides by a compare,
// and persisted as an object child that a load may leave missing.
#include "graphic_test_support.h"

namespace reportobjects_test {
namespace {

using CrossTab = ITVOCrossTabObject;

class CrossTabObjectTest : public ChildObjectsTest {
protected:
    CComPtr<CrossTab> NewCrossTab() { return NewAs<CrossTab>(CLSID_CrossTabObject); }
    // Makes a format that differs from a default one through its style. The style is fetched from
    // the format and changed in place, so nothing has to be put back; the colour lets a caller
    // tell one format from another.
    CComPtr<ITVOCrossTabFormat> FormatWithGrid(OLE_COLOR color) {
        CComPtr<ITVOCrossTabFormat> f = NewAs<ITVOCrossTabFormat>(CLSID_CrossTabFormat);
        CComPtr<ITVOCrossTabStyle> style = ChildOf(f.p, &ITVOCrossTabFormat::get_CrossTabStyle);
        EXPECT_EQ(style->put_RowGrandTotalColor(color), S_OK);
        EXPECT_EQ(style->put_EnableShowGrid(VARIANT_TRUE), S_OK);
        return f;
    }
};

TEST_F(CrossTabObjectTest, FormatIsMadeOnFirstGetEvenForANullOut) {
    CComPtr<CrossTab> o = NewCrossTab();
    // Reading the save does not create the format, so it can show the state before the first get:
    // a null object normally, no element at all with the omit flag.
    EXPECT_EQ(SavedChild(o, L"CrossTabFormat"), L"");
    EXPECT_EQ(SavedChild(o, L"CrossTabFormat", PersistFlagOmitEmpty), L"(missing)");
    EXPECT_EQ(o->get_CrossTabFormat(nullptr), E_POINTER);
    // The refused call still made the format, so creation comes before the test of the out
    // pointer.
    EXPECT_EQ(SavedChild(o, L"CrossTabFormat"), L"VireoRuvozov.CrossTabFormat");
    CComPtr<ITVOCrossTabFormat> format = ChildOf(o.p, &CrossTab::get_CrossTabFormat);
    EXPECT_EQ(ChildOf(o.p, &CrossTab::get_CrossTabFormat), format);
    CComPtr<ITVOCrossTabFormat> other = FormatWithGrid(255);
    EXPECT_EQ(o->put_CrossTabFormat(other), S_OK);
    EXPECT_EQ(ChildOf(o.p, &CrossTab::get_CrossTabFormat), other);
    EXPECT_EQ(o->put_CrossTabFormat(nullptr), S_OK);
    CComPtr<ITVOCrossTabFormat> fresh = ChildOf(o.p, &CrossTab::get_CrossTabFormat);
    // Both earlier formats are still referenced here, so a different address proves a new object.
    EXPECT_TRUE(fresh && fresh != other && fresh != format);
    // Error information is claimed for the object's own interface, not for the base interface or
    // IDispatch.
    com_test::ExpectErrorInfoOnlyFor(o, IID_ITVOCrossTabObject, {&IID_ITVOReportObject, &IID_IDispatch});
}

// "<text of hr> - CrossTabFormat" from this class's file; nothing is held.
TEST_F(CrossTabObjectTest, FailedFormatIsReportedWithItsName) {
    CComPtr<CrossTab> o = NewCrossTab();
    Revoke(CLSID_CrossTabFormat);
    // Clears anything left on the thread, so the report taken below must come from this get.
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOCrossTabFormat> format;
    const HRESULT hr = o->get_CrossTabFormat(&format);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(format);
    const ErrorReport r = TakeErrorReport();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.hr, hr);
    EXPECT_TRUE(EndsWith(r.description, L" - CrossTabFormat")) << Narrow(r.description);
    EXPECT_EQ(r.FileTitle(), L"kocrosstabobject");
    EXPECT_EQ(SavedChild(o, L"CrossTabFormat"), L"");
    Restore(CLSID_CrossTabFormat);
    // The failed get left the member empty, so the same object can try again and succeed.
    EXPECT_TRUE(ChildOf(o.p, &CrossTab::get_CrossTabFormat));
}

TEST_F(CrossTabObjectTest, CopiesShareOrCloneTheFormatAndComparesMakeIt) {
    CComPtr<CrossTab> a = NewCrossTab(), b = NewCrossTab();
    EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(a), CComPtr<ITVOReportObject>(b)));
    // Both formats were unmade before the compare, so it must have created them.
    EXPECT_EQ(SavedChild(a, L"CrossTabFormat"), L"VireoRuvozov.CrossTabFormat");
    EXPECT_EQ(SavedChild(b, L"CrossTabFormat"), L"VireoRuvozov.CrossTabFormat");
    // The format in a is the default one the compare made, so this styled one makes the two
    // objects differ.
    ASSERT_EQ(b->put_CrossTabFormat(FormatWithGrid(7)), S_OK);
    EXPECT_FALSE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(a), CComPtr<ITVOReportObject>(b)));

    CComPtr<ITVOCrossTabFormat> format = FormatWithGrid(0x123456);
    CComPtr<CrossTab> source = NewCrossTab();
    ChangeBase(source, L"CrossTab1");
    ASSERT_EQ(source->put_CrossTabFormat(format), S_OK);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<CrossTab> target = NewCrossTab();
        ASSERT_EQ(CComPtr<ITVOReportObject>(source)->CopyTo(CComPtr<ITVOReportObject>(target), deep), S_OK);
        CComPtr<ITVOCrossTabFormat> copied = ChildOf(target.p, &CrossTab::get_CrossTabFormat);
        // One check serves both passes: a deep copy must hold another pointer, so false equals
        // false, and a shallow copy the same pointer, so true equals true.
        EXPECT_EQ(copied == format, deep == VARIANT_FALSE);
        EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(target), CComPtr<ITVOReportObject>(source)));
    }
    CComPtr<ITVOReportObject> chart(NewAs<ITVOReportObject>(CLSID_ChartObject));
    // A chart object is a report object too, so the call accepts it as an argument, but it lacks
    // the cross-tab interface the copy asks of its target.
    EXPECT_EQ(CComPtr<ITVOReportObject>(source)->CopyTo(chart, VARIANT_TRUE), E_NOINTERFACE);
}

TEST_F(CrossTabObjectTest, BothPathsCarryTheFormat) {
    CComPtr<CrossTab> source = NewCrossTab();
    ChangeBase(source, L"CrossTab1");
    ASSERT_EQ(source->put_CrossTabFormat(FormatWithGrid(0xABCDEF)), S_OK);
    CComPtr<CrossTab> viaDom = NewCrossTab(), viaSax = NewCrossTab(), across = NewCrossTab();
    ASSERT_EQ(DomRoundTrip(source, viaDom), S_OK);
    ASSERT_EQ(SaxRoundTrip(source, viaSax), S_OK);
    // The object loaded by SAX is saved again through the DOM, so a member lost or altered on the
    // first path would show up in the last compare.
    ASSERT_EQ(DomRoundTrip(viaSax, across), S_OK);
    for (CrossTab* loaded : {viaDom.p, viaSax.p, across.p})
        EXPECT_TRUE(Equal<ITVOReportObject>(CComPtr<ITVOReportObject>(loaded), CComPtr<ITVOReportObject>(source)));
    // By now viaDom holds a format from its round trip, so the empty result shows that loading an
    // element without the child succeeds and clears the member.
    ASSERT_EQ(LoadFromText(viaDom, Element(L"")), S_OK);
    EXPECT_EQ(SavedChild(viaDom, L"CrossTabFormat"), L"");
}

}  // namespace
}  // namespace reportobjects_test
