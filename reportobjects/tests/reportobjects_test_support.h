// The report-object tests load the module, put the class objects of the report objects and of
// the formats they hold in place for COM, and give both persistence paths a factory that creates
// them by class name. kReportObjectClasses describes every report-object class the module has,
// so that what they share is tested over each of them.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "atl/atl.h"
#include "com_test_helpers.h"
#include "persisting_module_test.h"
#include "report_object_classes.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/loader.h"
#include "platform/xmldom.h"
#include "tabulon.h"
#include "xml_test_helpers.h"

namespace reportobjects_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;

using com_test::Equal;
using com_test::SameObject;
using xml_test::ChildNames;
using xml_test::Children;
using xml_test::ChildText;
using xml_test::NewRoot;
using xml_test::Parse;
using xml_test::SaxDocument;
using xml_test::SaxSave;
using xml_test::SupportedIIDs;
using xml_test::VersionOf;
using xml_test::XmlOf;

// Cuts each wchar_t down to one char, so just ASCII text comes through unchanged. It serves
// failure messages such as those of BaseValues' PrintTo, not comparisons.
inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// A string as the getters answer it: "(null)" for NULL.
inline std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : L"(null)"; }

// What the tests know of one report-object class.
struct ReportObjectClass {
    // The key that ClassNamed looks rows up by. It carries no library prefix, unlike className:
    // "LineObject" against "VireoRuvozov.LineObject".
    const char* coclass;
    const CLSID* clsid;
    const wchar_t* className;  // also the ProgID where progId is set
    // SimpleTextObject is the one row with false here: its className serves the persistence
    // factory but is not to be looked up as a ProgID.
    bool progId;
    // Does not identify a row, since SimpleTextObject and TextObject both have
    // voReportObjectKindText. Look rows up by coclass or clsid instead.
    LONG kind;
    // The size of a newly created object, before any put or load. A simple text, for example,
    // starts at 1440 by 200 because its constructor sets these, while a picture stays at 0 by 0.
    LONG width, height;
    bool kindStored;            // put_Kind and a load store a kind
    // The order is that of the class's COM map, so it differs from row to row: SimpleTextObject
    // starts with IDispatch, PictureObject with its own interface. Reordering a COM map means
    // reordering the row.
    std::vector<IID> iids;      // as GetSupportedIIDs lists them
    // Goes together with iids: a row names an interface here exactly when its iids contain
    // IID_ISupportErrorInfo.
    const IID* errorInfoIid;    // the one interface whose errors it reports, or NULL
    // The DOM elements after the twelve that every report object has.
    std::vector<const wchar_t*> ownElements;
};

