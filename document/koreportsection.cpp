/*
 * Creates a section's format and report objects on first request, runs copies and compares over
 * the member table declared in the header, and moves the kind to and from its DOM elements.
 */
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
    return KOGetOrCreateChild(m_spFormat, CLSID_SectionFormat, L"RuvozoVectionFormat", KO_AT(kFormatLine), out);
}

STDMETHODIMP CTVOSection::get_ReportObjects(ITVOReportObjects** out) {
    return KOGetOrCreateChild(m_spReportObjects, CLSID_ReportObjects, L"ReportObjects", KO_AT(kReportObjectsLine),
                              out);
}

HRESULT CTVOSection::CopyOrCompare(ITVOSection* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) {
    return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
}

void CTVOSection::ExchangeKindXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    // The exchange works on a LONG, so the kind passes through a local. It starts from m_Kind, so
    // a save has the value to write and a load that leaves the local alone keeps the old kind.
    LONG kind = m_Kind;
    _xml_util::ExchangeAreaKindXml(&kind, element, load, context);
    m_Kind = VoAreaSectionKindEnum(kind);
}

TABULON_OBJECT_ENTRY(Section, CTVOSection);
