// Registration: the browser compatibility keys, the class keys of every record of the object
// map (the module object adds the type library that the module file carries), and the
// re-registration of a copy of the server that is still registered once this one is gone.
#include <sys/stat.h>

#include <new>
#include <string>

#include "kotabulon.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/registry.h"
#include "platform/shell.h"

// The classes that a web browser must not load as controls: every class of the module but eight,
// the coclasses that the type library only describes, and one CLSID of no class. Sorted by
// coclass name; registration and unregistration walk it in this order.
const wchar_t* const kActiveXCompatibilityList[kActiveXCompatibilityCount] = {
    L"5FB18B73-80C2-4D95-9C9B-8C5C591B9F17",  // Area
    L"A7D98A2B-949A-4359-9EBC-7F501411EF5F",  // Area2
    L"09A0A61F-1D88-45F9-A943-81B3CCB0ACE0",  // AreaFormat
    L"AE1C3C37-0C4A-4E99-BE6B-FB6F5E7D855A",  // AreaFormat2
    L"D382BAD0-01CA-40FB-9751-D6B1469BE61B",  // Areas
    L"F49C0A97-3FC9-4923-A529-0BDF4FDE78C6",  // BlobFieldObject
    L"64801BC0-1563-4061-A2D8-CD96F3CD6AE6",  // BooleanFieldFormat
    L"DCD8B741-E3EC-4105-8DE2-D723F190FECA",  // BooleanFieldFormatConditionFormulas
    L"55028E5D-D51D-43CC-88EC-1CFEDA123471",  // Border
    L"2199B93C-9938-4C6B-BE3B-12AC3771F27D",  // BorderConditionFormulas
    L"9689B196-17B9-409F-B92F-9C7581A51370",  // BoxObject
    L"C85D1C2A-832C-493D-8D72-413021423D22",  // CharacterSeparatedValuesExportFormatOptions
    L"74FF923F-7541-43C9-A919-815D137D5D9E",  // ChartDefinition
    L"A3070B9E-0C4B-434F-960E-F19334A22EB5",  // ChartObject
    L"427B8D96-B47D-4CDA-A61A-BB6DB5DA10B0",  // ChartStyle
    L"0ABB4CFC-4D9F-4100-8307-1F7C5457B36C",  // ChartTextOptions
    L"B02A5A5E-B8AE-43ED-824A-979E98422D9E",  // CommonFieldFormat
    L"E932BA24-E1D5-4B30-B038-454ADEC2D0F7",  // CommonFieldFormatConditionFormulas
    L"423E7045-6973-4F72-9FCE-5557A2B5B6E8",  // ConditionFormula
    L"01004CB6-7C47-410F-91B2-A0ABBFD594E4",  // ConditionFormulas
    L"BB34B707-CE1C-4534-A4B0-37885DC40BE6",  // ConditionFormulas2
    L"FEA97930-285F-4243-855A-043F8D43030B",  // CrossTabObject
    L"37976F01-833E-4A46-896E-E595EC76F3A2",  // DataOnlyExcelExportFormatOptions
    L"423CBADA-6EA6-4631-A606-AED28DE63D7D",  // DateFieldFormat
    L"DEFFC188-CE94-445A-A5D0-03C6AB7D082A",  // DateFieldFormatConditionFormulas
    L"91391AB7-8AFF-4986-8317-A8CEF2FE1D28",  // DateTimeFieldFormat
    L"2A7D8FA2-EEAF-458A-984B-23660DF46DD6",  // DateTimeFieldFormatConditionFormulas
    L"BB9694A0-20AD-49B4-8945-BD71357905C4",  // DrawingObject
    L"D9FDCDDC-D771-4839-9DD0-2D0FF58344A6",  // DrillDownRequestContext
    L"B2C1529E-4AA9-43D6-9250-61C48556D3B2",  // DrillReportPartRequestContext
    L"449D9BAF-29C4-44A0-9EA3-9ED4AD7D9BDA",  // EditableRTFExportFormatOptions
    L"D3E15E5A-9A3E-43A2-8A81-ECA7D3BB78CB",  // ExcelExportFormatOptions
    L"0B9916A4-9148-476B-9984-E2AADBE5AC15",  // ExcelViewDocument
    L"ABD7CEBF-1261-4A1F-877E-1C7F60913A54",  // ExcelViewInfo
    L"83C537BE-F0A0-4D26-B927-BB5D598531F3",  // ExcelViewInfos
    L"4D3211B6-EE39-4B37-80BB-A3C794F73BD3",  // ExportOptions
    L"DA483D96-379A-4436-95F5-46ED0D1D0310",  // FieldFormat
    L"126829C8-8233-479B-A9EF-0A3EF8F59C9A",  // FieldHeadingObject
    L"F415BBC8-9B90-4C03-8C8C-9008928D62D8",  // FieldObject
    L"67D4BDAE-CC42-4155-A90D-B80234F1D809",  // FindGroupRequestContext
    L"34F656C0-4C23-427C-AE54-DE01B0DDA759",  // FindTextRequestContext
    L"3F4649CC-2359-404C-8794-5925DCE6E55F",  // FlashObject
    L"F4B08FE7-5189-4D49-BF51-4391CDE3462F",  // Font
    L"8099F5CB-6CF5-4ACA-8685-CD1171095676",  // FontColor
    L"249A87C9-C70A-465B-85D9-1B02B9BD99D4",  // FontColorConditionFormulas
    L"812881DF-9B38-4E9F-BEB3-2786DDC1A889",  // GetExportInfoRequestContext
    L"AE6433F4-AE2C-4D42-824E-1AC2AA9244D3",  // GraphicObject
    L"E90A3998-E06C-492D-B401-E7A4DC041889",  // GraphicObject2
    L"5172292E-3A52-4210-966C-40A2152C913D",  // GroupAreaFormat
    L"AF97326A-8F91-4559-9284-D05787388CE2",  // HTMLExportFormatOptions
    L"0C678637-F8D9-4C53-8B52-DFD7A1228F61",  // IndentAndSpacingFormat
    L"84AB5CC0-884C-41CB-A2BF-00C0C27E4BBC",  // LineObject
    L"7AEEF056-3C38-4E0F-B5F8-EC3EDD46D2AF",  // MapObject
    L"BAE793EA-F6C4-4290-9713-D2B6E7FCF753",  // MultiColumnArea
    L"09D86C3C-6422-4D58-8262-9C318A9D9A21",  // NumericFieldFormat
    L"C042FBCA-74F4-4B6F-833B-215EAC249D35",  // NumericFieldFormatConditionFormulas
    L"C16E14D3-A012-4C0F-A52B-F33CE2D3CBA6",  // ObjectFormat
    L"2395E927-174E-4CA5-9F48-606B1C378EF1",  // ObjectFormatConditionFormulas
    L"71F7E1AD-5E21-4765-AA35-C390C406E71F",  // OlapGridObject
    L"4C99C1A7-AA4A-4D14-8329-683360B6F2FF",  // PageBasedExportFormatOptions
    L"C1BECF43-A136-4B3D-B578-B7185368A6CA",  // PageBasedExportFormatOptions2
    L"ABBE49BD-D689-435F-B61F-4861E99EE30C",  // PageMarginConditionFormulas
    L"FA5242D3-2E9B-4D84-B49D-ED7602A08AC1",  // PageMargins
    L"32EC83DC-AEAA-4A45-BE49-7AD42674FF07",  // PageRequestContext
    L"F328AD66-BDA3-4A8F-9D44-1CCC488785F1",  // Paragraph
    L"2C33D7DE-CF71-48FF-A39F-EF7FCE75E100",  // ParagraphElement
    L"5A142198-FE33-44A4-BE4A-2D5C12AD7738",  // ParagraphElement2
    L"A3E40870-89FA-4D11-BB9F-697B6238C3A8",  // ParagraphElements
    L"AA65AC40-F102-45E5-B732-D2A5298BCC89",  // ParagraphFieldElement
    L"D21B359C-155F-45D9-A08F-583FECDB7739",  // Paragraphs
    L"65AC061C-E49B-4312-862B-FDCC8140AD16",  // ParagraphTextElement
    L"FE66B46F-2C2C-493D-8801-72B869F2D810",  // PDFExportFormatOptions
    L"16EBF22F-0E5D-4CB1-B398-75BB14A71F84",  // PictureFormat
    L"608E0230-10DA-40FA-8734-7E228ABA5E32",  // PictureObject
    L"38D3CB25-F699-4BAE-86A7-6C3B93C69483",  // PrintOptions
    L"2D3A083E-9510-44E9-B9EB-7E4EAC10A113",  // PromptingRequestInfo
    L"868999C9-D258-4A9B-8CC7-77991BE68E9A",  // ReportDefinition
    L"A01B098B-D618-49EC-A4DC-5E0721C135DF",  // ReportDocument
    L"DE6C7402-4A32-416A-8839-7CA97F38DAF5",  // ReportObject
    L"74BDE735-A32F-4B58-8B1C-0446B392F448",  // ReportObject2
    L"9FFB0BC8-09A3-402F-ABE0-03099006EE3E",  // ReportObjects
    L"8F8CCFAD-2B7A-4EEB-860C-7933A334850A",  // ReportOptions
    L"545E6E28-3024-40A1-8F4D-BC999A60F2DF",  // ReportPartBookmark
    L"A7F9DE79-A7E1-4B08-8701-A2A2EE86DACC",  // ReportPartFetchOptions
    L"327DF57E-F998-4B7B-9CDE-5C747E2F2ABF",  // ReportPartID
    L"01D31F45-11C3-4175-8E8E-D5A3BDAA4955",  // ReportPartIDs
    L"976CF202-C4FC-442F-9AF0-5E4DFC88A272",  // ReportPartNavigationRequestContext
    L"DF7CCA69-20EE-4714-A14E-F48ECC9DD20D",  // ReportPartNavigationResult
    L"E1D688E1-384F-454F-856B-B1645BA152D2",  // ReportPartRequestContext
    L"9DD0F8A8-54A8-4FC0-A63C-E2AA31C4C575",  // RuvozoVtateInfo
    L"65249E96-DED1-43E2-AA73-EC77CABE75A3",  // RepositoryLogonInfo
    L"8530807D-64EC-4136-9647-9ECCB1253B02",  // RequestContext
    L"11B5B558-50D0-4A33-9569-A32A9B0EB4F9",  // RTFWordExportFormatOptions
    L"1CD3B047-7DE9-4C88-9B54-76D9071F3E30",  // Section
    L"28DD0352-B55A-4B09-A533-62DB3D43E2B8",  // SectionAreaFormatConditionFormulas
    L"60E64DB8-A76C-4869-AC09-68E91F6FEA6D",  // SectionFormat
    L"D193D806-1C35-4CF8-8C45-2BA9B8E6F41B",  // Sections
    L"9FDB40CE-330F-4831-A399-2CB961F243EF",  // SimpleTextObject
    L"94B40C5C-86A8-4E25-BB9A-5E74194A2B3F",  // SortInfo
    L"3F62AE5D-3042-4D61-B973-E394CF10DB58",  // SortInfos
    L"47365B3A-C17B-43CD-B2B8-8C6A6D571713",  // StringFieldFormat
    L"CAB9B53B-7987-4AA9-A72A-881F7D1D453E",  // SubreportLink
    L"0CA83956-0890-4432-B1DA-D73E06CDE6BA",  // SubreportLinks
    L"7CC6E6C4-EA16-4C58-B3F2-C06FFBC1FE2F",  // SubreportObject
    L"19B29567-B896-42C1-8E29-3630DA2B3A26",  // SubreportRequestContext
    L"6588081E-B18B-4D9C-83DD-6AFABE533A37",  // (no class)
    L"76B96D33-01E8-4D29-9690-D70CD9CCB7EE",  // TabStop
    L"33DC99BC-D478-4048-AF51-FAB4A41600CF",  // TabStops
    L"D37E8480-C7A8-4A02-895A-2CE37AE755A2",  // TextExportFormatOptions
    L"7DB68DAE-55FC-4C37-9839-F26BC6C29D3D",  // TextObject
    L"C6482413-2541-4F4D-894D-F362F7BE75ED",  // TextObject2
    L"D2400E9C-11BB-49EE-9FA2-527B8A67B4ED",  // TextObjectFormat
    L"98A47EA3-5A9A-47C4-82B9-04588D40D035",  // TimeFieldFormat
    L"009EC283-9FAC-49B1-9B41-CD4CA32CF3EC",  // TimeFieldFormatConditionFormulas
    L"686D63C7-BD64-4DED-AFF1-131D108BBF1B",  // TotallerNodeID
    L"F7654D51-DCA0-4AA5-BFEA-65EA3D8B5996",  // TotallerRequestContext
    L"0AF4167B-4D2A-486D-8296-0DFB18FA4005",  // XMLExportFormat
    L"3730976D-77BC-4288-9A90-2B0A56775F13",  // XMLExportFormatOptions
    L"03531118-4FAC-4DA3-B4E1-5B8F2B805AB2",  // XMLExportFormats
};

