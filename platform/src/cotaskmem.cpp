// The task allocator: what COM hands to a caller for it to free with CoTaskMemFree.
#include <cstdlib>

#include "platform/oleauto.h"

STDAPI_(LPVOID) CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

// A size of 0 frees the block.
STDAPI_(LPVOID) CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
    if (cb == 0 && pv) {
        std::free(pv);
        return nullptr;
    }
    return std::realloc(pv, cb ? cb : 1);
}

STDAPI_(void) CoTaskMemFree(LPVOID pv) { std::free(pv); }
