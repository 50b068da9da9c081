// The four margins of a printed page and the condition formulas that can compute each of them
// at run time. Print options and page settings hold page margins but never create them.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "sax_condition_formulas.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

struct CKOPageMarginsData {
    int m_Left = 0;
    int m_Right = 0;
    int m_Top = 0;
    int m_Bottom = 0;
    ATL::CComPtr<ITVOPageMarginConditionFormulas> m_spPageMarginConditionFormulas;
};

class CKOPageMargins
    : public KOSupportErrorInfoImpl<&IID_ITVOPageMargins>,
      public Cloneable<CKOPageMargins,
                       ATL::IDispatchImpl<ITVOPageMargins, &IID_ITVOPageMargins,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOPageMargins>,
      public IVOSAXEventHandlerImpl<CKOPageMargins>,
      public IVOXmlSerializeImpl<CKOPageMargins>,
      public _xml_util::ISXmlSerializableImpl<CKOPageMargins>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKOPageMargins, ITVOPageMargins>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOPageMargins, &CLSID_PageMargins>,
      public CKOPageMarginsData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(PageMargins)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOPageMargins)
        COM_INTERFACE_ENTRY(ITVOPageMargins)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    BEGIN_SAX_ELEMENT_MAP(CKOPageMargins)
        SAX_ELEMENT(L"Left", m_Left, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"Right", m_Right, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"Top", m_Top, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT(L"Bottom", m_Bottom, ::_sax_util::g_SAXIntSerializer)
        SAX_ELEMENT_OBJECT(L"PageMarginConditionFormulas", m_spPageMarginConditionFormulas,
                           ::g_SAXConditionFormulasSerializer<ITVOPageMarginConditionFormulas>)
    END_SAX_ELEMENT_MAP()

    virtual ~CKOPageMargins() = default;

    STDMETHOD(get_Left)(LONG* out) override { return KOGetValue(m_Left, out); }
    STDMETHOD(put_Left)(LONG value) override { return KOPutValue(m_Left, value); }
    STDMETHOD(get_Right)(LONG* out) override { return KOGetValue(m_Right, out); }
    STDMETHOD(put_Right)(LONG value) override { return KOPutValue(m_Right, value); }
    STDMETHOD(get_Top)(LONG* out) override { return KOGetValue(m_Top, out); }
    STDMETHOD(put_Top)(LONG value) override { return KOPutValue(m_Top, value); }
    STDMETHOD(get_Bottom)(LONG* out) override { return KOGetValue(m_Bottom, out); }
    STDMETHOD(put_Bottom)(LONG value) override { return KOPutValue(m_Bottom, value); }
    // Created on first get; a failed creation is answered with its own code.
    STDMETHOD(get_PageMarginConditionFormulas)(ITVOPageMarginConditionFormulas** out) override {
        return KOGetOrCreateChildHr(m_spPageMarginConditionFormulas, CLSID_PageMarginConditionFormulas, out);
    }
    STDMETHOD(put_PageMarginConditionFormulas)(ITVOPageMarginConditionFormulas* value) override {
        return KOPutChild(m_spPageMarginConditionFormulas, value);
    }

    HRESULT CopyOrCompare(ITVOPageMargins* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
    // "Left", "Right", "Top", "Bottom", then the collection when it holds a formula.
    void ExchangeXml(IXMLDOMElement* element, bool load, PersistenceContext* context);
};
