// The frame drawn round a report object: the line style of each side, a drop shadow, the
// background and border colours, trimming to the field's size, and the condition formulas that
// may override them. The line and box objects keep their line style and colour here too.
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

struct CKOBorderData {
    VoLineStyleEnum m_LeftLineStyle = voLineStyleNoLine;
    VoLineStyleEnum m_RightLineStyle = voLineStyleNoLine;
    VoLineStyleEnum m_TopLineStyle = voLineStyleNoLine;
    VoLineStyleEnum m_BottomLineStyle = voLineStyleNoLine;
    VARIANT_BOOL m_HasDropShadow = VARIANT_FALSE;
    OLE_COLOR m_BackgroundColor = 0xFFFFFFFF;
    OLE_COLOR m_BorderColor = 0;
    VARIANT_BOOL m_EnableTightHorizontal = VARIANT_FALSE;
    ATL::CComPtr<ITVOBorderConditionFormulas> m_spConditionFormulas;
};

// No error-info support.
class CKOBorder
    : public Cloneable<CKOBorder,
                       ATL::IDispatchImpl<ITVOBorder, &IID_ITVOBorder, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOBorder>,
      public IVOSAXEventHandlerImpl<CKOBorder>,
      public IVOXmlSerializeImpl<CKOBorder>,
      public _xml_util::ISXmlSerializableImpl<CKOBorder>,
      public _xml_util::ISPersistXmlContentReferenceImpl<CKOBorder, ITVOBorder>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOBorder, &CLSID_Border>,
      public CKOBorderData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(Border)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CKOBorder)
        COM_INTERFACE_ENTRY(ITVOBorder)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISPersistXmlContentReference)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~CKOBorder() = default;

    // The two switches keep the VARIANT_BOOL they are given (a put of 1 reads back 1); copies,
    // compares and both paths take any non-zero value as VARIANT_TRUE. A DOM load gives 0 for a
    // missing colour (also the background's, -1 by default) and VARIANT_FALSE for a missing
    // switch, and keeps a line style for a missing or unknown tag; on the SAX path a member whose
    // element does not arrive keeps its value.
    BEGIN_KO_MEMBERS(CKOBorder, ITVOBorder)
        KO_ENUM(LeftLineStyle, VoLineStyleEnum, ::_xml_util::CLineStyleEnumTagMap, L"LeftLineStyle")
        KO_ENUM(RightLineStyle, VoLineStyleEnum, ::_xml_util::CLineStyleEnumTagMap, L"RightLineStyle")
        KO_ENUM(TopLineStyle, VoLineStyleEnum, ::_xml_util::CLineStyleEnumTagMap, L"TopLineStyle")
        KO_ENUM(BottomLineStyle, VoLineStyleEnum, ::_xml_util::CLineStyleEnumTagMap, L"BottomLineStyle")
        KO_VBOOL(HasDropShadow, L"HasDropShadow")
        KO_LONG(BackgroundColor, OLE_COLOR, L"BackColor")
        KO_LONG(BorderColor, OLE_COLOR, L"BorderColor")
        KO_VBOOL(EnableTightHorizontal, L"TightHorizontal")
        KO_CONDITION_FORMULAS(ConditionFormulas, ITVOBorderConditionFormulas, CLSID_BorderConditionFormulas,
                              L"ConditionFormulas")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOBorder* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(Border, CKOBorder);
