#include "reportbuilder.h"

#include <string>
#include <vector>

#include "builder_support.h"
#include "platform/com.h"

namespace tabulon_client {

namespace {

HRESULT AddFormula(ITVOSectionAreaFormatConditionFormulas* formulas, VoSectionAreaFormatConditionFormulaTypeEnum kind,
                   const wchar_t* text) {
    CComPtr<ITVOConditionFormula> formula;
    RETURN_IF_FAILED(Create(CLSID_ConditionFormula, &formula));
    RETURN_IF_FAILED(formula->put_Syntax(voFormulaSyntaxVireo));
    RETURN_IF_FAILED(formula->put_Text(CComBSTR(text)));
    return formulas->put_Formula(kind, formula);
}

struct SectionPlan {
    const wchar_t* name;
    LONG height;
    OLE_COLOR backColor;
    bool suppress;
    const wchar_t* cssClass;
    // A condition formula on the suppression, or NULL.
    const wchar_t* suppressFormula;
};

HRESULT AddSection(ITVOArea* area, VoAreaSectionKindEnum kind, LONG code, const SectionPlan& plan) {
    CComPtr<ITVOSections> sections;
    RETURN_IF_FAILED(area->get_Sections(&sections));
    CComPtr<ITVOSection> section;
    RETURN_IF_FAILED(Create(CLSID_Section, &section));
    RETURN_IF_FAILED(section->put_Name(CComBSTR(plan.name)));
    RETURN_IF_FAILED(section->put_Kind(kind));
    RETURN_IF_FAILED(section->put_SectionCode(code));
    RETURN_IF_FAILED(section->put_Height(plan.height));
    RETURN_IF_FAILED(section->put_Width(11520));
    CComPtr<ITVOSectionFormat> format;
    RETURN_IF_FAILED(section->get_Format(&format));
    RETURN_IF_FAILED(format->put_BackgroundColor(plan.backColor));
    RETURN_IF_FAILED(format->put_EnableSuppress(plan.suppress ? VARIANT_TRUE : VARIANT_FALSE));
    if (plan.cssClass) RETURN_IF_FAILED(format->put_CssClass(CComBSTR(plan.cssClass)));
    if (plan.suppressFormula) {
        CComPtr<ITVOSectionAreaFormatConditionFormulas> formulas;
        RETURN_IF_FAILED(format->get_ConditionFormulas(&formulas));
        RETURN_IF_FAILED(AddFormula(formulas, voSectionAreaConditionFormulaTypeEnableSuppress, plan.suppressFormula));
    }
    return sections->Add(section);
}

// A new area of kind at the end of areas; a group area gets a group area format.
HRESULT AddArea(ITVOAreas* areas, VoAreaSectionKindEnum kind, const std::wstring& name, ITVOArea** out) {
    CComPtr<ITVOArea> area;
    RETURN_IF_FAILED(Create(CLSID_Area, &area));
    RETURN_IF_FAILED(area->put_Name(CComBSTR(name.c_str())));
    RETURN_IF_FAILED(area->put_Kind(kind));
    if (kind == voAreaSectionKindGroupHeader || kind == voAreaSectionKindGroupFooter) {
        CComPtr<ITVOGroupAreaFormat> format;
        RETURN_IF_FAILED(Create(CLSID_GroupAreaFormat, &format));
        RETURN_IF_FAILED(format->put_EnableSuppress(VARIANT_FALSE));
        if (kind == voAreaSectionKindGroupHeader) {
            RETURN_IF_FAILED(format->put_EnableRepeatGroupHeader(VARIANT_TRUE));
            RETURN_IF_FAILED(format->put_EnableKeepGroupTogether(VARIANT_TRUE));
        }
        RETURN_IF_FAILED(area->put_Format(format));
    } else {
        CComPtr<ITVOAreaFormat> format;
        RETURN_IF_FAILED(area->get_Format(&format));
        RETURN_IF_FAILED(format->put_EnableSuppress(VARIANT_FALSE));
        if (kind == voAreaSectionKindPageFooter) RETURN_IF_FAILED(format->put_EnableClampPageFooter(VARIANT_TRUE));
    }
    RETURN_IF_FAILED(areas->Add(area));
    *out = area.Detach();
    return S_OK;
}

// Where a report object stands, in twips: left, top, right and bottom edge.
struct Place {
    LONG left, top, right, bottom;
};

// A report object of class clsid, named and placed as given, at the end of the named section's
// report objects.
template <class I>
HRESULT AddReportObject(ITVOReportDefinition* definition, const wchar_t* sectionName, REFCLSID clsid,
                        const wchar_t* name, const Place& place, I** out) {
    CComPtr<ITVOSection> section;
    RETURN_IF_FAILED(definition->FindSectionByName(CComBSTR(sectionName), &section));
    if (!section) return E_INVALIDARG;
    CComPtr<ITVOReportObjects> objects;
    RETURN_IF_FAILED(section->get_ReportObjects(&objects));
    CComPtr<I> object;
    RETURN_IF_FAILED(Create(clsid, &object));
    RETURN_IF_FAILED(object->put_Name(CComBSTR(name)));
    RETURN_IF_FAILED(object->put_SectionName(CComBSTR(sectionName)));
    RETURN_IF_FAILED(object->put_Left(place.left));
    RETURN_IF_FAILED(object->put_Top(place.top));
    RETURN_IF_FAILED(object->put_Width(place.right - place.left));
    RETURN_IF_FAILED(object->put_Height(place.bottom - place.top));
    RETURN_IF_FAILED(objects->Add(object));
    *out = object.Detach();
    return S_OK;
}

// A drawing that ends at the right and bottom edge of place, in its own section.
HRESULT PlaceDrawing(ITVODrawingObject* drawing, const Place& place, VoLineStyleEnum style, OLE_COLOR color,
                     LONG thickness) {
    RETURN_IF_FAILED(drawing->put_Right(place.right));
    RETURN_IF_FAILED(drawing->put_Bottom(place.bottom));
    RETURN_IF_FAILED(drawing->put_LineStyle(style));
    RETURN_IF_FAILED(drawing->put_LineColor(color));
    return drawing->put_LineThickness(thickness);
}

// The report objects of the sample: a framed title with a rule below it in the report header, a
// chart of the region linked to its report part and a dotted rule in the first detail section.
HRESULT AddSampleObjects(ITVOReportDefinition* definition) {
    const Place kFrame{0, 0, 7200, 600}, kTitle{120, 60, 7080, 540}, kRule{0, 660, 11520, 660};
    CComPtr<ITVOBoxObject> frame;
    RETURN_IF_FAILED(AddReportObject(definition, L"ReportHeaderSection1", CLSID_BoxObject, L"TitleFrame", kFrame, &frame));
    RETURN_IF_FAILED(PlaceDrawing(frame, kFrame, voLineStyleSingle, 0x00404040, 20));
    RETURN_IF_FAILED(frame->put_FillColor(0x00FFF8F0));
    RETURN_IF_FAILED(frame->put_CornerEllipseHeight(120));
    RETURN_IF_FAILED(frame->put_CornerEllipseWidth(120));

    CComPtr<ITVOSimpleTextObject> title;
    RETURN_IF_FAILED(AddReportObject(definition, L"ReportHeaderSection1", CLSID_SimpleTextObject, L"Title", kTitle, &title));
    RETURN_IF_FAILED(title->put_Text(CComBSTR(L"Orders by region")));
    CComPtr<ITVOFontColor> fontColor;
    RETURN_IF_FAILED(title->get_FontColor(&fontColor));
    RETURN_IF_FAILED(fontColor->put_Color(0x00800000));
    CComPtr<ITVOFont> font;
    RETURN_IF_FAILED(fontColor->get_Font(&font));
    RETURN_IF_FAILED(font->put_Bold(VARIANT_TRUE));
    CComPtr<ITVOObjectFormat> titleFormat;
    RETURN_IF_FAILED(title->get_Format(&titleFormat));
    RETURN_IF_FAILED(titleFormat->put_HorizontalAlignment(voAlignmentHorizontalCenter));

    CComPtr<ITVOLineObject> rule;
    RETURN_IF_FAILED(AddReportObject(definition, L"ReportHeaderSection1", CLSID_LineObject, L"TitleRule", kRule, &rule));
    RETURN_IF_FAILED(PlaceDrawing(rule, kRule, voLineStyleDouble, 0x00800000, 40));
    RETURN_IF_FAILED(rule->put_EndSectionName(CComBSTR(L"ReportHeaderSection1")));

    const Place kChart{7680, 0, 10560, 240}, kSeparator{0, 238, 11520, 238};
    CComPtr<ITVOFlashObject> chart;
    RETURN_IF_FAILED(AddReportObject(definition, L"DetailSection1", CLSID_FlashObject, L"RegionChart", kChart, &chart));
    RETURN_IF_FAILED(chart->put_LinkedURI(CComBSTR(L"repository://charts/region-sales")));
    CComPtr<ITVOObjectFormat> chartFormat;
    RETURN_IF_FAILED(chart->get_Format(&chartFormat));
    RETURN_IF_FAILED(chartFormat->put_ToolTipText(CComBSTR(L"Sales of the region")));
    CComPtr<ITVOReportPartBookmark> bookmark;
    RETURN_IF_FAILED(Create(CLSID_ReportPartBookmark, &bookmark));
    RETURN_IF_FAILED(bookmark->put_ReportURI(CComBSTR(L"reports/sales/region-detail")));
    CComPtr<ITVOReportPartID> part;
    RETURN_IF_FAILED(bookmark->get_ReportPartID(&part));
    RETURN_IF_FAILED(part->put_Name(CComBSTR(L"RegionChart")));
    RETURN_IF_FAILED(part->put_DataContext(CComBSTR(L"{Orders.Region}")));
    RETURN_IF_FAILED(chart->put_ReportPartBookmark(bookmark));

    CComPtr<ITVOLineObject> separator;
    RETURN_IF_FAILED(
        AddReportObject(definition, L"DetailSection1", CLSID_LineObject, L"DetailSeparator", kSeparator, &separator));
    return PlaceDrawing(separator, kSeparator, voLineStyleDotted, 0x00C0C0C0, 10);
}

// The document part and the data document that every report carries.
HRESULT FillDocument(ITVOReportDocument* document, const wchar_t* name) {
    RETURN_IF_FAILED(document->put_Name(CComBSTR(name)));
    RETURN_IF_FAILED(document->put_MajorVersion(13));
    RETURN_IF_FAILED(document->put_MinorVersion(2));
    // The data definition and database are created empty; a report must have them to be
    // deep-copied.
    CComPtr<ITVODatabase> database;
    RETURN_IF_FAILED(document->get_Database(&database));
    CComPtr<ITVODataDefinition> dataDefinition;
    return document->get_DataDefinition(&dataDefinition);
}

}  // namespace

HRESULT NewReportDocument(ITVOReportDocument** document) {
    if (!document) return E_POINTER;
    *document = nullptr;
    return CoCreateInstance(CLSID_ReportDocument, nullptr, CLSCTX_INPROC_SERVER, IID_ITVOReportDocument,
                            reinterpret_cast<void**>(document));
}

HRESULT BuildSampleReport(ITVOReportDocument** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CComPtr<ITVOReportDocument> document;
    RETURN_IF_FAILED(NewReportDocument(&document));
    RETURN_IF_FAILED(FillDocument(document, L"Orders by region"));
    RETURN_IF_FAILED(document->put_RemoteID(CComBSTR(L"reports/sales/orders-by-region")));

    CComPtr<ITVOReportDefinition> definition;
    RETURN_IF_FAILED(document->get_ReportDefinition(&definition));
    RETURN_IF_FAILED(definition->put_RuvozoVtyle(voRuvozoVtyleStandard));
    RETURN_IF_FAILED(definition->put_ReportKind(voReportKindColumnarReport));
    CComPtr<ITVOAreas> areas;
    RETURN_IF_FAILED(definition->get_Areas(&areas));

    const OLE_COLOR kWhite = 0x00FFFFFF, kNone = 0xFFFFFFFF, kPaleBlue = 0x00F0E0D0, kPaleGrey = 0x00EEEEEE;
    struct AreaPlan {
        VoAreaSectionKindEnum kind;
        const wchar_t* name;
        std::vector<SectionPlan> sections;
    };
    const AreaPlan kAreas[] = {
        {voAreaSectionKindReportHeader, L"ReportHeaderArea1", {{L"ReportHeaderSection1", 720, kWhite, false, L"title", nullptr}}},
        {voAreaSectionKindPageHeader, L"PageHeaderArea1", {{L"PageHeaderSection1", 360, kNone, false, nullptr, L"PageNumber = 1"}}},
        {voAreaSectionKindGroupHeader, L"GroupHeaderArea1", {{L"GroupHeaderSection1", 300, kPaleBlue, false, L"region", nullptr}}},
        {voAreaSectionKindGroupHeader, L"GroupHeaderArea2", {{L"GroupHeaderSection2", 280, kPaleGrey, false, L"customer", nullptr}}},
        {voAreaSectionKindDetail, L"DetailArea1",
         {{L"DetailSection1", 240, kNone, false, nullptr, nullptr},
          {L"DetailSection2", 240, kPaleGrey, true, L"note", L"IsNull({Orders.Note})"}}},
        {voAreaSectionKindGroupFooter, L"GroupFooterArea2", {{L"GroupFooterSection2", 280, kNone, false, nullptr, nullptr}}},
        {voAreaSectionKindGroupFooter, L"GroupFooterArea1",
         {{L"GroupFooterSection1", 300, kNone, false, L"subtotal", L"Count({Orders.ID}, {Orders.Region}) < 2"}}},
        {voAreaSectionKindPageFooter, L"PageFooterArea1", {{L"PageFooterSection1", 360, kNone, false, nullptr, nullptr}}},
        {voAreaSectionKindReportFooter, L"ReportFooterArea1", {{L"ReportFooterSection1", 480, kWhite, false, L"total", nullptr}}},
    };
    LONG code = 0;
    for (const AreaPlan& plan : kAreas) {
        CComPtr<ITVOArea> area;
        RETURN_IF_FAILED(AddArea(areas, plan.kind, plan.name, &area));
        for (const SectionPlan& section : plan.sections) RETURN_IF_FAILED(AddSection(area, plan.kind, code++, section));
    }
    RETURN_IF_FAILED(AddSampleObjects(definition));
    // Each region starts on a new page, but for the first.
    CComPtr<ITVOArea> groupHeader;
    RETURN_IF_FAILED(definition->get_GroupHeaderArea(0, &groupHeader));
    if (groupHeader) {
        CComPtr<ITVOAreaFormat> format;
        RETURN_IF_FAILED(groupHeader->get_Format(&format));
        RETURN_IF_FAILED(format->put_EnableNewPageBefore(VARIANT_TRUE));
        CComPtr<ITVOSectionAreaFormatConditionFormulas> formulas;
        RETURN_IF_FAILED(format->get_ConditionFormulas(&formulas));
        RETURN_IF_FAILED(AddFormula(formulas, voSectionAreaConditionFormulaTypeEnableNewPageBefore, L"Not OnFirstRecord"));
    }

    CComPtr<ITVOReportOptions> options;
    RETURN_IF_FAILED(document->get_ReportOptions(&options));
    RETURN_IF_FAILED(options->put_PreferredView(voReportDocumentReportView));
    RETURN_IF_FAILED(options->put_EnableSaveDataWithReport(VARIANT_FALSE));
    RETURN_IF_FAILED(options->put_MaxNumOfRecords(50000));
    RETURN_IF_FAILED(options->put_InitialReportPartName(CComBSTR(L"GroupHeaderSection1")));

    CComPtr<ITVOPrintOptions> print;
    RETURN_IF_FAILED(document->get_PrintOptions(&print));
    RETURN_IF_FAILED(print->put_PaperOrientation(voPaperOrientationLandscape));
    RETURN_IF_FAILED(print->put_PaperSize(voPaperSizePaperA4));
    RETURN_IF_FAILED(print->put_PrinterName(CComBSTR(L"Office Printer")));
    CComPtr<ITVOPageMargins> margins;
    RETURN_IF_FAILED(Create(CLSID_PageMargins, &margins));
    RETURN_IF_FAILED(margins->put_Left(720));
    RETURN_IF_FAILED(margins->put_Right(720));
    RETURN_IF_FAILED(margins->put_Top(540));
    RETURN_IF_FAILED(margins->put_Bottom(540));
    RETURN_IF_FAILED(print->put_PageMargins(margins));

    *out = document.Detach();
    return S_OK;
}

HRESULT BuildGeneratedLayout(int sectionCount, ITVOReportDefinition* definition) {
    if (!definition) return E_POINTER;
    if (sectionCount < 1) return E_INVALIDARG;
    CComPtr<ITVOAreas> areas;
    RETURN_IF_FAILED(definition->get_Areas(&areas));

    // Report and page header, the group headers, detail, the group footers, page and report footer.
    const int groups = sectionCount / 16 + 1;
    std::vector<std::pair<VoAreaSectionKindEnum, std::wstring>> layout;
    layout.push_back({voAreaSectionKindReportHeader, L"ReportHeaderArea"});
    layout.push_back({voAreaSectionKindPageHeader, L"PageHeaderArea"});
    for (int g = 0; g < groups; ++g) layout.push_back({voAreaSectionKindGroupHeader, L"GroupHeaderArea" + std::to_wstring(g + 1)});
    layout.push_back({voAreaSectionKindDetail, L"DetailArea"});
    for (int g = groups; g > 0; --g) layout.push_back({voAreaSectionKindGroupFooter, L"GroupFooterArea" + std::to_wstring(g)});
    layout.push_back({voAreaSectionKindPageFooter, L"PageFooterArea"});
    layout.push_back({voAreaSectionKindReportFooter, L"ReportFooterArea"});

    std::vector<CComPtr<ITVOArea>> made(layout.size());
    for (size_t i = 0; i < layout.size(); ++i) RETURN_IF_FAILED(AddArea(areas, layout[i].first, layout[i].second, &made[i]));
    for (int s = 0; s < sectionCount; ++s) {
        size_t a = size_t(s) % layout.size();
        std::wstring name = L"Section" + std::to_wstring(s + 1);
        std::wstring formula = L"{Orders.Amount} < " + std::to_wstring(s * 10);
        SectionPlan plan{name.c_str(), 240 + s % 7 * 20, OLE_COLOR(0x00FFFFFF - s), s % 5 == 0, s % 3 == 0 ? L"band" : nullptr,
                         s % 2 == 0 ? formula.c_str() : nullptr};
        RETURN_IF_FAILED(AddSection(made[a], layout[a].first, s, plan));
    }
    return S_OK;
}

HRESULT BuildGeneratedReport(int sectionCount, ITVOReportDocument** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (sectionCount < 1) return E_INVALIDARG;
    CComPtr<ITVOReportDocument> document;
    RETURN_IF_FAILED(NewReportDocument(&document));
    RETURN_IF_FAILED(FillDocument(document, L"Generated report"));
    CComPtr<ITVOReportDefinition> definition;
    RETURN_IF_FAILED(document->get_ReportDefinition(&definition));
    RETURN_IF_FAILED(BuildGeneratedLayout(sectionCount, definition));
    *out = document.Detach();
    return S_OK;
}

namespace {

// The format options of the list's item of format, queried for I.
template <class I>
HRESULT FormatOptionsOf(ITVOExportOptionsList* list, VoReportExportFormatEnum format, I** out) {
    LONG count = 0;
    RETURN_IF_FAILED(list->get_Count(&count));
    for (LONG i = 0; i < count; ++i) {
        CComPtr<ITVOExportOptions> item;
        VoReportExportFormatEnum type = VoReportExportFormatEnum(-1);
        if (FAILED(list->getExportOptions(i, &item)) || !item || FAILED(item->get_ExportFormatType(&type)) || type != format)
            continue;
        CComPtr<IDispatch> options;
        RETURN_IF_FAILED(item->get_FormatOptions(&options));
        if (!options) return E_NOINTERFACE;
        return options->QueryInterface(::uuidof<I>(), reinterpret_cast<void**>(out));
    }
    return E_INVALIDARG;
}

}  // namespace

HRESULT BuildSampleExportOptions(ITVOExportOptionsList** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CComPtr<ITVOExportOptionsList> list;
    RETURN_IF_FAILED(Create(CLSID_ExportOptionsList, &list));
    ITVOExportOptionsList* target = list;
    RETURN_IF_FAILED(list->createSupportedExportFormats(&target));
    CComPtr<ITVOPDFExportFormatOptions> pdf;
    RETURN_IF_FAILED(FormatOptionsOf(list.p, voReportExportFormatPDF, &pdf));
    CComQIPtr<ITVOPageBasedExportFormatOptions> pages(pdf);
    if (!pages) return E_NOINTERFACE;
    RETURN_IF_FAILED(pages->put_StartPageNumber(2));
    RETURN_IF_FAILED(pages->put_EndPageNumber(5));
    RETURN_IF_FAILED(pdf->put_CreateBookmarksFromGroupTree(VARIANT_TRUE));
    CComPtr<ITVOCharacterSeparatedValuesExportFormatOptions> csv;
    RETURN_IF_FAILED(FormatOptionsOf(list.p, voReportExportFormatCharacterSeparatedValues, &csv));
    RETURN_IF_FAILED(csv->put_Separator(CComBSTR(L";")));
    CComPtr<ITVOXMLExportFormatOptions> xml;
    RETURN_IF_FAILED(FormatOptionsOf(list.p, voReportExportFormatXML, &xml));
    RETURN_IF_FAILED(xml->put_ExportSelection(1));
    *out = list.Detach();
    return S_OK;
}

HRESULT ExportOptionsListsEqual(ITVOExportOptionsList* a, ITVOExportOptionsList* b, bool* equal) {
    return ObjectsEqual(a, b, equal);
}

HRESULT DocumentsEqual(ITVOReportDocument* a, ITVOReportDocument* b, bool* equal) { return ObjectsEqual(a, b, equal); }

}  // namespace tabulon_client
