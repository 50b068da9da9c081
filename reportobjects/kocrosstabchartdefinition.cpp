// A chart drawn from a cross-tab: the shared chart-definition part, the name of the cross-tab,
// the orientation in which its rows and columns are charted and the index of its summary field.
#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "itvochartdefinitionimpl.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "tabulon.h"

struct CKOCrossTabChartDefinitionData {
    ATL::CComBSTR m_CrossTabObjectName;
    VoCrossTabChartOrientationEnum m_CrossTabChartOrientation = voCrossTabChartOrientationNoData;
    LONG m_SummaryFieldIndex = -1;

    // The name starts as an allocated empty text, not NULL; without memory for it the object is
    // not made.
    CKOCrossTabChartDefinitionData() : m_CrossTabObjectName(L"") {}
};

// No error-info support.
class CKOCrossTabChartDefinition
    : public Cloneable<CKOCrossTabChartDefinition,
                       ITVOChartDefinitionImpl<CKOCrossTabChartDefinition, ITVOCrossTabChartDefinition>,
                       ITVOChartDefinition>,
      public IVOSAXEventHandlerImpl<CKOCrossTabChartDefinition>,
      public IVOXmlSerializeImpl<CKOCrossTabChartDefinition>,
      public _xml_util::ISXmlSerializableImpl<CKOCrossTabChartDefinition>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<CKOCrossTabChartDefinition, &CLSID_CrossTabChartDefinition>,
      public CKOCrossTabChartDefinitionData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(CrossTabChartDefinition)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    static constexpr KOSourceSite kFieldsSite{__FILE__, 40};

    BEGIN_COM_MAP(CKOCrossTabChartDefinition)
        COM_INTERFACE_ENTRY(ITVOChartDefinition)
        COM_INTERFACE_ENTRY(ITVOCrossTabChartDefinition)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // The orientation's element is "ChartOrientation" on both paths. A DOM load without
    // "SummaryFieldIndex" gives 0; without "ChartOrientation", or with an unknown tag, it keeps
    // the orientation.
    using Part = ITVOChartDefinitionImpl<CKOCrossTabChartDefinition, ITVOCrossTabChartDefinition>;
    BEGIN_KO_MEMBERS(CKOCrossTabChartDefinition, ITVOCrossTabChartDefinition)
        KO_BASE_PART(Part)
        KO_ENUM(CrossTabChartOrientation, VoCrossTabChartOrientationEnum,
                _xml_util::CCrossTabChartOrientationEnumTagMap, L"ChartOrientation")
        KO_STRING(CrossTabObjectName, L"CrossTabObjectName")
        KO_LONG(SummaryFieldIndex, LONG, L"SummaryFieldIndex")
    END_KO_MEMBERS()

    virtual ~CKOCrossTabChartDefinition() = default;

    // Only another cross-tab chart definition is a copy target or can compare equal; the shared
    // part goes first, then the name, the summary index and the orientation.
    HRESULT CopyOrCompare(ITVOChartDefinition* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        HRESULT hr = S_OK;
        ATL::CComPtr<ITVOCrossTabChartDefinition> target;
        if (!CopyOrCompareProceedAs(other, equal, mode, KO_HERE, &target, &hr)) return hr;
        using I = ITVOCrossTabChartDefinition;
        CopyOrCompareMembers<I> m(target, deep, equal, mode, KO_HERE);
        m.Run([&] { return KOCopyOrCompareMembers(static_cast<Part&>(*this), other, deep, equal, mode, KO_HERE); });
        m.String(m_CrossTabObjectName, &I::get_CrossTabObjectName, &I::put_CrossTabObjectName);
        m.Value(m_SummaryFieldIndex, &I::get_SummaryFieldIndex, &I::put_SummaryFieldIndex);
        m.Value(m_CrossTabChartOrientation, &I::get_CrossTabChartOrientation, &I::put_CrossTabChartOrientation);
        return m.Result();
    }
};

TABULON_OBJECT_ENTRY(CrossTabChartDefinition, CKOCrossTabChartDefinition);