namespace {

constexpr wchar_t kCompatibilityKeyBase[] = L"SOFTWARE\\Microsoft\\Internet Explorer\\ActiveX Compatibility\\";
constexpr DWORD kCompatibilityFlags = 0x400;  // keeps the browser from loading the class as a control
constexpr DWORD kServerPathCapacity = 1024;   // characters of a registered server path, NUL included

class RegKey {
public:
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() {
        if (m_key) RegCloseKey(m_key);
    }
    HKEY* put() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

class CoTaskText {
public:
    CoTaskText() = default;
    CoTaskText(const CoTaskText&) = delete;
    CoTaskText& operator=(const CoTaskText&) = delete;
    ~CoTaskText() { CoTaskMemFree(m_text); }
    LPOLESTR* put() { return &m_text; }
    LPCOLESTR get() const { return m_text; }
    bool empty() const { return !m_text || !*m_text; }

private:
    LPOLESTR m_text = nullptr;
};

std::wstring CompatibilityKeyPath(const wchar_t* clsid) {
    std::wstring path = kCompatibilityKeyBase;
    path += L'{';
    path += clsid;
    path += L'}';
    return path;
}

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

bool IsRegularFile(const std::wstring& path) {
    const std::string file = Utf8(path);
    struct stat st;
    return !file.empty() && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The default value of the class's InprocServer32 key, 64-bit view first, then the 32-bit one.
// Only a whole, terminated text naming an absolute path is taken; anything else is no server.
bool ReadRegisteredServer(const CLSID& clsid, std::wstring& server) {
    wchar_t guid[40];
    if (StringFromGUID2(clsid, guid, 40) == 0) return false;
    std::wstring keyPath = L"CLSID\\";
    keyPath += guid;
    keyPath += L"\\InprocServer32";
    RegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.put()) != ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[kServerPathCapacity] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof buffer;
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;  // absent, or longer than the buffer
    if (type != REG_SZ || size < sizeof(wchar_t) || size % sizeof(wchar_t) != 0) return false;
    const size_t chars = size / sizeof(wchar_t);
    if (buffer[chars - 1] != L'\0') return false;  // a text stored without its terminator
    server = buffer;
    return !server.empty() && server[0] == L'/';
}

}  // namespace

// ---------------------------------------------------------------- compatibility keys
void SetActiveXCompatibilityFlags(const wchar_t* clsid) noexcept {
    if (!clsid) return;
    try {
        const std::wstring path = CompatibilityKeyPath(clsid);
        RegKey key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            key.put(), nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExW(key.get(), L"Compatibility Flags", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&kCompatibilityFlags), sizeof kCompatibilityFlags);
    } catch (const std::bad_alloc&) {
        // Like every failure of this step: the key stays unwritten.
    }
}

