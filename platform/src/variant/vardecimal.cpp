// DECIMAL comparison. A DECIMAL is a 96-bit magnitude, a power-of-ten scale from 0 to 28 and a
// sign; the same number may be held at several scales, so comparison aligns them first.
#include "oleaut_internal.h"

using namespace platform::oleaut;

STDAPI VarDecCmp(const DECIMAL* pdecLeft, const DECIMAL* pdecRight) {
    if (!pdecLeft || !pdecRight) return E_INVALIDARG;
    DecimalNumber a, b;
    if (FAILED(decimal_from_dec(*pdecLeft, a)) || FAILED(decimal_from_dec(*pdecRight, b))) return E_INVALIDARG;
    if (a.is_zero() && b.is_zero()) return VARCMP_EQ;
    if (a.negative != b.negative || a.is_zero() || b.is_zero()) {
        // Different signs, or one zero: the sign alone decides.
        int sa = a.is_zero() ? 0 : a.negative ? -1 : 1;
        int sb = b.is_zero() ? 0 : b.negative ? -1 : 1;
        return sa < sb ? VARCMP_LT : VARCMP_GT;
    }
    int64_t ma = int64_t(a.digits.size()) + a.exponent;
    int64_t mb = int64_t(b.digits.size()) + b.exponent;
    int order = 0;  // of the magnitudes
    if (ma != mb) {
        order = ma < mb ? -1 : 1;
    } else {
        size_t n = a.digits.size() > b.digits.size() ? a.digits.size() : b.digits.size();
        a.digits.resize(n, '0');
        b.digits.resize(n, '0');
        int c = a.digits.compare(b.digits);
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.negative) order = -order;
    return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ;
}
