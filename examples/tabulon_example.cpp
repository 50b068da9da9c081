// The typical request of a report client, step by step: register the report definition module,
// create a report document through COM, load it from a report file along the DOM path, find a
// section by name, read and change its format, find a field object by name and set a property of
// its field format's numeric format, save the document, carry it along the SAX path
// into a new document, clone it deep and shallow and compare the clones with the original; then
// the same for the sample export options list, loaded along DOM and carried along SAX, and for
// the sample request, a viewer's drill-down whose password no saved text holds in clear.
// The usage text below lists the forms and the exit codes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/generatedsize.h"
#include "client/reportbuilder.h"
#include "client/requestbuilder.h"
#include "platform/com.h"
#include "platform/errorinfo.h"
#include "platform/hresult_name.h"
#include "platform/typelib.h"

using namespace tabulon_client;

namespace {

// The values are the process's exit status and are spelled out again in the usage text below, so a
// new or changed code has to be entered in both places.
enum Exit { kDone = 0, kFailed = 1, kUsage = 2, kUnreadable = 3, kNotLoaded = 4, kNotWritten = 5 };

// Kept apart from the longer text because a wrong use prints this part alone, while --help prints
// both, one after the other.
const char kSynopsis[] =
    "usage: tabulon_example [report.xml]\n"
    "       tabulon_example --write-sample FILE [EXPORT-FILE [REQUEST-FILE]]\n"
    "       tabulon_example --generate N FILE\n"
    "       tabulon_example --help\n";
// The range given for N is the one ParseCount enforces, and the codes are those of the Exit enum;
// the three have to be changed together.
const char kUsageText[] =
    "  walks a client's typical request over the report file (by default the sample report beside\n"
    "  the program), then the sample export options and the sample request beside it; --write-sample\n"
    "  writes the sample report anew from the report it builds through COM, the sample export\n"
    "  options into EXPORT-FILE and the sample request into REQUEST-FILE when given; --generate\n"
    "  writes a generated report of about N elements (N from 1 to 10000000), built through COM,\n"
    "  to try the model on large input\n"
    "exit codes:\n"
    "  0  done\n"
    "  1  the model could not be set up, or a step of the walk failed\n"
    "  2  wrong use: an unknown switch, a wrong number of arguments, or a bad N\n"
    "  3  the report file cannot be read (missing, a directory, not permitted)\n"
    "  4  the report file does not load: not XML, malformed, or no report document\n"
    "  5  the output file cannot be written\n";

// Hands back kUsage itself, so main can report and leave in one return statement. Its calls come
// before COM is started, so there is nothing to shut down on that way out.
int Usage(const char* problem) {
    std::fprintf(stderr, "tabulon_example: %s\n%s(--help tells more, and lists the exit codes)\n", problem, kSynopsis);
    return kUsage;
}

// Errors go to standard error, each on a line that names the program.
void Complain(const std::string& what) { std::fprintf(stderr, "tabulon_example: %s\n", what.c_str()); }

// What the failing call left in the thread's error information.
void ComplainOfErrorInfo() {
    std::string why = LastErrorText();
    // A failing call need not leave any error information; the line is then left out, and the
    // HRESULT already printed by the caller has to do.
    if (!why.empty()) std::fprintf(stderr, "  error information: %s\n", why.c_str());
}

// Pads the description to 62 columns so that the results line up; a longer description is not cut
// but pushes its result to the right. Unlike the STEP macro it takes a failed HRESULT without
// ending the walk.
void step(const char* what, HRESULT hr) { std::printf("%-62s %s\n", what, DescribeHresult(hr).c_str()); }

// Prints the step, or says on standard error why it failed and stops the walk.
#define STEP(what, expr)                                                      \
    do {                                                                      \
        SetErrorInfo(0, nullptr);                                             \
        HRESULT hr_ = (expr);                                                 \
        if (FAILED(hr_)) {                                                    \
            Complain(std::string(what) + " failed: " + DescribeHresult(hr_)); \
            ComplainOfErrorInfo();                                            \
            return kFailed;                                                   \
        }                                                                     \
        step(what, hr_);                                                      \
    } while (0)

// VARIANT_TRUE is -1, not 1, so the test is for any non-zero value.
const char* YesNo(VARIANT_BOOL b) { return b ? "true" : "false"; }

// The first lines of a text, for a look at it.
void PrintHead(const std::wstring& text, int lines) {
    size_t pos = 0;
    for (int i = 0; i < lines && pos < text.size(); ++i) {
        size_t end = text.find(L'\n', pos);
        // The last line may have no newline behind it; it then runs to the end of the text.
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        // Lines of up to 100 characters are printed whole. A longer one keeps 97 and gains three
        // dots, so it too comes out at exactly 100.
        if (line.size() > 100) line = line.substr(0, 97) + L"...";
        std::printf("  | %s\n", Narrow(line).c_str());
        // Steps over the newline. After a last line without one, pos lies past the end of the
        // text, which ends the loop.
        pos = end + 1;
    }
}

// A sample that ships with the project: beside the program, else in the source tree.
std::string ShippedFile(const char* name, const char* inSources) {
    // The name is appended with nothing in between, so ProgramDir has to return a path that ends
    // with a separator.
    std::string beside = ProgramDir() + name;
    // The file is opened rather than just looked for, so one that is there but may not be opened
    // also falls through to the source tree.
    if (std::FILE* f = std::fopen(beside.c_str(), "rb")) {
        std::fclose(f);
        return beside;
    }
    // Not tested here: if this one is missing too, the caller's ReadTextFile fails and the caller
    // returns kUnreadable.
    return inSources;
}

std::string DefaultReport() { return ShippedFile("sample_report.xml", TABULON_SAMPLE_REPORT); }

// An object saved along the DOM path one element a line into path.
int WriteSaved(IUnknown* object, const wchar_t* rootName, const char* path) {
    std::wstring xml, indented;
    // On failure STEP returns kFailed from the function it stands in. That is why functions that
    // use it return int and hold their interfaces in CComPtr, which releases them on the early
    // return.
    STEP("ISPersistXml::Save (DOM)", DomSave(object, rootName, &xml));
    STEP("indent", IndentXml(xml, &indented));
    std::string why;
    // Reached only once the save and the indenting have both succeeded, so a failure in the model
    // leaves a file already at path as it was.
    if (!WriteTextFile(path, indented, &why)) {
        Complain(std::string("cannot write ") + path + ": " + why);
        // Gets an exit code of its own, so that a caller can tell an output that could not be
        // written from a failure of the model, which STEP reports as kFailed.
        return kNotWritten;
    }
    std::printf("wrote %s (%zu elements)\n", path, CountElements(xml));
    return kDone;
}

// The exit code of WriteSaved is passed on unchanged and becomes the program's; main calls this
// after the sample report has been written.
int WriteExportOptions(const char* path) {
    CComPtr<ITVOExportOptionsList> list;
    STEP("build the sample export options through COM", BuildSampleExportOptions(&list));
    return WriteSaved(list, L"ExportOptionsList", path);
}

// The export options list: along the DOM path from its file, along SAX into a new list, cloned.
int WalkExportOptions(PersistObjectFactory* factory) {
    const std::string path = ShippedFile("sample_export_options.xml", TABULON_SAMPLE_EXPORT_OPTIONS);
    std::wstring text;
    std::string why;
    // Read before any object is created. Walk returns this function's code as its own, so a
    // missing export options sample makes the program exit with 3 even though the report itself
    // was walked to the end.
    if (!ReadTextFile(path, &text, &why)) {
        Complain("cannot read " + path + ": " + why);
        return kUnreadable;
    }
    std::printf("export options file: %s (%zu characters, %zu elements)\n", path.c_str(), text.size(),
                CountElements(text));
    CComPtr<ITVOExportOptionsList> list;
    STEP("CoCreateInstance(ExportOptionsList)",
         CoCreateInstance(CLSID_ExportOptionsList, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOExportOptionsList,
                          reinterpret_cast<void**>(&list)));
    STEP("ISPersistXml::Load (DOM) of the export options", DomLoad(list, text, factory));
    // Starts at zero because the result of get_Count is not looked at; a failed call would print
    // 0.
    LONG count = 0;
    list->get_Count(&count);
    std::printf("  %d export options\n", count);
    std::wstring saxText;
    // This text is the sole source of the second list below, so the compare that follows covers
    // the SAX writer and the SAX reader together.
    STEP("IVOXmlSerialize::Serialize (SAX writer)", SaxSave(list, &saxText));
    CComPtr<ITVOExportOptionsList> fromSax;
    STEP("CoCreateInstance(ExportOptionsList)",
         CoCreateInstance(CLSID_ExportOptionsList, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOExportOptionsList,
                          reinterpret_cast<void**>(&fromSax)));
    STEP("IVOSAXEventHandler (SAX reader) into the new list", SaxLoad(saxText, fromSax, factory));
    bool equal = false;
    // STEP judges only whether the compare could be made. A list that differs is told in the
    // output and neither stops the walk nor changes the exit code.
    STEP("new list Equals the loaded one", ExportOptionsListsEqual(fromSax, list, &equal));
    std::printf("  %s\n", equal ? "equal" : "NOT equal");
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        // Declared inside the loop, so each pass hands Clone an empty pointer and the copy of the
        // pass before has been released.
        CComPtr<ITVOExportOptionsList> clone;
        STEP(deep ? "ExportOptionsList.Clone(deep)" : "ExportOptionsList.Clone(shallow)", list->Clone(deep, &clone));
        STEP("clone Equals the loaded list", ExportOptionsListsEqual(clone, list, &equal));
        std::printf("  %s\n", equal ? "equal" : "NOT equal");
    }
    return kDone;
}

