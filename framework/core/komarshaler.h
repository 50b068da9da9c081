// The free-threaded marshaler that an object aggregates, so that its pointers pass between
// apartments unmarshalled. Inside the class:
//
//     DECLARE_KO_FREE_THREADED_MARSHALER()
//     BEGIN_COM_MAP(X) ... COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pUnkMarshaler) ... END_COM_MAP()
//
// A class with more to do in FinalConstruct declares the member with DECLARE_KO_MARSHALER_MEMBER()
// and calls KOAggregateFreeThreadedMarshaler itself.
#pragma once

#include "atl/comptr.h"
#include "platform/com.h"

inline HRESULT KOAggregateFreeThreadedMarshaler(IUnknown* controlling, ::ATL::CComPtr<IUnknown>& marshaler) {
    marshaler.Release();
    return CoCreateFreeThreadedMarshaler(controlling, &marshaler);
}

#define DECLARE_KO_MARSHALER_MEMBER() ::ATL::CComPtr<IUnknown> m_pUnkMarshaler;

// The marshaler goes first when the object is destroyed: FinalRelease runs before any of the
// class's members and data are released.
#define DECLARE_KO_FREE_THREADED_MARSHALER()                                                   \
public:                                                                                        \
    HRESULT FinalConstruct() { return KOAggregateFreeThreadedMarshaler(this->GetControllingUnknown(), m_pUnkMarshaler); } \
    void FinalRelease() { m_pUnkMarshaler.Release(); }                                         \
    DECLARE_KO_MARSHALER_MEMBER()
