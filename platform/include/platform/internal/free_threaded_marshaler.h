// A free-threaded marshaler built inside the object that aggregates it, for the model's objects:
// one less allocation and release per object. It answers exactly as the one
// CoCreateFreeThreadedMarshaler makes. Not for clients.
#pragma once

#include "platform/com.h"

// Room for one marshaler; it must outlive every reference to the marshaler's inner unknown,
// which only the outer object holds.
struct alignas(void*) FreeThreadedMarshalerRoom {
    unsigned char bytes[5 * sizeof(void*)];
};

// Builds the marshaler of outer in room and gives its inner unknown with one reference; the last
// Release ends it in place. E_INVALIDARG for a NULL room or out.
STDAPI CoCreateFreeThreadedMarshalerIn(FreeThreadedMarshalerRoom* room, LPUNKNOWN punkOuter, LPUNKNOWN* ppunkMarshal);
