/*
 * Builds report documents and export options object by object through COM. A builder first gets
 * the collections from the document, adds the areas with their sections and only then places
 * report objects, since these find their section by name. An object is mostly filled before it is
 * added, and a failed call ends the build with its HRESULT; the public builders hand out a
 * document or list only when it is complete. The generated report uses the same area and section
 * helpers as the sample, with values computed from the section number.
 */
#include "reportbuilder.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "builder_support.h"
#include "platform/com.h"

namespace tabulon_client {

namespace {

// Creates a formula and stores it under kind, for the formulas of sections and areas; PutFormula
// does the same for the collections of the field formats.
HRESULT AddFormula(ITVOSectionAreaFormatConditionFormulas* formulas, VoSectionAreaFormatConditionFormulaTypeEnum kind,
                   const wchar_t* text) {
    CComPtr<ITVOConditionFormula> formula;
    RETURN_IF_FAILED(Create(CLSID_ConditionFormula, &formula));
    RETURN_IF_FAILED(formula->put_Syntax(voFormulaSyntaxVireo));
    RETURN_IF_FAILED(formula->put_Text(CComBSTR(text)));
    return formulas->put_Formula(kind, formula);
}

// What AddSection needs for one section. The strings are borrowed and must live until AddSection
// returns; a NULL cssClass leaves the class of the format as it is.
struct SectionPlan {
    const wchar_t* name;
    LONG height;
    OLE_COLOR backColor;
    bool suppress;
    const wchar_t* cssClass;
    // A condition formula on the suppression, or NULL.
    const wchar_t* suppressFormula;
};

// Fills the section completely and adds it as the last step, so a failure on the way leaves the
// area without a half-made section.
HRESULT AddSection(ITVOArea* area, VoAreaSectionKindEnum kind, LONG code, const SectionPlan& plan) {
    CComPtr<ITVOSections> sections;
    RETURN_IF_FAILED(area->get_Sections(&sections));
    CComPtr<ITVOSection> section;
    RETURN_IF_FAILED(Create(CLSID_Section, &section));
    RETURN_IF_FAILED(section->put_Name(CComBSTR(plan.name)));
    RETURN_IF_FAILED(section->put_Kind(kind));
    RETURN_IF_FAILED(section->put_SectionCode(code));
    RETURN_IF_FAILED(section->put_Height(plan.height));
    // Each section gets the same width, 11520, which is also the right edge of the sample's
    // full-width objects.
    RETURN_IF_FAILED(section->put_Width(11520));
    CComPtr<ITVOSectionFormat> format;
    RETURN_IF_FAILED(section->get_Format(&format));
    RETURN_IF_FAILED(format->put_BackgroundColor(plan.backColor));
    RETURN_IF_FAILED(format->put_EnableSuppress(plan.suppress ? VARIANT_TRUE : VARIANT_FALSE));
    // The macro expands to a do-while block, so it can stand as the single statement of an if.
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
    // A group area needs a format of its own class, so one is created and put in place of the
    // area's; other areas have the format they already hold changed.
    if (kind == voAreaSectionKindGroupHeader || kind == voAreaSectionKindGroupFooter) {
        CComPtr<ITVOGroupAreaFormat> format;
        RETURN_IF_FAILED(Create(CLSID_GroupAreaFormat, &format));
        RETURN_IF_FAILED(format->put_EnableSuppress(VARIANT_FALSE));
        // The repeat and keep-together settings are made on the header only; a group footer just
        // gets its suppression turned off.
        if (kind == voAreaSectionKindGroupHeader) {
            RETURN_IF_FAILED(format->put_EnableRepeatGroupHeader(VARIANT_TRUE));
            RETURN_IF_FAILED(format->put_EnableKeepGroupTogether(VARIANT_TRUE));
        }
        RETURN_IF_FAILED(area->put_Format(format));
    } else {
        CComPtr<ITVOAreaFormat> format;
        RETURN_IF_FAILED(area->get_Format(&format));
        RETURN_IF_FAILED(format->put_EnableSuppress(VARIANT_FALSE));
        // Of the areas without a group format, only the page footer gets this setting.
        if (kind == voAreaSectionKindPageFooter) RETURN_IF_FAILED(format->put_EnableClampPageFooter(VARIANT_TRUE));
    }
    // Added while still without sections; the callers add those afterwards through the pointer
    // handed out.
    RETURN_IF_FAILED(areas->Add(area));
    *out = area.Detach();
    return S_OK;
}

// Where a report object stands, in twips: left, top, right and bottom edge.
struct Place {
    // Edges, not sizes: AddReportObject computes width and height from them, and PlaceDrawing uses
    // right and bottom as they are.
    LONG left, top, right, bottom;
};

// A report object of class clsid, named and placed as given, at the end of the named section's
// report objects.
template <class I>
HRESULT AddReportObject(ITVOReportDefinition* definition, const wchar_t* sectionName, REFCLSID clsid,
                        const wchar_t* name, const Place& place, I** out) {
    // The section must already be part of the definition, so the areas and sections have to be
    // built before any report object.
    CComPtr<ITVOSection> section;
    RETURN_IF_FAILED(definition->FindSectionByName(CComBSTR(sectionName), &section));
    // The search can succeed without finding a section, so the pointer is checked as well as the
    // HRESULT.
    if (!section) return E_INVALIDARG;
    CComPtr<ITVOReportObjects> objects;
    RETURN_IF_FAILED(section->get_ReportObjects(&objects));
    CComPtr<I> object;
    RETURN_IF_FAILED(Create(clsid, &object));
    RETURN_IF_FAILED(object->put_Name(CComBSTR(name)));
    RETURN_IF_FAILED(object->put_SectionName(CComBSTR(sectionName)));
    RETURN_IF_FAILED(object->put_Left(place.left));
    RETURN_IF_FAILED(object->put_Top(place.top));
    // Size from edges: a place from 120 to 7080 becomes a width of 6960. Equal top and bottom give
    // height 0, as for a horizontal line.
    RETURN_IF_FAILED(object->put_Width(place.right - place.left));
    RETURN_IF_FAILED(object->put_Height(place.bottom - place.top));
    // The callers go on setting properties through *out after this, on the object that was added.
    RETURN_IF_FAILED(objects->Add(object));
    *out = object.Detach();
    return S_OK;
}

// A drawing that ends at the right and bottom edge of place, in its own section.
HRESULT PlaceDrawing(ITVODrawingObject* drawing, const Place& place, VoLineStyleEnum style, OLE_COLOR color,
                     LONG thickness) {
    // Left and top were set when AddReportObject placed the drawing. A drawing also carries its
    // end point, so the same Place has to be passed to both calls or the two would disagree.
    RETURN_IF_FAILED(drawing->put_Right(place.right));
    RETURN_IF_FAILED(drawing->put_Bottom(place.bottom));
    RETURN_IF_FAILED(drawing->put_LineStyle(style));
    RETURN_IF_FAILED(drawing->put_LineColor(color));
    return drawing->put_LineThickness(thickness);
}

// The report objects of the sample: a framed title with a rule below it in the report header, a
// chart of the region linked to its report part and a dotted rule in the first detail section.
HRESULT AddSampleObjects(ITVOReportDefinition* definition) {
    // The title is inset in the frame by 120 at the left and right (7200 - 7080) and by 60 at the
    // top and bottom. The rule has equal top and bottom, 660, which puts it below the frame's edge
    // at 600 and inside the section's height of 720.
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
    // The font hangs below the font colour object, so colour and bold are set on two objects, both
    // reached from the title.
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
    // The line ends in the section where it starts.
    RETURN_IF_FAILED(rule->put_EndSectionName(CComBSTR(L"ReportHeaderSection1")));

    // The chart fills the 240 of the detail section's height, and the separator at 238 stays just
    // inside it.
    const Place kChart{7680, 0, 10560, 240}, kSeparator{0, 238, 11520, 238};
    CComPtr<ITVOFlashObject> chart;
    RETURN_IF_FAILED(AddReportObject(definition, L"DetailSection1", CLSID_FlashObject, L"RegionChart", kChart, &chart));
    RETURN_IF_FAILED(chart->put_LinkedURI(CComBSTR(L"repository://charts/region-sales")));
    CComPtr<ITVOObjectFormat> chartFormat;
    RETURN_IF_FAILED(chart->get_Format(&chartFormat));
    RETURN_IF_FAILED(chartFormat->put_ToolTipText(CComBSTR(L"Sales of the region")));
    // The bookmark is created here and put on the chart at the end, while its part ID comes from
    // the bookmark and is filled in place.
    CComPtr<ITVOReportPartBookmark> bookmark;
    RETURN_IF_FAILED(Create(CLSID_ReportPartBookmark, &bookmark));
    RETURN_IF_FAILED(bookmark->put_ReportURI(CComBSTR(L"reports/sales/region-detail")));
    CComPtr<ITVOReportPartID> part;
    RETURN_IF_FAILED(bookmark->get_ReportPartID(&part));
    // The same name as the chart has, so the bookmark names a part RegionChart at its own report
    // URI.
    RETURN_IF_FAILED(part->put_Name(CComBSTR(L"RegionChart")));
    RETURN_IF_FAILED(part->put_DataContext(CComBSTR(L"{Orders.Region}")));
    RETURN_IF_FAILED(chart->put_ReportPartBookmark(bookmark));

    CComPtr<ITVOLineObject> separator;
    RETURN_IF_FAILED(
        AddReportObject(definition, L"DetailSection1", CLSID_LineObject, L"DetailSeparator", kSeparator, &separator));
    return PlaceDrawing(separator, kSeparator, voLineStyleDotted, 0x00C0C0C0, 10);
}

// A condition formula of the sample's syntax put under kind into formulas.
template <class C, class K>
HRESULT PutFormula(C* formulas, K kind, const wchar_t* text) {
    // C and K are deduced from the arguments, which serves each field format's collection with its
    // own enumeration. Deduction does not look through a CComPtr, so the callers pass the raw
    // pointer, as in numericFormulas.p.
    CComPtr<ITVOConditionFormula> formula;
    RETURN_IF_FAILED(Create(CLSID_ConditionFormula, &formula));
    RETURN_IF_FAILED(formula->put_Syntax(voFormulaSyntaxVireo));
    RETURN_IF_FAILED(formula->put_Text(CComBSTR(text)));
    return formulas->put_Formula(kind, formula);
}

// A field object of the named section showing source, and its field format.
HRESULT AddFieldObject(ITVOReportDefinition* definition, const wchar_t* sectionName, const wchar_t* name,
                       const Place& place, const wchar_t* source, VoFieldValueTypeEnum type, ITVOFieldObject** field,
                       ITVOFieldFormat** format) {
    // The object is already in its section when its source and type are set. The format comes from
    // the object itself, so a caller's changes to it need no put back.
    CComPtr<ITVOFieldObject> object;
    RETURN_IF_FAILED(AddReportObject(definition, sectionName, CLSID_FieldObject, name, place, &object));
    RETURN_IF_FAILED(object->put_DataSource(CComBSTR(source)));
    RETURN_IF_FAILED(object->put_FieldValueType(type));
    RETURN_IF_FAILED(object->get_FieldFormat(format));
    *field = object.Detach();
    return S_OK;
}

// The field objects of the sample, whose formats hold every typed format: the order's amount,
// date, shipped flag and note in the second detail section, the page number in the page header.
HRESULT AddSampleFieldObjects(ITVOReportDefinition* definition) {
    // The four fields of the detail section stand in one row with gaps of 120: 1440 to 1560, 3720
    // to 3840 and 4560 to 4680. The page number ends at 11520, the section's right edge.
    const Place kAmount{0, 0, 1440, 240}, kDate{1560, 0, 3720, 240}, kShipped{3840, 0, 4560, 240},
        kNote{4680, 0, 11520, 240}, kPage{10080, 60, 11520, 300};

    CComPtr<ITVOFieldObject> amount;
    CComPtr<ITVOFieldFormat> amountFormat;
    RETURN_IF_FAILED(AddFieldObject(definition, L"DetailSection2", L"OrderAmount", kAmount, L"{Orders.Amount}",
                                    voFieldValueTypeCurrency, &amount, &amountFormat));
    // The typed formats hang below the field format; an amount uses the numeric one.
    CComPtr<ITVONumericFieldFormat> numeric;
    RETURN_IF_FAILED(amountFormat->get_NumericFormat(&numeric));
    RETURN_IF_FAILED(numeric->put_CurrencySymbolFormat(voCurrencySymbolTypeFixedSymbol));
    RETURN_IF_FAILED(numeric->put_CurrencySymbol(CComBSTR(L"$")));
    RETURN_IF_FAILED(numeric->put_ThousandSymbol(CComBSTR(L",")));
    RETURN_IF_FAILED(numeric->put_DecimalSymbol(CComBSTR(L".")));
    RETURN_IF_FAILED(numeric->put_NegativeFormat(voNegativeTypeBracketed));
    RETURN_IF_FAILED(numeric->put_ZeroValueString(CComBSTR(L"-")));
    CComPtr<ITVONumericFieldFormatConditionFormulas> numericFormulas;
    RETURN_IF_FAILED(numeric->get_ConditionFormulas(&numericFormulas));
    // The formula gives 0 decimal places for an amount of 20000 and 2 for one of 500; 10000 itself
    // still gets 2.
    RETURN_IF_FAILED(PutFormula(numericFormulas.p, voNumericFieldFormatConditionFormulaTypeNDecimalPlaces,
                                L"If {Orders.Amount} > 10000 Then 0 Else 2"));
    // A new font colour object is created and put on the field, whereas the title has its existing
    // one changed.
    CComPtr<ITVOFontColor> amountColor;
    RETURN_IF_FAILED(Create(CLSID_FontColor, &amountColor));
    RETURN_IF_FAILED(amountColor->put_Color(0x00006400));
    RETURN_IF_FAILED(amount->put_FontColor(amountColor));

    CComPtr<ITVOFieldObject> date;
    CComPtr<ITVOFieldFormat> dateFormat;
    RETURN_IF_FAILED(AddFieldObject(definition, L"DetailSection2", L"OrderDate", kDate, L"{Orders.OrderDate}",
                                    voFieldValueTypeDateTime, &date, &dateFormat));
    // A date and time field uses three formats of the same field format: the date, the time and
    // the one that joins them. Each has its own collection of condition formulas.
    CComPtr<ITVODateFieldFormat> datePart;
    RETURN_IF_FAILED(dateFormat->get_DateFormat(&datePart));
    RETURN_IF_FAILED(datePart->put_SystemDefaultType(voDateSystemDefaultTypeNotUsingDefaults));
    RETURN_IF_FAILED(datePart->put_YearFormat(voYearFormatLongYear));
    RETURN_IF_FAILED(datePart->put_DateOrder(voDateOrderDayMonthYear));
    RETURN_IF_FAILED(datePart->put_DateFirstSeparator(CComBSTR(L".")));
    RETURN_IF_FAILED(datePart->put_DateSecondSeparator(CComBSTR(L".")));
    CComPtr<ITVODateFieldFormatConditionFormulas> dateFormulas;
    RETURN_IF_FAILED(datePart->get_ConditionFormulas(&dateFormulas));
    // The formula answers with a number for the month format: 3 in December and 1 in the other
    // months.
    RETURN_IF_FAILED(PutFormula(dateFormulas.p, voDateFieldFormatConditionFormulaTypeMonthFormat,
                                L"If Month({Orders.OrderDate}) = 12 Then 3 Else 1"));
    CComPtr<ITVOTimeFieldFormat> timePart;
    RETURN_IF_FAILED(dateFormat->get_TimeFormat(&timePart));
    RETURN_IF_FAILED(timePart->put_TimeBase(voTimeBase24Hour));
    RETURN_IF_FAILED(timePart->put_SecondFormat(voSecondFormatNoSecond));
    CComPtr<ITVOTimeFieldFormatConditionFormulas> timeFormulas;
    RETURN_IF_FAILED(timePart->get_ConditionFormulas(&timeFormulas));
    // A formula may be a plain constant, which needs no field at all.
    RETURN_IF_FAILED(PutFormula(timeFormulas.p, voTimeFieldFormatConditionFormulaTypeTimeBase, L"1"));
    CComPtr<ITVODateTimeFieldFormat> dateTimePart;
    RETURN_IF_FAILED(dateFormat->get_DateTimeFormat(&dateTimePart));
    // The separator keeps its own blanks, since the text stands between the date and the time as
    // it is.
    RETURN_IF_FAILED(dateTimePart->put_DateTimeSeparator(CComBSTR(L" at ")));
    CComPtr<ITVODateTimeFieldFormatConditionFormulas> dateTimeFormulas;
    RETURN_IF_FAILED(dateTimePart->get_ConditionFormulas(&dateTimeFormulas));
    // The order depends on the data here: 2 when the ship time is missing, otherwise 0.
    RETURN_IF_FAILED(PutFormula(dateTimeFormulas.p, voDateTimeFieldFormatConditionFormulaTypeDateTimeOrder,
                                L"If IsNull({Orders.ShipTime}) Then 2 Else 0"));

    CComPtr<ITVOFieldObject> shipped;
    CComPtr<ITVOFieldFormat> shippedFormat;
    RETURN_IF_FAILED(AddFieldObject(definition, L"DetailSection2", L"Shipped", kShipped, L"{Orders.Shipped}",
                                    voFieldValueTypeBoolean, &shipped, &shippedFormat));
    CComPtr<ITVOBooleanFieldFormat> boolean;
    RETURN_IF_FAILED(shippedFormat->get_BooleanFormat(&boolean));
    RETURN_IF_FAILED(boolean->put_OutputFormat(voBooleanOutputFormatYesOrNo));
    CComPtr<ITVOBooleanFieldFormatConditionFormulas> booleanFormulas;
    RETURN_IF_FAILED(boolean->get_ConditionFormulas(&booleanFormulas));
    RETURN_IF_FAILED(PutFormula(booleanFormulas.p, voBooleanFieldFormatConditionFormulaTypeOutputFormat, L"3"));
    // Settings shared by the field types are in the common format, next to the typed one of the
    // same field.
    CComPtr<ITVOCommonFieldFormat> common;
    RETURN_IF_FAILED(shippedFormat->get_CommonFormat(&common));
    RETURN_IF_FAILED(common->put_EnableSuppressIfDuplicated(VARIANT_TRUE));
    RETURN_IF_FAILED(common->put_EnableSystemDefault(VARIANT_FALSE));
    CComPtr<ITVOCommonFieldFormatConditionFormulas> commonFormulas;
    RETURN_IF_FAILED(common->get_ConditionFormulas(&commonFormulas));
    // The switch above is set to a fixed value, and the formula under the same setting is false on
    // the first record and true after it.
    RETURN_IF_FAILED(PutFormula(commonFormulas.p, voCommonFieldFormatConditionFormulaTypeSuppressIfDuplicated,
                                L"Not OnFirstRecord"));

    CComPtr<ITVOFieldObject> note;
    CComPtr<ITVOFieldFormat> noteFormat;
    RETURN_IF_FAILED(AddFieldObject(definition, L"DetailSection2", L"OrderNote", kNote, L"{Orders.Note}",
                                    voFieldValueTypeString, &note, &noteFormat));
    CComPtr<ITVOStringFieldFormat> string;
    RETURN_IF_FAILED(noteFormat->get_StringFormat(&string));
    RETURN_IF_FAILED(string->put_MaxNumberOfLines(3));
    RETURN_IF_FAILED(string->put_CharacterSpacing(100));
    RETURN_IF_FAILED(string->put_TextFormat(voTextFormatHTMLText));
    CComPtr<ITVOIndentAndSpacingFormat> indents;
    RETURN_IF_FAILED(string->get_IndentAndSpacingFormat(&indents));
    // A hanging indent: the first line starts at 120 - 120 = 0 and the following lines at 120.
    RETURN_IF_FAILED(indents->put_LeftIndent(120));
    RETURN_IF_FAILED(indents->put_FirstLineIndent(-120));

    CComPtr<ITVOFieldObject> page;
    CComPtr<ITVOFieldFormat> pageFormat;
    // The source is the bare name PageNumber, without the braces that the database fields of the
    // sample have.
    RETURN_IF_FAILED(AddFieldObject(definition, L"PageHeaderSection1", L"PageNumber", kPage, L"PageNumber",
                                    voFieldValueTypeInt32s, &page, &pageFormat));
    CComPtr<ITVONumericFieldFormat> pageNumber;
    RETURN_IF_FAILED(pageFormat->get_NumericFormat(&pageNumber));
    // No decimals, rounding to the unit and no thousands separator keep a page number a plain
    // integer.
    RETURN_IF_FAILED(pageNumber->put_NDecimalPlaces(0));
    RETURN_IF_FAILED(pageNumber->put_RoundingFormat(voRoundingTypeRoundToUnit));
    RETURN_IF_FAILED(pageNumber->put_ThousandsSeparator(VARIANT_FALSE));
    // The alignment belongs to the object's format, not to the field format that AddFieldObject
    // returns.
    CComPtr<ITVOObjectFormat> pageObjectFormat;
    RETURN_IF_FAILED(page->get_Format(&pageObjectFormat));
    return pageObjectFormat->put_HorizontalAlignment(voAlignmentRight);
}

// The document part and the data document that every report carries.
// A paragraph of the elements given, appended to paragraphs; every child it and its elements
// make on first get is made here, so that the sample saves the same after a compare.
HRESULT AddParagraph(ITVOParagraphs* paragraphs, std::initializer_list<ITVOParagraphElement*> elements,
                     ITVOParagraph** out) {
    // The paragraph is filled before it is added to paragraphs, so a failure leaves that
    // collection unchanged. The elements are borrowed pointers; the caller's smart pointers hold
    // them during the call.
    CComPtr<ITVOParagraph> paragraph;
    RETURN_IF_FAILED(Create(CLSID_Paragraph, &paragraph));
    CComPtr<ITVOParagraphElements> items;
    RETURN_IF_FAILED(paragraph->get_ParagraphElements(&items));
    for (ITVOParagraphElement* element : elements) {
        // The pointer is dropped again at once: only the get matters, because it makes the child
        // exist.
        CComPtr<ITVOFontColor> fontColor;
        RETURN_IF_FAILED(element->get_FontColor(&fontColor));
        RETURN_IF_FAILED(items->Add(element));
    }
    // The tab stops and the indents are asked for even where the caller leaves them unchanged, for
    // the same reason as the font colour.
    CComPtr<ITVOTabStops> tabStops;
    RETURN_IF_FAILED(paragraph->get_TabStops(&tabStops));
    CComPtr<ITVOIndentAndSpacingFormat> indent;
    RETURN_IF_FAILED(paragraph->get_IndentAndSpacingFormat(&indent));
    RETURN_IF_FAILED(paragraphs->Add(paragraph));
    *out = paragraph.Detach();
    return S_OK;
}

// If the text cannot be set, *out already holds the element, and the caller's smart pointer
// releases it.
HRESULT NewTextElement(const wchar_t* text, ITVOParagraphTextElement** out) {
    RETURN_IF_FAILED(Create(CLSID_ParagraphTextElement, out));
    return (*out)->put_Text(CComBSTR(text));
}

HRESULT NewFieldElement(const wchar_t* source, ITVOParagraphFieldElement** out) {
    RETURN_IF_FAILED(Create(CLSID_ParagraphFieldElement, out));
    RETURN_IF_FAILED((*out)->put_DataSource(CComBSTR(source)));
    // The field format is got only so that it exists when the element is saved.
    CComPtr<ITVOFieldFormat> format;
    return (*out)->get_FieldFormat(&format);
}

// The text object's paragraphs and text-object format, made here (see AddParagraph).
template <class T>
HRESULT TextPartsOf(T* text, ITVOParagraphs** paragraphs) {
    // A template, because text objects and field heading objects are passed by their own
    // interfaces, and both answer these two calls.
    CComPtr<ITVOTextObjectFormat> format;
    RETURN_IF_FAILED(text->get_TextObjectFormat(&format));
    return text->get_Paragraphs(paragraphs);
}

// The texts of the group headers: the region's heading of three paragraphs mixing text and
// field elements (a tab stop in the second, an indent in the third) and a heading of the amount
// field in the first, and the customer's orders as a subreport linked by customer and region in
// the second.
HRESULT AddSampleTextObjects(ITVOReportDefinition* definition) {
    // The heading and the subreport each fill the height of their section, 300 and 280. The amount
    // heading starts at 7200, clear of the region's heading, which ends at 5760.
    const Place kHeading{0, 0, 5760, 300}, kAmountHeading{7200, 60, 8640, 300}, kSubreport{0, 0, 11520, 280};
    CComPtr<ITVOTextObject> heading;
    RETURN_IF_FAILED(
        AddReportObject(definition, L"GroupHeaderSection1", CLSID_TextObject, L"RegionHeading", kHeading, &heading));
    RETURN_IF_FAILED(heading->put_MaxNumberOfLines(3));
    CComPtr<ITVOParagraphs> paragraphs;
    RETURN_IF_FAILED(TextPartsOf(heading.p, &paragraphs));
    CComPtr<ITVOParagraphTextElement> regionLabel, countLabel, note;
    CComPtr<ITVOParagraphFieldElement> region, count;
    RETURN_IF_FAILED(NewTextElement(L"Region: ", &regionLabel));
    RETURN_IF_FAILED(regionLabel->put_CharacterSpacing(2));
    RETURN_IF_FAILED(NewFieldElement(L"{Orders.Region}", &region));
    RETURN_IF_FAILED(NewTextElement(L"Orders:", &countLabel));
    // The second argument of Count is the group, so the number is that of the region's orders, not
    // of the whole report.
    RETURN_IF_FAILED(NewFieldElement(L"Count({Orders.ID}, {Orders.Region})", &count));
    RETURN_IF_FAILED(NewTextElement(L"by customer", &note));
    CComPtr<ITVOParagraph> first, second, third;
    // The order in the braces is the order in the paragraph: the label first, then the field.
    RETURN_IF_FAILED(AddParagraph(paragraphs, {regionLabel, region}, &first));
    RETURN_IF_FAILED(AddParagraph(paragraphs, {countLabel, count}, &second));
    RETURN_IF_FAILED(AddParagraph(paragraphs, {note}, &third));
    // The colour is changed after the paragraph was added, on the font colour that AddParagraph
    // caused to be made. Only the region's name gets it; its label keeps the default.
    CComPtr<ITVOFontColor> regionColor;
    RETURN_IF_FAILED(region->get_FontColor(&regionColor));
    RETURN_IF_FAILED(regionColor->put_Color(0x00800000));
    CComPtr<ITVOTabStops> tabStops;
    RETURN_IF_FAILED(second->get_TabStops(&tabStops));
    CComPtr<ITVOTabStop> tabStop;
    // A right-aligned stop at 1440, added to the collection that the second paragraph already has.
    RETURN_IF_FAILED(Create(CLSID_TabStop, &tabStop));
    RETURN_IF_FAILED(tabStop->put_XOffset(1440));
    RETURN_IF_FAILED(tabStop->put_Alignment(voAlignmentRight));
    RETURN_IF_FAILED(tabStops->Add(tabStop));
    CComPtr<ITVOIndentAndSpacingFormat> indent;
    RETURN_IF_FAILED(third->get_IndentAndSpacingFormat(&indent));
    RETURN_IF_FAILED(indent->put_LeftIndent(360));
    RETURN_IF_FAILED(third->put_Alignment(voAlignmentJustified));

    CComPtr<ITVOFieldHeadingObject> amountHeading;
    RETURN_IF_FAILED(AddReportObject(definition, L"GroupHeaderSection1", CLSID_FieldHeadingObject, L"AmountHeading",
                                     kAmountHeading, &amountHeading));
    // Refers by name to the field object that AddSampleFieldObjects places in the second detail
    // section; the two names have to stay equal.
    RETURN_IF_FAILED(amountHeading->put_FieldObjectName(CComBSTR(L"OrderAmount")));
    CComPtr<ITVOParagraphs> headingParagraphs;
    RETURN_IF_FAILED(TextPartsOf(amountHeading.p, &headingParagraphs));
    CComPtr<ITVOParagraphTextElement> amountLabel;
    RETURN_IF_FAILED(NewTextElement(L"Amount", &amountLabel));
    CComPtr<ITVOParagraph> amountParagraph;
    RETURN_IF_FAILED(AddParagraph(headingParagraphs, {amountLabel}, &amountParagraph));
    RETURN_IF_FAILED(amountParagraph->put_Alignment(voAlignmentRight));

    CComPtr<ITVOSubreportObject> subreport;
    RETURN_IF_FAILED(AddReportObject(definition, L"GroupHeaderSection2", CLSID_SubreportObject, L"CustomerOrders",
                                     kSubreport, &subreport));
    RETURN_IF_FAILED(subreport->put_SubreportName(CComBSTR(L"CustomerOrders")));
    RETURN_IF_FAILED(subreport->put_SubreportLocation(CComBSTR(L"repository://reports/customer-orders")));
    RETURN_IF_FAILED(subreport->put_EnableOnDemand(VARIANT_TRUE));
    CComPtr<ITVOSubreportLinks> links;
    RETURN_IF_FAILED(subreport->get_SubreportLinks(&links));
    // Each row holds the main report's field, the subreport's field and the parameter name. The
    // region's row has no parameter, so its NULL leaves the name unset.
    const wchar_t* const kLinks[][3] = {{L"{Orders.CustomerID}", L"{Customers.ID}", L"CustomerID"},
                                        {L"{Orders.Region}", L"{Customers.Region}", nullptr}};
    for (const auto& names : kLinks) {
        CComPtr<ITVOSubreportLink> link;
        RETURN_IF_FAILED(Create(CLSID_SubreportLink, &link));
        RETURN_IF_FAILED(link->put_MainReportFieldName(CComBSTR(names[0])));
        RETURN_IF_FAILED(link->put_SubreportFieldName(CComBSTR(names[1])));
        if (names[2]) RETURN_IF_FAILED(link->put_LinkedParameterName(CComBSTR(names[2])));
        RETURN_IF_FAILED(links->Add(link));
    }
    return S_OK;
}

// Shared by the sample and the generated report, so both carry the same version numbers and differ
// in the name.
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

// Wraps a text as a storage object, used below for the chart template and for the picture data of
// the logo. *out is set only when the contents are in place.
HRESULT NewStorage(const wchar_t* contents, ITVOStorageObject** out) {
    CComPtr<ITVOStorageObject> storage;
    RETURN_IF_FAILED(Create(CLSID_StorageObject, &storage));
    RETURN_IF_FAILED(storage->put_Contents(CComBSTR(contents)));
    *out = storage.Detach();
    return S_OK;
}

// The four values are what is cut off at each side, not the edges of what remains.
HRESULT NewCroppedFormat(LONG left, LONG top, LONG right, LONG bottom, ITVOPictureFormat** out) {
    CComPtr<ITVOPictureFormat> format;
    RETURN_IF_FAILED(Create(CLSID_PictureFormat, &format));
    RETURN_IF_FAILED(format->put_LeftCropping(left));
    RETURN_IF_FAILED(format->put_TopCropping(top));
    RETURN_IF_FAILED(format->put_RightCropping(right));
    RETURN_IF_FAILED(format->put_BottomCropping(bottom));
    *out = format.Detach();
    return S_OK;
}

// A field list of database fields of the Orders table.
HRESULT NewFields(std::initializer_list<const wchar_t*> names, ITVOFields** out) {
    // Each name becomes a field of its own, in the order given. The list is handed out only when
    // all of them are in it.
    CComPtr<ITVOFields> fields;
    RETURN_IF_FAILED(Create(CLSID_Fields, &fields));
    for (const wchar_t* name : names) {
        CComPtr<ITVODatabaseField> field;
        RETURN_IF_FAILED(Create(CLSID_DatabaseField, &field));
        RETURN_IF_FAILED(field->put_Name(CComBSTR(name)));
        RETURN_IF_FAILED(field->put_TableName(CComBSTR(L"Orders")));
        RETURN_IF_FAILED(fields->Add(field));
    }
    *out = fields.Detach();
    return S_OK;
}

// A chart style of type with a title, a legend at the bottom and a coloured title font.
HRESULT StyleChart(ITVOChartObject* chart, VoChartStyleTypeEnum type, int subtype, const wchar_t* title,
                   OLE_COLOR titleColor) {
    // The style is taken from the chart and changed in place. Both sample charts go through here
    // and differ only in type, subtype, title and title colour.
    CComPtr<ITVOChartStyle> style;
    RETURN_IF_FAILED(chart->get_ChartStyle(&style));
    RETURN_IF_FAILED(style->put_Type(type));
    CComPtr<ITVOChartStyleInternal> members;
    // Most settings sit on a second interface of the same style object, so a query is enough and
    // nothing has to be put back.
    RETURN_IF_FAILED(style->QueryInterface(IID_ITVOChartStyleInternal, reinterpret_cast<void**>(&members)));
    // The subtype is an int because each chart type has its own enumeration of subtypes; the
    // caller must choose one that belongs to type.
    RETURN_IF_FAILED(members->put_Subtype(subtype));
    RETURN_IF_FAILED(members->put_LegendPosition(voLegendPositionBottomCenter));
    RETURN_IF_FAILED(members->put_AxisYGridLine(voGridTypeBoth));
    RETURN_IF_FAILED(members->put_YNumberFormat(voNumberFormatCurrencyNoDecimal));
    // The automatic range is switched off together with setting a maximum, so that the fixed
    // 250000 applies.
    RETURN_IF_FAILED(members->put_YAutoRange(VARIANT_FALSE));
    RETURN_IF_FAILED(members->put_YMaxValue(250000.0));
    RETURN_IF_FAILED(members->put_ChartDataPoint(voChartDataPointShowValue));
    RETURN_IF_FAILED(members->put_ViewingAngle(voViewingAngleBirdsEyeView));
    CComPtr<ITVOChartTextOptions> texts;
    RETURN_IF_FAILED(style->get_TextOptions(&texts));
    RETURN_IF_FAILED(texts->put_Title(CComBSTR(title)));
    RETURN_IF_FAILED(texts->put_DataTitle(CComBSTR(L"Amount")));
    CComPtr<ITVOFontColor> titleFont;
    RETURN_IF_FAILED(texts->get_TitleFont(&titleFont));
    return titleFont->put_Color(titleColor);
}

// The cross-tab and the two charts of each region in its group footer; the company logo and the
// sales person's photo in the page footer.
HRESULT AddSampleGraphics(ITVOReportDefinition* definition) {
    // The cross-tab takes the left half, 0 to 5760, down to 1740. The share chart starts below it
    // at 1800, and the sales chart fills the right half. Both charts measure 5760 by 2880.
    CComPtr<ITVOCrossTabObject> crossTab;
    RETURN_IF_FAILED(AddReportObject(definition, L"GroupFooterSection1", CLSID_CrossTabObject, L"RegionCrossTab",
                                     Place{0, 300, 5760, 1740}, &crossTab));
    CComPtr<ITVOCrossTabFormat> crossTabFormat;
    RETURN_IF_FAILED(crossTab->get_CrossTabFormat(&crossTabFormat));
    CComPtr<ITVOCrossTabStyle> crossTabStyle;
    RETURN_IF_FAILED(crossTabFormat->get_CrossTabStyle(&crossTabStyle));
    RETURN_IF_FAILED(crossTabStyle->put_EnableShowGrid(VARIANT_TRUE));
    RETURN_IF_FAILED(crossTabStyle->put_RowGrandTotalColor(0x00E0E0E0));

    CComPtr<ITVOChartObject> groupChart;
    RETURN_IF_FAILED(AddReportObject(definition, L"GroupFooterSection1", CLSID_ChartObject, L"RegionSalesChart",
                                     Place{5760, 300, 11520, 3180}, &groupChart));
    RETURN_IF_FAILED(groupChart->put_ChartReportArea(voAreaSectionKindGroupFooter));
    RETURN_IF_FAILED(groupChart->put_ChartGroupIndex(1));
    CComPtr<ITVOChartDefinition> groupData;
    // The first chart keeps the definition it came with, which is filled here with one field to
    // group by and one field of values.
    RETURN_IF_FAILED(groupChart->get_ChartDefinition(&groupData));
    RETURN_IF_FAILED(groupData->put_ChartType(voChartTypeGroup));
    CComPtr<ITVOFields> conditions, values;
    RETURN_IF_FAILED(NewFields({L"Region"}, &conditions));
    RETURN_IF_FAILED(groupData->put_ConditionFields(conditions));
    RETURN_IF_FAILED(NewFields({L"Amount"}, &values));
    RETURN_IF_FAILED(groupData->put_DataFields(values));
    RETURN_IF_FAILED(StyleChart(groupChart, voChartStyleTypeBar, voBarChartStyleSubtypeStacked, L"Sales by region",
                                0x00800000));
    // The style is fetched a second time because StyleChart does not hand it out, and only this
    // chart gets a template.
    CComPtr<ITVOChartStyle> groupStyle;
    RETURN_IF_FAILED(groupChart->get_ChartStyle(&groupStyle));
    CComPtr<ITVOChartStyleInternal> groupMembers;
    RETURN_IF_FAILED(groupStyle->QueryInterface(IID_ITVOChartStyleInternal, reinterpret_cast<void**>(&groupMembers)));
    CComPtr<ITVOStorageObject> chartTemplate;
    RETURN_IF_FAILED(NewStorage(L"corporate-bars", &chartTemplate));
    RETURN_IF_FAILED(groupMembers->put_Template(chartTemplate));

    CComPtr<ITVOChartObject> crossTabChart;
    RETURN_IF_FAILED(AddReportObject(definition, L"GroupFooterSection1", CLSID_ChartObject, L"RegionShareChart",
                                     Place{0, 1800, 5760, 4680}, &crossTabChart));
    CComPtr<ITVOCrossTabChartDefinition> crossTabData;
    // A chart on a cross-tab needs a definition of another class, so a new one replaces the
    // chart's own.
    RETURN_IF_FAILED(Create(CLSID_CrossTabChartDefinition, &crossTabData));
    RETURN_IF_FAILED(crossTabData->put_ChartType(voChartTypeCrossTab));
    // The link to the cross-tab is its object name only; renaming RegionCrossTab above means
    // changing it here too.
    RETURN_IF_FAILED(crossTabData->put_CrossTabObjectName(CComBSTR(L"RegionCrossTab")));
    RETURN_IF_FAILED(crossTabData->put_CrossTabChartOrientation(voCrossTabChartOrientationBothRows));
    RETURN_IF_FAILED(crossTabData->put_SummaryFieldIndex(0));
    RETURN_IF_FAILED(crossTabChart->put_ChartDefinition(crossTabData));
    RETURN_IF_FAILED(StyleChart(crossTabChart, voChartStyleTypePie, voPieChartStyleSubtypeFaked3DRegular,
                                L"Share of the region", 0x00008000));

    CComPtr<ITVOPictureObject> logo;
    RETURN_IF_FAILED(AddReportObject(definition, L"PageFooterSection1", CLSID_PictureObject, L"CompanyLogo",
                                     Place{0, 0, 1440, 360}, &logo));
    CComPtr<ITVOPictureFormat> logoFormat;
    // The cropping explains the placed size: 1560 - 60 - 60 = 1440 wide and 420 - 30 - 30 = 360
    // high, the size given to AddReportObject.
    RETURN_IF_FAILED(NewCroppedFormat(60, 30, 60, 30, &logoFormat));
    RETURN_IF_FAILED(logo->put_PictureFormat(logoFormat));
    RETURN_IF_FAILED(logo->put_OriginalWidth(1560));
    RETURN_IF_FAILED(logo->put_OriginalHeight(420));
    RETURN_IF_FAILED(logo->put_PictureType(voPictureTypeBitmap));
    CComPtr<ITVOStorageObject> logoData;
    RETURN_IF_FAILED(NewStorage(L"BM:company-logo", &logoData));
    RETURN_IF_FAILED(logo->put_PictureData(logoData));
    RETURN_IF_FAILED(logo->put_GraphicLocation(CComBSTR(L"images/logo.bmp")));
    // The logo supplies the formula object, so it is filled in place. For the region North its
    // text evaluates to images/North.bmp, next to the fixed location images/logo.bmp.
    CComPtr<ITVOConditionFormula> location;
    RETURN_IF_FAILED(logo->get_GraphicLocationFormula(&location));
    RETURN_IF_FAILED(location->put_Syntax(voFormulaSyntaxVireo));
    RETURN_IF_FAILED(location->put_Text(CComBSTR(L"\"images/\" & {Orders.Region} & \".bmp\"")));

    CComPtr<ITVOBlobFieldObject> photo;
    RETURN_IF_FAILED(AddReportObject(definition, L"PageFooterSection1", CLSID_BlobFieldObject, L"SalesPersonPhoto",
                                     Place{10080, 0, 10560, 360}, &photo));
    RETURN_IF_FAILED(photo->put_DataSourceName(CComBSTR(L"{Employees.Photo}")));
    RETURN_IF_FAILED(photo->put_OriginalWidth(960));
    RETURN_IF_FAILED(photo->put_OriginalHeight(1280));
    CComPtr<ITVOPictureFormat> photoFormat;
    // Cropped at the bottom alone: 1280 - 320 leaves a height of 960, equal to the width.
    RETURN_IF_FAILED(NewCroppedFormat(0, 0, 0, 320, &photoFormat));
    return photo->put_PictureFormat(photoFormat);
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
    // The document is built in a local pointer, so a failure at any later step releases it and
    // leaves *out NULL.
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

    // An OLE_COLOR holds blue, green and red from the high byte to the low one: 0x00F0E0D0 has
    // blue F0, green E0 and red D0, which makes it a pale blue.
    const OLE_COLOR kWhite = 0x00FFFFFF, kNone = 0xFFFFFFFF, kPaleBlue = 0x00F0E0D0, kPaleGrey = 0x00EEEEEE;
    // One area and its sections in order; the table below is the whole outline of the sample.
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
    // The section code runs on through all areas: the report header's section gets 0,
    // DetailSection1 gets 4 and the report footer's section gets 9.
    LONG code = 0;
    for (const AreaPlan& plan : kAreas) {
        CComPtr<ITVOArea> area;
        RETURN_IF_FAILED(AddArea(areas, plan.kind, plan.name, &area));
        // The increment inside the macro is sound because the macro evaluates its argument once.
        for (const SectionPlan& section : plan.sections) RETURN_IF_FAILED(AddSection(area, plan.kind, code++, section));
    }
    // These four come after the loop, as they look sections up by the names in the table above.
    RETURN_IF_FAILED(AddSampleObjects(definition));
    RETURN_IF_FAILED(AddSampleGraphics(definition));
    RETURN_IF_FAILED(AddSampleFieldObjects(definition));
    RETURN_IF_FAILED(AddSampleTextObjects(definition));
    // Each region starts on a new page, but for the first.
    CComPtr<ITVOArea> groupHeader;
    RETURN_IF_FAILED(definition->get_GroupHeaderArea(0, &groupHeader));
    // The call can succeed without giving an area; the page break is then left out and the build
    // goes on.
    if (groupHeader) {
        CComPtr<ITVOAreaFormat> format;
        RETURN_IF_FAILED(groupHeader->get_Format(&format));
        RETURN_IF_FAILED(format->put_EnableNewPageBefore(VARIANT_TRUE));
        CComPtr<ITVOSectionAreaFormatConditionFormulas> formulas;
        RETURN_IF_FAILED(format->get_ConditionFormulas(&formulas));
        // The fixed setting asks for a new page, and the formula is false on the first record,
        // which keeps the report from starting with a break.
        RETURN_IF_FAILED(AddFormula(formulas, voSectionAreaConditionFormulaTypeEnableNewPageBefore, L"Not OnFirstRecord"));
    }

    CComPtr<ITVOReportOptions> options;
    RETURN_IF_FAILED(document->get_ReportOptions(&options));
    RETURN_IF_FAILED(options->put_PreferredView(voReportDocumentReportView));
    RETURN_IF_FAILED(options->put_EnableSaveDataWithReport(VARIANT_FALSE));
    RETURN_IF_FAILED(options->put_MaxNumOfRecords(50000));
    // Names a section of the table above, so the two names must be changed together.
    RETURN_IF_FAILED(options->put_InitialReportPartName(CComBSTR(L"GroupHeaderSection1")));

    CComPtr<ITVOPrintOptions> print;
    RETURN_IF_FAILED(document->get_PrintOptions(&print));
    RETURN_IF_FAILED(print->put_PaperOrientation(voPaperOrientationLandscape));
    RETURN_IF_FAILED(print->put_PaperSize(voPaperSizePaperA4));
    RETURN_IF_FAILED(print->put_PrinterName(CComBSTR(L"Office Printer")));
    // The margins are a new object that is put on the print options once all four sides are set.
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
    // Without this check a count of 0 would still build the areas, all of them empty.
    if (sectionCount < 1) return E_INVALIDARG;
    CComPtr<ITVOAreas> areas;
    RETURN_IF_FAILED(definition->get_Areas(&areas));

    // Report and page header, the group headers, detail, the group footers, page and report footer.
    const int groups = sectionCount / 16 + 1;
    // For 40 sections there are 40 / 16 + 1 = 3 groups, so the layout has 2 + 3 + 1 + 3 + 2 = 11
    // areas. The footers are numbered downwards, so that the innermost group closes first.
    std::vector<std::pair<VoAreaSectionKindEnum, std::wstring>> layout;
    layout.push_back({voAreaSectionKindReportHeader, L"ReportHeaderArea"});
    layout.push_back({voAreaSectionKindPageHeader, L"PageHeaderArea"});
    for (int g = 0; g < groups; ++g) layout.push_back({voAreaSectionKindGroupHeader, L"GroupHeaderArea" + std::to_wstring(g + 1)});
    layout.push_back({voAreaSectionKindDetail, L"DetailArea"});
    for (int g = groups; g > 0; --g) layout.push_back({voAreaSectionKindGroupFooter, L"GroupFooterArea" + std::to_wstring(g)});
    layout.push_back({voAreaSectionKindPageFooter, L"PageFooterArea"});
    layout.push_back({voAreaSectionKindReportFooter, L"ReportFooterArea"});

    // Every area is made before the first section. A single section still gets 7 areas, 6 of them
    // empty. The pointers are kept, in the order of layout, so that a section reaches its area by
    // index.
    std::vector<CComPtr<ITVOArea>> made(layout.size());
    for (size_t i = 0; i < layout.size(); ++i) RETURN_IF_FAILED(AddArea(areas, layout[i].first, layout[i].second, &made[i]));
    for (int s = 0; s < sectionCount; ++s) {
        // Sections are dealt out in turn: with 11 areas, s = 10 goes to the report footer and s =
        // 11 to the report header again.
        size_t a = size_t(s) % layout.size();
        // Names count from 1 and are unique across the areas. The name and the formula are held in
        // variables because the plan keeps only pointers to their characters.
        std::wstring name = L"Section" + std::to_wstring(s + 1);
        std::wstring formula = L"{Orders.Amount} < " + std::to_wstring(s * 10);
        // The values vary with s in a fixed way, so equal counts give equal layouts. For s = 15
        // the height is 240 + 1 * 20 = 260, the section is suppressed and has the class "band",
        // and as 15 is odd it has no formula. Heights run from 240 to 360.
        SectionPlan plan{name.c_str(), 240 + s % 7 * 20, OLE_COLOR(0x00FFFFFF - s), s % 5 == 0, s % 3 == 0 ? L"band" : nullptr,
                         s % 2 == 0 ? formula.c_str() : nullptr};
        // The section code is the order of creation, so neighbouring codes lie in different areas.
        RETURN_IF_FAILED(AddSection(made[a], layout[a].first, s, plan));
    }
    return S_OK;
}

HRESULT BuildGeneratedReport(int sectionCount, ITVOReportDocument** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The same check as in BuildGeneratedLayout, made here before a document is created for
    // nothing.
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
    // Walks the list for the first item of the wanted format and asks its options for the
    // interface I. A format that is not in the list gives E_INVALIDARG, and options that lack the
    // interface give the failure of the query.
    LONG count = 0;
    RETURN_IF_FAILED(list->get_Count(&count));
    for (LONG i = 0; i < count; ++i) {
        CComPtr<ITVOExportOptions> item;
        // Starts at a value outside the formats asked for here, so an item cannot match by a
        // leftover value.
        VoReportExportFormatEnum type = VoReportExportFormatEnum(-1);
        // An item that cannot be read is passed over like one of another format, so it does not
        // hide a later match.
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
    // The call takes the address of a list pointer. target names the list just created, so that
    // this list is filled, and it holds no reference of its own.
    ITVOExportOptionsList* target = list;
    RETURN_IF_FAILED(list->createSupportedExportFormats(&target));
    CComPtr<ITVOPDFExportFormatOptions> pdf;
    RETURN_IF_FAILED(FormatOptionsOf(list.p, voReportExportFormatPDF, &pdf));
    // The page range is on another interface of the PDF options, so it is set through a query on
    // the same object.
    CComQIPtr<ITVOPageBasedExportFormatOptions> pages(pdf);
    if (!pages) return E_NOINTERFACE;
    // Selects the pages 2 to 5. This and the other changes act on the items inside the list, so
    // nothing is added back to it.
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

// A NULL argument gives E_POINTER and leaves *equal as it was.
HRESULT ExportOptionsListsEqual(ITVOExportOptionsList* a, ITVOExportOptionsList* b, bool* equal) {
    return ObjectsEqual(a, b, equal);
}

// *equal is false both for different documents and for a failed comparison, so the HRESULT has to
// be checked to tell them apart.
HRESULT DocumentsEqual(ITVOReportDocument* a, ITVOReportDocument* b, bool* equal) { return ObjectsEqual(a, b, equal); }

}  // namespace tabulon_client
