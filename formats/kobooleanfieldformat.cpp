// The words in which a true or false value is shown, with the condition formulas that override
// the choice.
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

// Holds one enumeration and one collection of condition formulas behind a COM object, and formats
// no value itself. The fields sit in a plain data struct that the class inherits, and the member
// table names each of them together with the element it is stored under. Property access, saving,
// loading, copying and comparing go through that table, so a new field needs a row there as well
// as a declaration here.
struct CKOBooleanFieldFormatData {
    // Also the fallback after a reload: a value with no tag, say 99, is saved as a NULL string,
    // and a fresh object loading it stays at True or False.
    VoBooleanOutputFormatEnum m_OutputFormat = voBooleanOutputFormatTrueOrFalse;
    // Starts NULL; the smart pointer releases its reference itself, which is why the defaulted
    // destructor is enough.
    ATL::CComPtr<ITVOBooleanFieldFormatConditionFormulas> m_spConditionFormulas;
};

// No error-info support.
class CKOBooleanFieldFormat
    : public Cloneable<CKOBooleanFieldFormat,
                       ATL::IDispatchImpl<ITVOBooleanFieldFormat, &IID_ITVOBooleanFieldFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOBooleanFieldFormat>,
      public IVOSAXEventHandlerImpl<CKOBooleanFieldFormat>,
      public IVOXmlSerializeImpl<CKOBooleanFieldFormat>,
      public _xml_util::ISXmlSerializableImpl<CKOBooleanFieldFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKOBooleanFieldFormat, ITVOBooleanFieldFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOBooleanFieldFormat, &CLSID_BooleanFieldFormat>,
      public CKOBooleanFieldFormatData {
public:
    // The map's IMarshal entry forwards to an aggregated marshaler, which needs the controlling
    // unknown declared in this group.
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(BooleanFieldFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOBooleanFieldFormat)
        COM_INTERFACE_ENTRY(ITVOBooleanFieldFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOBooleanFieldFormat() = default;

    // Any output format is stored; one without a tag is saved as a NULL string, so a reload keeps
    // the loading object's value.
    BEGIN_KO_MEMBERS(CKOBooleanFieldFormat, ITVOBooleanFieldFormat)
        KO_ENUM(OutputFormat, VoBooleanOutputFormatEnum, ::_xml_util::CBooleanOutputTypeEnumTagMap, L"OutputFormat")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVOBooleanFieldFormatConditionFormulas,
                              CLSID_BooleanFieldFormatConditionFormulas, L"ConditionFormulas")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOBooleanFieldFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        // Passing *this as the concrete class gives the helper access to the member table; mode
        // selects between copying and comparing.
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

// The field format's BooleanFormat getter creates this class by CLSID, so it relies on this entry.
TABULON_OBJECT_ENTRY(BooleanFieldFormat, CKOBooleanFieldFormat);
