// One XML export format: defaults, accessors, copy, compare and both persistence paths.
#include <dlfcn.h>

#include <filesystem>

#include "export_test_support.h"
#include "extendederror/extendederror.h"

namespace {

using XMLExportFormatTest = ExportTest;

// Owns its copies of the strings and frees them at the end of its life. A NULL string and an empty
// one stay distinguishable through m_str, which several tests rely on.
struct Values {
    CComBSTR name, description, extension;
    VARIANT_BOOL blob = 0;
};

Values ValuesOf(ITVOXMLExportFormat* f) {
    // The strings must be empty when their addresses are passed, since a getter overwrites the
    // pointer without freeing an old string. A new Values for each call ensures this.
    Values v;
    EXPECT_EQ(f->get_Name(&v.name), S_OK);
    EXPECT_EQ(f->get_Description(&v.description), S_OK);
    EXPECT_EQ(f->get_FileExtension(&v.extension), S_OK);
    EXPECT_EQ(f->get_ExportBlobField(&v.blob), S_OK);
    return v;
}

// Calls one of the string setters through a member pointer. The temporary string is freed on
// return, so this works only because the setters take their own copy.
HRESULT PutString(ITVOXMLExportFormat* f, HRESULT (ITVOXMLExportFormat::*put)(BSTR), const wchar_t* text) {
    CComBSTR s(text);
    // A null text reaches the setter as NULL, while L"" becomes a string of length zero. Saving
    // with the omit-empty flag treats the two differently.
    return (f->*put)(text ? s.m_str : nullptr);
}

// A null argument leaves the matching string NULL. The flag is passed on unchanged, so a test can
// ask for a true value other than VARIANT_TRUE, such as 1.
CComPtr<ITVOXMLExportFormat> Make(const wchar_t* name, const wchar_t* description, const wchar_t* extension,
                                  VARIANT_BOOL blob) {
    CComPtr<ITVOXMLExportFormat> f = ExportTest::Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat);
    if (!f) return f;
    EXPECT_EQ(PutString(f, &ITVOXMLExportFormat::put_Name, name), S_OK);
    EXPECT_EQ(PutString(f, &ITVOXMLExportFormat::put_Description, description), S_OK);
    EXPECT_EQ(PutString(f, &ITVOXMLExportFormat::put_FileExtension, extension), S_OK);
    EXPECT_EQ(f->put_ExportBlobField(blob), S_OK);
    return f;
}

// ---------------------------------------------------------------- creation and accessors

TEST_F(XMLExportFormatTest, NewFormatIsEmptyAndAnswersItsInterfaces) {
    CComPtr<ITVOXMLExportFormat> f = Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat);
    ASSERT_TRUE(f);
    Values v = ValuesOf(f);
    // The strings of a new format are NULL and not merely empty, so the pointers are checked and
    // not the lengths.
    EXPECT_EQ(v.name.m_str, nullptr);
    EXPECT_EQ(v.description.m_str, nullptr);
    EXPECT_EQ(v.extension.m_str, nullptr);
    EXPECT_EQ(v.blob, 0);
    CComBSTR name;
    EXPECT_EQ(f->get_ClassName(&name), S_OK);
    EXPECT_STREQ(name, L"VireoRuvozov.XMLExportFormat");

    // The last two rows are interfaces the format must refuse. ISupportErrorInfo is among them
    // although the string getters do set error information.
    const struct {
        const IID* iid;
        bool answered;
    } kCases[] = {{&IID_IDispatch, true},          {&IID_IVOSAXEventHandler, true}, {&IID_IVOXmlSerialize, true},
                  {&IID_ISPersistXml, true},       {&IID_IMarshal, true},           {&IID_ITVOObject, true},
                  {&IID_ISupportErrorInfo, false}, {&IID_ISPersistXmlContentReference, false}};
    for (const auto& c : kCases) EXPECT_EQ(Answers(f, *c.iid), c.answered);
}