int WriteRequest(const char* path) {
    CComPtr<ITVODrillDownRequestContext> request;
    STEP("build the sample request through COM", BuildSampleRequest(&request));
    // The root is named after the class that WalkRequest creates to load the file back.
    return WriteSaved(request, L"DrillDownRequestContext", path);
}

const char* InClear(const std::wstring& text) {
    // Searches for the sample password as one literal, case-sensitive run of characters. npos
    // means that there is no such run; a hit is printed in capitals to stand out.
    return text.find(kSampleRequestPassword) == std::wstring::npos ? "no" : "YES";
}

// What the walk shows of a drill-down request: the point, the page, the request context's parts.
void PrintRequest(ITVODrillDownRequestContext* drill) {
    // The numbers start at zero and the pointers and strings empty, and most getters below go
    // unchecked, so an absent part of the request is printed as 0 or as an empty text instead of
    // ending the walk.
    LONG x = 0, y = 0, pageNumber = 0, sortCount = 0;
    VARIANT_BOOL incomplete = VARIANT_FALSE;
    CComPtr<ITVOPageRequestContext> page;
    CComPtr<ITVORequestContext> request;
    CComPtr<ITVORuvozoVtateInfo> state;
    CComPtr<ITVOSortInfos> sorts;
    CComPtr<ITVOTotallerNodeID> node;
    CComPtr<ITVOSubreportRequestContext> subreport;
    CComBSTR selection, group, groupPath, subreportName;
    drill->get_XPosition(&x);
    drill->get_YPosition(&y);
    // Each level is asked for only when the one above it is there: the page gives the request
    // context, and that gives the state, the node and the subreport. A getter may succeed and
    // still hand back null, hence the second test.
    if (SUCCEEDED(drill->get_PageRequestContext(&page)) && page) {
        page->get_PageNumber(&pageNumber);
        page->get_AllowIncompletePage(&incomplete);
        page->get_RequestContext(&request);
    }
    if (request) {
        request->get_RuvozoVtateInfo(&state);
        request->get_TotallerNodeID(&node);
        request->get_SubreportRequestContext(&subreport);
    }
    if (state) {
        state->get_SelectionFormula(&selection);
        // The sort list is optional within the state; without it sortCount stays 0 and the line
        // reports 0 interactive sorts.
        if (SUCCEEDED(state->get_InteractiveSortInfos(&sorts)) && sorts) sorts->get_Count(&sortCount);
    }
    if (node) {
        node->get_GroupName(&group);
        node->get_GroupNamePath(&groupPath);
    }
    if (subreport) subreport->get_SubreportName(&subreportName);
    std::printf("  drill-down at %d,%d on page %d (incomplete page allowed: %s)\n", x, y, pageNumber, YesNo(incomplete));
    std::printf("  report state: selection \"%s\", %d interactive sort(s)\n", Narrow(selection).c_str(), sortCount);
    std::printf("  group \"%s\" of %s, subreport \"%s\"\n", Narrow(group).c_str(), Narrow(groupPath).c_str(),
                Narrow(subreportName).c_str());
}

