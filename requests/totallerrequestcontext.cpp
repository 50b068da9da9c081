// The part of the group tree that a viewer asks for: the view's request context, the group path
// of the part's root, how many levels past it, the first child and the maximum node counts. The
// server gives these their meaning; here they are held, persisted, copied and compared.
#include <vector>

#include "atl/atl.h"
#include "cloneable.h"
#include "isxmlserializableimpl.h"
#include "kodatadefmodel.h"
#include "komarshaler.h"
#include "kotabulon.h"
#include "member_table.h"
#include "objectmap.h"
#include "requestclass.h"
#include "reported_accessors.h"
#include "sax_handler_impl.h"
#include "supporterrorinfo.h"
#include "tabulon.h"

namespace {
// The lines that error information and assertions name, as clients have always read them.
constexpr int kBadModeLine = 59;
constexpr int kRequestContextLine = 89;
constexpr int kStartingChildNumberLine = 106;
constexpr int kNumberLevelsPastRootLine = 126;
constexpr int kMaxNodeCountsLine = 147;
constexpr int kRootGroupPathLine = 165;

bool SameNodeCounts(const VARIANT& a, const VARIANT& b);

SAFEARRAY* ArrayOf(const VARIANT& v) {
    if (!(v.vt & VT_ARRAY)) return nullptr;
    return (v.vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray;
}

// Element i of an array of type vt as a VARIANT (a copy: strings and objects are its own).
HRESULT ElementOf(SAFEARRAY* array, VARTYPE vt, LONG* indices, ATL::CComVariant* out) {
    out->Clear();
    if (vt == VT_VARIANT) return SafeArrayGetElement(array, indices, static_cast<VARIANT*>(out));
    HRESULT hr = SafeArrayGetElement(array, indices, &out->llVal);
    if (SUCCEEDED(hr)) out->vt = vt;
    return hr;
}

// Two arrays hold the same: the same element type, dimensions and bounds, and equal elements.
bool SameArrays(SAFEARRAY* a, SAFEARRAY* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    VARTYPE va = VT_EMPTY, vb = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(a, &va)) || FAILED(SafeArrayGetVartype(b, &vb)) || va != vb) return false;
    const UINT dims = SafeArrayGetDim(a);
    if (dims != SafeArrayGetDim(b) || dims == 0) return dims == SafeArrayGetDim(b);
    std::vector<LONG> lower(dims), upper(dims);
    for (UINT d = 0; d < dims; ++d) {
        LONG la = 0, ua = 0, lb = 0, ub = 0;
        if (FAILED(SafeArrayGetLBound(a, d + 1, &la)) || FAILED(SafeArrayGetUBound(a, d + 1, &ua)) ||
            FAILED(SafeArrayGetLBound(b, d + 1, &lb)) || FAILED(SafeArrayGetUBound(b, d + 1, &ub)) || la != lb ||
            ua != ub)
            return false;
        if (ua < la) return true;  // no elements
        lower[d] = la;
        upper[d] = ua;
    }
    std::vector<LONG> at = lower;
    for (;;) {
        ATL::CComVariant ea, eb;
        if (FAILED(ElementOf(a, va, at.data(), &ea)) || FAILED(ElementOf(b, va, at.data(), &eb))) return false;
        if (!SameNodeCounts(ea, eb)) return false;
        UINT d = 0;
        while (d < dims && at[d] == upper[d]) at[d] = lower[d], ++d;
        if (d == dims) return true;
        ++at[d];
    }
}

// Arrays by content, anything else as VARIANTs compare.
bool SameNodeCounts(const VARIANT& a, const VARIANT& b) {
    SAFEARRAY* aa = ArrayOf(a);
    SAFEARRAY* ab = ArrayOf(b);
    if (aa || ab) return SameArrays(aa, ab);
    return VariantEquals(a, b);
}
}  // namespace

