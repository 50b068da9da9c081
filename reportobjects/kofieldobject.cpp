// The report object that prints the value of a field: its data source names the field (or
// formula) in formula form, its field format says how the value is printed, and it may carry a
// font colour. Only another field object takes part in its copies and compares.
#include "itvoreportobjectimpl.h"
#include "objectmap.h"

struct CKOFieldObjectProperties {
    ATL::CComPtr<ITVOFontColor> m_spFontColor;
    ATL::CComBSTR m_DataSource;
    ATL::CComPtr<ITVOFieldFormat> m_spFieldFormat;
    VoFieldValueTypeEnum m_FieldValueType = voFieldValueTypeUnknown;
};

using CKOFieldObjectPart = ITVOReportObjectImpl<voReportObjectKindField, ITVOFieldObject>;

// No error-info support.
class CKOFieldObject : public KOReportObject<CKOFieldObject, CKOFieldObjectPart, &CLSID_FieldObject>,
                       public CKOFieldObjectProperties {
public:
    DECLARE_KO_CLASS_NAME(FieldObject)

    // One line of a field an inch wide.
    CKOFieldObject() {
        m_Width = 1440;
        m_Height = 200;
    }

    BEGIN_COM_MAP(CKOFieldObject)
        COM_INTERFACE_ENTRY2(ITVOReportObject, ITVOFieldObject)
        COM_INTERFACE_ENTRY(ITVOFieldObject)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY_KO_REPORT_OBJECT_DATA()
    END_COM_MAP()

    // The shared part first. A DOM load gives an empty data source for a missing element and no
    // field format or font colour (the format is made again on the next get); a value type
    // without a tag (19) is saved as a NULL string and a missing or unknown tag keeps the value.
    // A compare reads the field format through both sides' getters (so each has one afterwards)
    // and the font colour as held: it is never made here.
    BEGIN_KO_MEMBERS(CKOFieldObject, ITVOFieldObject)
        KO_BASE_PART(CKOFieldObjectPart)
        KO_STRING(DataSource, L"DataSource")
        KO_LAZY_OBJECT_ROW(FieldFormat, ITVOFieldFormat, L"FieldFormat")
        KO_OBJECT(FontColor, ITVOFontColor, L"FontColor")
        KO_ENUM(FieldValueType, VoFieldValueTypeEnum, ::_xml_util::CFieldValueTypeEnumTagMap, L"FieldValueType")
    END_KO_MEMBERS()

    // Creates the format before it tests out, so a NULL out still leaves one in place; a failed
    // creation is answered with "<its text> - FieldFormat".
    STDMETHOD(get_FieldFormat)(ITVOFieldFormat** out) override {
        return KOGetOrCreateChild(m_spFieldFormat, CLSID_FieldFormat, L"FieldFormat", KO_HERE, out);
    }
    // Any pointer, NULL included; the next get creates a new format for NULL.
    STDMETHOD(put_FieldFormat)(ITVOFieldFormat* value) override { return KOPutChild(m_spFieldFormat, value); }

    // Another name of the data source.
    STDMETHOD(get_DataSourceName)(BSTR* out) override { return get_DataSource(out); }
    STDMETHOD(put_DataSourceName)(BSTR value) override { return put_DataSource(value); }

    DECLARE_KO_REPORT_OBJECT_COPY_OR_COMPARE(ITVOFieldObject, KO_HERE)
};

TABULON_OBJECT_ENTRY(FieldObject, CKOFieldObject);