void RemoveActiveXCompatibilityFlags(const wchar_t* clsid) noexcept {
    if (!clsid) return;
    try {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, CompatibilityKeyPath(clsid).c_str());
    } catch (const std::bad_alloc&) {
    }
}

// ---------------------------------------------------------------- class keys
HRESULT UpdateClassRegistry(REFCLSID clsid, BOOL bRegister) noexcept {
    const TabulonClassRow* row = FindTabulonClassRow(clsid);
    if (!row) return E_UNEXPECTED;
    CoTaskText classText, libText;
    if (FAILED(StringFromCLSID(clsid, classText.put())) || classText.empty()) return E_OUTOFMEMORY;
    if (FAILED(StringFromCLSID(kReportDefModelLibId, libText.put())) || libText.empty()) return E_OUTOFMEMORY;
    try {
        const std::string help = row->helpString ? std::string(row->helpString) : std::string(row->coclass) + " Class";
        const NorLib500::SWCharString helpString(help.c_str());  // widened in the ANSI code page
        std::wstring progId;
        if (row->script == ATL::ATL_REGSCRIPT_CLASS_PROGID) {
            progId = kProgIDPrefix;
            progId += NorLib500::SWCharString(row->coclass).str();
        }
        const ATL::_ATL_REGMAP_ENTRY replacements[] = {
            {L"ClassUUID", classText.get()},
            {L"HelpString", helpString.c_str()},
            {L"TypeLibVersion", kClassKeyTypeLibVersion},
            {L"TypeLibUUID", libText.get()},
            {L"ProgID", progId.c_str()},
            {L"viProgID", L""},
            {nullptr, nullptr},
        };
        return _Module.UpdateRegistryFromResource(row->script, bRegister, replacements);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// ---------------------------------------------------------------- re-registration
std::wstring QuoteCommandLineArgument(std::wstring_view argument) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: double them there and escape the quote.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out += c;
        backslashes = 0;
    }
    out.append(backslashes * 2, L'\\');  // the closing quote follows them
    out += L'"';
    return out;
}