namespace ko_kinds {
// The maximum node counts: copied and compared (arrays by content), never persisted.
struct NodeCounts {
    static void Load(ATL::CComVariant&, IXMLDOMElement*, const wchar_t*, PersistenceContext*) {}
    static void Save(const ATL::CComVariant&, IXMLDOMElement*, const wchar_t*, unsigned, PersistenceContext*) {}
    template <class B, class M>
    static void Sax(B&, const wchar_t*, const M*) {}
    template <class I, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I*, const ATL::CComVariant& m, Get get, Put put) {
        c.Run([&]() -> HRESULT {
            if (c.Copying()) return (c.Other()->*put)(m);
            VARIANT theirs;
            VariantInit(&theirs);
            const HRESULT hr = (c.Other()->*get)(&theirs);
            if (SUCCEEDED(hr) && !SameNodeCounts(m, theirs)) *c.Equal() = VARIANT_FALSE;
            VariantClear(&theirs);
            return hr;
        });
    }
};
}  // namespace ko_kinds

struct VOTotallerRequestContextProperties {
    ATL::CComVariant m_MaxNodeCounts;
    LONG m_NumberLevelsPastRoot = 0;
    LONG m_StartingChildNumber = 0;
    ATL::CComPtr<ITVORequestContext> m_spRequestContext;
    ATL::CComPtr<ITVOGroupPath> m_spRootGroupPath;
};

class VOTotallerRequestContext
    : public KORequestClass<VOTotallerRequestContext, ITVOTotallerRequestContext, &CLSID_TotallerRequestContext>,
      public VOTotallerRequestContextProperties {
public:
    DECLARE_KO_CLASS_NAME(TotallerRequestContext)
    DECLARE_GET_CONTROLLING_UNKNOWN()
    DECLARE_KO_FREE_THREADED_MARSHALER()

    BEGIN_COM_MAP(VOTotallerRequestContext)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITVOTotallerRequestContext)
        COM_INTERFACE_ENTRY(IVOSAXEventHandler)
        COM_INTERFACE_ENTRY_KO_XML_SERIALIZE()
        COM_INTERFACE_ENTRY(ISPersistXml)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler)
        COM_INTERFACE_ENTRY(ITVOObject)
    END_COM_MAP()

    virtual ~VOTotallerRequestContext() = default;

    // The node counts are copied and compared first and travel on neither path; the children
    // are only received, never made here.
    BEGIN_KO_MEMBERS(VOTotallerRequestContext, ITVOTotallerRequestContext)
        KO_PROPERTY_ROW(MaxNodeCounts, m_MaxNodeCounts, ::ko_kinds::NodeCounts, nullptr, KOSaxName{nullptr})
        KO_REPORTED_VALUE_PROPERTY(NumberLevelsPastRoot, LONG, kNumberLevelsPastRootLine)
        KO_LONG_ROW(NumberLevelsPastRoot, L"NumberLevelsPastRoot")
        KO_REPORTED_VALUE_PROPERTY(StartingChildNumber, LONG, kStartingChildNumberLine)
        KO_LONG_ROW(StartingChildNumber, L"StartingChildNumber")
        KO_REPORTED_OBJECT_PROPERTY(RequestContext, ITVORequestContext, kRequestContextLine)
        KO_OBJECT_ROW(RequestContext, ITVORequestContext, L"RequestContext")
        KO_REPORTED_OBJECT_PROPERTY(RootGroupPath, ITVOGroupPath, kRootGroupPathLine)
        KO_OBJECT_ROW(RootGroupPath, ITVOGroupPath, L"RootGroupPath")
    END_KO_MEMBERS()

    // The caller's VARIANT is initialised before the copy goes in, so that whatever it held is
    // not taken for a value to free.
    STDMETHOD(get_MaxNodeCounts)(VARIANT* out) override {
        if (!out) return SetSystemErrorInfo(LANG_USER_DEFAULT, E_POINTER, KO_AT(kMaxNodeCountsLine));
        VariantInit(out);
        return VariantCopy(out, &m_MaxNodeCounts);
    }
    STDMETHOD(put_MaxNodeCounts)(VARIANT value) override {
        m_MaxNodeCounts.Clear();
        return VariantCopy(&m_MaxNodeCounts, &value);
    }

    HRESULT CopyOrCompare(ITVOTotallerRequestContext* other, VARIANT_BOOL deep, VARIANT_BOOL* equal,
                          int mode) override {
        return KOCopyOrCompareMembers(*this, other, deep, equal, mode, KO_AT(kBadModeLine));
    }
};

TABULON_OBJECT_ENTRY(TotallerRequestContext, VOTotallerRequestContext);
