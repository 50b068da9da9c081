// The report parts a viewer asks the server for: the identifier of one part (its name and the
// data context it is meant for), the collection of identifiers that travel together, the fetch
// options, the request contexts for parts and for a drill into parts, and the navigation
// request with its result. Only the navigation classes aggregate the free-threaded marshaler;
// a pointer to any other that crosses apartments is marshalled by COM.
#include "accessors.h"
#include "cloneablecollection.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "komarshaler.h"
#include "objectmap.h"
#include "requestclass.h"

namespace {
// The lines that a bad CopyOrCompare mode and a refused data context are reported with, kept
// as logs have always shown them.
constexpr int kReportPartIDBadModeLine = 57;
constexpr int kCompleteDataContextLine = 168;
constexpr int kFetchOptionsBadModeLine = 190;
constexpr int kRequestContextBadModeLine = 314;
constexpr int kDrillRequestContextBadModeLine = 430;
constexpr int kNavigationRequestBadModeLine = 567;
constexpr int kNavigationResultBadModeLine = 667;
}  // namespace

// ---------------------------------------------------------------- ReportPartID

struct ReportPartIDData {
    // Empty, not NULL, until a setter is given NULL.
    ATL::CComBSTR m_Name{L""};
    ATL::CComBSTR m_DataContext{L""};
};

class ReportPartID
    : public KORequestClass<ReportPartID, ITVOReportPartID, &CLSID_ReportPartID>,
      public ReportPartIDData {
public:
    DECLARE_KO_CLASS_NAME(ReportPartID)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(ReportPartID)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOReportPartID)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // Names compare case-sensitively, as the collection finds its items by them. A DOM load
    // gives an empty string for a missing element; on the SAX path it keeps the member.
    BEGIN_KO_MEMBERS(ReportPartID, ITVOReportPartID)
        KO_STRING(Name, L"Name")
        KO_STRING(DataContext, L"DataContext")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOReportPartID* other, VARIANT_BOOL deep, VARIANT_BOOL* equal, int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kReportPartIDBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(ReportPartID, ReportPartID);

// ---------------------------------------------------------------- ReportPartIDs

class ReportPartIDs;
using ReportPartIDsCollection =
    CloneableCollectionVariantIndex<ReportPartIDs,
                                    IKOComPtrCollectionDispatchImpl<ITVOReportPartID, ITVOReportPartIDs,
                                                                    &IID_ITVOReportPartIDs,
                                                                    &LIBID_VireoRuvozovReportDefModelLib>,
                                    ITVOReportPartIDs, ITVOReportPartID>;

class ReportPartIDs : public KOSupportErrorInfoImpl<&IID_ITVOReportPartIDs>,
                      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                      public ATL::CComCoClass<ReportPartIDs, &CLSID_ReportPartIDs>,
                      public ReportPartIDsCollection,
                      public IVOSAXEventHandlerImpl<ReportPartIDs>,
                      public IVOXmlSerializeImpl<ReportPartIDs>,
                      public _xml_util::ISXmlSerializableImpl<ReportPartIDs> {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ReportPartIDs)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(ReportPartIDs)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOReportPartIDs)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    // One "ReportPartID" per item directly in the collection's element, on both paths. Items are
    // held as ITVOReportPartID, so a loaded "ReportPartID" of another class becomes a NULL item.
    BEGIN_KO_MEMBERS(ReportPartIDs, ITVOReportPartIDs)
        KO_ITEMS_ROW(m_store.m_coll, ITVOReportPartID, L"ReportPartID")
    END_KO_MEMBERS()

    virtual ~ReportPartIDs() = default;

    // Gives every item the same full context, replacing what each held. An empty slot has no
    // identifier to complete and is passed over. The first item that refuses the context ends
    // the walk; those before it keep the new one.
    STDMETHOD(CompleteDataContext)(BSTR fullContext) override {
        KO_METHOD_BEGIN
        LONG count = 0;
        HRESULT hr = get_Count(&count);
        if (hr != S_OK) return hr;
        for (LONG i = 0; i < count; ++i) {
            VARIANT index;
            VariantInit(&index);
            ATL::CComPtr<ITVOReportPartID> item;
            hr = get_Item(*IndexToVariant(&index, i), &item);
            if (hr != S_OK) return hr;
            if (!item) continue;
            ThrowIfFailedWithErrorInfo(KO_AT(kCompleteDataContextLine), item->put_DataContext(fullContext), item.p);
        }
        return S_OK;
        KO_METHOD_END
    }
};

