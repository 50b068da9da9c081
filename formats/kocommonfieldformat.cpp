// The settings that apply to a field whatever the kind of its value: whether a value that repeats
// the one before it is suppressed and whether the system's default format is used, with the
// condition formulas that override them.
#include "atl/atl.h"
#include "cloneable.h"
#include "condition_formula_member.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "objectmap.h"
#include "sax_condition_formulas.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

struct CKOCommonFieldFormatProperties {
    VARIANT_BOOL m_EnableSuppressIfDuplicated = VARIANT_FALSE;
    VARIANT_BOOL m_EnableSystemDefault = VARIANT_TRUE;
    ATL::CComPtr<ITVOCommonFieldFormatConditionFormulas> m_spConditionFormulas;
};

class CKOCommonFieldFormat
    : public Cloneable<CKOCommonFieldFormat,
                       ATL::IDispatchImpl<ITVOCommonFieldFormat, &IID_ITVOCommonFieldFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOCommonFieldFormat>,
      public KOSupportErrorInfoImpl<&IID_ITVOCommonFieldFormat>,
      public IVOSAXEventHandlerImpl<CKOCommonFieldFormat>,
      public IVOXmlSerializeImpl<CKOCommonFieldFormat>,
      public _xml_util::ISXmlSerializableImpl<CKOCommonFieldFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKOCommonFieldFormat, ITVOCommonFieldFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOCommonFieldFormat, &CLSID_CommonFieldFormat>,
      public CKOCommonFieldFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(CommonFieldFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOCommonFieldFormat)
        COM_INTERFACE_ENTRY(ITVOCommonFieldFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOCommonFieldFormat() = default;

    // The two switches keep the VARIANT_BOOL they are given (a put of 1 reads back 1); copies,
    // compares and both paths take any non-zero value as VARIANT_TRUE. A DOM load gives
    // VARIANT_FALSE for a missing switch, the system default's too; on the SAX path a switch whose
    // element does not arrive keeps its value.
    BEGIN_KO_MEMBERS(CKOCommonFieldFormat, ITVOCommonFieldFormat)
        KO_VBOOL(EnableSuppressIfDuplicated, L"SuppressIfDuplicated")
        KO_VBOOL(EnableSystemDefault, L"UseSystemDefault")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVOCommonFieldFormatConditionFormulas,
                              CLSID_CommonFieldFormatConditionFormulas, L"ConditionFormulas")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOCommonFieldFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(CommonFieldFormat, CKOCommonFieldFormat);
