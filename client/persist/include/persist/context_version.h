// Private between our persistence context and the model's DOM readers: whether the context has
// recorded a version, without a copy of it. Every object's element names its version, and a load
// only needs the recorded one where an element names none.
#pragma once

#include "persist.h"

PLATFORM_INTERFACE_IID(PersistenceContextVersionState, "916ADAC0-81D7-4DCA-B1D4-26C1F8DDD53D");

struct PersistenceContextVersionState : public IUnknown {
    virtual bool STDMETHODCALLTYPE HasVersion() noexcept = 0;
    // SetObjectById(id, object) and RegisterContent(id, object) of a loaded object in one step,
    // its identity (IID_IUnknown) known already; S_FALSE, doing nothing, when context is not the
    // PersistenceContext face of the same object (or the state cannot tell).
    virtual HRESULT STDMETHODCALLTYPE RecordLoaded(PersistenceContext* /*context*/, LONG /*id*/,
                                                    ISPersistXml* /*object*/, IUnknown* /*identity*/) noexcept {
        return S_FALSE;
    }
};
