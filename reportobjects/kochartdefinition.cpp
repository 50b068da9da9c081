// Which data a chart shows: the kind of data and the condition and data fields. It has no member
// beyond the shared part, so it copies onto, and compares with, a cross-tab chart definition
// through that part alone.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "itvochartdefinitionimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

// No error-info support.
class CKOChartDefinition
    : public Cloneable<CKOChartDefinition, ITVOChartDefinitionImpl<CKOChartDefinition, ITVOChartDefinition>,
                       ITVOChartDefinition>,
      public IVOSAXEventHandlerImpl<CKOChartDefinition>,
      public IVOXmlSerializeImpl<CKOChartDefinition>,
      public _xml_util::ISXmlSerializableImpl<CKOChartDefinition>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOChartDefinition, &CLSID_ChartDefinition> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ChartDefinition)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    static constexpr KOSourceSite kFieldsSite{__FILE__, 29};

    BEGIN_COM_MAP(CKOChartDefinition)
        COM_INTERFACE_ENTRY(ITVOChartDefinition)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    using Part = ITVOChartDefinitionImpl<CKOChartDefinition, ITVOChartDefinition>;
    BEGIN_KO_MEMBERS(CKOChartDefinition, ITVOChartDefinition)
        KO_BASE_PART(Part)
    END_KO_MEMBERS()

    virtual ~CKOChartDefinition() = default;

    // The other object is taken as it is: a cross-tab chart definition receives, and is compared
    // on, the shared members only.
    HRESULT CopyOrCompare(ITVOChartDefinition* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_HERE);
    }
};

TABULON_OBJECT_ENTRY(ChartDefinition, CKOChartDefinition);
