// The plain error object and the per-thread error information slot.
#include "platform/errorinfo.h"

#include <new>

#include "platform/oleauto.h"

namespace {

// Lives on the heap and is destroyed through Release, as the private destructor rules out a local
// or an outside delete.
class ErrorObject final : public ICreateErrorInfo, public IErrorInfo {
public:
    // IUnknown (both bases share one identity: the ICreateErrorInfo face)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // COM tells objects apart by their IUnknown pointer, so this query must give the same
        // address whichever face it is asked through. Naming one base also settles which of the
        // two IUnknown bases is meant.
        if (riid == IID_IUnknown || riid == IID_ICreateErrorInfo) *ppv = static_cast<ICreateErrorInfo*>(this);
        else if (riid == IID_IErrorInfo) *ppv = static_cast<IErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The pointer just stored counts as a reference that the caller must release.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because m_refs is gone after the delete.
        LONG n = InterlockedDecrement(&m_refs);
        if (n == 0) delete this;
        return ULONG(n);
    }

    // ICreateErrorInfo
    STDMETHODIMP SetGUID(REFGUID rguid) override {
        m_guid = rguid;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR text) override { return store(m_source, text); }
    STDMETHODIMP SetDescription(LPOLESTR text) override { return store(m_description, text); }
    STDMETHODIMP SetHelpFile(LPOLESTR text) override { return store(m_helpFile, text); }
    STDMETHODIMP SetHelpContext(DWORD context) override {
        m_helpContext = context;
        return S_OK;
    }

    // IErrorInfo
    STDMETHODIMP GetGUID(GUID* pGUID) override {
        if (!pGUID) return E_INVALIDARG;
        *pGUID = m_guid;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* out) override { return hand(m_source, out); }
    STDMETHODIMP GetDescription(BSTR* out) override { return hand(m_description, out); }
    STDMETHODIMP GetHelpFile(BSTR* out) override { return hand(m_helpFile, out); }
    STDMETHODIMP GetHelpContext(DWORD* out) override {
        if (!out) return E_INVALIDARG;
        *out = m_helpContext;
        return S_OK;
    }

private:
    ~ErrorObject() {
        SysFreeString(m_source);
        SysFreeString(m_description);
        SysFreeString(m_helpFile);
    }

    // Copies before freeing, so a failed allocation keeps the old text, and text may even point
    // into the slot. A null text clears the slot.
    static HRESULT store(BSTR& slot, LPOLESTR text) {
        BSTR copy = nullptr;
        if (text && !(copy = SysAllocString(text))) return E_OUTOFMEMORY;
        SysFreeString(slot);
        slot = copy;
        return S_OK;
    }
    // Gives the caller a copy to free with SysFreeString. A field that was never set yields null
    // and S_OK, so callers must expect a null text on success.
    static HRESULT hand(BSTR slot, BSTR* out) {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (slot && !(*out = SysAllocStringLen(slot, SysStringLen(slot)))) return E_OUTOFMEMORY;
        return S_OK;
    }

    // Starts at 1, the reference that CreateErrorInfo passes to its caller.
    LONG m_refs = 1;
    GUID m_guid{};
    BSTR m_source = nullptr;
    BSTR m_description = nullptr;
    BSTR m_helpFile = nullptr;
    DWORD m_helpContext = 0;
};

// The thread's pending error information; released when the thread ends.
struct ThreadErrorSlot {
    // A counted reference owned by the slot, or null when nothing is pending.
    IErrorInfo* info = nullptr;
    ~ThreadErrorSlot() {
        if (IErrorInfo* p = info) {
            // Cleared before the release, so code run by the object's destructor finds the slot
            // empty and not a dying object.
            info = nullptr;
            p->Release();
        }
    }
};
thread_local ThreadErrorSlot t_error;

}  // namespace

STDAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = new (std::nothrow) ErrorObject();
    return *pperrinfo ? S_OK : E_OUTOFMEMORY;
}

STDAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved != 0) return E_INVALIDARG;
    // Comes before the old reference is dropped, so setting the object that is already pending
    // does not destroy it. A null perrinfo simply clears the slot.
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = perrinfo;
    // Released last: the old object's destructor may itself touch the slot.
    if (old) old->Release();
    return S_OK;
}

STDAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = nullptr;
    if (dwReserved != 0) return E_INVALIDARG;
    *pperrinfo = t_error.info;
    // The slot's reference moves to the caller, which is why there is no AddRef. A second call in
    // a row finds nothing and returns S_FALSE.
    t_error.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}
