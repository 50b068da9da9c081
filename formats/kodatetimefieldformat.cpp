// How a value with both a date and a time is put together: which part comes first (or whether
// only one is shown) and what separates them, with the condition formulas that override the two.
// The date and time parts themselves are the date and time formats' business, beside this one in
// the field format.
#include "atl/atl.h"
#include "cloneable.h"
#include "condition_formula_member.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "objectmap.h"
#include "sax_condition_formulas.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CKODateTimeFieldFormatProperties {
    ATL::CComBSTR m_DateTimeSeparator{L"  "};
    VoDateTimeOrderEnum m_DateTimeOrder = voDateTimeOrderDateThenTime;
    ATL::CComPtr<ITVODateTimeFieldFormatConditionFormulas> m_spConditionFormulas;
};

// No error-info support.
class CKODateTimeFieldFormat
    : public Cloneable<CKODateTimeFieldFormat,
                       ATL::IDispatchImpl<ITVODateTimeFieldFormat, &IID_ITVODateTimeFieldFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVODateTimeFieldFormat>,
      public IVOSAXEventHandlerImpl<CKODateTimeFieldFormat>,
      public IVOXmlSerializeImpl<CKODateTimeFieldFormat>,
      public _xml_util::ISXmlSerializableImpl<CKODateTimeFieldFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKODateTimeFieldFormat, ITVODateTimeFieldFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKODateTimeFieldFormat, &CLSID_DateTimeFieldFormat>,
      public CKODateTimeFieldFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(DateTimeFieldFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKODateTimeFieldFormat)
        COM_INTERFACE_ENTRY(ITVODateTimeFieldFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKODateTimeFieldFormat() = default;

    // The separator comes before the order here (the interface lists the order first). An order
    // without a tag is saved as a NULL string. A DOM load gives the empty string for a missing
    // separator (not the two blanks); on the SAX path it keeps its value. Both loads take only a
    // collection of the date-time formulas, as the setter does: a collection of another kind,
    // whose kinds mean other things, is refused.
    BEGIN_KO_MEMBERS(CKODateTimeFieldFormat, ITVODateTimeFieldFormat)
        KO_STRING(DateTimeSeparator, L"DateTimeSeparator")
        KO_ENUM(DateTimeOrder, VoDateTimeOrderEnum, ::_xml_util::CDateTimeOrderEnumTagMap, L"DateTimeOrder")
        KO_PROPERTY_ROW(ConditionFormulas, m_spConditionFormulas,
                        ::ko_kinds::ConditionFormulas<ITVODateTimeFieldFormatConditionFormulas>, L"ConditionFormulas")
    END_KO_MEMBERS()

    STDMETHOD(get_ConditionFormulas)(ITVODateTimeFieldFormatConditionFormulas** out) override {
        return KOGetOrCreateChildHr(m_spConditionFormulas, CLSID_DateTimeFieldFormatConditionFormulas, out);
    }
    // The pointer's own answer for the date-time collection's interface is stored; an object
    // without it (another kind of collection passed through a late-bound call) is refused with
    // E_NOINTERFACE and the collection held stays. NULL empties the member.
    STDMETHOD(put_ConditionFormulas)(ITVODateTimeFieldFormatConditionFormulas* value) override {
        if (value == m_spConditionFormulas) return S_OK;
        ATL::CComPtr<ITVODateTimeFieldFormatConditionFormulas> typed;
        if (value) {
            HRESULT hr = value->QueryInterface(IID_ITVODateTimeFieldFormatConditionFormulas,
                                               reinterpret_cast<void**>(&typed));
            if (FAILED(hr)) return hr;
            if (!typed) return E_NOINTERFACE;
        }
        m_spConditionFormulas = typed;
        return S_OK;
    }

    HRESULT CopyOrCompare(ITVODateTimeFieldFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(DateTimeFieldFormat, CKODateTimeFieldFormat);