// The sample request: along the DOM path from its file, along SAX into a new request, cloned.
int WalkRequest(PersistObjectFactory* factory) {
    const std::string path = ShippedFile("sample_request.xml", TABULON_SAMPLE_REQUEST);
    std::wstring text;
    std::string why;
    if (!ReadTextFile(path, &text, &why)) {
        Complain("cannot read " + path + ": " + why);
        return kUnreadable;
    }
    std::printf("request file: %s (%zu characters, %zu elements)\n", path.c_str(), text.size(), CountElements(text));
    // Looks at the raw characters of the file, before the model has seen them; the same test is
    // made further down on text that the model has written.
    std::printf("  the log-on password in clear in the file: %s\n", InClear(text));
    CComPtr<ITVODrillDownRequestContext> request;
    STEP("CoCreateInstance(DrillDownRequestContext)",
         CoCreateInstance(CLSID_DrillDownRequestContext, nullptr, CLSCTX_INPROC_SERVER, IID_ITVODrillDownRequestContext,
                          reinterpret_cast<void**>(&request)));
    STEP("ISPersistXml::Load (DOM) of the request", DomLoad(request, text, factory));
    PrintRequest(request);
    std::wstring saxText;
    STEP("IVOXmlSerialize::Serialize (SAX writer)", SaxSave(request, &saxText));
    // The request now holds what was loaded from the file, so this shows whether writing it out
    // again puts the password into the text.
    std::printf("  %zu characters, the log-on password in clear: %s\n", saxText.size(), InClear(saxText));
    CComPtr<ITVODrillDownRequestContext> fromSax;
    STEP("CoCreateInstance(DrillDownRequestContext)",
         CoCreateInstance(CLSID_DrillDownRequestContext, nullptr, CLSCTX_INPROC_SERVER, IID_ITVODrillDownRequestContext,
                          reinterpret_cast<void**>(&fromSax)));
    STEP("IVOSAXEventHandler (SAX reader) into the new request", SaxLoad(saxText, fromSax, factory));
    bool equal = false;
    STEP("new request Equals the loaded one", RequestsEqual(fromSax, request, &equal));
    std::printf("  %s\n", equal ? "equal" : "NOT equal");
    CComPtr<ITVOPageRequestContext> page;
    // Kept for the identity test in the loop, which asks whether a clone points at this same page
    // object.
    request->get_PageRequestContext(&page);
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVODrillDownRequestContext> clone;
        STEP(deep ? "DrillDownRequestContext.Clone(deep)" : "DrillDownRequestContext.Clone(shallow)",
             request->Clone(deep, &clone));
        STEP("clone Equals the loaded request", RequestsEqual(clone, request, &equal));
        CComPtr<ITVOPageRequestContext> clonePage;
        clone->get_PageRequestContext(&clonePage);
        // IsEqualObject compares COM identity, not contents. A clone can therefore be equal to the
        // loaded request and still have a page of its own; the two answers on this line are
        // independent.
        std::printf("  %s; the clone's page request is %s\n", equal ? "equal" : "NOT equal",
                    clonePage.IsEqualObject(page) ? "the original's (shared)" : "a copy of its own");
    }
    return kDone;
}

