// The layout root of a report: the areas with their sections and report objects, three
// report-wide settings, and the lookups across that tree (sections and objects by name, the
// standard areas by kind).
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

namespace ko_kinds {
// The report style: written as the tag of its low byte (the default tag for a byte without
// one), followed by ",WithChart" for bit 0x100, and read as a flag list; a missing child reads
// as an empty text and so, like a text without a tag, as no style (255).
struct ReportStyle : TagList<_xml_util::CRuvozoVtyleEnumTagMap> {
    template <class M>
    static void Save(const M& m, IXMLDOMElement* e, const wchar_t* name, unsigned, PersistenceContext* context) {
        ATL::CComBSTR style;
        style.Attach(::SAXReportStyleTags::ValueToTag(&_xml_util::CRuvozoVtyleEnumTagMap::Instance(), LONG(m)));
        WriteChild(e, name, style.m_str, context);
    }
    template <class B, class M>
    static void Sax(B& b, const wchar_t* name, const M* m) {
        const CEnumXmlTag* map = &_xml_util::CRuvozoVtyleEnumTagMap::Instance();
        b.Entry(name, m, ::g_SAXRuvozoVtyleEnumSerializer, map, map);
    }
};
}  // namespace ko_kinds

struct CKOReportDefinitionProperties {
    ATL::CComPtr<ITVOAreas> m_spAreas;
    // Low byte: the style; bit 0x100: with chart.
    VoRuvozoVtyleEnum m_RuvozoVtyle = voRuvozoVtyleNone;
    VoRptrReportFlagEnum m_RptrReportFlag = voRptrReportFlagFalse;
    VoReportKindEnum m_ReportKind = voReportKindColumnarReport;
};

class CKOReportDefinition
    : public Cloneable<CKOReportDefinition,
                       ATL::IDispatchImpl<ITVOReportDefinition, &IID_ITVOReportDefinition,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOReportDefinition>,
      public IVOSAXEventHandlerImpl<CKOReportDefinition>,
      public IVOXmlSerializeImpl<CKOReportDefinition>,
      public _xml_util::ISXmlSerializableImpl<CKOReportDefinition>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOReportDefinition, &CLSID_ReportDefinition>,
      public CKOReportDefinitionProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ReportDefinition)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOReportDefinition)
        COM_INTERFACE_ENTRY(ITVOReportDefinition)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // A missing or foreign "Areas" leaves the collection NULL. A copy passes the areas as held
    // (their clone when deep); a compare reads both sides' areas through the getters, so each
    // side has a collection afterwards. "RptrReportFlag" and "ReportKind" read 0 for a text that
    // is no tag.
    BEGIN_KO_MEMBERS(CKOReportDefinition, ITVOReportDefinition)
        KO_LAZY_OBJECT_ROW(Areas, ITVOAreas, L"Areas")
        KO_VALUE(RuvozoVtyle, VoRuvozoVtyleEnum, ::ko_kinds::ReportStyle, L"RuvozoVtyle")
        KO_ENUM(RptrReportFlag, VoRptrReportFlagEnum, ::_xml_util::CRptrReportFlagEnumTagMap, L"RptrReportFlag")
        KO_ENUM(ReportKind, VoReportKindEnum, ::_xml_util::CReportKindEnumTagMap, L"ReportKind")
    END_KO_MEMBERS()

    virtual ~CKOReportDefinition() = default;

    STDMETHOD(get_Areas)(ITVOAreas** out) override;
    STDMETHOD(put_Areas)(ITVOAreas* value) override { return KOPutChild(m_spAreas, value); }
    STDMETHOD(reserved4)() override { return E_NOTIMPL; }
    STDMETHOD(reserved3)() override { return E_NOTIMPL; }
    STDMETHOD(reserved2)() override { return E_NOTIMPL; }
    STDMETHOD(reserved1)() override { return E_NOTIMPL; }

    // Case-insensitive; a section or object without a name is never found. Neither creates the
    // areas, but both leave the collections they pass created.
    STDMETHOD(FindSectionByName)(BSTR name, ITVOSection** out) override;
    STDMETHOD(FindObjectByName)(BSTR name, ITVOReportObject** out) override;

    // The area getters look at the areas as they are and never create the collection.
    STDMETHOD(get_ReportHeaderArea)(ITVOArea** out) override;
    STDMETHOD(get_ReportFooterArea)(ITVOArea** out) override;
    STDMETHOD(get_PageHeaderArea)(ITVOArea** out) override;
    STDMETHOD(get_PageFooterArea)(ITVOArea** out) override;
    STDMETHOD(get_DetailArea)(ITVOArea** out) override;
    // The index-th group header counted from the front, the index-th footer from the back, so
    // that one index names both ends of a group level.
    STDMETHOD(get_GroupHeaderArea)(LONG index, ITVOArea** out) override;
    STDMETHOD(get_GroupFooterArea)(LONG index, ITVOArea** out) override;

    HRESULT CopyOrCompare(ITVOReportDefinition* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;

private:
    HRESULT FindFirstAreaByKind(VoAreaSectionKindEnum kind, ITVOArea** out);
    HRESULT FindLastAreaByKind(VoAreaSectionKindEnum kind, ITVOArea** out);
    HRESULT FindGroupArea(LONG index, bool header, ITVOArea** out);
};
