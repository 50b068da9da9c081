// The presentation settings that every report object carries beside its place and size:
// suppression, keeping together, closing at a page break and growing, the alignments, the
// tool-tip text and CSS class, the hyperlink, the text rotation, and the condition formulas that
// may override them.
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

struct CKOObjectFormatProperties {
    bool m_EnableSuppress = false;
    bool m_EnableKeepTogether = true;
    bool m_EnableCloseAtPageBreak = true;
    bool m_EnableCanGrow = false;
    VoAlignmentEnum m_HorizontalAlignment = voAlignmentDefault;
    VoAlignmentEnum m_VerticalAlignment = voAlignmentTop;
    ATL::CComBSTR m_ToolTipText;
    ATL::CComBSTR m_CssClass;
    ATL::CComPtr<ITVOObjectFormatConditionFormulas> m_spConditionFormulas;
    VoHyperlinkTypeEnum m_HyperlinkType = voHyperlinkTypeUndefined;
    ATL::CComBSTR m_HyperlinkText;
    VoTextRotationAngleEnum m_TextRotationAngle = voRotationAngleRotate0;
};

// No error-info support.
class CKOObjectFormat
    : public Cloneable<CKOObjectFormat,
                       ATL::IDispatchImpl<ITVOObjectFormat, &IID_ITVOObjectFormat,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOObjectFormat>,
      public IVOSAXEventHandlerImpl<CKOObjectFormat>,
      public IVOXmlSerializeImpl<CKOObjectFormat>,
      public _xml_util::ISXmlSerializableImpl<CKOObjectFormat>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKOObjectFormat, ITVOObjectFormat>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOObjectFormat, &CLSID_ObjectFormat>,
      public CKOObjectFormatProperties {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ObjectFormat)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOObjectFormat)
        COM_INTERFACE_ENTRY(ITVOObjectFormat)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOObjectFormat() = default;

    // The element order, which is also the copy order, differs from the interface's. A DOM load
    // gives false for a missing switch (also for those that are true by default) and an empty
    // string for a missing text, and keeps an enum for a missing or unknown tag; on the SAX path
    // a member whose element does not arrive keeps its value.
    BEGIN_KO_MEMBERS(CKOObjectFormat, ITVOObjectFormat)
        KO_FLAG(EnableCanGrow, L"CanGrow")
        KO_FLAG(EnableSuppress, L"Suppress")
        KO_FLAG(EnableCloseAtPageBreak, L"CloseAtPageBreak")
        KO_FLAG(EnableKeepTogether, L"KeepTogether")
        KO_ENUM(HorizontalAlignment, VoAlignmentEnum, ::_xml_util::CAlignmentEnumTagMap, L"HorizontalAlignment")
        KO_ENUM(VerticalAlignment, VoAlignmentEnum, ::_xml_util::CAlignmentEnumTagMap, L"VerticalAlignment")
        KO_STRING(ToolTipText, L"ToolTipText")
        KO_STRING(CssClass, L"CssClass")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVOObjectFormatConditionFormulas,
                              CLSID_ObjectFormatConditionFormulas, L"ConditionFormulas")
        KO_STRING(HyperlinkText, L"HyperlinkText")
        KO_ENUM(HyperlinkType, VoHyperlinkTypeEnum, ::_xml_util::CHyperlinkTypeEnumTagMap, L"HyperlinkType")
        KO_ENUM(TextRotationAngle, VoTextRotationAngleEnum, ::_xml_util::CTextRotationAngleEnumTagMap,
                L"TextRotationAngle")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOObjectFormat* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(ObjectFormat, CKOObjectFormat);
