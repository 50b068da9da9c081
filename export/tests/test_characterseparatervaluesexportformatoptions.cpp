// The options of the character-separated values export: defaults, accessors, copy and compare,
// both persistence paths and the tags of its enums.
#include "export_options_test_support.h"

namespace {

using CsvOptionsTest = ExportOptionsTest;
using ICsv = ITVOCharacterSeparatedValuesExportFormatOptions;

// A snapshot of the seven members, taken by ValuesOf. The enums are held as LONG so that values
// outside the enum, such as 7, compare and print like others. The NULL marks are kept beside the
// texts because a NULL string and an empty one both leave an empty wstring. The defaulted
// comparison is therefore stricter than the objects' own Equals, which takes NULL and empty for
// the same.
struct CsvValues {
    std::wstring separator, delimiter;
    bool separatorNull = false, delimiterNull = false;
    VARIANT_BOOL number = 0, date = 0;
    LONG mode = 99, report = 99, group = 99;
    bool operator==(const CsvValues&) const = default;
};

// Reads the object through its getters alone. A failed getter is reported by a non-fatal EXPECT
// and the snapshot is still returned, so the caller's comparison runs as well.
CsvValues ValuesOf(ICsv* o) {
    CsvValues v;
    CComBSTR s, d;
    EXPECT_EQ(o->get_Separator(&s), S_OK);
    EXPECT_EQ(o->get_Delimiter(&d), S_OK);
    v.separatorNull = !s;
    v.delimiterNull = !d;
    // Copied by the BSTR's own length, not up to the first NUL. When the accessor test stores "a",
    // NUL, "b" and reads back "a", it is thus the object that cut the string, not this helper.
    if (s) v.separator.assign(s, s.Length());
    if (d) v.delimiter.assign(d, d.Length());
    EXPECT_EQ(o->get_PreserveNumberFormatting(&v.number), S_OK);
    EXPECT_EQ(o->get_PreserveDateFormatting(&v.date), S_OK);
    VoCSVExportModeEnum mode{};
    VoCSVExportSectionsOptionEnum report{}, group{};
    EXPECT_EQ(o->get_ExportMode(&mode), S_OK);
    EXPECT_EQ(o->get_RuvozoVectionsOption(&report), S_OK);
    EXPECT_EQ(o->get_GroupSectionsOption(&group), S_OK);
    v.mode = mode;
    v.report = report;
    v.group = group;
    return v;
}

// Sets every member away from its default except the date flag, which stays VARIANT_TRUE. A copy
// or load that does nothing then shows up against a new object. The group option is a plain LONG,
// cast below, and 2 is the value saved as "DoNotExport". Returns a null pointer when the class
// cannot be created. The class must already be registered, so call it only from within a running
// test.
CComPtr<ICsv> Filled(const wchar_t* separator = L";", const wchar_t* delimiter = L"\"", LONG group = 2) {
    CComPtr<ICsv> o = ExportTest::Create<ICsv>(CLSID_CharacterSeparatedValuesExportFormatOptions);
    if (!o) return o;
    EXPECT_EQ(o->put_Separator(CComBSTR(separator)), S_OK);
    EXPECT_EQ(o->put_Delimiter(CComBSTR(delimiter)), S_OK);
    EXPECT_EQ(o->put_PreserveNumberFormatting(VARIANT_FALSE), S_OK);
    EXPECT_EQ(o->put_ExportMode(voCSVExportModeLegacy), S_OK);
    EXPECT_EQ(o->put_RuvozoVectionsOption(voCSVExportSectionsOptionExportIsolated), S_OK);
    EXPECT_EQ(o->put_GroupSectionsOption(VoCSVExportSectionsOptionEnum(group)), S_OK);
    return o;
}

TEST_F(CsvOptionsTest, NewOptionsHoldTheDefaultsAndAnswerTheirInterfaces) {
    CComPtr<ICsv> o = Create<ICsv>(CLSID_CharacterSeparatedValuesExportFormatOptions);
    ASSERT_TRUE(o);
    CsvValues v = ValuesOf(o);
    EXPECT_TRUE(v.separatorNull);
    EXPECT_TRUE(v.delimiterNull);
    EXPECT_EQ(v.number, VARIANT_TRUE);
    EXPECT_EQ(v.date, VARIANT_TRUE);
    EXPECT_EQ(v.mode, 0);
    EXPECT_EQ(v.report, 0);
    EXPECT_EQ(v.group, 0);
    CComBSTR name;
    EXPECT_EQ(o->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.CharacterSeparatedValuesExportFormatOptions");
    // The page range interface is refused because these options have no page range, and
    // ISupportErrorInfo is refused too.
    const struct {
        const IID* iid;
        bool answered;
    } kCases[] = {{&IID_IDispatch, true},          {&IID_IVOSAXEventHandler, true}, {&IID_IVOXmlSerialize, true},
                  {&IID_ISPersistXml, true},       {&IID_IMarshal, true},           {&IID_ITVOObject, true},
                  {&IID_ITVOPageBasedExportFormatOptions, false}, {&IID_ISupportErrorInfo, false}};
    for (const auto& c : kCases) EXPECT_EQ(Answers(o, *c.iid), c.answered);
    for (HRESULT (ICsv::*reserved)() :
         {&ICsv::reserved5, &ICsv::reserved4, &ICsv::reserved3, &ICsv::reserved2, &ICsv::reserved1})
        EXPECT_EQ((o->*reserved)(), S_OK);
    // The snapshot taken before the reserved calls still holds, so those calls answer S_OK without
    // touching a member.
    EXPECT_EQ(ValuesOf(o), v);
}

TEST_F(CsvOptionsTest, AccessorsStoreAsGivenAndAnswerNullPointers) {
    CComPtr<ICsv> o = Filled();
    // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). The setter turns it into a plain true,
    // so the getter answers -1 and not 5.
    EXPECT_EQ(o->put_PreserveDateFormatting(VARIANT_BOOL(5)), S_OK);
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(o->get_PreserveDateFormatting(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE) << "any non-zero sets the flag";
    EXPECT_EQ(o->put_RuvozoVectionsOption(VoCSVExportSectionsOptionEnum(7)), S_OK);
    EXPECT_EQ(ValuesOf(o).report, 7) << "no range check";
    EXPECT_EQ(o->put_Separator(nullptr), S_OK);
    EXPECT_TRUE(ValuesOf(o).separatorNull);
    // A string with a NUL inside is stored up to it.
    CComBSTR withNul;
    // SysAllocStringLen keeps all three characters, where a constructor from a plain literal would
    // stop at the NUL. Attach hands the string to withNul, which frees it.
    withNul.Attach(SysAllocStringLen(L"a\0b", 3));
    EXPECT_EQ(o->put_Delimiter(withNul), S_OK);
    EXPECT_EQ(ValuesOf(o).delimiter, L"a");

    // Clears what earlier calls may have left on the thread, so that the last check speaks of the
    // seven null calls only: they answer E_POINTER without setting error information.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(o->get_Separator(nullptr), E_POINTER);
    EXPECT_EQ(o->get_Delimiter(nullptr), E_POINTER);
    EXPECT_EQ(o->get_PreserveNumberFormatting(nullptr), E_POINTER);
    EXPECT_EQ(o->get_PreserveDateFormatting(nullptr), E_POINTER);
    EXPECT_EQ(o->get_ExportMode(nullptr), E_POINTER);
    EXPECT_EQ(o->get_RuvozoVectionsOption(nullptr), E_POINTER);
    EXPECT_EQ(o->get_GroupSectionsOption(nullptr), E_POINTER);
    EXPECT_FALSE(ThreadHasErrorInfo());
}

TEST_F(CsvOptionsTest, CompareTakesEveryMemberAndCopyHandsThemOver) {
    // Each row changes one member of the right-hand object and tells whether the two still compare
    // equal. The date row stays equal because the setter turns 1 into VARIANT_TRUE, which Filled
    // left there. "Q" against "q" shows that the delimiter is compared with regard to case.
    const struct {
        const char* what;
        void (*change)(ICsv*);
        bool equal;
    } kCases[] = {
        {"same", [](ICsv*) {}, true},
        {"comma separator", [](ICsv* o) { o->put_Separator(CComBSTR(L",")); }, false},
        {"delimiter in other case", [](ICsv* o) { o->put_Delimiter(CComBSTR(L"Q")); }, false},
        {"number flag", [](ICsv* o) { o->put_PreserveNumberFormatting(VARIANT_TRUE); }, false},
        {"date flag by another true", [](ICsv* o) { o->put_PreserveDateFormatting(VARIANT_BOOL(1)); }, true},
        {"mode", [](ICsv* o) { o->put_ExportMode(voCSVExportModeStandard); }, false},
        {"report sections", [](ICsv* o) { o->put_RuvozoVectionsOption(voCSVExportSectionsOptionExport); }, false},
        {"group sections", [](ICsv* o) { o->put_GroupSectionsOption(voCSVExportSectionsOptionExport); }, false},
    };
    for (const auto& k : kCases) {
        // The delimiter is a letter here, since a quotation mark has no other case to test with.
        // Both objects are made anew for each row, so no change carries over to the next.
        CComPtr<ICsv> left = Filled(L";", L"q"), right = Filled(L";", L"q");
        k.change(right);
        EXPECT_EQ(AreEqualObjects<ICsv>(left, right), k.equal) << k.what;
        ASSERT_EQ(left->CopyTo(right, VARIANT_TRUE), S_OK) << k.what;
        EXPECT_EQ(ValuesOf(right), ValuesOf(left)) << k.what;
        EXPECT_TRUE(AreEqualObjects<ICsv>(left, right)) << k.what;
    }
    // A NULL separator equals an empty one.
    CComPtr<ICsv> empty = Filled(L""), none = Filled();
    // The other six members are alike in both objects, so the separator alone decides the result.
    none->put_Separator(nullptr);
    EXPECT_TRUE(AreEqualObjects<ICsv>(empty, none));

    CComPtr<ICsv> source = Filled(L";", L"\"", 2), clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_FALSE(SameObject(source, clone));
    EXPECT_EQ(ValuesOf(clone), ValuesOf(source));
    EXPECT_TRUE(AreEqualObjects<ICsv>(source, clone));

    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(source->Equals(nullptr, &equal), E_POINTER);
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(source->Equals(clone, nullptr), E_POINTER);
    // Through ITVOObject, another class is refused like NULL.
    CComPtr<ITVOXMLExportFormatOptions> xml = Create<ITVOXMLExportFormatOptions>(CLSID_XMLExportFormatOptions);
    // ObjectOf gives the common interface, through which an object of any class can be passed; the
    // typed Equals would not accept this one. The raw pointer is given because the template cannot
    // deduce its type from a CComPtr.
    EXPECT_EQ(ObjectOf(source.p)->Equals(ObjectOf(xml.p), &equal), E_POINTER);
    EXPECT_EQ(ObjectOf(source.p)->Equals(ObjectOf(clone.p), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(CsvOptionsTest, BothPathsCarryEveryMemberInOrder) {
    const std::vector<std::wstring> kOrder = {L"Separator",          L"Delimiter",           L"PreserveNumberFormatting",
                                              L"PreserveDateFormatting", L"ExportMode",     L"RuvozoVectionsOption",
                                              L"GroupSectionsOption"};
    // A tab as separator makes an element of white space alone, which has to survive being written
    // as text and parsed again.
    CComPtr<ICsv> source = Filled(L"\t", L"'", 2);
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(source, root), S_OK);
    EXPECT_EQ(VersionOf(root), L"2");
    EXPECT_EQ(ChildNames(root), kOrder);
    EXPECT_EQ(ChildText(root, L"ExportMode"), L"Legacy");
    EXPECT_EQ(ChildText(root, L"RuvozoVectionsOption"), L"ExportIsolated");
    EXPECT_EQ(ChildText(root, L"GroupSectionsOption"), L"DoNotExport");
    EXPECT_EQ(ChildText(root, L"PreserveNumberFormatting"), L"false");
    CComPtr<ICsv> viaDom = Create<ICsv>(CLSID_CharacterSeparatedValuesExportFormatOptions);
    // The tree is written out and parsed again, so the load reads real XML text and not the nodes
    // that the save has just built.
    ASSERT_EQ(LoadFrom(viaDom, Parse(XmlOf(root))), S_OK);
    EXPECT_EQ(ValuesOf(viaDom), ValuesOf(source));

    const std::wstring xml = SaxSave(source);
    // Each search starts where the previous element was found, so an element out of order is not
    // found. The position moves only on success: one missing element is reported once and does not
    // make the later ones fail with it.
    size_t at = 0;
    for (const std::wstring& name : kOrder) {
        size_t found = xml.find(L"<" + name + L">", at);
        EXPECT_NE(found, std::wstring::npos) << Narrow(name) << " in " << Narrow(xml);
        if (found != std::wstring::npos) at = found;
    }
    CComPtr<ICsv> viaSax = Create<ICsv>(CLSID_CharacterSeparatedValuesExportFormatOptions);
    ASSERT_EQ(SaxLoad(xml, viaSax), S_OK);
    EXPECT_EQ(ValuesOf(viaSax), ValuesOf(source));

    // The defaults: the two NULL strings as nil elements, the enums' tags.
    CComPtr<IXMLDOMElement> fresh = NewRoot();
    ASSERT_EQ(SaveInto(Create<ICsv>(CLSID_CharacterSeparatedValuesExportFormatOptions), fresh), S_OK);
    EXPECT_EQ(ChildNames(fresh), kOrder);
    EXPECT_EQ(ChildText(fresh, L"ExportMode"), L"Standard");
    EXPECT_EQ(ChildText(fresh, L"RuvozoVectionsOption"), L"Export");
    CComPtr<IXMLDOMElement> omitted = NewRoot();
    // With 1 as the last argument the two NULL strings leave no element at all, in place of a nil
    // one. The expected names therefore start at the third, PreserveNumberFormatting.
    ASSERT_EQ(SaveInto(Create<ICsv>(CLSID_CharacterSeparatedValuesExportFormatOptions), omitted, 1), S_OK);
    EXPECT_EQ(ChildNames(omitted), std::vector<std::wstring>(kOrder.begin() + 2, kOrder.end()));
}

TEST_F(CsvOptionsTest, MissingElementsResetOnDomAndKeepOnSax) {
    CComPtr<ICsv> o = Filled();
    o->put_PreserveDateFormatting(VARIANT_TRUE);
    // The document holds one element, and that with an unknown tag. On the DOM path the missing
    // strings and flags are reset, while the enums keep what Filled gave them.
    ASSERT_EQ(LoadFrom(o, Parse(RootWith(L"<ExportMode>Nonsense</ExportMode>"))), S_OK);
    CsvValues v = ValuesOf(o);
    EXPECT_EQ(v.date, VARIANT_FALSE) << "a missing flag loads as false, its default notwithstanding";
    EXPECT_EQ(v.number, VARIANT_FALSE);
    EXPECT_EQ(v.mode, voCSVExportModeLegacy) << "an unknown tag keeps the mode";
    EXPECT_EQ(v.group, 2) << "a missing tag keeps the option";
    EXPECT_FALSE(v.separatorNull);
    EXPECT_EQ(v.separator, L"") << "a missing string loads as empty";

    // A value without a tag is saved as a nil element and loads back unchanged.
    o = Filled();
    o->put_RuvozoVectionsOption(VoCSVExportSectionsOptionEnum(7));
    CComPtr<IXMLDOMElement> root = NewRoot();
    ASSERT_EQ(SaveInto(o, root), S_OK);
    EXPECT_NE(XmlOf(root).find(L"<RuvozoVectionsOption xsi:nil=\"true\""), std::wstring::npos) << Narrow(XmlOf(root));

    o = Filled();
    // The same kind of partial document on the SAX path: only the delimiter changes, and the
    // separator and group option from Filled stay.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.CharacterSeparatedValuesExportFormatOptions\" version=\"2\">"
                      L"<Delimiter>x</Delimiter></Object>",
                      o),
              S_OK);
    v = ValuesOf(o);
    EXPECT_EQ(v.delimiter, L"x");
    EXPECT_EQ(v.separator, L";");
    EXPECT_EQ(v.group, 2);
}

}  // namespace