// A report built through COM, saved along the DOM path one element a line into path.
int WriteReport(const char* what, const std::function<HRESULT(ITVOReportDocument**)>& build, const char* path) {
    CComPtr<ITVOReportDocument> document;
    // Calls build once with the address of an empty pointer; build has to hand over a reference,
    // which document releases on return. The text in what serves as the label of the step.
    STEP(what, build(&document));
    return WriteSaved(document, L"ReportDocument", path);
}

// N of --generate: a whole number in range, nothing else.
bool ParseCount(const char* text, size_t* n) {
    // Without a digit there is no number, so an empty argument is refused before the loop.
    if (!*text) return false;
    size_t value = 0;
    for (const char* c = text; *c; ++c) {
        // Digits alone are let through, so a sign, a blank, a decimal point or an exponent makes
        // the whole argument bad: "+5", " 5" and "1e3" are all refused.
        if (*c < '0' || *c > '9') return false;
        // Shifts the digits read so far one place and adds the new one: "42" goes from 0 to 4 to
        // 42. Leading zeros do no harm, "007" gives 7.
        value = value * 10 + size_t(*c - '0');
        // Tested after each digit and not once at the end, so a digit string of any length cannot
        // overflow. The value before a step is at most 10000000, so it never gets beyond 100000009
        // before it is refused.
        if (value > 10000000) return false;
    }
    *n = value;
    // "0" and "000" pass the loop and are refused here. By then *n has been set to 0, so callers
    // have to go by the return value.
    return value >= 1;
}

int Generate(size_t elements, const char* path) {
    // Turns the wanted number of elements into the number of sections to build; a result below 1
    // means that no size could be worked out.
    const int sections = SectionsForElements(elements);
    if (sections < 1) {
        Complain("cannot size the generated report: the small reports it is measured on do not build");
        // Not a usage error, as N has already passed ParseCount in main.
        return kFailed;
    }
    std::printf("a generated report of %d sections for about %zu elements\n", sections, elements);
    // BuildGeneratedReport needs the number of sections as well, so the lambda fits it to the
    // one-argument form that WriteReport calls. Capturing by reference is sound because build runs
    // before WriteReport returns.
    return WriteReport("build the generated report through COM",
                       [&](ITVOReportDocument** d) { return BuildGeneratedReport(sections, d); }, path);
}

// A report file's root element is the report document: by its name, or by its class where the
// root carries one. Other XML would load into an empty document, unnoticed.
bool IsReportDocument(const std::wstring& text, std::string* root) {
    // Parses the text into a document of its own, used for this check alone. A true result means
    // only that nothing speaks against trying the load, which then does its own parsing and error
    // reporting.
    CComPtr<IXMLDOMDocument> parsed;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // loadXML answers malformed text with S_FALSE, which FAILED does not catch, so ok has to be
    // tested as well.
    if (FAILED(CreateXmlDocument(&parsed)) || FAILED(parsed->loadXML(CComBSTR(text.c_str()), &ok)) || !ok)
        return true;  // not XML: the load says where and why
    CComPtr<IXMLDOMElement> element;
    CComBSTR name;
    CComVariant type;
    // Without a root element there is nothing to judge by; root stays empty and the load is left
    // to decide.
    if (parsed->get_documentElement(&element) != S_OK || !element) return true;
    element->get_nodeName(&name);
    *root = Narrow(name);
    // A class given by xsi:type outweighs the element's name: a root of any name passes with the
    // right class, and <ReportDocument> with another class is refused. A missing attribute does
    // not give S_OK with a string, so the name decides then.
    if (element->getAttribute(CComBSTR(L"xsi:type"), &type) == S_OK && type.vt == VT_BSTR)
        return Narrow(type.bstrVal) == "VireoRuvozov.ReportDocument";
    // The comparison is case-sensitive. A plain <ReportDocument> passes; <Report> does not, and
    // its name goes back through root into the message that Walk prints.
    return *root == "ReportDocument";
}

// The field object named name in document (found whatever the letter case), or NULL.
CComPtr<ITVOFieldObject> FieldObjectNamed(ITVOReportDocument* document, const wchar_t* name) {
    CComPtr<ITVOReportDefinition> definition;
    CComPtr<ITVOReportObject> object;
    CComPtr<ITVOFieldObject> field;
    // Success alone is not enough for the lookup: S_OK and a non-null object are both required
    // before the object is used.
    if (SUCCEEDED(document->get_ReportDefinition(&definition)) && definition &&
        definition->FindObjectByName(CComBSTR(name), &object) == S_OK && object)
        object->QueryInterface(IID_ITVOFieldObject, reinterpret_cast<void**>(&field));
    // NULL if any link of the chain failed, and also if the name belongs to an object of another
    // kind, since a failed QueryInterface sets its result to null.
    return field;
}

