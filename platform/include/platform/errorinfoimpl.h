// The texts and codes that every error object keeps, with the ICreateErrorInfo and IErrorInfo
// methods over them. A concrete object adds its IUnknown (and any further interface).
#pragma once

#include "platform/errorinfo.h"
#include "platform/oleauto.h"

class ErrorInfoFieldsImpl : public ICreateErrorInfo, public IErrorInfo {
public:
    // ICreateErrorInfo
    STDMETHODIMP SetGUID(REFGUID rguid) override {
        m_guid = rguid;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR text) override { return StoreText(m_source, text); }
    STDMETHODIMP SetDescription(LPOLESTR text) override { return StoreText(m_description, text); }
    STDMETHODIMP SetHelpFile(LPOLESTR text) override { return StoreText(m_helpFile, text); }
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
    STDMETHODIMP GetSource(BSTR* out) override { return HandText(m_source, out, E_INVALIDARG); }
    STDMETHODIMP GetDescription(BSTR* out) override { return HandText(m_description, out, E_INVALIDARG); }
    STDMETHODIMP GetHelpFile(BSTR* out) override { return HandText(m_helpFile, out, E_INVALIDARG); }
    STDMETHODIMP GetHelpContext(DWORD* out) override {
        if (!out) return E_INVALIDARG;
        *out = m_helpContext;
        return S_OK;
    }

protected:
    ~ErrorInfoFieldsImpl() {
        SysFreeString(m_source);
        SysFreeString(m_description);
        SysFreeString(m_helpFile);
    }

    // Stores a copy of text (NULL stores NULL); the old text goes only once the copy exists.
    static HRESULT StoreText(BSTR& slot, const OLECHAR* text) {
        BSTR copy = nullptr;
        if (text && !(copy = SysAllocString(text))) return E_OUTOFMEMORY;
        SysFreeString(slot);
        slot = copy;
        return S_OK;
    }
    // Hands out a copy of the stored text, with its whole stored length.
    static HRESULT HandText(BSTR slot, BSTR* out, HRESULT nullOut = E_POINTER) {
        if (!out) return nullOut;
        *out = nullptr;
        if (slot && !(*out = SysAllocStringLen(slot, SysStringLen(slot)))) return E_OUTOFMEMORY;
        return S_OK;
    }

    GUID m_guid{};
    BSTR m_source = nullptr;
    BSTR m_description = nullptr;
    BSTR m_helpFile = nullptr;
    DWORD m_helpContext = 0;
};