TEST_F(XMLExportFormatTest, SettersCopyTheirStringsAndStoreTheFlagAsGiven) {
    CComPtr<ITVOXMLExportFormat> f = Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat);
    // Pairs each setter with its getter, so the three strings go through the same steps.
    const struct {
        HRESULT (ITVOXMLExportFormat::*put)(BSTR);
        HRESULT (ITVOXMLExportFormat::*get)(BSTR*);
    } kStrings[] = {{&ITVOXMLExportFormat::put_Name, &ITVOXMLExportFormat::get_Name},
                    {&ITVOXMLExportFormat::put_Description, &ITVOXMLExportFormat::get_Description},
                    {&ITVOXMLExportFormat::put_FileExtension, &ITVOXMLExportFormat::get_FileExtension}};
    for (const auto& s : kStrings) {
        CComBSTR text(L"Export <xml>");
        ASSERT_EQ((f->*s.put)(text), S_OK);
        BSTR got = nullptr;
        ASSERT_EQ((f->*s.get)(&got), S_OK);
        // The getter's string is not the caller's own buffer, so the text was copied somewhere
        // between the two calls.
        EXPECT_NE(got, text.m_str);
        EXPECT_STREQ(got, L"Export <xml>");
        // Handing back the stored string itself changes nothing.
        EXPECT_EQ((f->*s.put)(got), S_OK);
        // The caller owns what the getter returned and frees it. The read that follows shows that
        // the format does not depend on that buffer, even though it was just passed to the setter.
        SysFreeString(got);
        got = nullptr;
        ASSERT_EQ((f->*s.get)(&got), S_OK);
        EXPECT_STREQ(got, L"Export <xml>");
        SysFreeString(got);
        // A string with an inner NUL is stored up to it.
        CComBSTR cut;
        // Five characters are allocated, with the NUL as the third. Only "ab" is kept: Length()
        // reads the stored length and not the position of the NUL, so 2 means that the rest is
        // really gone.
        cut.Attach(SysAllocStringLen(L"ab\0cd", 5));
        ASSERT_EQ((f->*s.put)(cut), S_OK);
        CComBSTR stored;
        ASSERT_EQ((f->*s.get)(&stored), S_OK);
        EXPECT_EQ(stored.Length(), 2u);
        // NULL is accepted and clears the string, which then reads back as NULL and not as an
        // empty one.
        EXPECT_EQ((f->*s.put)(nullptr), S_OK);
        CComBSTR cleared;
        ASSERT_EQ((f->*s.get)(&cleared), S_OK);
        EXPECT_EQ(cleared.m_str, nullptr);
    }
    // The flag is not normalised here: 1 and 7 read back as 1 and 7. Copying and loading do turn
    // them into VARIANT_TRUE, as later tests show.
    for (VARIANT_BOOL blob : {VARIANT_BOOL(1), VARIANT_TRUE, VARIANT_BOOL(7), VARIANT_FALSE}) {
        EXPECT_EQ(f->put_ExportBlobField(blob), S_OK);
        EXPECT_EQ(ValuesOf(f).blob, blob);
    }
}

// Registers the extended error object for the module to build its error information on, so
// that the source file and line of a failure can be read.
class ExtendedErrorObject {
public:
    // The steps depend on each other: the module must be loaded before its class object can be
    // fetched, and the class object must exist before it can be registered.
    ExtendedErrorObject() {
        // The module is looked up beside the running executable, so the current directory of the
        // test run does not matter.
        const std::string path =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/libextendederrormodule.so";
        // RTLD_LOCAL keeps the module's exported names out of the global symbol scope, so its
        // DllGetClassObject is found only through this handle.
        m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_module, nullptr) << dlerror();
        // Leaves the cookie at 0 as well, so the destructor has nothing to undo. A constructor
        // cannot use ASSERT_NE, hence the check followed by a return.
        if (!m_module) return;
        auto getClassObject =
            reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(m_module, "DllGetClassObject"));
        // Released at the end of the constructor; the registration keeps a reference of its own
        // until it is revoked.
        CComPtr<IUnknown> factory;
        EXPECT_EQ(getClassObject(CLSID_ExtendedErrorInfo, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
        EXPECT_EQ(CoRegisterClassObject(CLSID_ExtendedErrorInfo, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &m_cookie),
                  S_OK);
    }
    // The order matters. The thread's error object may have been created by the module, so it is
    // dropped first, then the registered factory, and the code is unloaded last. Closing the
    // module earlier would leave both with methods in unmapped memory.
    ~ExtendedErrorObject() {
        SetErrorInfo(0, nullptr);
        if (m_cookie) CoRevokeClassObject(m_cookie);
        if (m_module) dlclose(m_module);
    }
    // A copy would revoke the same cookie and close the same handle a second time.
    ExtendedErrorObject(const ExtendedErrorObject&) = delete;
    ExtendedErrorObject& operator=(const ExtendedErrorObject&) = delete;

private:
    // A null handle and a zero cookie mean that the step was not completed, and the destructor
    // skips them.
    void* m_module = nullptr;
    DWORD m_cookie = 0;
};

