#include "koreportsectionformat.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "condition_formula_member.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"
#include "xml_names.h"

namespace {
// The line that reports of a bad CopyOrCompare mode have always named for this class.
constexpr int kBadModeLine = 63;
}  // namespace

// Copy and compare take the members in one order; the condition formulas come next to last.
HRESULT CTVOSectionFormat::CopyOrCompare(ITVOSectionFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    using I = ITVOSectionFormat;
    CopyOrCompareMembers<I> members(other, deep, equal, mode, __FILE__, kBadModeLine);
    members.String(m_CssClass, &I::get_CssClass, &I::put_CssClass);
    members.Value(m_BackgroundColor, &I::get_BackgroundColor, &I::put_BackgroundColor);
    members.Flag(m_EnableSuppress, &I::get_EnableSuppress, &I::put_EnableSuppress);
    members.Flag(m_EnableNewPageAfter, &I::get_EnableNewPageAfter, &I::put_EnableNewPageAfter);
    members.Flag(m_EnableNewPageBefore, &I::get_EnableNewPageBefore, &I::put_EnableNewPageBefore);
    members.Flag(m_EnableKeepTogether, &I::get_EnableKeepTogether, &I::put_EnableKeepTogether);
    members.Flag(m_EnablePrintAtBottomOfPage, &I::get_EnablePrintAtBottomOfPage, &I::put_EnablePrintAtBottomOfPage);
    members.Flag(m_EnableResetPageNumberAfter, &I::get_EnableResetPageNumberAfter,
                 &I::put_EnableResetPageNumberAfter);
    members.Flag(m_EnableSuppressIfBlank, &I::get_EnableSuppressIfBlank, &I::put_EnableSuppressIfBlank);
    members.Flag(m_EnableUnderlaySection, &I::get_EnableUnderlaySection, &I::put_EnableUnderlaySection);
    ConditionFormulasMember(members, this, m_spConditionFormulas, &I::get_ConditionFormulas,
                                 &I::put_ConditionFormulas);
    members.Value(m_PageOrientation, &I::get_PageOrientation, &I::put_PageOrientation);
    return members.Result();
}

// Loading sets every member: a missing element loads false, 0 or an empty class name, and the
// orientation keeps its value for a missing text or one that is no tag.
void CTVOSectionFormat::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    const CEnumXmlTag& orientationTags = CPaperOrientationEnumTagMap::Instance();
    struct Flag {
        const wchar_t* name;
        bool* member;
    };
    const Flag flags[] = {
        {L"Suppress", &m_EnableSuppress},
        {L"NewPageAfter", &m_EnableNewPageAfter},
        {L"NewPageBefore", &m_EnableNewPageBefore},
        {L"KeepTogether", &m_EnableKeepTogether},
        {L"PrintAtBottomOfPage", &m_EnablePrintAtBottomOfPage},
        {L"ResetPageNumberAfter", &m_EnableResetPageNumberAfter},
        {L"SuppressIfBlank", &m_EnableSuppressIfBlank},
        {L"UnderlaySection", &m_EnableUnderlaySection},
    };
    if (load) {
        ReadBstrChild(element, L"CssClass", &m_CssClass.m_str);
        LONG color = LONG(m_BackgroundColor);
        ReadLongChild(element, L"BackColor", &color);
        m_BackgroundColor = OLE_COLOR(color);
        for (const Flag& f : flags) ReadBoolChild(element, f.name, f.member);
        ReadObjectMember(element, L"ConditionFormulas", context, m_spConditionFormulas);
        ReadEnumChild(element, L"PageOrientation", orientationTags, &m_PageOrientation);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteBstrChild(element, L"CssClass", m_CssClass, context);
    WriteLongChild(element, L"BackColor", LONG(m_BackgroundColor));
    for (const Flag& f : flags) WriteBoolChild(element, f.name, *f.member);
    ITVOSectionAreaFormatConditionFormulas* formulas = m_spConditionFormulas;
    WriteObjectChild(element, L"ConditionFormulas", HoldsConditionFormulas(formulas) ? formulas : nullptr,
                     context);
    WriteEnumChild(element, L"PageOrientation", orientationTags, m_PageOrientation, context);
}

TABULON_OBJECT_ENTRY(SectionFormat, CTVOSectionFormat);