// The numeric format of a field object's field format (both made on first get), or NULL.
CComPtr<ITVONumericFieldFormat> NumericFormatOf(ITVOFieldObject* field) {
    CComPtr<ITVOFieldFormat> format;
    CComPtr<ITVONumericFieldFormat> numeric;
    // A null field is accepted, so the result of FieldObjectNamed can be passed straight in, as
    // Walk does.
    if (field && SUCCEEDED(field->get_FieldFormat(&format)) && format) format->get_NumericFormat(&numeric);
    return numeric;
}

// What the walk shows of a numeric format.
void PrintNumeric(const char* whose, ITVONumericFieldFormat* numeric) {
    // Takes the NULL that NumericFormatOf may return, so its callers need no test of their own.
    if (!numeric) {
        std::printf("  %s: no numeric format\n", whose);
        return;
    }
    LONG places = 0;
    CComBSTR symbol;
    // Zeroed, so that the print below has a defined value even if the getter fails.
    VoCurrencySymbolTypeEnum placing{};
    numeric->get_NDecimalPlaces(&places);
    numeric->get_CurrencySymbol(&symbol);
    numeric->get_CurrencySymbolFormat(&placing);
    std::printf("  %s: %d decimal places, currency symbol \"%s\" (placing %d)\n", whose, places,
                Narrow(symbol).c_str(), int(placing));
}

