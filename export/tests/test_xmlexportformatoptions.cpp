// The options of the XML export format: defaults, the selection, copy, compare and both
// persistence paths.
#include "export_test_support.h"

namespace {

using XMLExportFormatOptionsTest = ExportTest;

// A null result means that creation failed. A refused selection is only recorded by EXPECT_EQ, so
// the object is still returned and the test runs on.
CComPtr<ITVOXMLExportFormatOptions> Options(LONG selection) {
    CComPtr<ITVOXMLExportFormatOptions> o =
        ExportTest::Create<ITVOXMLExportFormatOptions>(CLSID_XMLExportFormatOptions);
    if (o) {
        EXPECT_EQ(o->put_ExportSelection(selection), S_OK);
    }
    return o;
}

LONG SelectionOf(ITVOXMLExportFormatOptions* o) {
    // No test here stores -99, so a getter that answers S_OK without writing its result shows up
    // as -99 in the comparison.
    LONG n = -99;
    EXPECT_EQ(o->get_ExportSelection(&n), S_OK);
    return n;
}

TEST_F(XMLExportFormatOptionsTest, NewOptionsSelectZeroAndAnswerTheirInterfaces) {
    CComPtr<ITVOXMLExportFormatOptions> o = Create<ITVOXMLExportFormatOptions>(CLSID_XMLExportFormatOptions);
    ASSERT_TRUE(o);
    EXPECT_EQ(SelectionOf(o), 0);
    CComBSTR name;
    EXPECT_EQ(o->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.XMLExportFormatOptions");
    // The two false rows pin interfaces that must stay refused. ISupportErrorInfo is one of them,
    // although the formats collection does answer it.
    const struct {
        const IID* iid;
        bool answered;
    } kCases[] = {{&IID_IDispatch, true},          {&IID_IVOSAXEventHandler, true}, {&IID_IVOXmlSerialize, true},
                  {&IID_ISPersistXml, true},       {&IID_IMarshal, true},           {&IID_ITVOObject, true},
                  {&IID_ISupportErrorInfo, false}, {&IID_ISPersistXmlContentReference, false}};
    for (const auto& c : kCases) EXPECT_EQ(Answers(o, *c.iid), c.answered);

    // The reserved methods do nothing.
    for (HRESULT (ITVOXMLExportFormatOptions::*reserved)() :
         {&ITVOXMLExportFormatOptions::reserved5, &ITVOXMLExportFormatOptions::reserved4,
          &ITVOXMLExportFormatOptions::reserved3, &ITVOXMLExportFormatOptions::reserved2,
          &ITVOXMLExportFormatOptions::reserved1})
        EXPECT_EQ((o->*reserved)(), S_OK);
    EXPECT_EQ(SelectionOf(o), 0);
}

TEST_F(XMLExportFormatOptionsTest, SelectionIsStoredWithoutCheck) {
    CComPtr<ITVOXMLExportFormatOptions> o = Options(0);
    // The lowest LONG is written as -2147483647 - 1 because 2147483648 does not fit an int, and
    // the braced list needs one type for all its elements.
    for (LONG value : {-1, 2, 2147483647, -2147483647 - 1, 0}) {
        EXPECT_EQ(o->put_ExportSelection(value), S_OK);
        EXPECT_EQ(SelectionOf(o), value);
    }
    // Clears what earlier calls may have left on this thread, so the check below speaks for the
    // null call alone: E_POINTER comes back without an error object.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(o->get_ExportSelection(nullptr), E_POINTER);
    EXPECT_FALSE(ThreadHasErrorInfo());
}

TEST_F(XMLExportFormatOptionsTest, CompareAndCopyTakeTheSelection) {
    const struct {
        LONG left, right;
        bool equal;
    } kCases[] = {{2, 3, false}, {2, 2, true}, {0, -1, false}, {-1, -1, true}};
    for (const auto& k : kCases) {
        CComPtr<ITVOXMLExportFormatOptions> left = Options(k.left), right = Options(k.right);
        // The result flag starts once false and once true. For 2 against 3 the second pass would
        // stay true if Equals returned S_OK without writing it.
        for (VARIANT_BOOL before : {VARIANT_FALSE, VARIANT_TRUE}) {
            VARIANT_BOOL equal = before;
            EXPECT_EQ(left->Equals(right, &equal), S_OK);
            EXPECT_EQ(equal, k.equal ? VARIANT_TRUE : VARIANT_FALSE) << k.left << " " << k.right;
        }
        // The copy comes after the compare because it overwrites the right side: in the first case
        // right goes from 3 to 2 and then equals left.
        ASSERT_EQ(left->CopyTo(right, VARIANT_FALSE), S_OK);
        EXPECT_EQ(SelectionOf(right), k.left);
        EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormatOptions>(left, right));
    }
    // 7 differs from the 0 of a new object, so a clone that was created but not filled is noticed.
    CComPtr<ITVOXMLExportFormatOptions> source = Options(7);
    CComPtr<ITVOXMLExportFormatOptions> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_FALSE(SameObject(clone, source));
    EXPECT_EQ(SelectionOf(clone), 7);

    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(source->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(source->Equals(clone, nullptr), E_POINTER);
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(source->Clone(VARIANT_TRUE, nullptr), E_POINTER);
    EXPECT_EQ(source->CopyTo(source, VARIANT_TRUE), S_OK);

    // Through the object interface as well.
    CComPtr<ITVOObject> object, other;
    ASSERT_EQ(source->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object)), S_OK);
    // The temporary from Options(1) is released at the end of this statement; the reference from
    // QueryInterface keeps the object alive for the compare.
    ASSERT_EQ(Options(1)->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&other)), S_OK);
    equal = VARIANT_TRUE;
    EXPECT_EQ(object->Equals(other, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST_F(XMLExportFormatOptionsTest, BothPathsPersistTheSelection) {
    for (LONG value : {-1, 0, 12}) {
        CComPtr<ITVOXMLExportFormatOptions> source = Options(value);
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(source, root), S_OK);
        EXPECT_EQ(VersionOf(root), L"2");
        // The list is exact, so the selection is the one child written, and it is written for 0
        // too.
        EXPECT_EQ(ChildNames(root), std::vector<std::wstring>{L"ExportSelection"});
        EXPECT_EQ(ChildText(root, L"ExportSelection"), std::to_wstring(value));

        // 99 is none of the saved values. Starting from a new object would hide a load that does
        // nothing when the value is 0.
        CComPtr<ITVOXMLExportFormatOptions> viaDom = Options(99);
        // The element is turned into text and parsed again, so the load reads what a stored
        // document would hold.
        ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
        EXPECT_EQ(SelectionOf(viaDom), value);

        const std::wstring xml = SaxSave(source);
        EXPECT_NE(xml.find(L"<ExportSelection>" + std::to_wstring(value) + L"</ExportSelection>"), std::wstring::npos)
            << Narrow(xml);
        CComPtr<ITVOXMLExportFormatOptions> viaSax = Options(99);
        ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
        EXPECT_EQ(SelectionOf(viaSax), value);
    }
}

TEST_F(XMLExportFormatOptionsTest, MissingSelectionLoadsAsZeroOnDomAndIsKeptOnSax) {
    // Both paths start from 5 and meet no ExportSelection element: the DOM load resets the value
    // to 0, the SAX load leaves 5.
    CComPtr<ITVOXMLExportFormatOptions> o = Options(5);
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L""))), S_OK);
    EXPECT_EQ(SelectionOf(o), 0);

    o = Options(5);
    // The SAX form carries the class in a plain type attribute. The unknown child Other is passed
    // over and does not fail the load.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.XMLExportFormatOptions\" version=\"2\"><Other>1</Other></Object>",
                      o),
              S_OK);
    EXPECT_EQ(SelectionOf(o), 5);

    // Text that is no number must fail the DOM load. Neither the exact code nor the value left in
    // the object is fixed here.
    o = Options(5);
    EXPECT_TRUE(FAILED(LoadFrom(o, Parse(RootWith(L"<ExportSelection>x</ExportSelection>")))));
}

}  // namespace
