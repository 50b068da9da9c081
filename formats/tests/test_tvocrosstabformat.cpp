// The cross-tab format: its style created on first get (and reported when that fails), shared by
// a shallow copy, cloned by a deep one, created on both sides by a compare, and persisted as an
// object child that a load may leave missing.
#include "textformats_test_support.h"

namespace {

// Builds formats that hold a given style and offers two ways to look at it. StyleOf goes through
// the getter, which creates a missing style, so it changes the format. SavedStyle goes through a
// save, which creates nothing, and is therefore the one to use when a test asks whether a style is
// held.
class CrossTabFormatTest : public TextFormatsTest {
protected:
    static CComPtr<ITVOCrossTabFormat> NewFormat() {
        return Create<ITVOCrossTabFormat>(CLSID_CrossTabFormat);
    }
    static CComPtr<ITVOCrossTabStyle> StyleOf(ITVOCrossTabFormat* f) { return ChildOf(f, &ITVOCrossTabFormat::get_CrossTabStyle); }
    // Sets one colour and one flag, enough to make two styles differ; the other members keep the
    // defaults of a new style.
    static CComPtr<ITVOCrossTabStyle> NewStyle(OLE_COLOR rowColor, VARIANT_BOOL grid) {
        CComPtr<ITVOCrossTabStyle> s = Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle);
        if (!s) return s;
        EXPECT_EQ(s->put_RowGrandTotalColor(rowColor), S_OK);
        EXPECT_EQ(s->put_EnableShowGrid(grid), S_OK);
        return s;
    }
    // A null style is passed to the setter as well and gives a format that holds none.
    static CComPtr<ITVOCrossTabFormat> WithStyle(ITVOCrossTabStyle* style) {
        CComPtr<ITVOCrossTabFormat> f = NewFormat();
        if (f) {
            EXPECT_EQ(f->put_CrossTabStyle(style), S_OK);
        }
        return f;
    }

    // The "CrossTabStyle" child of a saved format: "(missing)", "(empty)" or its "xsi:type".
    std::wstring SavedStyle(ITVOCrossTabFormat* f, ULONG flags = 0) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        EXPECT_EQ(SaveInto(f, root, flags), S_OK);
        EXPECT_EQ(VersionOf(root), L"2");
        auto children = Children(root, L"CrossTabStyle");
        // No element at all is a different answer from an empty one: a format without a style
        // gives this one only when it is saved with PersistFlagOmitEmpty.
        if (children.empty()) return L"(missing)";
        CComVariant type;
        children[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
        // A null object is written as an element without the type attribute, so the variant holds
        // no string and the answer is "(empty)".
        return type.vt == VT_BSTR && type.bstrVal ? std::wstring(type.bstrVal) : L"(empty)";
    }
};

