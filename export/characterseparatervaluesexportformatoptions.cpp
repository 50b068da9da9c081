// The options of the character-separated values export: separator and delimiter, whether number
// and date formatting is kept, the export mode and how report and group sections are exported.
// Only stored here; the exporter reads them.
#include "enum_tag_maps.h"
#include "koexportformatoptions.h"
#include "objectmap.h"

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
    : public KOExportFormatOptions<CCharacterSeparatedValuesExportFormatOptions,
                                   ITVOCharacterSeparatedValuesExportFormatOptions,
                                   &CLSID_CharacterSeparatedValuesExportFormatOptions>,
      public CCharacterSeparatedValuesExportFormatOptionsData {
public:
    DECLARE_KO_CLASS_NAME(CharacterSeparatedValuesExportFormatOptions)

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
