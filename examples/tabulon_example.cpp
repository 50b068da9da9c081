// The typical request of a report client, step by step: register the report definition module,
// create a report document through COM, load it from a report file along the DOM path, find a
// section by name, read and change its format, save the document, carry it along the SAX path
// into a new document, clone it deep and shallow and compare the clones with the original.
//
//   tabulon_example [report.xml]         walks the request over the file (default: the sample)
//   tabulon_example --write-sample FILE  builds the sample report through COM and saves it
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/client.h"
#include "client/reportbuilder.h"
#include "platform/com.h"
#include "platform/typelib.h"

using namespace tabulon_client;

namespace {

void step(const char* what, HRESULT hr) { std::printf("%-62s 0x%08X\n", what, uint32_t(hr)); }

// Prints the step and stops the walk when it failed.
#define STEP(what, expr)                                                              \
    do {                                                                              \
        HRESULT hr_ = (expr);                                                         \
        step(what, hr_);                                                              \
        if (FAILED(hr_)) {                                                            \
            std::string why_ = LastErrorText();                                       \
            if (!why_.empty()) std::printf("  error: %s\n", why_.c_str());          \
            return 1;                                                                 \
        }                                                                             \
    } while (0)

const char* YesNo(VARIANT_BOOL b) { return b ? "true" : "false"; }

// The first lines of a text, for a look at it.
void PrintHead(const std::wstring& text, int lines) {
    size_t pos = 0;
    for (int i = 0; i < lines && pos < text.size(); ++i) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        if (line.size() > 100) line = line.substr(0, 97) + L"...";
        std::printf("  | %s\n", Narrow(line).c_str());
        pos = end + 1;
    }
}

// The sample that ships with the project: beside the program, else in the source tree.
std::string DefaultReport() {
    std::string beside = ProgramDir() + "sample_report.xml";
    if (std::FILE* f = std::fopen(beside.c_str(), "rb")) {
        std::fclose(f);
        return beside;
    }
    return TABULON_SAMPLE_REPORT;
}

int WriteSample(const char* path) {
    CComPtr<ITVOReportDocument> document;
    STEP("build the sample report through COM", BuildSampleReport(&document));
    std::wstring xml, indented;
    STEP("ISPersistXml::Save (DOM)", DomSave(document, L"ReportDocument", &xml));
    STEP("indent", IndentXml(xml, &indented));
    bool ok = WriteTextFile(path, indented);
    std::printf("%s %s (%zu elements)\n", ok ? "wrote" : "cannot write", path, CountElements(xml));
    return ok ? 0 : 1;
}

