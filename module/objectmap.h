// The object map: one record per class of the module, always in the order of the class table
// below, whatever the order in which the linker meets the classes.
//
// A class adds its record with one line in its own source file, at global scope:
//
//     TABULON_OBJECT_ENTRY(Border, CKOBorder);
//
// The first argument is the coclass name of its row, the second the class, which brings the
// creators and the CLSID of CComCoClass and an UpdateRegistry (DECLARE_TABULON_REGISTRY()).
// The record is constant data, so it is in place before any static initialiser runs; the module
// frame builds the map from the rows that have a record at start-up. Rows without a record stay
// out of the map, and their CLSIDs answer CLASS_E_CLASSNOTAVAILABLE like any unknown one (as do
// the coclasses that the type library only describes, which have no row).
#pragma once

#include <cstddef>

#include "atl/atl.h"

// Every class of the module in map order: coclass, CLSID, registry script (300: class key,
// 301: class key and ProgID "VireoRuvozov.<coclass>"), help string (nullptr: the coclass name
// followed by " Class").
#define TABULON_CLASS_TABLE(X) \
    X(ReportDefinition, "868999C9-D258-4A9B-8CC7-77991BE68E9A", 301, nullptr) \
    X(Section, "1CD3B047-7DE9-4C88-9B54-76D9071F3E30", 301, nullptr) \
    X(Sections, "D193D806-1C35-4CF8-8C45-2BA9B8E6F41B", 301, nullptr) \
    X(Area, "5FB18B73-80C2-4D95-9C9B-8C5C591B9F17", 301, nullptr) \
    X(Areas, "D382BAD0-01CA-40FB-9751-D6B1469BE61B", 301, nullptr) \
    X(ChartObject, "A3070B9E-0C4B-434F-960E-F19334A22EB5", 301, nullptr) \
    X(ReportObject, "DE6C7402-4A32-416A-8839-7CA97F38DAF5", 301, nullptr) \
    X(ReportObjects, "9FFB0BC8-09A3-402F-ABE0-03099006EE3E", 301, nullptr) \
    X(ChartDefinition, "74FF923F-7541-43C9-A919-815D137D5D9E", 301, nullptr) \
    X(CrossTabChartDefinition, "0F9BA05C-851D-4656-89D4-7203787EC29F", 301, nullptr) \
    X(ChartStyle, "427B8D96-B47D-4CDA-A61A-BB6DB5DA10B0", 301, nullptr) \
    X(FontColor, "8099F5CB-6CF5-4ACA-8685-CD1171095676", 301, nullptr) \
    X(ReportDocument, "A01B098B-D618-49EC-A4DC-5E0721C135DF", 300, nullptr) \
    X(SimpleTextObject, "9FDB40CE-330F-4831-A399-2CB961F243EF", 300, nullptr) \
    X(FieldObject, "F415BBC8-9B90-4C03-8C8C-9008928D62D8", 301, nullptr) \
    X(Border, "55028E5D-D51D-43CC-88EC-1CFEDA123471", 301, nullptr) \
    X(Font, "F4B08FE7-5189-4D49-BF51-4391CDE3462F", 301, nullptr) \
    X(SectionFormat, "60E64DB8-A76C-4869-AC09-68E91F6FEA6D", 301, nullptr) \
    X(AreaFormat, "09A0A61F-1D88-45F9-A943-81B3CCB0ACE0", 301, nullptr) \
    X(ReportOptions, "8F8CCFAD-2B7A-4EEB-860C-7933A334850A", 301, nullptr) \
    X(PageMargins, "FA5242D3-2E9B-4D84-B49D-ED7602A08AC1", 301, nullptr) \
    X(PelmPrinterSettings, "F0789EC9-143A-8E1D-807E-BC22CA4078A9", 301, nullptr) \
    X(PelmPageSettings, "D190B23D-7BA3-4062-B924-A7A513F51C9B", 301, nullptr) \
    X(PrintOptions, "38D3CB25-F699-4BAE-86A7-6C3B93C69483", 301, nullptr) \
    X(FieldFormat, "DA483D96-379A-4436-95F5-46ED0D1D0310", 301, nullptr) \
    X(BooleanFieldFormat, "64801BC0-1563-4061-A2D8-CD96F3CD6AE6", 301, nullptr) \
    X(ObjectFormat, "C16E14D3-A012-4C0F-A52B-F33CE2D3CBA6", 301, nullptr) \
    X(NumericFieldFormat, "09D86C3C-6422-4D58-8262-9C318A9D9A21", 301, nullptr) \
    X(DateFieldFormat, "423CBADA-6EA6-4631-A606-AED28DE63D7D", 301, nullptr) \
    X(DateTimeFieldFormat, "91391AB7-8AFF-4986-8317-A8CEF2FE1D28", 301, nullptr) \
    X(TimeFieldFormat, "98A47EA3-5A9A-47C4-82B9-04588D40D035", 301, nullptr) \
    X(SubreportObject, "7CC6E6C4-EA16-4C58-B3F2-C06FFBC1FE2F", 301, nullptr) \
    X(LineObject, "84AB5CC0-884C-41CB-A2BF-00C0C27E4BBC", 301, nullptr) \
    X(CommonFieldFormat, "B02A5A5E-B8AE-43ED-824A-979E98422D9E", 301, "C0mmonFieldFormat Class") \
    X(BoxObject, "9689B196-17B9-409F-B92F-9C7581A51370", 301, nullptr) \
    X(CrossTabObject, "FEA97930-285F-4243-855A-043F8D43030B", 301, nullptr) \
    X(OlapGridObject, "71F7E1AD-5E21-4765-AA35-C390C406E71F", 301, nullptr) \
    X(MapObject, "7AEEF056-3C38-4E0F-B5F8-EC3EDD46D2AF", 301, nullptr) \
    X(FlashObject, "3F4649CC-2359-404C-8794-5925DCE6E55F", 301, nullptr) \
    X(BlobFieldObject, "F49C0A97-3FC9-4923-A529-0BDF4FDE78C6", 301, nullptr) \
    X(SubreportLinks, "0CA83956-0890-4432-B1DA-D73E06CDE6BA", 300, nullptr) \
    X(SubreportLink, "CAB9B53B-7987-4AA9-A72A-881F7D1D453E", 300, nullptr) \
    X(ChartTextOptions, "0ABB4CFC-4D9F-4100-8307-1F7C5457B36C", 301, nullptr) \
    X(ExcelViewDocument, "0B9916A4-9148-476B-9984-E2AADBE5AC15", 300, nullptr) \
    X(ExcelViewInfos, "83C537BE-F0A0-4D26-B927-BB5D598531F3", 300, nullptr) \
    X(ExcelViewInfo, "ABD7CEBF-1261-4A1F-877E-1C7F60913A54", 300, nullptr) \
    X(PictureFormat, "16EBF22F-0E5D-4CB1-B398-75BB14A71F84", 301, nullptr) \
    X(PictureObject, "608E0230-10DA-40FA-8734-7E228ABA5E32", 301, nullptr) \
    X(IndentAndSpacingFormat, "0C678637-F8D9-4C53-8B52-DFD7A1228F61", 301, nullptr) \
    X(StringFieldFormat, "47365B3A-C17B-43CD-B2B8-8C6A6D571713", 301, nullptr) \
    X(ParagraphElements, "A3E40870-89FA-4D11-BB9F-697B6238C3A8", 301, nullptr) \
    X(Paragraph, "F328AD66-BDA3-4A8F-9D44-1CCC488785F1", 301, nullptr) \
    X(TabStops, "33DC99BC-D478-4048-AF51-FAB4A41600CF", 301, nullptr) \
    X(TabStop, "76B96D33-01E8-4D29-9690-D70CD9CCB7EE", 301, nullptr) \
    X(Paragraphs, "D21B359C-155F-45D9-A08F-583FECDB7739", 301, nullptr) \
    X(TextObject, "7DB68DAE-55FC-4C37-9839-F26BC6C29D3D", 301, nullptr) \
    X(ParagraphElement, "2C33D7DE-CF71-48FF-A39F-EF7FCE75E100", 301, nullptr) \
    X(ParagraphTextElement, "65AC061C-E49B-4312-862B-FDCC8140AD16", 301, nullptr) \
    X(ParagraphFieldElement, "AA65AC40-F102-45E5-B732-D2A5298BCC89", 301, nullptr) \
    X(MultiColumnArea, "BAE793EA-F6C4-4290-9713-D2B6E7FCF753", 300, nullptr) \
    X(GroupAreaFormat, "5172292E-3A52-4210-966C-40A2152C913D", 300, nullptr) \
    X(CrossTabStyle, "D344FBED-9C39-4DAF-963E-63725A9FBC73", 300, nullptr) \
    X(CrossTabFormat, "7BA552AE-2AB1-4EAD-856C-45AE4A186523", 300, nullptr) \
    X(ConditionFormula, "423E7045-6973-4F72-9FCE-5557A2B5B6E8", 301, "C0nditionFormula Class") \
    X(FieldHeadingObject, "126829C8-8233-479B-A9EF-0A3EF8F59C9A", 301, nullptr) \
    X(BooleanFieldFormatConditionFormulas, "DCD8B741-E3EC-4105-8DE2-D723F190FECA", 301, nullptr) \
    X(BorderConditionFormulas, "2199B93C-9938-4C6B-BE3B-12AC3771F27D", 301, nullptr) \
    X(PageMarginConditionFormulas, "ABBE49BD-D689-435F-B61F-4861E99EE30C", 301, nullptr) \
    X(CommonFieldFormatConditionFormulas, "E932BA24-E1D5-4B30-B038-454ADEC2D0F7", 301, "C0mmonFieldFormatConditionFormulas Class") \
    X(DateFieldFormatConditionFormulas, "DEFFC188-CE94-445A-A5D0-03C6AB7D082A", 301, nullptr) \
    X(DateTimeFieldFormatConditionFormulas, "2A7D8FA2-EEAF-458A-984B-23660DF46DD6", 301, nullptr) \
    X(FontColorConditionFormulas, "249A87C9-C70A-465B-85D9-1B02B9BD99D4", 301, nullptr) \
    X(NumericFieldFormatConditionFormulas, "C042FBCA-74F4-4B6F-833B-215EAC249D35", 301, nullptr) \
    X(ObjectFormatConditionFormulas, "2395E927-174E-4CA5-9F48-606B1C378EF1", 301, nullptr) \
    X(SectionAreaFormatConditionFormulas, "28DD0352-B55A-4B09-A533-62DB3D43E2B8", 301, nullptr) \
    X(TimeFieldFormatConditionFormulas, "009EC283-9FAC-49B1-9B41-CD4CA32CF3EC", 301, nullptr) \
    X(ReportPartID, "327DF57E-F998-4B7B-9CDE-5C747E2F2ABF", 301, nullptr) \
    X(ReportPartIDs, "01D31F45-11C3-4175-8E8E-D5A3BDAA4955", 301, nullptr) \
    X(ReportPartBookmark, "545E6E28-3024-40A1-8F4D-BC999A60F2DF", 301, nullptr) \
    X(TextObjectFormat, "D2400E9C-11BB-49EE-9FA2-527B8A67B4ED", 300, nullptr) \
    X(RepositoryLogonInfo, "65249E96-DED1-43E2-AA73-EC77CABE75A3", 301, nullptr) \
    X(DrillDownRequestContext, "D9FDCDDC-D771-4839-9DD0-2D0FF58344A6", 300, nullptr) \
    X(ExcelExportFormatOptions, "D3E15E5A-9A3E-43A2-8A81-ECA7D3BB78CB", 300, nullptr) \
    X(ExportOptions, "4D3211B6-EE39-4B37-80BB-A3C794F73BD3", 300, nullptr) \
    X(PageRequestContext, "32EC83DC-AEAA-4A45-BE49-7AD42674FF07", 300, nullptr) \
    X(PDFExportFormatOptions, "FE66B46F-2C2C-493D-8801-72B869F2D810", 300, nullptr) \
    X(PromptingRequestInfo, "2D3A083E-9510-44E9-B9EB-7E4EAC10A113", 300, nullptr) \
    X(ReportPartFetchOptions, "A7F9DE79-A7E1-4B08-8701-A2A2EE86DACC", 300, nullptr) \
    X(ReportPartRequestContext, "E1D688E1-384F-454F-856B-B1645BA152D2", 300, nullptr) \
    X(DrillReportPartRequestContext, "B2C1529E-4AA9-43D6-9250-61C48556D3B2", 300, nullptr) \
    X(ReportPartNavigationRequestContext, "976CF202-C4FC-442F-9AF0-5E4DFC88A272", 300, nullptr) \
    X(ReportPartNavigationResult, "DF7CCA69-20EE-4714-A14E-F48ECC9DD20D", 300, nullptr) \
    X(RequestContext, "8530807D-64EC-4136-9647-9ECCB1253B02", 300, nullptr) \
    X(FindTextRequestContext, "34F656C0-4C23-427C-AE54-DE01B0DDA759", 300, nullptr) \
    X(FindGroupRequestContext, "67D4BDAE-CC42-4155-A90D-B80234F1D809", 300, nullptr) \
    X(RuvozoVtateInfo, "9DD0F8A8-54A8-4FC0-A63C-E2AA31C4C575", 300, nullptr) \
    X(RTFWordExportFormatOptions, "11B5B558-50D0-4A33-9569-A32A9B0EB4F9", 300, nullptr) \
    X(HTMLExportFormatOptions, "AF97326A-8F91-4559-9284-D05787388CE2", 300, nullptr) \
    X(SubreportRequestContext, "19B29567-B896-42C1-8E29-3630DA2B3A26", 300, nullptr) \
    X(TotallerNodeID, "686D63C7-BD64-4DED-AFF1-131D108BBF1B", 300, nullptr) \
    X(TotallerRequestContext, "F7654D51-DCA0-4AA5-BFEA-65EA3D8B5996", 300, nullptr) \
    X(DataOnlyExcelExportFormatOptions, "37976F01-833E-4A46-896E-E595EC76F3A2", 300, nullptr) \
    X(TextExportFormatOptions, "D37E8480-C7A8-4A02-895A-2CE37AE755A2", 300, nullptr) \
    X(CharacterSeparatedValuesExportFormatOptions, "C85D1C2A-832C-493D-8D72-413021423D22", 300, nullptr) \
    X(EditableRTFExportFormatOptions, "449D9BAF-29C4-44A0-9EA3-9ED4AD7D9BDA", 300, nullptr) \
    X(XMLExportFormatOptions, "3730976D-77BC-4288-9A90-2B0A56775F13", 300, nullptr) \
    X(RPTExportFormatOptions, "2C08EF79-B03A-4FBF-823F-75CAB58EB9CB", 300, nullptr) \
    X(SortInfos, "3F62AE5D-3042-4D61-B973-E394CF10DB58", 300, nullptr) \
    X(SortInfo, "94B40C5C-86A8-4E25-BB9A-5E74194A2B3F", 300, nullptr) \
    X(XMLExportFormat, "0AF4167B-4D2A-486D-8296-0DFB18FA4005", 300, nullptr) \
    X(XMLExportFormats, "03531118-4FAC-4DA3-B4E1-5B8F2B805AB2", 300, nullptr) \
    X(GetExportInfoRequestContext, "812881DF-9B38-4E9F-BEB3-2786DDC1A889", 300, nullptr) \
    X(PaginatedTextExportFormatOptions, "E43BE879-9FF2-45BF-8A96-6F4E183D9643", 300, nullptr) \
    X(ExportOptionsList, "05020ED3-DFC7-4651-BE51-E68809D69D9C", 300, nullptr)

