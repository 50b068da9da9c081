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
#include "platform/internal/free_threaded_marshaler.h"

// The marshaler's inner unknown, and the room inside the object that the marshaler is built in,
// so that making an object allocates no marshaler. The room is the first base: it outlasts the
// pointer's release at destruction.
class KOMarshalerMember : private FreeThreadedMarshalerRoom, public ::ATL::CComPtr<IUnknown> {
public:
    FreeThreadedMarshalerRoom* Room() { return this; }
};

inline HRESULT KOAggregateFreeThreadedMarshaler(IUnknown* controlling, KOMarshalerMember& marshaler) {
    marshaler.Release();
    return CoCreateFreeThreadedMarshalerIn(marshaler.Room(), controlling, &marshaler);
}

#define DECLARE_KO_MARSHALER_MEMBER() KOMarshalerMember m_pUnkMarshaler;

// The marshaler goes first when the object is destroyed: FinalRelease runs before any of the
// class's members and data are released.
#define DECLARE_KO_FREE_THREADED_MARSHALER()                                                   \
public:                                                                                        \
    HRESULT FinalConstruct() { return KOAggregateFreeThreadedMarshaler(this->GetControllingUnknown(), m_pUnkMarshaler); } \
    void FinalRelease() { m_pUnkMarshaler.Release(); }                                         \
    DECLARE_KO_MARSHALER_MEMBER()