// Works on text that main has already read; path serves for messages. The steps build on each
// other: document, definition and amount are used to the end, and the changes made in steps 3 and
// 4 have to come before the saves and clones, whose output is meant to show them. The export
// options and the request follow once the report is done.
int Walk(const std::string& path, const std::wstring& fileText, PersistObjectFactory* factory) {
    // 1. A new report document, created by its CLSID like any client creates it.
    CComPtr<ITVOReportDocument> document;
    STEP("CoCreateInstance(ReportDocument)", NewReportDocument(&document));

    // 2. The report file along the DOM path.
    std::printf("report file: %s (%zu characters, %zu elements)\n", path.c_str(), fileText.size(),
                CountElements(fileText));
    std::string root;
    // Has to come before the load, which would take XML with some other root without complaint and
    // leave the document empty.
    if (!IsReportDocument(fileText, &root)) {
        Complain("cannot load " + path + ": its root element <" + root +
                 "> is no report document (a report's is <ReportDocument xsi:type=\"VireoRuvozov.ReportDocument\">)");
        return kNotLoaded;
    }
    XmlParseFailure failure;
    // The load is not wrapped in STEP because its failure has an exit code and a message of its
    // own. The stale error information that STEP would clear is therefore cleared here by hand.
    SetErrorInfo(0, nullptr);
    HRESULT hr = DomLoad(document, fileText, factory, &failure);
    if (FAILED(hr)) {
        // Filled only when the parser gave a reason. A text that parses but is refused later is
        // reported by its HRESULT, without line and column.
        std::string where;
        if (!failure.reason.empty())
            where = "line " + std::to_string(failure.line) + ", column " + std::to_string(failure.column) + ": " +
                    failure.reason;
        Complain("cannot load " + path + ": " + DescribeHresult(hr, where));
        ComplainOfErrorInfo();
        return kNotLoaded;
    }
    step("ISPersistXml::Load (DOM) with the client's context and factory", hr);
    CComBSTR name;
    // minor is needed again at the end of the walk, where minor + 1 makes a clone differ from this
    // document.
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
    // Items are fetched by a zero-based number packed into a VARIANT, so the indexes run from 0 to
    // areaCount - 1.
    for (LONG i = 0; i < areaCount; ++i) {
        CComPtr<ITVOArea> area;
        CComPtr<ITVOSections> sections;
        CComBSTR areaName;
        LONG sectionCount = 0;
        // An area that cannot be fetched is passed over, so fewer lines than areaCount may be
        // printed.
        if (FAILED(areas->get_Item(CComVariant(i), &area)) || !area) continue;
        area->get_Name(&areaName);
        area->get_Sections(&sections);
        if (sections) sections->get_Count(&sectionCount);
        std::printf("  area %d: %-20s %d section(s)\n", i, Narrow(areaName).c_str(), sectionCount);
    }
    CComPtr<ITVOArea> detail;
    // A successful call may still leave detail null; the fallback below tests each candidate for
    // that.
    STEP("ReportDefinition.DetailArea", definition->get_DetailArea(&detail));

    // 3. A section by name (the search ignores letter case).
    const wchar_t* wanted = L"detailsection2";
    CComPtr<ITVOSection> section;
    // Kept in hr because STEP lets any success code pass, while the test below needs to know
    // whether it was S_OK.
    hr = definition->FindSectionByName(CComBSTR(wanted), &section);
    STEP("ReportDefinition.FindSectionByName(\"detailsection2\")", hr);
    if (hr != S_OK || !section) {
        std::printf("  no section named %s in this report; taking the first of the detail area, else of any area\n",
                    Narrow(wanted).c_str());
        // A small generated report may leave its detail area without a section.
        std::vector<CComPtr<ITVOArea>> candidates{detail};
        // Adds the areas in index order behind the detail area. The detail area may thus be in the
        // list twice, which changes nothing: it is looked at again only if it gave no section the
        // first time.
        for (LONG i = 0; i < areaCount; ++i) {
            CComPtr<ITVOArea> area;
            if (SUCCEEDED(areas->get_Item(CComVariant(i), &area)) && area) candidates.push_back(area);
        }
        // The raw pointers are borrowed from candidates, which holds the references for the whole
        // loop.
        for (ITVOArea* area : candidates) {
            CComPtr<ITVOSections> sections;
            // Once a section has been found, sections stays null and the remaining passes do
            // nothing, so the first hit wins without a break.
            if (area && !section) area->get_Sections(&sections);
            if (sections) sections->get_Item(CComVariant(LONG(0)), &section);
        }
        if (!section) {
            Complain(path + " has no section for the walk to go on with");
            return kFailed;
        }
    }
    CComBSTR sectionName;
    section->get_Name(&sectionName);
    std::printf("  found \"%s\"\n", Narrow(sectionName).c_str());
    CComPtr<ITVOSection> none;
    // Uses step and not STEP: the name is one that is not expected to exist, and whatever code
    // comes back is printed while the walk goes on.
    step("ReportDefinition.FindSectionByName(\"NoSuchSection\")",
         definition->FindSectionByName(CComBSTR(L"NoSuchSection"), &none));

    // The report objects of the report header's first section, and one found by its name in
    // another letter case.
    CComPtr<ITVOSection> header;
    // This section is optional; a report without it skips the listing and does not fail.
    if (definition->FindSectionByName(CComBSTR(L"ReportHeaderSection1"), &header) == S_OK && header) {
        CComPtr<ITVOReportObjects> objects;
        STEP("Section.ReportObjects", header->get_ReportObjects(&objects));
        LONG objectCount = 0;
        objects->get_Count(&objectCount);
        for (LONG i = 0; i < objectCount; ++i) {
            CComPtr<ITVOReportObject> object;
            if (FAILED(objects->get_Item(CComVariant(i), &object)) || !object) continue;
            CComBSTR objectName, className;
            VoReportObjectKindEnum kind{};
            LONG left = 0, top = 0, width = 0, height = 0;
            object->get_Name(&objectName);
            object->get_ClassName(&className);
            object->get_Kind(&kind);
            object->get_Left(&left);
            object->get_Top(&top);
            object->get_Width(&width);
            object->get_Height(&height);
            std::printf("  object %d: %-12s %-30s kind %d at %d,%d size %dx%d\n", i, Narrow(objectName).c_str(),
                        Narrow(className).c_str(), int(kind), left, top, width, height);
        }
    }
    CComPtr<ITVOReportObject> found;
    hr = definition->FindObjectByName(CComBSTR(L"TITLE"), &found);
    STEP("ReportDefinition.FindObjectByName(\"TITLE\")", hr);
    CComPtr<ITVOSimpleTextObject> title;
    // The object found may be of any kind, so its text is read only if it also has the simple text
    // interface.
    if (found && SUCCEEDED(found->QueryInterface(IID_ITVOSimpleTextObject, reinterpret_cast<void**>(&title)))) {
        CComBSTR text;
        title->get_Text(&text);
        std::printf("  a simple text: \"%s\"\n", Narrow(text).c_str());
    } else if (!found) {
        // Printed only when the lookup found nothing. An object of that name that is no simple
        // text prints neither line.
        std::printf("  no object named Title in this report\n");
    }

    // The road of a request: a field object found by its name, its field format's numeric format
    // (made on first get), a property set; the saves, clones and compares below carry it.
    CComPtr<ITVOReportObject> amountObject;
    hr = definition->FindObjectByName(CComBSTR(L"orderamount"), &amountObject);
    STEP("ReportDefinition.FindObjectByName(\"orderamount\")", hr);
    // CComQIPtr queries for the interface as it is constructed and stays null both for a null
    // source and for an object of another kind, so the one test below covers "not found" and "not
    // a field object". The later steps test amount again for the same reason.
    CComQIPtr<ITVOFieldObject> amount(amountObject);
    if (amount) {
        CComBSTR source;
        VoFieldValueTypeEnum valueType{};
        amount->get_DataSource(&source);
        amount->get_FieldValueType(&valueType);
        std::printf("  a field object showing %s (value type %d)\n", Narrow(source).c_str(), int(valueType));
        CComPtr<ITVOFieldFormat> fieldFormat;
        STEP("FieldObject.FieldFormat", amount->get_FieldFormat(&fieldFormat));
        CComPtr<ITVONumericFieldFormat> numeric;
        STEP("FieldFormat.NumericFormat", fieldFormat->get_NumericFormat(&numeric));
        PrintNumeric("OrderAmount", numeric);
        // Uses step because a refusal is what is expected here: 11 is one above the top of the
        // range, and STEP would end the walk on it.
        step("NumericFieldFormat.NDecimalPlaces = 11 (refused: 0 to 10)", numeric->put_NDecimalPlaces(11));
        // This value and the currency symbol are set before anything is saved, so the later
        // PrintNumeric calls show whether they reached the new document and the clones.
        STEP("NumericFieldFormat.NDecimalPlaces = 4", numeric->put_NDecimalPlaces(4));
        STEP("NumericFieldFormat.CurrencySymbol = \"EUR \"", numeric->put_CurrencySymbol(CComBSTR(L"EUR ")));
        PrintNumeric("OrderAmount", numeric);
    } else {
        std::printf("  no field object named OrderAmount in this report\n");
    }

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
    // A formula of this type need not be there; the line is printed only if there is one.
    if (formulas->get_Formula(voSectionAreaConditionFormulaTypeEnableSuppress, &formula) == S_OK && formula) {
        CComBSTR text;
        formula->get_Text(&text);
        std::printf("  suppressed when: %s\n", Narrow(text).c_str());
    }
    // An OLE_COLOR of this form is laid out as 0x00BBGGRR, so the value means blue C0, green FF
    // and red FF, a pale yellow.
    STEP("SectionFormat.BackgroundColor = 0x00C0FFFF", format->put_BackgroundColor(0x00C0FFFF));
    STEP("SectionFormat.EnableSuppress = false", format->put_EnableSuppress(VARIANT_FALSE));
    // Read back through the getters rather than printed from the constants, so the output shows
    // what the format object now holds.
    format->get_BackgroundColor(&color);
    format->get_EnableSuppress(&suppress);
    std::printf("  BackgroundColor 0x%08X, EnableSuppress %s\n", color, YesNo(suppress));

    // 5. Saved along the DOM path.
    std::wstring domText;
    STEP("ISPersistXml::Save (DOM)", DomSave(document, L"ReportDocument", &domText));
    std::printf("  %zu characters, %zu elements\n", domText.size(), CountElements(domText));
    std::wstring indented;
    // The indented text is only for show, so a failure to make it leaves out the excerpt and does
    // not end the walk.
    if (SUCCEEDED(IndentXml(domText, &indented))) PrintHead(indented, 8);

    // 6. Along the SAX path: the caller's writer, then its reader into a new document.
    std::wstring saxText;
    STEP("IVOXmlSerialize::Serialize (SAX writer)", SaxSave(document, &saxText));
    std::printf("  %zu characters, %zu elements\n", saxText.size(), CountElements(saxText));
    CComPtr<ITVOReportDocument> fromSax;
    STEP("CoCreateInstance(ReportDocument)", NewReportDocument(&fromSax));
    // The new document gets its contents from the SAX text alone; the DOM text saved above is not
    // used for it. The compare below thus covers the SAX writer and reader.
    STEP("IVOSAXEventHandler (SAX reader) into the new document", SaxLoad(saxText, fromSax, factory));
    bool equal = false;
    STEP("new document Equals the changed one", DocumentsEqual(fromSax, document, &equal));
    std::printf("  %s\n", equal ? "equal" : "NOT equal");
    // Skipped if the loaded report has no such field object. If only the new document lacks it,
    // PrintNumeric gets NULL and says so.
    if (amount) PrintNumeric("OrderAmount in the new document", NumericFormatOf(FieldObjectNamed(fromSax, L"OrderAmount")));

    // 7. Clones, deep and shallow, compared with the original.
    for (VARIANT_BOOL deep : {VARIANT_TRUE, VARIANT_FALSE}) {
        CComPtr<ITVODocument> clone;
        STEP(deep ? "ReportDocument.Clone(deep)" : "ReportDocument.Clone(shallow)", document->Clone(deep, &clone));
        // Clone hands back the general document interface, so the report document interface has to
        // be queried for before the copy can be compared or asked for its definition.
        CComQIPtr<ITVOReportDocument> copy(clone);
        STEP("clone Equals the original", DocumentsEqual(copy, document, &equal));
        CComPtr<ITVOReportDefinition> copyDefinition;
        copy->get_ReportDefinition(&copyDefinition);
        // Equality and identity are separate answers: equal speaks of the contents, IsEqualObject
        // of whether both documents point at one and the same definition object.
        std::printf("  %s; the clone's report definition is %s\n", equal ? "equal" : "NOT equal",
                    copyDefinition.IsEqualObject(definition) ? "the original's (shared)" : "a copy of its own");
        if (amount) {
            // The numeric format lies several levels below the definition, so its identity tells
            // whether the copying went all the way down and did not stop at the definition.
            CComPtr<ITVONumericFieldFormat> cloneNumeric = NumericFormatOf(FieldObjectNamed(copy, L"OrderAmount"));
            PrintNumeric("the clone's OrderAmount", cloneNumeric);
            std::printf("  its numeric format is %s\n", cloneNumeric.IsEqualObject(NumericFormatOf(amount))
                                                             ? "the original's (shared)"
                                                             : "a copy of its own");
        }
    }
    // A change to a deep clone leaves the original as it was, and the two no longer compare equal.
    CComPtr<ITVODocument> clone;
    STEP("ReportDocument.Clone(deep)", document->Clone(VARIANT_TRUE, &clone));
    CComQIPtr<ITVOReportDocument> copy(clone);
    // minor + 1 is certain to differ from the original's minor version: a document of version 11.0
    // gets a clone of version 11.1.
    copy->put_MinorVersion(minor + 1);
    STEP("clone with another MinorVersion Equals the original", DocumentsEqual(copy, document, &equal));
    // Here a difference is the expected outcome, hence the small letters, where the other compares
    // print "NOT equal".
    std::printf("  %s\n", equal ? "equal" : "not equal");
    const int exported = WalkExportOptions(factory);
    // The request is walked only if the export options walk succeeded; otherwise the code of that
    // walk is the result.
    return exported == kDone ? WalkRequest(factory) : exported;
}

}  // namespace