int ReRegisterRemainingServer(const CLSID& clsid) noexcept {
    try {
        std::wstring server;
        if (!ReadRegisteredServer(clsid, server)) return 0;
        // The path goes to the tool as one argument, and only when it names a module file.
        if (!IsRegularFile(server)) return 0;
        const std::wstring parameters = L"/s " + QuoteCommandLineArgument(server);
        HINSTANCE started = ShellExecuteW(nullptr, nullptr, L"REGSVR32.EXE", parameters.c_str(), nullptr, SW_HIDE);
        return reinterpret_cast<intptr_t>(started) > 32 ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ReRegisterRemainingServer(const ATL::_ATL_OBJMAP_ENTRY* record) noexcept {
    if (!record || record->IsEnd() || !record->pclsid) return 0;
    return ReRegisterRemainingServer(*record->pclsid);
}

// ---------------------------------------------------------------- entry points
STDAPI DllRegisterServer() {
    for (const wchar_t* clsid : kActiveXCompatibilityList) SetActiveXCompatibilityFlags(clsid);
    return _Module.RegisterServer(TRUE);
}

STDAPI DllUnregisterServer() {
    for (const wchar_t* clsid : kActiveXCompatibilityList) RemoveActiveXCompatibilityFlags(clsid);
    const HRESULT hr = _Module.UnregisterServer(TRUE);
    ReRegisterRemainingServer(&ObjectMap[0]);
    return hr;
}
