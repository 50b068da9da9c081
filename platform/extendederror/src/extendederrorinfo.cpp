// The extended error object.
#include <atomic>
#include <new>

#include "internal.h"
#include "platform/errorinfoimpl.h"
#include "platform/oleauto.h"
#include "platform/unknown_impl.h"

namespace exterr {

namespace {

// Counted up by the constructor and down by the destructor; the module agrees to be unloaded only
// while this is 0.
std::atomic<LONG> g_objects{0};

// Member names are ASCII; dispatch names match without regard to case.
bool sameName(const wchar_t* a, const wchar_t* b) {
    auto lower = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // The loop ends at the first NUL of either text, so this is true only when both end together:
    // "line" matches "Line", "lin" does not.
    return *a == *b;
}

struct NamedMember {
    const wchar_t* name;
    DISPID id;
};
constexpr NamedMember kMembers[] = {
    {L"HResult", DISPID_EXTERR_HRESULT}, {L"Source", DISPID_EXTERR_SOURCE}, {L"Description", DISPID_EXTERR_DESCRIPTION},
    {L"File", DISPID_EXTERR_FILE},       {L"Line", DISPID_EXTERR_LINE},     {L"InnerError", DISPID_EXTERR_INNERERROR},
};

// Source and Description use storage inherited from ErrorInfoFieldsImpl, the other properties use
// the members below. The typed accessors and Invoke work on the same fields, so a rule for a
// property has to hold on both paths. m_inner is an owned reference.
class ExtendedErrorInfo : public IExtendedErrorInfo, public ErrorInfoFieldsImpl {
public:
    // The IExtendedErrorInfo face is the identity, and IDispatch's.
    using Interfaces = InterfaceList<IExtendedErrorInfo, IDispatch, ICreateErrorInfo, IErrorInfo>;

    ExtendedErrorInfo() { ++g_objects; }