// A class that adds nothing to the shared members.
inline ReportObjectClass MemberlessClass(const char* coclass, const CLSID* clsid, const wchar_t* className, LONG kind,
                                         const IID& iid) {
    // The values follow the field order of ReportObjectClass: a ProgID, size 0 by 0, a kind that
    // is not stored and no elements of its own. The row keeps the address of iid, so the argument
    // has to be an IID constant that lives as long as the table; a temporary would leave
    // errorInfoIid dangling.
    return {coclass,
            clsid,
            className,
            true,
            kind,
            0,
            0,
            false,
            {iid, IID_ITVOReportObject, IID_IDispatch, IID_ISupportErrorInfo, IID_IVOSAXEventHandler,
             IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
            &iid,
            {}};
}

// The table that tests of shared behaviour loop over. A report-object class without a row here is
// passed over by those loops, so a new class needs one, with its elements listed in the order they
// are saved.
inline const std::vector<ReportObjectClass>& ReportObjectClasses() {
    // Built on the first call and kept until the process ends, so references to rows, such as
    // those ClassNamed hands out, stay valid.
    static const std::vector<ReportObjectClass> classes = {
        {"ReportObject", &CLSID_ReportObject, L"VireoRuvozov.ReportObject", true, voReportObjectKindInvalid, 0, 0, true,
         {IID_ITVOReportObject, IID_IDispatch, IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml,
          IID_IMarshal, IID_ITVOObject},
         nullptr,
         {}},
        {"SimpleTextObject", &CLSID_SimpleTextObject, L"VireoRuvozov.SimpleTextObject", false, voReportObjectKindText,
         1440, 200, false,
         {IID_IDispatch, IID_ITVOSimpleTextObject, IID_ITVOReportObject, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
          IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         nullptr,
         {L"FontColor", L"TextValue"}},
        {"LineObject", &CLSID_LineObject, L"VireoRuvozov.LineObject", true, voReportObjectKindLine, 0, 0, false,
         {IID_IDispatch, IID_ITVOLineObject, IID_ITVOReportObject, IID_ITVODrawingObject, IID_ISupportErrorInfo,
          IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         &IID_ITVOLineObject,
         {L"EndSectionName", L"ExtendToBottomOfSection", L"LineThickness", L"Right", L"Bottom"}},
        {"BoxObject", &CLSID_BoxObject, L"VireoRuvozov.BoxObject", true, voReportObjectKindBox, 0, 0, false,
         {IID_IDispatch, IID_ITVOBoxObject, IID_ITVOReportObject, IID_ITVODrawingObject, IID_ISupportErrorInfo,
          IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         &IID_ITVOBoxObject,
         {L"EndSectionName", L"ExtendToBottomOfSection", L"LineThickness", L"Right", L"Bottom", L"CornerEllipseHeight",
          L"CornerEllipseWidth"}},
        {"FieldObject", &CLSID_FieldObject, L"VireoRuvozov.FieldObject", true, voReportObjectKindField, 1440, 200, false,
         {IID_ITVOReportObject, IID_ITVOFieldObject, IID_IDispatch, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
          IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         nullptr,
         {L"DataSource", L"FieldFormat", L"FontColor", L"FieldValueType"}},
        {"TextObject", &CLSID_TextObject, L"VireoRuvozov.TextObject", true, voReportObjectKindText, 1440, 200, false,
         {IID_IDispatch, IID_ITVOTextObject, IID_ITVOReportObject, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
          IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         nullptr,
         {L"Paragraphs", L"MaxNumberOfLines", L"TextObjectFormat"}},
        {"FieldHeadingObject", &CLSID_FieldHeadingObject, L"VireoRuvozov.FieldHeadingObject", true,
         voReportObjectKindFieldHeading, 1440, 200, false,
         {IID_IDispatch, IID_ITVOFieldHeadingObject, IID_ITVOReportObject, IID_ITVOTextObject, IID_IVOSAXEventHandler,
          IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         nullptr,
         {L"Paragraphs", L"MaxNumberOfLines", L"TextObjectFormat", L"FieldObjectName"}},
        {"SubreportObject", &CLSID_SubreportObject, L"VireoRuvozov.SubreportObject", true, voReportObjectKindSubreport,
         0, 0, false,
         {IID_IDispatch, IID_ITVOSubreportObject, IID_ITVOReportObject, IID_ISupportErrorInfo, IID_IVOSAXEventHandler,
          IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         &IID_ITVOSubreportObject,
         {L"SubreportName", L"OnDemand", L"Links", L"IsImported", L"Reimport", L"SubreportLocation"}},
        MemberlessClass("MapObject", &CLSID_MapObject, L"VireoRuvozov.MapObject", voReportObjectKindMap,
                        IID_ITVOMapObject),
        MemberlessClass("OlapGridObject", &CLSID_OlapGridObject, L"VireoRuvozov.OlapGridObject",
                        voReportObjectKindOlapGrid, IID_ITVOOlapGridObject),
        MemberlessClass("FlashObject", &CLSID_FlashObject, L"VireoRuvozov.FlashObject", voReportObjectKindFlash,
                        IID_ITVOFlashObject),
        {"PictureObject", &CLSID_PictureObject, L"VireoRuvozov.PictureObject", true, voReportObjectKindPicture, 0, 0,
         false,
         {IID_ITVOPictureObject, IID_IDispatch, IID_ITVOReportObject, IID_ITVOGraphicObject, IID_IVOSAXEventHandler,
          IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         nullptr,
         {L"PictureFormat", L"OriginalWidth", L"OriginalHeight", L"PictureType", L"PictureData", L"GraphicLocation",
          L"GraphicLocationFormula"}},
        {"BlobFieldObject", &CLSID_BlobFieldObject, L"VireoRuvozov.BlobFieldObject", true, voReportObjectKindBlobField,
         0, 0, false,
         {IID_ITVOBlobFieldObject, IID_ITVOReportObject, IID_ITVOGraphicObject, IID_IDispatch, IID_ISupportErrorInfo,
          IID_IVOSAXEventHandler, IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         &IID_ITVOBlobFieldObject,
         {L"PictureFormat", L"OriginalWidth", L"OriginalHeight", L"DataSource"}},
        {"CrossTabObject", &CLSID_CrossTabObject, L"VireoRuvozov.CrossTabObject", true, voReportObjectKindCrosstab, 0,
         0, false,
         {IID_ITVOCrossTabObject, IID_ITVOReportObject, IID_IDispatch, IID_ISupportErrorInfo, IID_IVOSAXEventHandler,
          IID_IVOXmlSerialize, IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         &IID_ITVOCrossTabObject,
         {L"CrossTabFormat"}},
        {"ChartObject", &CLSID_ChartObject, L"VireoRuvozov.ChartObject", true, voReportObjectKindChart, 5760, 2880,
         false,
         {IID_ITVOChartObject, IID_ITVOReportObject, IID_IDispatch, IID_IVOSAXEventHandler, IID_IVOXmlSerialize,
          IID_ISPersistXml, IID_IMarshal, IID_ITVOObject},
         nullptr,
         {L"ChartDefinition", L"ChartStyle"}},
    };
    return classes;
}

// Finds a row by walking the table, which is short enough to need no index. The name is compared
// by content, not by pointer, so any spelling of the literal in a test matches.
inline const ReportObjectClass& ClassNamed(const char* coclass) {
    for (const ReportObjectClass& c : ReportObjectClasses())
        if (std::string(c.coclass) == coclass) return c;
    // A misspelt name fails the test without stopping it. The first row, ReportObject, is returned
    // so that the caller still holds a valid reference; later failures in the same test may just
    // follow from this one.
    ADD_FAILURE() << "no report-object class " << coclass;
    return ReportObjectClasses().front();
}

// The twelve DOM and SAX elements of every report object, in order.
inline const std::vector<std::wstring>& BaseElements() {
    // Two names differ from the properties they belong to: Name is saved as "ObjectName" and
    // Format as "ObjectFormat". A class's ownElements come after these twelve.
    static const std::vector<std::wstring> names = {L"SectionCode", L"SectionName", L"Top",    L"Left",
                                                    L"Width",       L"Height",      L"Kind",   L"ObjectName",
                                                    L"Border",      L"ObjectFormat", L"LinkedURI",
                                                    L"ReportPartBookmark"};
    return names;
}

// The classes of the sibling libraries that report objects hold: the chart definitions' field
// lists and the storage objects of pictures and chart styles.
struct SiblingClass {
    // A bare file name; SetUp looks for it in the directory of the module under test.
    const char* library;
    // The name under which NamedClasses offers the class to the persistence factory.
    const wchar_t* className;
    const CLSID* clsid;
};
// A library may appear in several rows. It is then loaded once per row, and TearDown frees it as
// many times, which keeps the loader's reference count balanced.
inline constexpr SiblingClass kSiblingClassesOfReportObjects[] = {
    {"kodatadefmodel.so", L"VireoRuvozov.Fields", &CLSID_Fields},
    {"kodatadefmodel.so", L"VireoRuvozov.DatabaseField", &CLSID_DatabaseField},
    {"commonobjmodel.so", L"VireoRuvozov.StorageObject", &CLSID_StorageObject},
};

// The fixture first lets its base load the module, then loads the sibling libraries and registers
// their class objects with COM, so that report objects can create the fields and storage objects
// they hold. Classes and NamedClasses tell the base what to put in place for the module itself.
// TearDown undoes this in an order that keeps library code mapped while COM still refers to it.
class ReportObjectsTest : public PersistingModuleTest {
public:
    // Parses the text first and then takes the DOM path, so this is not a SAX load in spite of the
    // string argument.
    HRESULT LoadFromText(IUnknown* object, const std::wstring& xml) { return LoadFrom(object, Parse(xml)); }

protected:
    void SetUp() override {
        PersistingModuleTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the sibling libraries would be loaded on top of a half-built fixture.
        if (HasFatalFailure()) return;
        // The sibling libraries are expected beside the module, wherever the build put it, so the
        // tests do not depend on the working directory or a search path.
        const std::filesystem::path dir = std::filesystem::path(TABULON_MODULE_PATH).parent_path();
        for (const SiblingClass& c : kSiblingClassesOfReportObjects) {
            HMODULE library = LoadLibraryW(Wide((dir / c.library).string().c_str()).c_str());
            ASSERT_NE(library, nullptr) << c.library;
            // Recorded before the next checks, because TearDown also runs after a failed SetUp and
            // then frees the library even if its class object could not be had.
            m_siblings.push_back(library);
            auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(library, "DllGetClassObject"));
            ASSERT_NE(getClassObject, nullptr);
            CComPtr<IUnknown> factory;
            // The library's own entry point is asked for the class object, so the sibling classes
            // need no registration in the registry.
            ASSERT_EQ(getClassObject(*c.clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
            DWORD cookie = 0;
            // From here on CoCreateInstance finds the class within this process.
            // REGCLS_MULTIPLEUSE lets one registration serve any number of creations.
            ASSERT_EQ(CoRegisterClassObject(*c.clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
            // The CLSID is kept with the cookie so that RevokeSibling can pick out a single class.
            m_siblingCookies.push_back({c.clsid, cookie});
        }
    }
    void TearDown() override {
        // COM holds a reference to each factory until its cookie is revoked, and the factory's
        // code lies in the sibling library. The cookies therefore go first and the libraries last.
        for (const auto& [clsid, cookie] : m_siblingCookies) CoRevokeClassObject(cookie);
        m_siblingCookies.clear();
        // Runs while the sibling libraries are still loaded, so that releasing anything of theirs
        // during the module's own clean-up still reaches mapped code.
        PersistingModuleTest::TearDown();
        for (HMODULE library : m_siblings) FreeLibrary(library);
        m_siblings.clear();
    }

    // The report objects, what they hold, and a report definition's layout to hold them.
    std::vector<const CLSID*> Classes() const override {
        // NamedClasses lists these same classes with their names. A class added to one list
        // belongs in the other too: this one is about creation by CLSID, that one about creation
        // by the name found in saved text.
        return report_object_classes::WithClasses(
            {&CLSID_ReportObjects, &CLSID_ReportDefinition, &CLSID_Areas, &CLSID_Area, &CLSID_AreaFormat,
             &CLSID_Sections, &CLSID_Section, &CLSID_SectionFormat, &CLSID_SectionAreaFormatConditionFormulas,
             &CLSID_PictureObject, &CLSID_BlobFieldObject, &CLSID_CrossTabObject, &CLSID_ChartObject,
             &CLSID_PictureFormat, &CLSID_CrossTabFormat, &CLSID_CrossTabStyle, &CLSID_ChartDefinition,
             &CLSID_CrossTabChartDefinition, &CLSID_ChartStyle, &CLSID_ChartTextOptions, &CLSID_TextObject,
             &CLSID_FieldHeadingObject, &CLSID_SubreportObject, &CLSID_Paragraphs, &CLSID_Paragraph,
             &CLSID_ParagraphElements, &CLSID_ParagraphElement, &CLSID_ParagraphTextElement,
             &CLSID_ParagraphFieldElement, &CLSID_TabStops, &CLSID_TabStop, &CLSID_TextObjectFormat,
             &CLSID_SubreportLinks, &CLSID_SubreportLink});
    }
    std::vector<NamedClass> NamedClasses() const override {
        std::vector<NamedClass> named = report_object_classes::WithNamed(
            {{L"VireoRuvozov.ReportObjects", &CLSID_ReportObjects},
             {L"VireoRuvozov.ReportDefinition", &CLSID_ReportDefinition},
             {L"VireoRuvozov.Areas", &CLSID_Areas},
             {L"VireoRuvozov.Area", &CLSID_Area},
             {L"VireoRuvozov.AreaFormat", &CLSID_AreaFormat},
             {L"VireoRuvozov.Sections", &CLSID_Sections},
             {L"VireoRuvozov.Section", &CLSID_Section},
             {L"VireoRuvozov.SectionFormat", &CLSID_SectionFormat},
             {L"VireoRuvozov.SectionAreaFormatConditionFormulas", &CLSID_SectionAreaFormatConditionFormulas},
             {L"VireoRuvozov.PictureObject", &CLSID_PictureObject},
             {L"VireoRuvozov.BlobFieldObject", &CLSID_BlobFieldObject},
             {L"VireoRuvozov.CrossTabObject", &CLSID_CrossTabObject},
             {L"VireoRuvozov.ChartObject", &CLSID_ChartObject},
             {L"VireoRuvozov.PictureFormat", &CLSID_PictureFormat},
             {L"VireoRuvozov.CrossTabFormat", &CLSID_CrossTabFormat},
             {L"VireoRuvozov.CrossTabStyle", &CLSID_CrossTabStyle},
             {L"VireoRuvozov.ChartDefinition", &CLSID_ChartDefinition},
             {L"VireoRuvozov.CrossTabChartDefinition", &CLSID_CrossTabChartDefinition},
             {L"VireoRuvozov.ChartStyle", &CLSID_ChartStyle},
             {L"VireoRuvozov.ChartTextOptions", &CLSID_ChartTextOptions},
             {L"VireoRuvozov.TextObject", &CLSID_TextObject},
             {L"VireoRuvozov.FieldHeadingObject", &CLSID_FieldHeadingObject},
             {L"VireoRuvozov.SubreportObject", &CLSID_SubreportObject},
             {L"VireoRuvozov.Paragraphs", &CLSID_Paragraphs},
             {L"VireoRuvozov.Paragraph", &CLSID_Paragraph},
             {L"VireoRuvozov.ParagraphElements", &CLSID_ParagraphElements},
             {L"VireoRuvozov.ParagraphElement", &CLSID_ParagraphElement},
             {L"VireoRuvozov.ParagraphTextElement", &CLSID_ParagraphTextElement},
             {L"VireoRuvozov.ParagraphFieldElement", &CLSID_ParagraphFieldElement},
             {L"VireoRuvozov.TabStops", &CLSID_TabStops},
             {L"VireoRuvozov.TabStop", &CLSID_TabStop},
             {L"VireoRuvozov.TextObjectFormat", &CLSID_TextObjectFormat},
             {L"VireoRuvozov.SubreportLinks", &CLSID_SubreportLinks},
             {L"VireoRuvozov.SubreportLink", &CLSID_SubreportLink}});
        // The sibling classes are added by name here but are missing from Classes, because the
        // module does not make them; SetUp registers their class objects from their own libraries.
        for (const SiblingClass& c : kSiblingClassesOfReportObjects) named.push_back({c.className, c.clsid});
        return named;
    }

    // Asks for ITVOReportObject, which the iids of every row contain, so one loop can create and
    // handle objects of all the classes.
    static CComPtr<ITVOReportObject> New(const ReportObjectClass& c) { return Create<ITVOReportObject>(*c.clsid); }
    template <class I>
    static CComPtr<I> NewAs(REFCLSID clsid) {
        // For tests that need the typed interface of one class instead of the shared one.
        return Create<I>(clsid);
    }

    // The SAX text of the object, loaded into target.
    HRESULT SaxRoundTrip(IUnknown* source, IUnknown* target) { return SaxLoad(SaxSave(source), target); }

    // A failed save is reported, but the root is returned all the same, holding whatever was
    // written before the failure. Each call starts from a new root, so two saves never mix.
    CComPtr<IXMLDOMElement> Saved(IUnknown* object, ULONG flags = 0) {
        CComPtr<IXMLDOMElement> root = NewRoot();
        EXPECT_EQ(SaveInto(object, root, flags), S_OK);
        return root;
    }

    // Registers the module, creates the class by its ProgID and unregisters again.
    template <class I>
    CComPtr<I> CreatedByProgId(const wchar_t* progId, REFCLSID expected) {
        // The checks are EXPECTs for two reasons: ASSERT cannot be used in a function that returns
        // a value, and a failure halfway must still reach the unregistering call below. The result
        // may therefore be NULL, which the caller has to check.
        CComPtr<I> object;
        LPFNREGISTERSERVER registerServer = ModuleFunction("DllRegisterServer");
        LPFNREGISTERSERVER unregisterServer = ModuleFunction("DllUnregisterServer");
        EXPECT_EQ(registerServer(), S_OK);
        // Zeroed so that a failed lookup compares as the null CLSID, not as leftover memory.
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, expected);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ::uuidof<I>(), reinterpret_cast<void**>(&object)),
                  S_OK);
        // Undoes the registration before the next test. The object already created is unaffected,
        // since registration matters just for finding the class.
        EXPECT_EQ(unregisterServer(), S_OK);
        return object;
    }

    // Takes a class of a sibling library away, so that creating it fails.
    void RevokeSibling(REFCLSID clsid) {
        // CLSIDs are compared by value. The entry is erased along with its registration so that
        // TearDown does not revoke the same cookie again, and the return follows at once because
        // erase invalidates the iterator. A CLSID that is not registered here is ignored, which
        // lets a caller try this and Revoke with the same class. The library stays loaded, so
        // objects made earlier go on working.
        for (auto it = m_siblingCookies.begin(); it != m_siblingCookies.end(); ++it) {
            if (*it->first == clsid) {
                CoRevokeClassObject(it->second);
                m_siblingCookies.erase(it);
                return;
            }
        }
    }

private:
    // One handle per row of kSiblingClassesOfReportObjects, repeats included.
    std::vector<HMODULE> m_siblings;
    // The pointers refer to the global CLSID constants, so nothing here owns them.
    std::vector<std::pair<const CLSID*, DWORD>> m_siblingCookies;
};

// The members every report object has, as the getters answer them (the children by presence).
struct BaseValues {
    LONG sectionCode = 0, kind = 0, left = 0, top = 0, width = 0, height = 0;
    std::wstring name, sectionName, linkedUri;
    // Defaulted, so a field added to the struct takes part in comparisons without further work.
    // PrintTo does not follow by itself and needs the field added by hand.
    bool operator==(const BaseValues&) const = default;
    // GoogleTest finds this through argument-dependent lookup and prints it when an EXPECT_EQ of
    // two BaseValues fails, in place of a dump of bytes.
    friend void PrintTo(const BaseValues& v, std::ostream* os) {
        *os << "{code " << v.sectionCode << ", kind " << v.kind << ", at " << v.left << "," << v.top << ", size "
            << v.width << "x" << v.height << ", name " << Narrow(v.name) << ", section " << Narrow(v.sectionName)
            << ", URI " << Narrow(v.linkedUri) << "}";
    }
};
// A snapshot taken through the public getters. Two of them, from before and after a copy or a
// round trip, can be compared with one EXPECT_EQ. A getter that fails is reported and its field
// keeps the default.
inline BaseValues BaseValuesOf(ITVOReportObject* o) {
    BaseValues v;
    // get_Kind writes through a pointer to the enum type, so the kind is read into a local of that
    // type and then stored as the LONG that the class table uses.
    VoReportObjectKindEnum kind{};
    EXPECT_EQ(o->get_SectionCode(&v.sectionCode), S_OK);
    EXPECT_EQ(o->get_Kind(&kind), S_OK);
    v.kind = kind;
    EXPECT_EQ(o->get_Left(&v.left), S_OK);
    EXPECT_EQ(o->get_Top(&v.top), S_OK);
    EXPECT_EQ(o->get_Width(&v.width), S_OK);
    EXPECT_EQ(o->get_Height(&v.height), S_OK);
    CComBSTR s;
    EXPECT_EQ(o->get_Name(&s), S_OK);
    // Text turns a NULL string into "(null)", so a snapshot tells NULL from an empty string.
    v.name = Text(s);
    // The address of a CComBSTR is the address of its raw string, and a getter overwrites it
    // without freeing what was there. Emptying it before each reuse prevents a leak.
    s.Empty();
    EXPECT_EQ(o->get_SectionName(&s), S_OK);
    v.sectionName = Text(s);
    s.Empty();
    EXPECT_EQ(o->get_LinkedURI(&s), S_OK);
    v.linkedUri = Text(s);
    return v;
}

// Puts every base member away from its default (the kind only where the class stores it).
inline void ChangeBase(ITVOReportObject* o, const wchar_t* name = L"Object1") {
    // The numbers all differ from each other (7, 120, 240, 1000, 300), so a copy or load that
    // mixes up two members shows in the snapshot.
    EXPECT_EQ(o->put_SectionCode(7), S_OK);
    EXPECT_EQ(o->put_SectionName(CComBSTR(L"DetailSection1")), S_OK);
    EXPECT_EQ(o->put_Name(CComBSTR(name)), S_OK);
    EXPECT_EQ(o->put_Left(120), S_OK);
    EXPECT_EQ(o->put_Top(240), S_OK);
    // Neither this width nor the height below equals a starting size in the class table (0, 1440
    // or 5760 wide; 0, 200 or 2880 high), so the change is visible on objects of each class.
    EXPECT_EQ(o->put_Width(1000), S_OK);
    EXPECT_EQ(o->put_Height(300), S_OK);
    EXPECT_EQ(o->put_LinkedURI(CComBSTR(L"repository://parts/7")), S_OK);
}

// A bookmark of the report at uri, on the part named part.
inline CComPtr<ITVOReportPartBookmark> NewBookmark(const wchar_t* uri, const wchar_t* part) {
    // A failed creation gives a NULL bookmark, which the next line hands straight back so that the
    // calls below do not go through a null pointer.
    CComPtr<ITVOReportPartBookmark> b = LoadedModuleTest::Create<ITVOReportPartBookmark>(CLSID_ReportPartBookmark);
    if (!b) return b;
    EXPECT_EQ(b->put_ReportURI(CComBSTR(uri)), S_OK);
    // The part ID is fetched and then changed in place; it is never put back. This relies on the
    // getter handing out the object that the bookmark holds, not a copy.
    CComPtr<ITVOReportPartID> id;
    EXPECT_EQ(b->get_ReportPartID(&id), S_OK);
    if (id) {
        EXPECT_EQ(id->put_Name(CComBSTR(part)), S_OK);
    }
    return b;
}
inline CComPtr<ITVOReportPartBookmark> BookmarkOf(ITVOReportObject* o) {
    return ChildOf(o, &ITVOReportObject::get_ReportPartBookmark);
}

inline CComPtr<ITVOBorder> BorderOf(ITVOReportObject* o) { return ChildOf(o, &ITVOReportObject::get_Border); }
inline CComPtr<ITVOObjectFormat> FormatOf(ITVOReportObject* o) { return ChildOf(o, &ITVOReportObject::get_Format); }

// The "xsi:type" of child name of element, "(missing)" without the child, "" without the
// attribute (a NULL object).
inline std::wstring ChildType(IXMLDOMNode* element, const wchar_t* name) {
    // With several children of that name, the first one decides.
    auto children = Children(element, name);
    if (children.empty()) return L"(missing)";
    CComVariant type;
    // The result is not checked on purpose: without the attribute the variant does not become a
    // BSTR, and the next line turns that into an empty string.
    children[0]->getAttribute(CComBSTR(L"xsi:type"), &type);
    return type.vt == VT_BSTR && type.bstrVal ? std::wstring(type.bstrVal) : std::wstring();
}

// The element names of a SAX text that stand directly in its root object, in order.
inline std::vector<std::wstring> SaxTopLevelNames(const std::wstring& xml) {
    // Walks from one "<" to the next and keeps the nesting depth, without a parser. For
    // "<A><B/><C><D/></C></A>", A is met at depth 0, B and C at depth 1 and D at depth 2, so the
    // result is B, C. The text has to be plain serialised XML: comments, CDATA sections or a ">"
    // inside an attribute value would upset the count.
    std::vector<std::wstring> names;
    int depth = 0;
    for (size_t at = xml.find(L'<'); at != std::wstring::npos; at = xml.find(L'<', at + 1)) {
        if (xml.compare(at, 2, L"</") == 0) {
            --depth;
            continue;
        }
        // The XML declaration has no closing tag, so counting it would shift everything after it
        // one level down.
        if (xml.compare(at, 2, L"<?") == 0) continue;
        // A name ends at a space, a slash or a bracket, whichever comes first. In "<B/>" the tag
        // starts at 0 and the slash is at 2, so one character from position 1 is taken: "B".
        const size_t end = xml.find_first_of(L" />", at + 1);
        const size_t close = xml.find(L'>', at);
        const bool selfClosing = close != std::wstring::npos && close > 0 && xml[close - 1] == L'/';
        if (depth == 1) names.push_back(xml.substr(at + 1, end - at - 1));
        // A self-closing tag has no end tag to lower the depth again, so it must not raise it.
        if (!selfClosing) ++depth;
    }
    return names;
}

#if defined(__SANITIZE_ADDRESS__)
// Set for builds with AddressSanitizer, which reserves a huge range of address space for its
// shadow memory. A cap on address space is of no use there, and tests can ask for this macro
// before relying on one.
#define KO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The inner test is nested, not joined with &&, because a preprocessor that lacks __has_feature
// could not parse the call even behind a false condition.
#define KO_UNDER_ASAN 1
#endif
#endif

// Runs f with the address space capped a little above what the process uses now, so that a
// large allocation fails.
template <class F>
void WithAddressSpaceCapped(F f) {
    // Both limits are kept for the restore at the end. The cap lowers the soft limit alone, since
    // a lowered hard limit could not be raised again without privileges.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_TRUE(statm);
    // The first number in statm is the total size of the process's address space in pages, the
    // same quantity that RLIMIT_AS limits.
    const int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    ASSERT_EQ(read, 1);
    rlimit capped = old;
    // Current size plus 16 MiB. With 50000 pages of 4096 bytes, this is 204800000 + 16777216 =
    // 221577216 bytes. The margin leaves room for the small allocations of the test itself.
    capped.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20);
    // A soft limit above the hard one would be refused by setrlimit, so the test is skipped
    // instead of failed.
    if (old.rlim_max != RLIM_INFINITY && capped.rlim_cur > old.rlim_max) GTEST_SKIP() << "address space limit";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    // The request meant to fail should be well above 16 MiB, as smaller ones may still fit. A
    // fatal assertion inside f just returns from f, so the limit is restored afterwards; an
    // exception must not leave f, because it would skip that step and keep the cap for later
    // tests.
    f();
    setrlimit(RLIMIT_AS, &old);
}

}  // namespace reportobjects_test
