// A tab stop: a position in a line of text and the alignment of the text that stops there. No
// class of the module creates one; a client does, and adds it to a paragraph's tab stops.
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

namespace {
// The line that a bad CopyOrCompare mode is reported with.
constexpr int kBadModeLine = 61;
}  // namespace

struct CTVOTabStopData {
    VoAlignmentEnum m_Alignment = voAlignmentDefault;
    LONG m_XOffset = 0;
};

class CTVOTabStop
    : public Cloneable<CTVOTabStop,
                       ATL::IDispatchImpl<ITVOTabStop, &IID_ITVOTabStop, &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOTabStop>,
      public IVOSAXEventHandlerImpl<CTVOTabStop>,
      public IVOXmlSerializeImpl<CTVOTabStop>,
      public _xml_util::ISXmlSerializableImpl<CTVOTabStop>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOTabStop, &CLSID_TabStop>,
      public CTVOTabStopData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(TabStop)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOTabStop)
        COM_INTERFACE_ENTRY(ITVOTabStop)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The alignment first, although the interface has the offset first. Any value is stored; a
    // missing or unknown alignment tag keeps the current alignment, a missing offset loads 0.
    BEGIN_KO_MEMBERS(CTVOTabStop, ITVOTabStop)
        KO_ENUM(Alignment, VoAlignmentEnum, ::_xml_util::CAlignmentEnumTagMap, L"Alignment")
        KO_LONG(XOffset, LONG, L"XOffset")
    END_KO_MEMBERS()

    virtual ~CTVOTabStop() = default;

    HRESULT CopyOrCompare(ITVOTabStop* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(TabStop, CTVOTabStop);