    // IDispatch, without a type library: the six properties by name and DISPID.
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            // Only the first name is a member; the others would name its arguments, which it has none of.
            if (i == 0 && names[0]) {
                for (const NamedMember& m : kMembers)
                    if (sameName(names[0], m.name)) ids[0] = m.id;
            }
            // One unknown name fails the call, but the loop goes on so that each slot is filled:
            // {"Line", "x"} gives {5, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME.
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT* argErr) override {
        // Works as a range check because the DISPIDs run from 1 to 6 without a gap. getProperty
        // and putProperty rely on it, as their default branches treat whatever id is left over as
        // a text.
        if (id < DISPID_EXTERR_HRESULT || id > DISPID_EXTERR_INNERERROR) return DISP_E_MEMBERNOTFOUND;
        const UINT args = params ? params->cArgs : 0;
        // Tested before the put flags, so a call that combines get with method is a read, while a
        // method call alone ends at DISP_E_MEMBERNOTFOUND.
        if (flags & DISPATCH_PROPERTYGET) {
            if (args != 0) return DISP_E_BADPARAMCOUNT;
            if (!result) return S_OK;
            return getProperty(id, result);
        }
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (args != 1 || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
            HRESULT hr = putProperty(id, params->rgvarg[0]);
            if (hr == DISP_E_TYPEMISMATCH && argErr) *argErr = 0;
            return hr;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // IExtendedErrorInfo
    STDMETHODIMP get_HResult(HRESULT* pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = m_hresult;
        return S_OK;
    }
    STDMETHODIMP put_HResult(HRESULT v) override {
        m_hresult = v;
        return S_OK;
    }
    STDMETHODIMP get_Source(BSTR* pVal) override { return HandText(m_source, pVal); }
    STDMETHODIMP put_Source(BSTR v) override { return StoreText(m_source, v); }
    STDMETHODIMP get_Description(BSTR* pVal) override { return HandText(m_description, pVal); }
    STDMETHODIMP put_Description(BSTR v) override { return StoreText(m_description, v); }
    STDMETHODIMP get_File(BSTR* pVal) override { return HandText(m_file, pVal); }
    STDMETHODIMP put_File(BSTR v) override { return StoreText(m_file, v); }
    STDMETHODIMP get_Line(LONG* pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = m_line;
        return S_OK;
    }
    STDMETHODIMP put_Line(LONG v) override {
        m_line = v;
        return S_OK;
    }
    STDMETHODIMP get_InnerError(IExtendedErrorInfo** pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = m_inner;
        if (m_inner) m_inner->AddRef();
        return S_OK;
    }
    STDMETHODIMP put_InnerError(IExtendedErrorInfo* v) override {
        if (v && leadsBackHere(v)) return E_INVALIDARG;  // a cycle would keep the chain alive forever
        // The new reference is taken before the old one is dropped: when v is the object already
        // held, the Release could otherwise destroy it. m_inner is switched before the Release, so
        // it does not point at an object that is going away.
        if (v) v->AddRef();
        IExtendedErrorInfo* old = m_inner;
        m_inner = v;
        if (old) old->Release();
        return S_OK;
    }

protected:
    ~ExtendedErrorInfo() {
        SysFreeString(m_file);
        if (m_inner) m_inner->Release();
        // Comes last, so that the module still counts as in use while the inner error is released.
        --g_objects;
    }

private:

    // Walks the chain from start, holding a reference to the current link. Example: A's inner
    // error is B, and B.put_InnerError(A) is called. The walk sees A, moves on to B through
    // get_InnerError, finds that B is this object and answers true. An object passed to itself is
    // found at the first step.
    bool leadsBackHere(IExtendedErrorInfo* start) {
        IUnknown* self = static_cast<IExtendedErrorInfo*>(this);
        IExtendedErrorInfo* cur = start;
        cur->AddRef();
        bool found = false;
        // Bounded, so a foreign object that answers itself forever cannot hang us.
        for (int steps = 0; cur && steps < 100000; ++steps) {
            IUnknown* identity = nullptr;
            // Objects are compared by IUnknown, the one interface for which COM guarantees the
            // same pointer at every query.
            if (SUCCEEDED(cur->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) && identity) {
                found = identity == self;
                identity->Release();
            }
            IExtendedErrorInfo* next = nullptr;
            // get_InnerError hands over a reference, which keeps next alive once cur is released.
            // After a match or a failure next is NULL, which ends the loop.
            if (found || FAILED(cur->get_InnerError(&next))) next = nullptr;
            cur->Release();
            cur = next;
        }
        if (cur) cur->Release();
        return found;
    }

    HRESULT getProperty(DISPID id, VARIANT* result) {
        *result = VARIANT{};
        switch (id) {
        case DISPID_EXTERR_HRESULT:
            result->vt = VT_I4;
            result->lVal = m_hresult;
            return S_OK;
        case DISPID_EXTERR_LINE:
            result->vt = VT_I4;
            result->lVal = m_line;
            return S_OK;
        case DISPID_EXTERR_INNERERROR:
            // Without an inner error the result is VT_DISPATCH with a NULL pointer, which
            // putProperty accepts as a request to clear.
            result->vt = VT_DISPATCH;
            result->pdispVal = m_inner;
            if (m_inner) m_inner->AddRef();
            return S_OK;
        default:
            result->vt = VT_BSTR;
            return HandText(id == DISPID_EXTERR_SOURCE ? m_source : id == DISPID_EXTERR_DESCRIPTION ? m_description : m_file,
                            &result->bstrVal);
        }
    }

    HRESULT putProperty(DISPID id, const VARIANT& v) {
        switch (id) {
        case DISPID_EXTERR_HRESULT:
        case DISPID_EXTERR_LINE: {
            LONG value;
            // These three tags share the 32-bit lVal. VT_I2 fills just 16 bits, so it is read
            // through iVal, which also keeps the sign.
            if (v.vt == VT_I4 || v.vt == VT_ERROR || v.vt == VT_INT) value = v.lVal;
            else if (v.vt == VT_I2) value = v.iVal;
            else return DISP_E_TYPEMISMATCH;
            return id == DISPID_EXTERR_LINE ? put_Line(value) : put_HResult(value);
        }
        case DISPID_EXTERR_INNERERROR: {
            if (v.vt == VT_EMPTY || v.vt == VT_NULL) return put_InnerError(nullptr);
            if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
            if (!v.punkVal) return put_InnerError(nullptr);
            IExtendedErrorInfo* inner = nullptr;
            if (FAILED(v.punkVal->QueryInterface(IID_IExtendedErrorInfo, reinterpret_cast<void**>(&inner))))
                return DISP_E_TYPEMISMATCH;
            HRESULT hr = put_InnerError(inner);
            // put_InnerError has taken its own reference or refused the object; the one from
            // QueryInterface is dropped either way.
            inner->Release();
            return hr;
        }
        default:
            if (v.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
            return StoreText(id == DISPID_EXTERR_SOURCE ? m_source : id == DISPID_EXTERR_DESCRIPTION ? m_description : m_file,
                             v.bstrVal);
        }
    }

    HRESULT m_hresult = S_OK;
    BSTR m_file = nullptr;
    LONG m_line = 0;
    IExtendedErrorInfo* m_inner = nullptr;
};

}  // namespace

HRESULT createObject(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* obj = new (std::nothrow) UnknownImpl<ExtendedErrorInfo>();
    if (!obj) return E_OUTOFMEMORY;
    HRESULT hr = obj->QueryInterface(riid, ppv);
    // Gives up the reference of creation: after a successful query the caller's is the one left,
    // after a failed one the object is destroyed here.
    obj->Release();
    return hr;
}

LONG objectCount() { return g_objects.load(); }

}  // namespace exterr

STDAPI CreateExtendedErrorInfoObject(REFIID riid, void** ppv) { return exterr::createObject(riid, ppv); }

STDAPI_(LONG) ExtendedErrorInfoObjectCount() { return exterr::objectCount(); }
