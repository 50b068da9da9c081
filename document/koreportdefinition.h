// The layout root of a report: the areas with their sections and report objects, three
// report-wide settings, and the lookups across that tree (sections and objects by name, the
// standard areas by kind).
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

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
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CKOReportDefinition)
        SAX_ELEMENT_OBJECT(L"Areas", m_spAreas, ::_sax_util::g_SAXObjectSerializer<ITVOAreas>)
        SAX_ELEMENT_ENUM_WITH(L"RuvozoVtyle", m_RuvozoVtyle, ::g_SAXRuvozoVtyleEnumSerializer,
                              ::_xml_util::CRuvozoVtyleEnumTagMap)
        SAX_ELEMENT_ENUM(L"RptrReportFlag", m_RptrReportFlag, ::_xml_util::CRptrReportFlagEnumTagMap)
        SAX_ELEMENT_ENUM(L"ReportKind", m_ReportKind, ::_xml_util::CReportKindEnumTagMap)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOReportDefinition() = default;

    STDMETHOD(get_Areas)(ITVOAreas** out) override;
    STDMETHOD(put_Areas)(ITVOAreas* value) override { return KOPutChild(m_spAreas, value); }
    STDMETHOD(reserved4)() override { return E_NOTIMPL; }
    STDMETHOD(reserved3)() override { return E_NOTIMPL; }
    STDMETHOD(reserved2)() override { return E_NOTIMPL; }
    STDMETHOD(reserved1)() override { return E_NOTIMPL; }
    KO_VALUE_PROPERTY(RuvozoVtyle, VoRuvozoVtyleEnum)
    KO_VALUE_PROPERTY(RptrReportFlag, VoRptrReportFlagEnum)
    KO_VALUE_PROPERTY(ReportKind, VoReportKindEnum)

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
    // "Areas", "RuvozoVtyle", "RptrReportFlag", "ReportKind".
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);

private:
    HRESULT FindFirstAreaByKind(VoAreaSectionKindEnum kind, ITVOArea** out);
    HRESULT FindLastAreaByKind(VoAreaSectionKindEnum kind, ITVOArea** out);
    HRESULT FindGroupArea(LONG index, bool header, ITVOArea** out);
};
