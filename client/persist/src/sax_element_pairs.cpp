// The model's members that the reader must hand over after another of the same element: an area
// kind's type needs its pair, a formula's value the id that names its kind. The caller's side
// keeps them, the reader itself knows no element of the model.
#include "sax_internal.h"

namespace sax {

const SaxElementPair* DefaultElementPairs(ULONG* count) noexcept {
    static constexpr SaxElementPair kPairs[] = {{L"AreaPairType", L"AreaType"}, {L"ID", L"Value"}};
    *count = ULONG(sizeof kPairs / sizeof kPairs[0]);
    return kPairs;
}

}  // namespace sax
