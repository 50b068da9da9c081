// One condition formula: its text, the syntax it is written in and how it treats nulls. The
// object only holds, copies, compares and persists the three values; it never evaluates them.
#pragma once

#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "sax_handler_impl.h"
#include "kotabulon.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

struct CConditionFormulaData {
    VoFormulaSyntaxEnum m_Syntax = voFormulaSyntaxVireo;
    ATL::CComBSTR m_Text;
    VoFormulaNullTreatmentEnum m_FormulaNullTreatment = static_cast<VoFormulaNullTreatmentEnum>(0);
};

class CConditionFormula
    : public KOSupportErrorInfoImpl<&IID_ITVOConditionFormula>,
      public Cloneable<CConditionFormula,
                       ATL::IDispatchImpl<ITVOConditionFormula, &IID_ITVOConditionFormula,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOConditionFormula>,
      public IVOSAXEventHandlerImpl<CConditionFormula>,
      public IVOXmlSerializeImpl<CConditionFormula>,
      public _xml_util::ISXmlSerializableImpl<CConditionFormula>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CConditionFormula, &CLSID_ConditionFormula>,
      public CConditionFormulaData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ConditionFormula)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CConditionFormula)
        COM_INTERFACE_ENTRY(ITVOConditionFormula)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CConditionFormula() = default;

    // A missing element or a text that is no tag keeps the enum's current value; a missing
    // "Text" reads as an empty text. No children, so the deep flag changes nothing.
    BEGIN_KO_MEMBERS(CConditionFormula, ITVOConditionFormula)
        KO_ENUM(Syntax, VoFormulaSyntaxEnum, ::_xml_util::CFormulaSyntaxEnumTagMap, L"Syntax")
        KO_STRING(Text, L"Text")
        KO_ENUM(FormulaNullTreatment, VoFormulaNullTreatmentEnum, ::_xml_util::CFormulaNullTreatmentEnumTagMap,
                L"FormulaNullTreatment")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOConditionFormula* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override;
};