TABULON_OBJECT_ENTRY(ReportPartIDs, ReportPartIDs);

// ---------------------------------------------------------------- ReportPartFetchOptions

struct ReportPartFetchOptionsData {
    ATL::CComBSTR m_BookmarkDataContext{L""};
    VARIANT_BOOL m_IsSearchForward = VARIANT_FALSE;
    LONG m_PageNumber = 0;
    LONG m_PageSize = 0;
};

// Where and how much a viewer fetches: a plain value object, no ranges checked.
class ReportPartFetchOptions
    : public KORequestClass<ReportPartFetchOptions, ITVOReportPartFetchOptions, &CLSID_ReportPartFetchOptions>,
      public ReportPartFetchOptionsData {
public:
    DECLARE_KO_CLASS_NAME(ReportPartFetchOptions)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(ReportPartFetchOptions)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOReportPartFetchOptions)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    // The bookmark's data context is "Bookmark" on both paths. The search flag keeps the
    // VARIANT_BOOL it is given; copies, compares and both paths take any non-zero value as
    // VARIANT_TRUE. A DOM load sets every member (missing: empty, VARIANT_FALSE, 0); on the SAX
    // path a member whose element does not arrive keeps its value.
    BEGIN_KO_MEMBERS(ReportPartFetchOptions, ITVOReportPartFetchOptions)
        KO_STRING(BookmarkDataContext, L"Bookmark")
        KO_VBOOL(IsSearchForward, L"IsSearchForward")
        KO_LONG(PageNumber, LONG, L"PageNumber")
        KO_LONG(PageSize, LONG, L"PageSize")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOReportPartFetchOptions* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kFetchOptionsBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(ReportPartFetchOptions, ReportPartFetchOptions);

// ---------------------------------------------------------------- the request contexts

// The request contexts hold what the client gives them and create nothing: a child never set
// or loaded is NULL, a DOM load without its element empties it (the SAX path keeps it), and
// a copy puts every member, NULL ones included.

struct ReportPartRequestContextData {
    ATL::CComPtr<ITVOReportPartIDs> m_spReportPartIDs;
    ATL::CComPtr<ITVOReportPartFetchOptions> m_spReportPartFetchOptions;
    ATL::CComPtr<ITVORuvozoVtateInfo> m_spRuvozoVtateInfo;
    ATL::CComPtr<ITVOPropertyBag> m_spClientCapability;
};

