// How the value of one field is shown: a container of seven typed formats, one for each kind of
// value a field can hold. None exists until it is first asked for (or set, loaded or copied), so
// a field format on which only the numeric format was read holds and persists that one alone.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// The seven slots, NULL until first get.
struct CKOFieldFormatProperties {
    ATL::CComPtr<ITVOCommonFieldFormat> m_spCommonFormat;
    ATL::CComPtr<ITVOBooleanFieldFormat> m_spBooleanFormat;
    ATL::CComPtr<ITVODateFieldFormat> m_spDateFormat;
    ATL::CComPtr<ITVODateTimeFieldFormat> m_spDateTimeFormat;
    ATL::CComPtr<ITVOTimeFieldFormat> m_spTimeFormat;
    ATL::CComPtr<ITVONumericFieldFormat> m_spNumericFormat;
    ATL::CComPtr<ITVOStringFieldFormat> m_spStringFormat;
};

// A slot's getter creates the typed format through COM before it tests out, so a NULL out still
// leaves it in place; a failed creation names the format. The setter takes any pointer, NULL
// included (the next get then makes a new format).
#define KO_FIELD_FORMAT_SLOT(name, iface, clsid, text)                                            \
    STDMETHOD(get_##name)(iface * *out) override {                                                \
        return KOGetOrCreateChild(m_sp##name, clsid, text, KO_HERE, out);                         \
    }                                                                                             \
    STDMETHOD(put_##name)(iface * value) override { return KOPutChild(m_sp##name, value); }

// No error-info support.
class CKOFieldFormat
    : public Cloneable<CKOFieldFormat,
                       ATL::IDispatchImpl<ITVOFieldFormat, &IID_ITVOFieldFormat, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOFieldFormat>,
      public IVOSAXEventHandlerImpl<CKOFieldFormat>,
      public IVOXmlSerializeImpl<CKOFieldFormat>,
      public _xml_util::ISXmlSerializableImpl<CKOFieldFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKOFieldFormat, ITVOFieldFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOFieldFormat, &CLSID_FieldFormat>,
      public CKOFieldFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(FieldFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOFieldFormat)
        COM_INTERFACE_ENTRY(ITVOFieldFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOFieldFormat() = default;

    KO_FIELD_FORMAT_SLOT(CommonFormat, ITVOCommonFieldFormat, CLSID_CommonFieldFormat, L"CommonFieldFormat")
    KO_FIELD_FORMAT_SLOT(BooleanFormat, ITVOBooleanFieldFormat, CLSID_BooleanFieldFormat, L"BooleanFieldFormat")
    KO_FIELD_FORMAT_SLOT(NumericFormat, ITVONumericFieldFormat, CLSID_NumericFieldFormat, L"NumericFieldFormat")
    KO_FIELD_FORMAT_SLOT(DateFormat, ITVODateFieldFormat, CLSID_DateFieldFormat, L"DateFieldFormat")
    KO_FIELD_FORMAT_SLOT(TimeFormat, ITVOTimeFieldFormat, CLSID_TimeFieldFormat, L"TimeFieldFormat")
    KO_FIELD_FORMAT_SLOT(DateTimeFormat, ITVODateTimeFieldFormat, CLSID_DateTimeFieldFormat, L"DateTimeFieldFormat")
    KO_FIELD_FORMAT_SLOT(StringFormat, ITVOStringFieldFormat, CLSID_StringFieldFormat, L"StringFieldFormat")

    // Saving creates nothing: an empty slot is written as a null object. A DOM load empties every
    // slot whose element is missing (or holds an object of another class); on the SAX path a slot
    // whose element does not arrive keeps its format. A copy passes each slot as held (an empty
    // one empties the target's); a compare reads both sides through their getters, so that
    // afterwards each holds every format it reached.
    BEGIN_KO_MEMBERS(CKOFieldFormat, ITVOFieldFormat)
        KO_LAZY_OBJECT_ROW(CommonFormat, ITVOCommonFieldFormat, L"CommonFormat")
        KO_LAZY_OBJECT_ROW(DateFormat, ITVODateFieldFormat, L"DateFormat")
        KO_LAZY_OBJECT_ROW(NumericFormat, ITVONumericFieldFormat, L"NumericFormat")
        KO_LAZY_OBJECT_ROW(BooleanFormat, ITVOBooleanFieldFormat, L"BooleanFormat")
        KO_LAZY_OBJECT_ROW(TimeFormat, ITVOTimeFieldFormat, L"TimeFormat")
        KO_LAZY_OBJECT_ROW(DateTimeFormat, ITVODateTimeFieldFormat, L"DateTimeFormat")
        KO_LAZY_OBJECT_ROW(StringFormat, ITVOStringFieldFormat, L"StringFormat")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOFieldFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

#undef KO_FIELD_FORMAT_SLOT

TABULON_OBJECT_ENTRY(FieldFormat, CKOFieldFormat);
