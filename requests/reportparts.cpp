// The report parts a viewer asks the server for: the identifier of one part (its name and the
// data context it is meant for) and the collection of identifiers that travel together.
// None of them aggregates the free-threaded marshaler: a pointer that crosses apartments is
// marshalled by COM.
#include "accessors.h"
#include "atl/atl.h"
#include "cloneable.h"
#include "cloneablecollection.h"
#include "isxmlserializableimpl.h"
#include "kocomptrcollectiondispatchimpl.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

namespace {
// The lines that a bad CopyOrCompare mode and a refused data context are reported with, kept
// as logs have always shown them.
constexpr int kReportPartIDBadModeLine = 57;
constexpr int kCompleteDataContextLine = 168;
}  // namespace

// ---------------------------------------------------------------- ReportPartID

struct ReportPartIDData {
    // Empty, not NULL, until a setter is given NULL.
    ATL::CComBSTR m_Name{L""};
    ATL::CComBSTR m_DataContext{L""};
};

class ReportPartID
    : public KOSupportErrorInfoImpl<&IID_ITVOReportPartID>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<ReportPartID, &CLSID_ReportPartID>,
      public Cloneable<ReportPartID,
                       ATL::IDispatchImpl<ITVOReportPartID, &IID_ITVOReportPartID,
                                          &LIBID_VireoRuvozovReportDefModelLib, 1, 0>,
                       ITVOReportPartID>,
      public IVOSAXEventHandlerImpl<ReportPartID>,
      public IVOXmlSerializeImpl<ReportPartID>,
      public _xml_util::ISXmlSerializableImpl<ReportPartID>,
      public ReportPartIDData {
public:
    DECLARE_TABULON_REGISTRY()
    DECLARE_KO_CLASS_NAME(ReportPartID)
    DECLARE_GET_CONTROLLING_UNKNOWN()

    BEGIN_COM_MAP(ReportPartID)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOReportPartID)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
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

    virtual ~ReportPartID() = default;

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
        COM_INTERFACE_ENTRY(IVOXmlSerialize)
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