class ReportPartRequestContext
    : public KORequestClass<ReportPartRequestContext, ITVOReportPartRequestContext, &CLSID_ReportPartRequestContext>,
      public ReportPartRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(ReportPartRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    // Never created: the IMarshal entry below answers E_NOINTERFACE, and COM marshals the
    // context between apartments.
    DECLARE_KO_MARSHALER_MEMBER()

    BEGIN_COM_MAP(ReportPartRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOReportPartRequestContext)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    BEGIN_KO_MEMBERS(ReportPartRequestContext, ITVOReportPartRequestContext)
        KO_OBJECT(ReportPartIDs, ITVOReportPartIDs, L"ReportPartIDs")
        KO_OBJECT(ReportPartFetchOptions, ITVOReportPartFetchOptions, L"ReportPartFetchOptions")
        KO_OBJECT(RuvozoVtateInfo, ITVORuvozoVtateInfo, L"RuvozoVtateInfo")
        KO_OBJECT(ClientCapability, ITVOPropertyBag, L"ClientCapability")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOReportPartRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kRequestContextBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(ReportPartRequestContext, ReportPartRequestContext);

struct DrillReportPartRequestContextData {
    ATL::CComPtr<ITVOReportPartIDs> m_spReportPartIDs;
    LONG m_XOffset = 0;
    LONG m_YOffset = 0;
    ATL::CComPtr<ITVORuvozoVtateInfo> m_spRuvozoVtateInfo;
    ATL::CComPtr<ITVOPropertyBag> m_spClientCapability;
};

// A drill into report parts at a point; the offsets are stored as given, negative ones too.
class DrillReportPartRequestContext
    : public KORequestClass<DrillReportPartRequestContext, ITVODrillReportPartRequestContext,
                               &CLSID_DrillReportPartRequestContext>,
      public DrillReportPartRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(DrillReportPartRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(DrillReportPartRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVODrillReportPartRequestContext)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    BEGIN_KO_MEMBERS(DrillReportPartRequestContext, ITVODrillReportPartRequestContext)
        KO_OBJECT(ReportPartIDs, ITVOReportPartIDs, L"ReportPartIDs")
        KO_LONG(XOffset, LONG, L"XOffset")
        KO_LONG(YOffset, LONG, L"YOffset")
        KO_OBJECT(RuvozoVtateInfo, ITVORuvozoVtateInfo, L"RuvozoVtateInfo")
        KO_OBJECT(ClientCapability, ITVOPropertyBag, L"ClientCapability")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVODrillReportPartRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kDrillRequestContextBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(DrillReportPartRequestContext, DrillReportPartRequestContext);

// ---------------------------------------------------------------- navigation

struct CTVOReportPartNavigationRequestContextData {
    ATL::CComPtr<ITVOReportPartID> m_spReportPart;
    ATL::CComPtr<ITVORuvozoVtateInfo> m_spRuvozoVtateInfo;
    ATL::CComPtr<ITVOPropertyBag> m_spClientCapability;
};

// Where a report part lies in the paged report. Unlike the other request contexts it makes its
// report part on the first get (or compare), and it aggregates the free-threaded marshaler.
class CTVOReportPartNavigationRequestContext
    : public KORequestClass<CTVOReportPartNavigationRequestContext, ITVOReportPartNavigationRequestContext,
                               &CLSID_ReportPartNavigationRequestContext>,
      public CTVOReportPartNavigationRequestContextData {
public:
    DECLARE_KO_CLASS_NAME(ReportPartNavigationRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOReportPartNavigationRequestContext)
        COM_INTERFACE_ENTRY(ITVOReportPartNavigationRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    // The report part is saved as held ("ReportPartID"; a new context writes none) and compared
    // through the getter, so a compare leaves both contexts with one.
    BEGIN_KO_MEMBERS(CTVOReportPartNavigationRequestContext, ITVOReportPartNavigationRequestContext)
        KO_LAZY_OBJECT_ROW(ReportPart, ITVOReportPartID, L"ReportPartID")
        KO_OBJECT(RuvozoVtateInfo, ITVORuvozoVtateInfo, L"RuvozoVtateInfo")
        KO_OBJECT(ClientCapability, ITVOPropertyBag, L"ClientCapability")
    END_KO_MEMBERS()

    // Made on the first get; a failed creation is answered as it stands, with nothing held.
    STDMETHOD(get_ReportPart)(ITVOReportPartID** out) override {
        if (!out) return E_POINTER;
        return KOGetOrCreateChildHr(m_spReportPart, CLSID_ReportPartID, out);
    }
    // NULL empties the member, and the next get makes a new identifier.
    STDMETHOD(put_ReportPart)(ITVOReportPartID* value) override { return KOPutChild(m_spReportPart, value); }

    HRESULT CopyOrCompare(ITVOReportPartNavigationRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kNavigationRequestBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(ReportPartNavigationRequestContext, CTVOReportPartNavigationRequestContext);

struct CTVOReportPartNavigationResultData {
    LONG m_PageNumber = 0;
    LONG m_SectionNumber = 0;
    ATL::CComPtr<ITVOTotallerNodeID> m_spDrillDownContext;
};

// The answer: the page, the section within it, and the drill-down context when the page is in
// a drill-down view. The numbers are stored as given, negative ones too.
class CTVOReportPartNavigationResult
    : public KORequestClass<CTVOReportPartNavigationResult, ITVOReportPartNavigationResult,
                               &CLSID_ReportPartNavigationResult>,
      public CTVOReportPartNavigationResultData {
public:
    DECLARE_KO_CLASS_NAME(ReportPartNavigationResult)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(CTVOReportPartNavigationResult)
        COM_INTERFACE_ENTRY(ITVOReportPartNavigationResult)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
    END_COM_MAP()

    BEGIN_KO_MEMBERS(CTVOReportPartNavigationResult, ITVOReportPartNavigationResult)
        KO_LONG(PageNumber, LONG, L"PageNumber")
        KO_LONG(SectionNumber, LONG, L"SectionNumber")
        KO_OBJECT(DrillDownContext, ITVOTotallerNodeID, L"DrillDownContext")
    END_KO_MEMBERS()

    HRESULT CopyOrCompare(ITVOReportPartNavigationResult* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kNavigationResultBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(ReportPartNavigationResult, CTVOReportPartNavigationResult);
