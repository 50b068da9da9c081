// The four margins of a printed page and the condition formulas that can compute each of them
// at run time. Print options and page settings hold page margins but never create them.
#pragma once

#include "atl/atl.h"
#include "cloneable.h"
#include "condition_formula_member.h"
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
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOPageMargins() = default;

    // A copy passes the collection as held (a missing one clears the target's); a compare reads
    // both collections through their getters, so each side has one afterwards. The collection
    // is saved only when it holds a formula.
    BEGIN_KO_MEMBERS(CKOPageMargins, ITVOPageMargins)
        KO_LONG(Left, LONG, L"Left")
        KO_LONG(Right, LONG, L"Right")
        KO_LONG(Top, LONG, L"Top")
        KO_LONG(Bottom, LONG, L"Bottom")
        KO_CONDITION_FORMULAS(PageMarginConditionFormulas, ITVOPageMarginConditionFormulas,
                              CLSID_PageMarginConditionFormulas, L"PageMarginConditionFormulas")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOPageMargins* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
