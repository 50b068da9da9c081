// The extended error object: error information that also carries the HRESULT, the source file
// and line of the failure and the error it was raised on (its inner error).
#pragma once

#include "platform/errorinfo.h"

PLATFORM_INTERFACE_IID(IExtendedErrorInfo, "E51F4753-4443-11D3-9D7F-00902741EE80");
struct IExtendedErrorInfo : IDispatch {
    STDMETHOD(get_HResult)(HRESULT* pVal) PURE;
    STDMETHOD(put_HResult)(HRESULT newVal) PURE;
    STDMETHOD(get_Source)(BSTR* pVal) PURE;
    STDMETHOD(put_Source)(BSTR newVal) PURE;
    STDMETHOD(get_Description)(BSTR* pVal) PURE;
    STDMETHOD(put_Description)(BSTR newVal) PURE;
    STDMETHOD(get_File)(BSTR* pVal) PURE;
    STDMETHOD(put_File)(BSTR newVal) PURE;
    STDMETHOD(get_Line)(LONG* pVal) PURE;
    STDMETHOD(put_Line)(LONG newVal) PURE;
    STDMETHOD(get_InnerError)(IExtendedErrorInfo** pVal) PURE;
    // NULL clears; an error whose chain leads back to this one is refused (E_INVALIDARG).
    STDMETHOD(put_InnerError)(IExtendedErrorInfo* newVal) PURE;

protected:
    ~IExtendedErrorInfo() = default;
};

inline constexpr CLSID CLSID_ExtendedErrorInfo = make_guid("C41BC192-D73F-48F3-89A8-1A3698BA2D2B");

// Dispatch identifiers of the properties (IDispatch::Invoke by name works too).
#define DISPID_EXTERR_HRESULT 1
#define DISPID_EXTERR_SOURCE 2
#define DISPID_EXTERR_DESCRIPTION 3
#define DISPID_EXTERR_FILE 4
#define DISPID_EXTERR_LINE 5
#define DISPID_EXTERR_INNERERROR 6

// A new extended error object, asked for riid. Texts start NULL, HResult S_OK, Line 0.
STDAPI CreateExtendedErrorInfoObject(REFIID riid, void** ppv);
// Extended error objects alive in this copy of the code.
STDAPI_(LONG) ExtendedErrorInfoObjectCount();
