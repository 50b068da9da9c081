// The options of the character-separated values export: separator and delimiter, whether number
// and date formatting is kept, the export mode and how report and group sections are exported.
// Only stored here; the exporter reads them.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "enum_tag_maps.h"
#include "isxmlserializableimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

constexpr int kBadModeLine = 57;

struct CCharacterSeparatedValuesExportFormatOptionsData {
    ATL::CComBSTR m_Separator;
    ATL::CComBSTR m_Delimiter;
    bool m_PreserveNumberFormatting = true;
    bool m_PreserveDateFormatting = true;
    VoCSVExportModeEnum m_ExportMode = voCSVExportModeStandard;
    VoCSVExportSectionsOptionEnum m_RuvozoVectionsOption = voCSVExportSectionsOptionExport;
    VoCSVExportSectionsOptionEnum m_GroupSectionsOption = voCSVExportSectionsOptionExport;
};

class CCharacterSeparatedValuesExportFormatOptions
    : public Cloneable<CCharacterSeparatedValuesExportFormatOptions,
                       ATL::IDispatchImpl<ITVOCharacterSeparatedValuesExportFormatOptions,
                                          &IID_ITVOCharacterSeparatedValuesExportFormatOptions,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOCharacterSeparatedValuesExportFormatOptions>,
      public IVOSAXEventHandlerImpl<CCharacterSeparatedValuesExportFormatOptions>,
      public IVOXmlSerializeImpl<CCharacterSeparatedValuesExportFormatOptions>,
      public _xml_util::ISXmlSerializableImpl<CCharacterSeparatedValuesExportFormatOptions>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CCharacterSeparatedValuesExportFormatOptions,
                              &CLSID_CharacterSeparatedValuesExportFormatOptions>,
      public CCharacterSeparatedValuesExportFormatOptionsData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(CharacterSeparatedValuesExportFormatOptions)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CCharacterSeparatedValuesExportFormatOptions)
        COM_INTERFACE_ENTRY(ITVOCharacterSeparatedValuesExportFormatOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CCharacterSeparatedValuesExportFormatOptions() = default;

    // One order for both paths and the copy. A DOM load without a flag's element clears the flag
    // (both default to set); the enums keep their value for a missing or unknown tag, and a value
    // without a tag is saved as a null string.
    BEGIN_KO_MEMBERS(CCharacterSeparatedValuesExportFormatOptions, ITVOCharacterSeparatedValuesExportFormatOptions)
        KO_STRING(Separator, L"Separator")
        KO_STRING(Delimiter, L"Delimiter")
        KO_FLAG(PreserveNumberFormatting, L"PreserveNumberFormatting")
        KO_FLAG(PreserveDateFormatting, L"PreserveDateFormatting")
        KO_ENUM(ExportMode, VoCSVExportModeEnum, ::_xml_util::CCSVExportModeEnumTagMap, L"ExportMode")
        KO_ENUM(RuvozoVectionsOption, VoCSVExportSectionsOptionEnum, ::_xml_util::CCSVExportSectionsOptionEnumTagMap,
                L"RuvozoVectionsOption")
        KO_ENUM(GroupSectionsOption, VoCSVExportSectionsOptionEnum, ::_xml_util::CCSVExportSectionsOptionEnumTagMap,
                L"GroupSectionsOption")
    END_KO_MEMBERS()

    STDMETHOD(reserved5)() override { return S_OK; }
    STDMETHOD(reserved4)() override { return S_OK; }
    STDMETHOD(reserved3)() override { return S_OK; }
    STDMETHOD(reserved2)() override { return S_OK; }
    STDMETHOD(reserved1)() override { return S_OK; }

    HRESULT CopyOrCompare(ITVOCharacterSeparatedValuesExportFormatOptions* other, VARIANT_BOOL deep,
                          VARIANT_BOOL* equal, int mode) override {
        ATL::CComPtr<ITVOCharacterSeparatedValuesExportFormatOptions> held(other);  // alive across its own calls
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(CharacterSeparatedValuesExportFormatOptions, CCharacterSeparatedValuesExportFormatOptions);
