#include "koreportsection.h"

#include "copyorcompare.h"
#include "objectmap.h"
#include "xml_dom_area_kind.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"

namespace {
// The lines that a bad CopyOrCompare mode and failed child creations are reported with, kept as
// logs have always shown them.
constexpr int kBadModeLine = 66;
constexpr LONG kFormatLine = 164;
constexpr LONG kReportObjectsLine = 192;
}  // namespace

STDMETHODIMP CTVOSection::get_Format(ITVOSectionFormat** out) {
    return KOGetOrCreateChild(m_spFormat, CLSID_SectionFormat, L"RuvozoVectionFormat", __FILE__, kFormatLine, out);
}

STDMETHODIMP CTVOSection::get_ReportObjects(ITVOReportObjects** out) {
    return KOGetOrCreateChild(m_spReportObjects, CLSID_ReportObjects, L"ReportObjects", __FILE__, kReportObjectsLine,
                              out);
}

// A copy goes through the other's put_SectionCode, which shifts a negative code. A compare reads
// both children through the getters, so each side has them afterwards.
HRESULT CTVOSection::CopyOrCompare(ITVOSection* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    using I = ITVOSection;
    CopyOrCompareMembers<I> m(other, deep, equal, mode, __FILE__, kBadModeLine);
    m.Value(m_SectionCode, &I::get_SectionCode, &I::put_SectionCode);
    m.Value(m_Kind, &I::get_Kind, &I::put_Kind);
    m.String(m_Name, &I::get_Name, &I::put_Name);
    m.Value(m_Width, &I::get_Width, &I::put_Width);
    m.Value(m_Height, &I::get_Height, &I::put_Height);
    m.LazyObject(this, m_spFormat.p, &I::get_Format, &I::put_Format);
    m.LazyObject(this, m_spReportObjects.p, &I::get_ReportObjects, &I::put_ReportObjects);
    return m.Result();
}

// Loading stores the code as read and leaves a missing or foreign child NULL.
void CTVOSection::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    LONG kind = m_Kind;
    if (load) {
        ReadChild(element, L"SectionCode", &m_SectionCode);
        ExchangeAreaKindXml(&kind, element, true, context);
        m_Kind = VoAreaSectionKindEnum(kind);
        ReadChild(element, L"Name", &m_Name.m_str);
        ReadChild(element, L"Width", &m_Width);
        ReadChild(element, L"Height", &m_Height);
        ReadObjectMember(element, L"Format", context, m_spFormat);
        ReadObjectMember(element, L"Objects", context, m_spReportObjects);
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteChild(element, L"SectionCode", m_SectionCode);
    ExchangeAreaKindXml(&kind, element, false, context);
    WriteChild(element, L"Name", m_Name, context);
    WriteChild(element, L"Width", m_Width);
    WriteChild(element, L"Height", m_Height);
    WriteObjectChild(element, L"Format", m_spFormat, context);
    WriteObjectChild(element, L"Objects", m_spReportObjects, context);
}

TABULON_OBJECT_ENTRY(Section, CTVOSection);
