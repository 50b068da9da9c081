// Members that a copy carries as they are held. Some setters apply a rule to the value they are
// given (a negative section code is shifted by 65536) while a load stores what it reads; a copy
// through the target's setter would then make a copy unequal to its source. A copy onto an
// object of this module reaches the target's data through a private face instead; any other
// target gets the value through its setter.
#pragma once

#include "atl/atl.h"
#include "member_table.h"
#include "private_face.h"

// The face through which a copy reaches the data of another object of this module, listed in
// its interface map with COM_INTERFACE_ENTRY_KO_PRIVATE_FACE.
template <class Data>
struct IKOHeldData : public IUnknown {
    virtual Data* STDMETHODCALLTYPE HeldData() = 0;
};

// The data of other when it answers the face, else NULL. No reference is kept: the caller's hold
// on other keeps it alive.
template <class Data>
Data* KOHeldDataOf(IUnknown* other, REFIID faceId) {
    if (!other) return nullptr;
    IKOHeldData<Data>* face = nullptr;
    if (FAILED(other->QueryInterface(faceId, reinterpret_cast<void**>(&face))) || !face) return nullptr;
    Data* data = face->HeldData();
    face->Release();
    return data;
}

namespace ko_kinds {

// A number copied as held onto an object whose data answers the face FaceId; read, written
// and compared as any long.
template <class Data, LONG Data::*Field, const GUID& FaceId>
struct HeldLong : Long {
    template <class I, class M, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I*, const M& m, Get get, Put put) {
        if (c.Copying() && !c.Done()) {
            if (Data* target = KOHeldDataOf<Data>(c.Other(), FaceId)) {
                target->*Field = m;
                return;
            }
        }
        c.Value(m, get, put);
    }
    // Onto another object of the copying class, through the face that its map answers.
    template <class I, class M, class X>
    static bool CopyToPeer(CopyOrCompareMembers<I>& c, const M& m, X& peer) {
        if constexpr (std::is_base_of_v<IKOHeldData<Data>, X>) {
            if (!c.Done()) static_cast<IKOHeldData<Data>&>(peer).HeldData()->*Field = m;
            return true;
        } else {
            return false;
        }
    }
};

}  // namespace ko_kinds