int Walk(const std::string& path, PersistObjectFactory* factory) {
    // 1. A new report document, created by its CLSID like any client creates it.
    CComPtr<ITVOReportDocument> document;
    STEP("CoCreateInstance(ReportDocument)", NewReportDocument(&document));

    // 2. The report file along the DOM path.
    std::wstring fileText;
    if (!ReadTextFile(path, &fileText)) {
        std::printf("cannot read %s\n", path.c_str());
        return 1;
    }
    std::printf("report file: %s (%zu characters, %zu elements)\n", path.c_str(), fileText.size(),
                CountElements(fileText));
    STEP("ISPersistXml::Load (DOM) with the client's context and factory", DomLoad(document, fileText, factory));
    CComBSTR name;
    LONG major = 0, minor = 0;
    document->get_Name(&name);
    document->get_MajorVersion(&major);
    document->get_MinorVersion(&minor);
    std::printf("  document \"%s\", version %d.%d\n", Narrow(name).c_str(), major, minor);

    CComPtr<ITVOReportDefinition> definition;
    STEP("ReportDocument.ReportDefinition", document->get_ReportDefinition(&definition));
    CComPtr<ITVOAreas> areas;
    STEP("ReportDefinition.Areas", definition->get_Areas(&areas));
    LONG areaCount = 0;
    areas->get_Count(&areaCount);
    for (LONG i = 0; i < areaCount; ++i) {
        CComPtr<ITVOArea> area;
        CComPtr<ITVOSections> sections;
        CComBSTR areaName;
        LONG sectionCount = 0;
        if (FAILED(areas->get_Item(CComVariant(i), &area)) || !area) continue;
        area->get_Name(&areaName);
        area->get_Sections(&sections);
        if (sections) sections->get_Count(&sectionCount);
        std::printf("  area %d: %-20s %d section(s)\n", i, Narrow(areaName).c_str(), sectionCount);
    }
    CComPtr<ITVOArea> detail;
    STEP("ReportDefinition.DetailArea", definition->get_DetailArea(&detail));

    // 3. A section by name (the search ignores letter case).
    const wchar_t* wanted = L"detailsection2";
    CComPtr<ITVOSection> section;
    HRESULT hr = definition->FindSectionByName(CComBSTR(wanted), &section);
    STEP("ReportDefinition.FindSectionByName(\"detailsection2\")", hr);
    if (hr != S_OK || !section) {
        std::printf("  no section named %s in this report; taking the detail area's first\n", Narrow(wanted).c_str());
        CComPtr<ITVOSections> sections;
        if (detail) detail->get_Sections(&sections);
        if (sections) sections->get_Item(CComVariant(LONG(0)), &section);
        if (!section) {
            std::printf("  the report has no detail section\n");
            return 1;
        }
    }
    CComBSTR sectionName;
    section->get_Name(&sectionName);
    std::printf("  found \"%s\"\n", Narrow(sectionName).c_str());
    CComPtr<ITVOSection> none;
    step("ReportDefinition.FindSectionByName(\"NoSuchSection\")",
         definition->FindSectionByName(CComBSTR(L"NoSuchSection"), &none));

    // 4. Its format: read, change, read again.
    CComPtr<ITVOSectionFormat> format;
    STEP("Section.Format", section->get_Format(&format));
    OLE_COLOR color = 0;
    VARIANT_BOOL suppress = VARIANT_FALSE;
    format->get_BackgroundColor(&color);
    format->get_EnableSuppress(&suppress);
    std::printf("  BackgroundColor 0x%08X, EnableSuppress %s\n", color, YesNo(suppress));
    CComPtr<ITVOSectionAreaFormatConditionFormulas> formulas;
    STEP("SectionFormat.ConditionFormulas", format->get_ConditionFormulas(&formulas));
    CComPtr<ITVOConditionFormula> formula;
    if (formulas->get_Formula(voSectionAreaConditionFormulaTypeEnableSuppress, &formula) == S_OK && formula) {
        CComBSTR text;
        formula->get_Text(&text);
        std::printf("  suppressed when: %s\n", Narrow(text).c_str());
    }
    STEP("SectionFormat.BackgroundColor = 0x00C0FFFF", format->put_BackgroundColor(0x00C0FFFF));
    STEP("SectionFormat.EnableSuppress = false", format->put_EnableSuppress(VARIANT_FALSE));
    format->get_BackgroundColor(&color);
    format->get_EnableSuppress(&suppress);
    std::printf("  BackgroundColor 0x%08X, EnableSuppress %s\n", color, YesNo(suppress));

    // 5. Saved along the DOM path.
    std::wstring domText;
    STEP("ISPersistXml::Save (DOM)", DomSave(document, L"ReportDocument", &domText));
    std::printf("  %zu characters, %zu elements\n", domText.size(), CountElements(domText));
    std::wstring indented;
    if (SUCCEEDED(IndentXml(domText, &indented))) PrintHead(indented, 8);

    // 6. Along the SAX path: the caller's writer, then its reader into a new document.
    std::wstring saxText;
    STEP("IVOXmlSerialize::Serialize (SAX writer)", SaxSave(document, &saxText));
    std::printf("  %zu characters, %zu elements\n", saxText.size(), CountElements(saxText));
    CComPtr<ITVOReportDocument> fromSax;
    STEP("CoCreateInstance(ReportDocument)", NewReportDocument(&fromSax));
    STEP("IVOSAXEventHandler (SAX reader) into the new document", SaxLoad(saxText, fromSax, factory));
    bool equal = false;
    STEP("new document Equals the changed one", DocumentsEqual(fromSax, document, &equal));
    std::printf("  %s\n", equal ? "equal" : "NOT equal");

    // 7. Clones, deep and shallow, compared with the original.
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVODocument> clone;
        STEP(deep ? "ReportDocument.Clone(deep)" : "ReportDocument.Clone(shallow)", document->Clone(deep, &clone));
        CComQIPtr<ITVOReportDocument> copy(clone);
        STEP("clone Equals the original", DocumentsEqual(copy, document, &equal));
        CComPtr<ITVOReportDefinition> copyDefinition;
        copy->get_ReportDefinition(&copyDefinition);
        std::printf("  %s; the clone's report definition is %s\n", equal ? "equal" : "NOT equal",
                    copyDefinition.IsEqualObject(definition) ? "the original's (shared)" : "a copy of its own");
    }
    // A change to a deep clone leaves the original as it was, and the two no longer compare equal.
    CComPtr<ITVODocument> clone;
    STEP("ReportDocument.Clone(deep)", document->Clone(VARIANT_TRUE, &clone));
    CComQIPtr<ITVOReportDocument> copy(clone);
    copy->put_MinorVersion(minor + 1);
    STEP("clone with another MinorVersion Equals the original", DocumentsEqual(copy, document, &equal));
    std::printf("  %s\n", equal ? "equal" : "not equal");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Keep the example's registrations out of the user's own registry file.
    std::string dir = ProgramDir();
    setenv("TABULON_REGISTRY", (dir + "example-registry").c_str(), 0);
    CoInitializeEx(nullptr, 0);
    int result = 1;
    {
        std::printf("modules: %s\n", dir.c_str());
        HRESULT hr = RegisterModules(dir);
        step("DllRegisterServer of tabulon.so and its sibling libraries", hr);
        ITypeLib* lib = nullptr;
        if (SUCCEEDED(hr) && SUCCEEDED(LoadRegTypeLib(LIBID_VireoRuvozovReportDefModelLib, 1, 0, 0x409, &lib))) {
            BSTR libName = nullptr, doc = nullptr;
            lib->GetDocumentation(-1, &libName, &doc, nullptr, nullptr);
            std::printf("  %s: \"%s\", %u types\n", Narrow(libName).c_str(), Narrow(doc).c_str(), lib->GetTypeInfoCount());
            SysFreeString(libName);
            SysFreeString(doc);
            lib->Release();
        }
        CComPtr<PersistObjectFactory> factory;
        if (SUCCEEDED(hr)) hr = CreateClassFactory(&factory);
        if (FAILED(hr)) {
            std::printf("cannot set up the model (0x%08X)\n", uint32_t(hr));
        } else if (argc == 3 && std::strcmp(argv[1], "--write-sample") == 0) {
            result = WriteSample(argv[2]);
        } else if (argc <= 2) {
            result = Walk(argc == 2 ? argv[1] : DefaultReport(), factory);
        } else {
            std::printf("usage: %s [report.xml] | --write-sample FILE\n", argv[0]);
        }
    }
    CoUninitialize();
    return result;
}
