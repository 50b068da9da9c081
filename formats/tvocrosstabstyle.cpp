// The grid and layout settings of a cross-tab: grid and cell margins shown, empty rows and
// columns and the grand totals suppressed, columns kept together, row labels repeated, and the
// colours of the grand totals. Its cross-tab format creates it on first get.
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

namespace {
// The line that a bad CopyOrCompare mode is reported with.
constexpr int kBadModeLine = 79;
}  // namespace

// The flags are one byte each: a setter stores true for any non-zero value.
struct CTVOCrossTabStyleData {
    OLE_COLOR m_ColumnGrandTotalColor = 0;
    OLE_COLOR m_RowGrandTotalColor = 0;
    bool m_EnableRepeatRowLabels = false;
    bool m_EnableSuppressColumnGrandTotals = false;
    bool m_EnableSuppressRowGrandTotals = false;
    bool m_EnableKeepColumnsTogether = false;
    bool m_EnableSuppressEmptyColumns = false;
    bool m_EnableSuppressEmptyRows = false;
    bool m_EnableShowCellMargins = false;
    bool m_EnableShowGrid = false;
};

class CTVOCrossTabStyle
    : public Cloneable<CTVOCrossTabStyle,
                       ATL::IDispatchImpl<ITVOCrossTabStyle, &IID_ITVOCrossTabStyle,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOCrossTabStyle>,
      public IVOSAXEventHandlerImpl<CTVOCrossTabStyle>,
      public IVOXmlSerializeImpl<CTVOCrossTabStyle>,
      public _xml_util::ISXmlSerializableImpl<CTVOCrossTabStyle>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CTVOCrossTabStyle, &CLSID_CrossTabStyle>,
      public CTVOCrossTabStyleData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(CrossTabStyle)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOCrossTabStyle)
        COM_INTERFACE_ENTRY(ITVOCrossTabStyle)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Not the interface's order. The elements are the property names without "Enable"; every
    // one is always written, and a missing one loads 0 or false.
    BEGIN_KO_MEMBERS(CTVOCrossTabStyle, ITVOCrossTabStyle)
        KO_LONG(ColumnGrandTotalColor, OLE_COLOR, L"ColumnGrandTotalColor")
        KO_LONG(RowGrandTotalColor, OLE_COLOR, L"RowGrandTotalColor")
        KO_FLAG(EnableRepeatRowLabels, L"RepeatRowLabels")
        KO_FLAG(EnableSuppressColumnGrandTotals, L"SuppressColumnGrandTotals")
        KO_FLAG(EnableSuppressRowGrandTotals, L"SuppressRowGrandTotals")
        KO_FLAG(EnableKeepColumnsTogether, L"KeepColumnsTogether")
        KO_FLAG(EnableSuppressEmptyColumns, L"SuppressEmptyColumns")
        KO_FLAG(EnableSuppressEmptyRows, L"SuppressEmptyRows")
        KO_FLAG(EnableShowCellMargins, L"ShowCellMargins")
        KO_FLAG(EnableShowGrid, L"ShowGrid")
    END_KO_MEMBERS()

    virtual ~CTVOCrossTabStyle() = default;

    HRESULT CopyOrCompare(ITVOCrossTabStyle* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(CrossTabStyle, CTVOCrossTabStyle);