// What one failed call left behind for the thread. The code, file and line keep their initial
// values when the error object lacks the extended interface.
struct ThreadError {
    bool present = false;
    HRESULT hr = S_OK;
    std::wstring description, file;
    LONG line = 0;
};

// GetErrorInfo hands the object over and clears it for the thread, so a second call in a row would
// report no error present.
ThreadError TakeThreadError() {
    ThreadError e;
    CComPtr<IErrorInfo> info;
    // With no error set the call answers S_FALSE, which is a success code, so the result is
    // compared with S_OK and not tested by SUCCEEDED.
    if (GetErrorInfo(0, &info) != S_OK || !info) return e;
    e.present = true;
    CComBSTR text;
    info->GetDescription(&text);
    // The description may be NULL, and a std::wstring must not be assigned from a null pointer.
    if (text) e.description.assign(text, text.Length());
    CComPtr<IExtendedErrorInfo> extended;
    if (SUCCEEDED(info->QueryInterface(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&extended)))) {
        extended->get_HResult(&e.hr);
        CComBSTR file;
        extended->get_File(&file);
        if (file) e.file.assign(file, file.Length());
        extended->get_Line(&e.line);
    }
    return e;
}

TEST_F(XMLExportFormatTest, NullOutPointersAnswerEPointerOnlyTheStringsWithErrorInfo) {
    // Declared before the format, so it is destroyed after it, and the extended error class is
    // registered before the first getter fails.
    ExtendedErrorObject errorObject;
    CComPtr<ITVOXMLExportFormat> f = Make(L"n", L"d", L"x", VARIANT_TRUE);
    const struct {
        const char* what;
        HRESULT (ITVOXMLExportFormat::*get)(BSTR*);
    } kStrings[] = {{"Name", &ITVOXMLExportFormat::get_Name},
                    {"Description", &ITVOXMLExportFormat::get_Description},
                    {"FileExtension", &ITVOXMLExportFormat::get_FileExtension}};
    std::vector<LONG> lines;
    for (const auto& s : kStrings) {
        // Clears what an earlier call left, so the error found below must come from this getter.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ((f->*s.get)(nullptr), E_POINTER) << s.what;
        ThreadError e = TakeThreadError();
        // Ends the test when there is no error object. The comparisons of lines[0] to lines[2]
        // after the loop can therefore count on three entries.
        ASSERT_TRUE(e.present) << s.what;
        EXPECT_FALSE(e.description.empty()) << s.what;
        EXPECT_EQ(e.hr, E_POINTER) << s.what;
        EXPECT_NE(e.file.find(L"xmlexportformat.cpp"), std::wstring::npos) << s.what << ": " << Narrow(e.file);
        EXPECT_GT(e.line, 0) << s.what;
        lines.push_back(e.line);
    }
    // Each getter reports a line of its own, and the lines rise from name to description to
    // extension. Moving these getters into another order in their source file would break this.
    EXPECT_LT(lines[0], lines[1]);
    EXPECT_LT(lines[1], lines[2]);

    // The flag's getter returns the same code as the string getters but sets no error information,
    // so the thread is cleared first and must still be clear afterwards.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(f->get_ExportBlobField(nullptr), E_POINTER);
    EXPECT_FALSE(ThreadHasErrorInfo());
    EXPECT_EQ(f->get_ClassName(nullptr), E_POINTER);
}

// ---------------------------------------------------------------- copy and compare