// Sorts out the arguments, reads the report if one is to be walked, and only then starts COM,
// registers the modules and makes the class factory that loading needs. One of the three tasks
// follows, and its Exit value is the program's exit status.
int main(int argc, char** argv) {
    // The arguments first: neither help nor a wrong use needs the model.
    enum class Task { Walk, WriteSample, Generate } task = Task::Walk;
    std::string input;
    // The output names point into argv, which lasts as long as the program. Null in the two
    // optional ones means that the file was not asked for.
    const char* output = nullptr;
    const char* exportOutput = nullptr;
    const char* requestOutput = nullptr;
    size_t elements = 0;
    const int args = argc - 1;
    if (args >= 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kSynopsis, stdout);
        std::fputs(kUsageText, stdout);
        return kDone;
    }
    if (args >= 1 && std::strcmp(argv[1], "--write-sample") == 0) {
        // args counts the switch itself, so 2 to 4 arguments mean one to three file names.
        if (args < 2 || args > 4)
            return Usage("--write-sample takes one FILE, and an EXPORT-FILE and a REQUEST-FILE at most");
        task = Task::WriteSample;
        output = argv[2];
        if (args >= 3) exportOutput = argv[3];
        if (args == 4) requestOutput = argv[4];
    } else if (args >= 1 && std::strcmp(argv[1], "--generate") == 0) {
        if (args != 3) return Usage("--generate takes N and FILE");
        // The temporary string lives until the whole return expression has been evaluated, so the
        // pointer from c_str is still valid while Usage prints it.
        if (!ParseCount(argv[2], &elements)) return Usage((std::string("N must be a whole number from 1 to 10000000, not ") + argv[2]).c_str());
        task = Task::Generate;
        output = argv[3];
    } else if (args >= 1 && argv[1][0] == '-') {
        // Any other argument that begins with a dash ends here, so a report file with such a name
        // has to be given with a path in front, as in ./-name.xml.
        return Usage((std::string("unknown switch ") + argv[1]).c_str());
    } else if (args > 1) {
        return Usage("one report file at most");
    }

    // The report file before the model is set up: a file that cannot be read needs no model.
    std::wstring fileText;
    if (task == Task::Walk) {
        input = args == 1 ? argv[1] : DefaultReport();
        std::string why;
        if (!ReadTextFile(input, &fileText, &why)) {
            Complain("cannot read " + input + ": " + why);
            return kUnreadable;
        }
    }

    // Keep the example's registrations out of the user's own registry file.
    std::string dir = ProgramDir();
    // The last argument, 0, keeps a TABULON_REGISTRY value that the user has already set. The call
    // has to come before RegisterModules, which makes the registrations.
    setenv("TABULON_REGISTRY", (dir + "example-registry").c_str(), 0);
    // The flags value 0 is COINIT_MULTITHREADED; the call is paired with CoUninitialize at the
    // end.
    CoInitializeEx(nullptr, 0);
    // Starts as a failure, so a set-up that goes wrong needs no assignment of its own.
    int result = kFailed;
    {
        std::printf("modules: %s\n", dir.c_str());
        HRESULT hr = RegisterModules(dir);
        ITypeLib* lib = nullptr;
        if (SUCCEEDED(hr)) step("DllRegisterServer of tabulon.so and its sibling libraries", hr);
        // Asks for version 1.0 of the type library in US English (0x409). It only feeds the line
        // printed below; if it cannot be loaded, the program goes on without that line.
        if (SUCCEEDED(hr) && SUCCEEDED(LoadRegTypeLib(LIBID_VireoRuvozovReportDefModelLib, 1, 0, 0x409, &lib))) {
            BSTR libName = nullptr, doc = nullptr;
            // The index -1 asks for the documentation of the library itself and not of one of its
            // types. The two strings belong to the caller, hence the SysFreeString calls.
            lib->GetDocumentation(-1, &libName, &doc, nullptr, nullptr);
            std::printf("  %s: \"%s\", %u types\n", Narrow(libName).c_str(), Narrow(doc).c_str(), lib->GetTypeInfoCount());
            SysFreeString(libName);
            SysFreeString(doc);
            lib->Release();
        }
        // Declared in the inner block so that the factory is released before CoUninitialize is
        // called.
        CComPtr<PersistObjectFactory> factory;
        // hr carries on from the registration, so the single test below catches a failure of
        // either step.
        if (SUCCEEDED(hr)) hr = CreateClassFactory(&factory);
        if (FAILED(hr)) {
            Complain("cannot set up the model from " + dir + ": " + DescribeHresult(hr));
        } else if (task == Task::WriteSample) {
            result = WriteReport("build the sample report through COM", BuildSampleReport, output);
            // Each further sample is written only if the one before it succeeded, so result holds
            // the code of the first failure.
            if (result == kDone && exportOutput) result = WriteExportOptions(exportOutput);
            if (result == kDone && requestOutput) result = WriteRequest(requestOutput);
        } else if (task == Task::Generate) {
            result = Generate(elements, output);
        } else {
            // The smart pointers that Walk holds are gone when it returns, still ahead of the
            // shutdown of COM below.
            result = Walk(input, fileText, factory);
        }
    }
    CoUninitialize();
    return result;
}
