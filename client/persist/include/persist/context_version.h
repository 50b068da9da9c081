// Private between our persistence context and the model's DOM readers: whether the context has
// recorded a version, without a copy of it. Every object's element names its version, and a load
// only needs the recorded one where an element names none.
#pragma once

#include "persist.h"

PLATFORM_INTERFACE_IID(PersistenceContextVersionState, "916ADAC0-81D7-4DCA-B1D4-26C1F8DDD53D");

struct PersistenceContextVersionState : public IUnknown {
    virtual bool STDMETHODCALLTYPE HasVersion() noexcept = 0;
};
