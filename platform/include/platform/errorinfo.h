// COM error information: the error object, its creation interface, and the per-thread slot.
#pragma once

#include "platform/types.h"

PLATFORM_INTERFACE_IID(IErrorInfo, "1CF2B120-547D-101B-8E65-08002B2BD119");
struct IErrorInfo : IUnknown {
    STDMETHOD(GetGUID)(GUID* pGUID) PURE;
    STDMETHOD(GetSource)(BSTR* pBstrSource) PURE;
    STDMETHOD(GetDescription)(BSTR* pBstrDescription) PURE;
    STDMETHOD(GetHelpFile)(BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) PURE;

protected:
    ~IErrorInfo() = default;
};

PLATFORM_INTERFACE_IID(ICreateErrorInfo, "22F03340-547D-101B-8E65-08002B2BD119");
struct ICreateErrorInfo : IUnknown {
    STDMETHOD(SetGUID)(REFGUID rguid) PURE;
    STDMETHOD(SetSource)(LPOLESTR szSource) PURE;
    STDMETHOD(SetDescription)(LPOLESTR szDescription) PURE;
    STDMETHOD(SetHelpFile)(LPOLESTR szHelpFile) PURE;
    STDMETHOD(SetHelpContext)(DWORD dwHelpContext) PURE;

protected:
    ~ICreateErrorInfo() = default;
};

PLATFORM_INTERFACE_IID(ISupportErrorInfo, "DF0B3D60-548F-101B-8E65-08002B2BD119");
struct ISupportErrorInfo : IUnknown {
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) PURE;

protected:
    ~ISupportErrorInfo() = default;
};

// A new plain error object (it answers ICreateErrorInfo and IErrorInfo); texts set NULL read back NULL.
STDAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// Replaces the calling thread's error information (NULL clears it); dwReserved must be 0.
STDAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Hands the thread's error information over to the caller and clears it: S_OK, or S_FALSE and
// NULL when there is none.
STDAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
