// A member that a copy carries but a compare leaves out: settings that differ only in it are
// equal, while a clone still holds what its source holds. Any kind K, wrapped.
#pragma once

#include "member_table.h"

namespace ko_kinds {

template <class K>
struct NotCompared : K {
    template <class I, class M, class Get, class Put>
    static void Copy(CopyOrCompareMembers<I>& c, I* self, const M& m, Get get, Put put) {
        if (c.Copying()) K::Copy(c, self, m, get, put);
    }
};

}  // namespace ko_kinds
