// One interactive sort: the group it applies to (by number), the field it sorts by (by name) and
// the direction.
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

struct CKOSortInfoProperties {
    LONG m_GroupNumber = 0;
    ATL::CComBSTR m_SortFieldName;
    VoSortDirectionEnum m_SortDirection = static_cast<VoSortDirectionEnum>(0);
};

class CKOSortInfo
    : public Cloneable<CKOSortInfo,
                       ATL::IDispatchImpl<ITVOSortInfo, &IID_ITVOSortInfo, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOSortInfo>,
      public IVOSAXEventHandlerImpl<CKOSortInfo>,
      public IVOXmlSerializeImpl<CKOSortInfo>,
      public _xml_util::ISXmlSerializableImpl<CKOSortInfo>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOSortInfo, &CLSID_SortInfo>,
      public CKOSortInfoProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(SortInfo)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOSortInfo)
        COM_INTERFACE_ENTRY(ITVOSortInfo)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CKOSortInfo)
        SAX_ELEMENT(L"GroupNumber", m_GroupNumber, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"SortFieldName", m_SortFieldName, ::_sax_util::g_SAXBSTRSerializer)
        SAX_ELEMENT_ENUM(L"SortDirection", m_SortDirection, ::_xml_util::CSortDirectionEnumTagMap)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOSortInfo() = default;

    STDMETHOD(get_GroupNumber)(LONG* out) override { return KOGetValue(m_GroupNumber, out); }
    STDMETHOD(put_GroupNumber)(LONG value) override { return KOPutValue(m_GroupNumber, value); }
    STDMETHOD(get_SortFieldName)(BSTR* out) override { return KOGetString(m_SortFieldName, out); }
    STDMETHOD(put_SortFieldName)(BSTR value) override { return KOPutString(m_SortFieldName, value); }
    STDMETHOD(get_SortDirection)(VoSortDirectionEnum* out) override { return KOGetValue(m_SortDirection, out); }
    STDMETHOD(put_SortDirection)(VoSortDirectionEnum value) override { return KOPutValue(m_SortDirection, value); }

    HRESULT CopyOrCompare(ITVOSortInfo* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // The members as child elements "GroupNumber", "SortFieldName" and "SortDirection".
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