// What a class contributes to its row of the object map.
struct TabulonObjectRecord {
    const CLSID& (*pfnGetObjectCLSID)();
    ATL::_ATL_UPDATEREGISTRYFUNC* pfnUpdateRegistry;
    ATL::_ATL_CREATORFUNC* pfnGetClassObject;
    ATL::_ATL_CREATORFUNC* pfnCreateInstance;
    ATL::_ATL_DESCRIPTIONFUNC* pfnGetObjectDescription;
    ATL::_ATL_CATMAPFUNC* pfnGetCategoryMap;
    ATL::_ATL_OBJECTMAINFUNC* pfnObjectMain;
};

// One record name per row; a class defines the one of its row.
#define TABULON_DECLARE_OBJECT_RECORD(coclass, clsid, script, help) \
    extern const TabulonObjectRecord g_tabulonObjectRecord_##coclass __attribute__((visibility("hidden")));
TABULON_CLASS_TABLE(TABULON_DECLARE_OBJECT_RECORD)
#undef TABULON_DECLARE_OBJECT_RECORD

// The sizeof test fails to compile for a name that is not a coclass of the table, which would
// otherwise define a record that no row ever sees.
#define TABULON_OBJECT_ENTRY(coclass, cls)                                                       \
    static_assert(sizeof(g_tabulonObjectRecord_##coclass) == sizeof(TabulonObjectRecord),       \
                  "TABULON_OBJECT_ENTRY: " #coclass " is no coclass of the class table");       \
    constinit const TabulonObjectRecord g_tabulonObjectRecord_##coclass = {                      \
        &cls::GetObjectCLSID,                                                                    \
        &cls::UpdateRegistry,                                                                    \
        &cls::_ClassFactoryCreatorClass::CreateInstance,                                         \
        &cls::_CreatorClass::CreateInstance,                                                     \
        &cls::GetObjectDescription,                                                              \
        &cls::GetCategoryMap,                                                                    \
        &cls::ObjectMain}

// One row of the class table with the record of its class, if the module has it.
struct TabulonClassRow {
    const char* coclass;
    CLSID clsid;
    UINT script;
    const char* helpString;  // nullptr: the coclass name followed by " Class"
    const TabulonObjectRecord* record;
};

inline constexpr size_t kTabulonClassCount = 114;

// The rows in map order.
const TabulonClassRow* TabulonClassRows() noexcept;
// The row of clsid, or nullptr.
const TabulonClassRow* FindTabulonClassRow(REFCLSID clsid) noexcept;

// The map handed to the module: the records present, in row order, closed by an empty record.
extern ATL::_ATL_OBJMAP_ENTRY ObjectMap[kTabulonClassCount + 1];
// Fills ObjectMap from the rows; run once by the frame's start-up, before the module is
// initialised. A record whose class answers another CLSID than its row is left out.
void FillObjectMap() noexcept;