TEST_F(CrossTabFormatTest, NewFormatHoldsNoStyleUntilTheFirstGet) {
    CComPtr<ITVOCrossTabFormat> f = NewFormat();
    ASSERT_TRUE(f);
    CComBSTR name;
    EXPECT_EQ(f->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.CrossTabFormat");
    EXPECT_EQ(SupportedIIDs(f), (std::vector<IID>{IID_ITVOCrossTabFormat, IID_IDispatch, IID_IVOSAXEventHandler,
                                                  IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject}));
    for (const IID* iid : {&IID_ISupportErrorInfo, &IID_ISPersistXmlContentReference}) {
        CComPtr<IUnknown> none;
        EXPECT_EQ(f->QueryInterface(*iid, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    }

    // Saving creates nothing: the missing style is a null object.
    EXPECT_EQ(SavedStyle(f), L"(empty)");
    EXPECT_EQ(SavedStyle(f, PersistFlagOmitEmpty), L"(missing)");

    // From here on f holds a style, since the getter keeps what it creates. The two saves above
    // show the state before that and have to stay ahead of this line.
    CComPtr<ITVOCrossTabStyle> style = StyleOf(f);
    ASSERT_TRUE(style);
    EXPECT_TRUE(EqualObjects<ITVOCrossTabStyle>(style, Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle)));
    // Compares pointers: the second get hands out the object created by the first one, not another
    // new style.
    EXPECT_EQ(StyleOf(f), style);
    EXPECT_EQ(SavedStyle(f), L"VireoRuvozov.CrossTabStyle");
}

TEST_F(RegisteredTextFormatsTest, CrossTabFormatIsRegisteredWithoutProgId) {
    EXPECT_EQ(ClassOfProgId(L"CrossTabFormat"), GUID_NULL);
    CComPtr<ITVOCrossTabFormat> f = Create<ITVOCrossTabFormat>(CLSID_CrossTabFormat);
    ASSERT_TRUE(f);
    // The style comes through the registered class key as well.
    EXPECT_TRUE(ChildOf(f.p, &ITVOCrossTabFormat::get_CrossTabStyle));
}

TEST_F(CrossTabFormatTest, GetWithNullOutCreatesTheStyleFirst) {
    CComPtr<ITVOCrossTabFormat> f = NewFormat();
    EXPECT_EQ(f->get_CrossTabStyle(nullptr), E_POINTER);
    // The out pointer is checked after the creation, so a call that ends with E_POINTER has still
    // changed the format and what it saves.
    EXPECT_EQ(SavedStyle(f), L"VireoRuvozov.CrossTabStyle");
}

TEST_F(CrossTabFormatTest, PutReplacesTheStyleAndNullLetsTheNextGetCreateOne) {
    CComPtr<ITVOCrossTabFormat> f = NewFormat();
    CComPtr<ITVOCrossTabStyle> first = StyleOf(f);
    // Sets a flag away from its default, so the style created at the end, which must equal a
    // default one, cannot carry the content of this one.
    ASSERT_EQ(first->put_EnableShowGrid(VARIANT_TRUE), S_OK);
    CComPtr<ITVOCrossTabStyle> other = NewStyle(255, VARIANT_FALSE);
    EXPECT_EQ(f->put_CrossTabStyle(other), S_OK);
    EXPECT_EQ(StyleOf(f), other);
    // Puts the object that is already held, which has to stay in place.
    EXPECT_EQ(f->put_CrossTabStyle(other), S_OK);
    EXPECT_EQ(StyleOf(f), other);
    EXPECT_EQ(f->put_CrossTabStyle(nullptr), S_OK);
    // Asked through a save and not through StyleOf, which would create the new style before the
    // test could see that none is held.
    EXPECT_EQ(SavedStyle(f), L"(empty)");
    CComPtr<ITVOCrossTabStyle> fresh = StyleOf(f);
    ASSERT_TRUE(fresh);
    // The test still holds references to first and other, so a new object cannot reuse their
    // addresses and different pointers really mean a new style.
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, other);
    EXPECT_TRUE(EqualObjects<ITVOCrossTabStyle>(fresh, Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle)));
}

