#include "kopelmpagesettings.h"

#include "copyorcompare.h"
#include "enum_tag_maps.h"
#include "objectmap.h"
#include "xml_dom_objects.h"
#include "xml_dom_values.h"
#include "xml_names.h"

// The content sizes are carried by a copy, so that a clone holds what its source holds, but
// take no part in a compare: settings that differ only in content size are equal.
HRESULT CKOPelmPageSettings::CopyOrCompare(ITVOPelmPageSettings* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                                           int mode) {
    using I = ITVOPelmPageSettings;
    CopyOrCompareMembers<I> members(other, deep, equal, mode, KO_HERE);
    members.Object(m_spPageMargins.p, &I::get_PageMargins, &I::put_PageMargins);
    members.Value(m_PaperOrientation, &I::get_PaperOrientation, &I::put_PaperOrientation);
    members.Value(m_PaperSize, &I::get_PaperSize, &I::put_PaperSize);
    members.Value(m_PaperSource, &I::get_PaperSource, &I::put_PaperSource);
    if (members.Copying()) {
        members.Value(m_PageContentWidth, &I::get_PageContentWidth, &I::put_PageContentWidth);
        members.Value(m_PageContentHeight, &I::get_PageContentHeight, &I::put_PageContentHeight);
    }
    return members.Result();
}

// A missing or unknown paper tag keeps the current value.
void CKOPelmPageSettings::ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context) {
    using namespace _xml_util;
    const CEnumXmlTag& orientationTags = CPaperOrientationEnumTagMap::Instance();
    const CEnumXmlTag& sizeTags = CPaperSizeEnumTagMap::Instance();
    const CEnumXmlTag& sourceTags = CPaperSourceEnumTagMap::Instance();
    if (load) {
        ReadObjectMember(element, L"PageMargins", context, m_spPageMargins);
        ReadChild(element, L"PaperOrientation", &m_PaperOrientation, AsTag{orientationTags});
        ReadChild(element, L"PaperSize", &m_PaperSize, AsTag{sizeTags});
        ReadChild(element, L"PaperSource", &m_PaperSource, AsTag{sourceTags});
        return;
    }
    WriteVersionAttribute(element, context, kCurrentVersion);
    WriteObjectChild(element, L"PageMargins", m_spPageMargins, context);
    WriteChild(element, L"PaperOrientation", m_PaperOrientation, AsTag{orientationTags}, context);
    WriteChild(element, L"PaperSize", m_PaperSize, AsTag{sizeTags}, context);
    WriteChild(element, L"PaperSource", m_PaperSource, AsTag{sourceTags}, context);
}

TABULON_OBJECT_ENTRY(PelmPageSettings, CKOPelmPageSettings);