TEST_F(XMLExportFormatTest, CompareTakesEveryMemberWhateverTheResultHeldBefore) {
    // After the first two rows, each differs from the base in one member. Strings are compared
    // with letter case, so "xml" and "XML" differ, while the flags are compared as truth values,
    // so 1 equals VARIANT_TRUE (-1).
    const struct {
        const char* what;
        const wchar_t *name, *description, *extension;
        VARIANT_BOOL blob;
        bool equal;
    } kCases[] = {
        {"same content", L"Flavour", L"About", L"xml", VARIANT_TRUE, true},
        {"blob flag 1 is true", L"Flavour", L"About", L"xml", VARIANT_BOOL(1), true},
        {"name in other letter case", L"flavour", L"About", L"xml", VARIANT_TRUE, false},
        {"other description", L"Flavour", L"About it", L"xml", VARIANT_TRUE, false},
        {"other extension", L"Flavour", L"About", L"XML", VARIANT_TRUE, false},
        {"other blob flag", L"Flavour", L"About", L"xml", VARIANT_FALSE, false},
    };
    CComPtr<ITVOXMLExportFormat> base = Make(L"Flavour", L"About", L"xml", VARIANT_TRUE);
    for (const auto& c : kCases) {
        CComPtr<ITVOXMLExportFormat> other = Make(c.name, c.description, c.extension, c.blob);
        // The result variable starts as false, true and a value that is neither. Equals must
        // overwrite it each time, even when the answer is VARIANT_FALSE.
        for (VARIANT_BOOL before : {VARIANT_FALSE, VARIANT_TRUE, VARIANT_BOOL(0x1234)}) {
            VARIANT_BOOL equal = before;
            EXPECT_EQ(base->Equals(other, &equal), S_OK) << c.what;
            EXPECT_EQ(equal, c.equal ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
            equal = before;
            // The comparison is repeated with the roles exchanged, since the answer must not
            // depend on which object is asked.
            EXPECT_EQ(other->Equals(base, &equal), S_OK) << c.what;
            EXPECT_EQ(equal, c.equal ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
        }
    }
    // NULL strings equal empty ones.
    EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormat>(Make(nullptr, nullptr, nullptr, 0), Make(L"", L"", L"", 0)));

    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(base->Equals(nullptr, &equal), E_POINTER);
    // Even a comparison with itself needs somewhere to put the result.
    EXPECT_EQ(base->Equals(base, nullptr), E_POINTER);
    EXPECT_EQ(base->Equals(base, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
}

TEST_F(XMLExportFormatTest, CopyHandsOverEveryMemberAndTheFlagAsVariantTrue) {
    // The flag is 1 on purpose: it is true without being VARIANT_TRUE, so a raw copy can be told
    // from a normalised one.
    CComPtr<ITVOXMLExportFormat> source = Make(L"Flavour", L"About", L"xml", VARIANT_BOOL(1));
    for (VARIANT_BOOL deep : {VARIANT_FALSE, VARIANT_TRUE}) {
        CComPtr<ITVOXMLExportFormat> target = Make(L"old", L"old", L"old", VARIANT_FALSE);
        ASSERT_EQ(source->CopyTo(target, deep), S_OK);
        Values v = ValuesOf(target);
        EXPECT_STREQ(v.name, L"Flavour");
        EXPECT_STREQ(v.description, L"About");
        EXPECT_STREQ(v.extension, L"xml");
        // The source holds 1 and the target receives -1.
        EXPECT_EQ(v.blob, VARIANT_TRUE);
    }
    // NULL strings are handed over as NULL.
    CComPtr<ITVOXMLExportFormat> target = Make(L"old", L"old", L"old", VARIANT_TRUE);
    // The source is a new format, so the target's three strings and its true flag must be replaced
    // by NULL and false; an empty source member is not skipped.
    ASSERT_EQ(Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat)->CopyTo(target, VARIANT_TRUE), S_OK);
    Values v = ValuesOf(target);
    EXPECT_EQ(v.name.m_str, nullptr);
    EXPECT_EQ(v.extension.m_str, nullptr);
    EXPECT_EQ(v.blob, VARIANT_FALSE);

    CComPtr<ITVOXMLExportFormat> clone;
    ASSERT_EQ(source->Clone(VARIANT_TRUE, &clone), S_OK);
    EXPECT_FALSE(SameObject(clone, source));
    EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormat>(clone, source));
    // The clone has -1 where the source has 1, yet the two are equal, because the comparison takes
    // the flag as true or false.
    EXPECT_EQ(ValuesOf(clone).blob, VARIANT_TRUE);

    // Copying through the usual steps would turn the 1 into -1. It stays 1, so the source
    // recognises itself as the target and leaves its members alone.
    EXPECT_EQ(source->CopyTo(source, VARIANT_TRUE), S_OK);
    EXPECT_EQ(ValuesOf(source).blob, 1) << "a copy onto itself changes nothing";
    EXPECT_EQ(source->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
    EXPECT_EQ(source->Clone(VARIANT_TRUE, nullptr), E_POINTER);
}

TEST_F(XMLExportFormatTest, ObjectInterfaceForwardsToTheFormat) {
    CComPtr<ITVOXMLExportFormat> source = Make(L"a", L"b", L"c", VARIANT_TRUE);
    CComPtr<ITVOObject> object;
    // Works on the same object through its general interface, whose Clone, Equals and CopyTo must
    // give the results of the format's own methods.
    ASSERT_EQ(source->QueryInterface(IID_ITVOObject, reinterpret_cast<void**>(&object)), S_OK);
    CComPtr<ITVOObject> clone;
    ASSERT_EQ(object->Clone(VARIANT_TRUE, &clone), S_OK);
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(object->Equals(clone, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(object->CopyTo(nullptr, VARIANT_TRUE), E_POINTER);
}

// ---------------------------------------------------------------- persistence

TEST_F(XMLExportFormatTest, DomSaveWritesTheMembersInOrder) {
    // The rows tell three states of a string apart: NULL is written as a nil element, NULL with
    // the omit flag is left out, and an empty string is written even with that flag. The boolean
    // is written in each row, also when it is false.
    const struct {
        const char* what;
        CComPtr<ITVOXMLExportFormat> format;
        ULONG flags;
        std::vector<std::wstring> children;
        const wchar_t* name;
        const wchar_t* blob;
    } kCases[] = {
        {"filled, blob 1", Make(L"N", L"D", L"x", VARIANT_BOOL(1)), 0,
         {L"Name", L"Description", L"FileExtension", L"ExportBlobField"}, L"N", L"true"},
        {"empty", Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat), 0,
         {L"Name", L"Description", L"FileExtension", L"ExportBlobField"}, L"(nil)", L"false"},
        {"empty, omitting empty values", Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat), PersistFlagOmitEmpty,
         {L"ExportBlobField"}, L"(missing)", L"false"},
        {"empty strings are no NULL ones", Make(L"", L"", L"", VARIANT_FALSE), PersistFlagOmitEmpty,
         {L"Name", L"Description", L"FileExtension", L"ExportBlobField"}, L"", L"false"},
    };
    for (const auto& c : kCases) {
        // A root of its own for each row, so the list of children holds nothing from an earlier
        // save.
        CComPtr<IXMLDOMElement> root = NewRoot();
        ASSERT_EQ(SaveInto(c.format, root, c.flags), S_OK) << c.what;
        EXPECT_EQ(VersionOf(root), L"2") << c.what;
        EXPECT_EQ(ChildNames(root), c.children) << c.what;
        EXPECT_EQ(ChildText(root, L"Name"), c.name) << c.what;
        EXPECT_EQ(ChildText(root, L"ExportBlobField"), c.blob) << c.what;
    }
}

TEST_F(XMLExportFormatTest, DomLoadSetsEveryMember) {
    // A missing element loads as an empty string and a false flag. Only xsi:nil gives NULL, while
    // an empty element such as <FileExtension/> gives an empty string.
    const struct {
        const char* what;
        const wchar_t* body;
        const wchar_t* name;  // nullptr: a NULL string
        const wchar_t* extension;
        VARIANT_BOOL blob;
    } kCases[] = {
        {"all members", L"<Name>N</Name><Description>D</Description><FileExtension>x</FileExtension>"
                        L"<ExportBlobField>true</ExportBlobField>",
         L"N", L"x", VARIANT_TRUE},
        {"nothing: empty strings, no blobs", L"", L"", L"", VARIANT_FALSE},
        {"flag in other letter case", L"<ExportBlobField>TRUE</ExportBlobField>", L"", L"", VARIANT_TRUE},
        {"flag neither true nor false", L"<ExportBlobField>1</ExportBlobField>", L"", L"", VARIANT_FALSE},
        {"nil name", L"<Name xsi:nil=\"true\"/><FileExtension/>", nullptr, L"", VARIANT_FALSE},
    };
    for (const auto& c : kCases) {
        // The members start with contents that no row expects, so whatever the load fails to set
        // is seen.
        CComPtr<ITVOXMLExportFormat> f = Make(L"before", L"before", L"before", VARIANT_BOOL(1));
        ASSERT_EQ(LoadFrom(f, Parse(RootWith(c.body))), S_OK) << c.what;
        Values v = ValuesOf(f);
        // The name is checked for NULL on its own, because an empty string and a NULL one must not
        // be confused here.
        if (c.name) {
            ASSERT_NE(v.name.m_str, nullptr) << c.what;
            EXPECT_STREQ(v.name, c.name) << c.what;
        } else {
            EXPECT_EQ(v.name.m_str, nullptr) << c.what;
        }
        // No row makes the description nil, so it must be a real string even when the text does
        // not mention it.
        ASSERT_NE(v.description.m_str, nullptr) << c.what;
        ASSERT_NE(v.extension.m_str, nullptr) << c.what;
        EXPECT_STREQ(v.extension, c.extension) << c.what;
        EXPECT_EQ(v.blob, c.blob) << c.what;
    }
}

TEST_F(XMLExportFormatTest, BothPathsRoundTripEveryMember) {
    // The first row has a non-ASCII letter, characters that XML must escape, and a line break, so
    // a loss in encoding or escaping would change the text.
    const struct {
        const char* what;
        CComPtr<ITVOXMLExportFormat> source;
    } kCases[] = {
        {"filled", Make(L"Fl\u00e4vour <&>", L"Two\nlines", L".xml", VARIANT_BOOL(1))},
        {"NULL strings", Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat)},
        {"empty strings", Make(L"", L"", L"", VARIANT_TRUE)},
    };
    for (const auto& c : kCases) {
        // The target starts with other contents, so it can equal the source only if the load
        // replaced them. The comparison takes NULL and empty strings as equal, so the rows with
        // such strings check that the old text is gone and not which of the two arrived.
        CComPtr<ITVOXMLExportFormat> viaDom = Make(L"other", L"other", L"other", VARIANT_FALSE);
        ASSERT_EQ(DomRoundTrip(c.source, viaDom), S_OK) << c.what;
        EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormat>(viaDom, c.source)) << c.what;

        const std::wstring xml = SaxSave(c.source);
        // The search text ends before the closing bracket, so an element with attributes is found
        // as well, as one for a NULL string may be.
        EXPECT_LT(xml.find(L"<Name"), xml.find(L"<Description")) << c.what;
        EXPECT_LT(xml.find(L"<Description"), xml.find(L"<FileExtension")) << c.what;
        EXPECT_LT(xml.find(L"<FileExtension"), xml.find(L"<ExportBlobField")) << c.what;
        CComPtr<ITVOXMLExportFormat> viaSax = Make(L"other", L"other", L"other", VARIANT_FALSE);
        ASSERT_EQ(SaxLoad(xml, viaSax), S_OK) << c.what;
        EXPECT_TRUE(AreEqualObjects<ITVOXMLExportFormat>(viaSax, c.source)) << c.what << "\n" << Narrow(xml);
    }
    // The flag is written as a boolean and read back as VARIANT_TRUE.
    CComPtr<ITVOXMLExportFormat> one = Make(L"a", L"b", L"c", VARIANT_BOOL(1));
    // The number 1 is saved as the word true, so the exact value is lost in the text and both
    // loads below give -1.
    EXPECT_NE(SaxSave(one).find(L"<ExportBlobField>true</ExportBlobField>"), std::wstring::npos);
    CComPtr<ITVOXMLExportFormat> back = Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat);
    ASSERT_EQ(SaxLoad(SaxSave(one), back), S_OK);
    EXPECT_EQ(ValuesOf(back).blob, VARIANT_TRUE);
    back = Create<ITVOXMLExportFormat>(CLSID_XMLExportFormat);
    ASSERT_EQ(DomRoundTrip(one, back), S_OK);
    EXPECT_EQ(ValuesOf(back).blob, VARIANT_TRUE);
}

TEST_F(XMLExportFormatTest, SaxLoadSetsOnlyWhatArrives) {
    // The three strings and the flag are all set beforehand, so a member that the load resets
    // would be noticed.
    CComPtr<ITVOXMLExportFormat> f = Make(L"Kept", L"Old", L"kept", VARIANT_TRUE);
    // The text brings one known element and one unknown. The unknown one is passed over without an
    // error, and members that are not mentioned keep their values, whereas a DOM load would empty
    // them.
    ASSERT_EQ(SaxLoad(L"<Object type=\"VireoRuvozov.XMLExportFormat\" version=\"2\"><Description>New</Description>"
                      L"<Other>1</Other></Object>",
                      f),
              S_OK);
    Values v = ValuesOf(f);
    EXPECT_STREQ(v.name, L"Kept");
    EXPECT_STREQ(v.description, L"New");
    EXPECT_STREQ(v.extension, L"kept");
    EXPECT_EQ(v.blob, VARIANT_TRUE);
}

}  // namespace