// The code of the failed creation, with "<its text> - CrossTabStyle" from this class's file; the
// format stays without a style and tries again on the next get.
TEST_F(CrossTabFormatTest, FailedStyleCreationIsReportedWithTheStylesName) {
    CComPtr<ITVOCrossTabFormat> f = NewFormat();
    // Only the style's class is taken away. New formats can still be created, which the compare
    // and the copy further down rely on.
    Revoke(CLSID_CrossTabStyle);
    // Clears the error object of this thread, so the report taken below can only come from the get
    // that follows.
    SetErrorInfo(0, nullptr);
    CComPtr<ITVOCrossTabStyle> style;
    const HRESULT hr = f->get_CrossTabStyle(&style);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(style);
    const ErrorReport r = TakeErrorReport();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.hr, hr);
    const std::wstring suffix = L" - CrossTabStyle";
    // Some text has to stand before the suffix. The assert also protects the subtraction in the
    // next line, which would wrap around for a description shorter than the suffix.
    ASSERT_GT(r.description.size(), suffix.size()) << Narrow(r.description);
    EXPECT_EQ(r.description.substr(r.description.size() - suffix.size()), suffix);
    EXPECT_EQ(r.FileTitle(), L"tvocrosstabformat");
    // The number is a line of the file named in the check before, so it has to be adapted when
    // code above that place moves.
    EXPECT_EQ(r.line, 63);
    EXPECT_EQ(SavedStyle(f), L"(empty)");

    // A compare needs the style, so it ends with the same code; a copy reads only what is held.
    VARIANT_BOOL equal = VARIANT_TRUE;
    // Both formats are without a style here. The compare passes on the code of the failed
    // creation, while the copy in the next line succeeds because it hands over the missing style
    // as it is.
    EXPECT_EQ(f->Equals(NewFormat(), &equal), hr);
    EXPECT_EQ(f->CopyTo(NewFormat(), VARIANT_TRUE), S_OK);

    // With the class back, the next get creates it.
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(Module(), "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    CComPtr<IUnknown> factory;
    // The class factory is fetched straight from the module's export, which needs no registration
    // of the class with COM. CoRegisterClassObject then makes it known again for this process.
    ASSERT_EQ(getClassObject(CLSID_CrossTabStyle, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_CrossTabStyle, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    // This is the same format whose get failed before, so the failure is not remembered in it.
    EXPECT_TRUE(StyleOf(f));
    // Takes back the registration made above, so it does not outlast this test.
    CoRevokeClassObject(cookie);
}

TEST_F(CrossTabFormatTest, CompareCreatesTheStyleOnBothSides) {
    CComPtr<ITVOCrossTabFormat> a = NewFormat(), b = NewFormat();
    // Neither format holds a style before this compare, and both hold one after it, as the two
    // saves below show. Comparing is therefore not a read-only step: it changes what a later save
    // writes.
    EXPECT_TRUE(EqualObjects<ITVOCrossTabFormat>(a, b));
    EXPECT_EQ(SavedStyle(a), L"VireoRuvozov.CrossTabStyle");
    EXPECT_EQ(SavedStyle(b), L"VireoRuvozov.CrossTabStyle");

    // In the last two rows one side has no style and gets a default one during the compare. That
    // equals a default style but not one with the row colour 1. In the first row the flags are
    // given as VARIANT_TRUE and 1, which the style stores as the same value.
    const struct {
        const char* what;
        CComPtr<ITVOCrossTabStyle> left, right;
        bool equal;
    } kCases[] = {
        {"equal styles", NewStyle(255, VARIANT_TRUE), NewStyle(255, 1), true},
        {"other colour", NewStyle(255, VARIANT_TRUE), NewStyle(254, VARIANT_TRUE), false},
        {"other flag", NewStyle(255, VARIANT_TRUE), NewStyle(255, VARIANT_FALSE), false},
        {"a default style and none", Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle), nullptr, true},
        {"a set style and none", NewStyle(1, VARIANT_FALSE), nullptr, false},
    };
    // New formats are built for each call, because the compare creates missing styles and a reused
    // format would no longer be one without a style.
    for (const auto& c : kCases) {
        EXPECT_EQ(EqualObjects<ITVOCrossTabFormat>(WithStyle(c.left), WithStyle(c.right)), c.equal) << c.what;
        EXPECT_EQ(EqualObjects<ITVOCrossTabFormat>(WithStyle(c.right), WithStyle(c.left)), c.equal) << c.what;
    }
}

TEST_F(CrossTabFormatTest, ShallowCopySharesTheStyleDeepCopyClonesIt) {
    CComPtr<ITVOCrossTabStyle> style = NewStyle(0x123456, VARIANT_TRUE);
    CComPtr<ITVOCrossTabFormat> source = WithStyle(style);

    CComPtr<ITVOCrossTabFormat> shallow = NewFormat();
    ASSERT_EQ(source->CopyTo(shallow, VARIANT_FALSE), S_OK);
    // The same pointer, so the style now belongs to both formats and a later change through one is
    // seen through the other.
    EXPECT_EQ(StyleOf(shallow), style);

    // The target already holds a different style, which the deep copy has to replace.
    CComPtr<ITVOCrossTabFormat> deep = WithStyle(NewStyle(1, VARIANT_FALSE));
    ASSERT_EQ(source->CopyTo(deep, VARIANT_TRUE), S_OK);
    CComPtr<ITVOCrossTabStyle> cloned = StyleOf(deep);
    EXPECT_NE(cloned, style);
    EXPECT_TRUE(EqualObjects<ITVOCrossTabStyle>(cloned, style));
    EXPECT_TRUE(EqualObjects<ITVOCrossTabFormat>(deep, source));

    // A change of the shared style shows in both; the clone keeps its own.
    ASSERT_EQ(style->put_RowGrandTotalColor(7), S_OK);
    EXPECT_TRUE(EqualObjects<ITVOCrossTabFormat>(shallow, source));
    // The clone in deep still has the colour 0x123456, while the style held by source has just
    // been set to 7.
    EXPECT_FALSE(EqualObjects<ITVOCrossTabFormat>(deep, source));

    CComPtr<ITVOCrossTabFormat> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    // Clone follows the deep flag in the same way as CopyTo: a new style here, the shared one in
    // shallowClone below.
    EXPECT_NE(StyleOf(clone), style);
    EXPECT_TRUE(EqualObjects<ITVOCrossTabFormat>(clone, source));
    CComPtr<ITVOCrossTabFormat> shallowClone;
    ASSERT_EQ(source->Clone(VARIANT_FALSE, &shallowClone), S_OK);
    EXPECT_EQ(StyleOf(shallowClone), style);

    // A format without a style takes the target's away.
    CComPtr<ITVOCrossTabFormat> empty = NewFormat();
    // The target still holds its cloned style, so the missing one has to be copied as null.
    // Skipping it would leave the target with content that the source does not have.
    ASSERT_EQ(empty->CopyTo(deep, VARIANT_TRUE), S_OK);
    EXPECT_EQ(SavedStyle(deep), L"(empty)");
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

TEST_F(CrossTabFormatTest, DomPathCarriesTheStyleAndALoadWithoutOneRemovesIt) {
    CComPtr<ITVOCrossTabFormat> source = WithStyle(NewStyle(0xABCDEF, VARIANT_TRUE));
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"CrossTabStyle"}));
    auto styles = Children(root, L"CrossTabStyle");
    ASSERT_EQ(styles.size(), 1u);
    // Colours are written in decimal: 0xABCDEF is 171 * 65536 + 205 * 256 + 239 = 11259375.
    EXPECT_EQ(ChildText(styles[0], L"RowGrandTotalColor"), L"11259375");
    EXPECT_EQ(ChildText(styles[0], L"ShowGrid"), L"true");

    // The target's style differs from the source's in both colour and flag, so the compare below
    // passes only if the loaded one took its place.
    CComPtr<ITVOCrossTabFormat> loaded = WithStyle(NewStyle(1, VARIANT_FALSE));
    ASSERT_EQ(LoadFrom(loaded, Parse(XmlOf(root))), S_OK);
    EXPECT_TRUE(EqualObjects<ITVOCrossTabFormat>(loaded, source));

    // No element, an empty one or an object of another class: no style, until the next get
    // creates a default one.
    for (const wchar_t* body :
         {L"", L"<CrossTabStyle/>",
          L"<CrossTabStyle xsi:type=\"VireoRuvozov.TabStop\" version=\"2\"><XOffset>5</XOffset></CrossTabStyle>"}) {
        // Each case starts with a style in place, so "(empty)" after the load shows that it was
        // removed and not just never there.
        CComPtr<ITVOCrossTabFormat> f = WithStyle(NewStyle(9, VARIANT_TRUE));
        // An object of another class in the element does not fail the load; it is dropped and the
        // answer is still S_OK.
        ASSERT_EQ(LoadFrom(f, Element(body)), S_OK) << Narrow(body);
        EXPECT_EQ(SavedStyle(f), L"(empty)") << Narrow(body);
        // StyleOf creates the default style, so it has to come after the save that shows none is
        // held.
        EXPECT_TRUE(EqualObjects<ITVOCrossTabStyle>(StyleOf(f), Create<ITVOCrossTabStyle>(CLSID_CrossTabStyle)));
    }
}

TEST_F(CrossTabFormatTest, SaxPathCarriesTheStyleAndKeepsItWhenNoneArrives) {
    CComPtr<ITVOCrossTabFormat> source = WithStyle(NewStyle(0xABCDEF, VARIANT_TRUE));
    const std::wstring xml = SaxSave(source);
    EXPECT_NE(xml.find(L"CrossTabStyle"), std::wstring::npos) << Narrow(xml);
    CComPtr<ITVOCrossTabFormat> loaded = NewFormat();
    ASSERT_EQ(SaxLoad(xml, loaded), S_OK);
    EXPECT_TRUE(EqualObjects<ITVOCrossTabFormat>(loaded, source));
    // The loaded style is an object of its own with equal content, so a later change to one
    // format's style does not reach the other.
    EXPECT_NE(StyleOf(loaded), StyleOf(source));

    CComPtr<ITVOCrossTabStyle> kept = NewStyle(3, VARIANT_FALSE);
    CComPtr<ITVOCrossTabFormat> f = WithStyle(kept);
    // The document has no style element, and on this path the format keeps the very same object.
    // On the DOM path the same gap removes the style.
    ASSERT_EQ(SaxLoad(SaxText(L"CrossTabFormat", L""), f), S_OK);
    EXPECT_EQ(StyleOf(f), kept);

    // A format without a style writes a null object, which loads as none.
    CComPtr<ITVOCrossTabFormat> empty = NewFormat();
    CComPtr<ITVOCrossTabFormat> target = WithStyle(NewStyle(3, VARIANT_FALSE));
    // Here the element does arrive, as a null object, and takes the target's style away. Only a
    // document without the element leaves it alone.
    ASSERT_EQ(SaxLoad(SaxSave(empty), target), S_OK);
    EXPECT_EQ(SavedStyle(target), L"(empty)");
}

}  // namespace
