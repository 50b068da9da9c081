// Checked narrowing of container sizes to the platform's 32-bit integers.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

// Converts an integer to another integer type, throwing where a plain cast would change the value.
// int_cast checks the lower bound, then the upper, and only then casts. Each bound has its own
// exception subclass, which fixes the kind and the message, so a caller can catch one direction or
// the shared base.
class IntCastException : public std::runtime_error {
public:
    enum Kind { kPositiveOverflow = 1, kNegativeOverflow = 2 };

    IntCastException(int kind, uint64_t value, const char* sourceType, const char* targetType, std::string detail)
        : std::runtime_error("int cast error"),
          m_kind(kind),
          m_value(value),
          m_sourceType(sourceType),
          m_targetType(targetType),
          m_detail(std::move(detail)) {}

    // Replaces the base class's text with the detail; the pointer is valid only while this
    // exception lives.
    const char* what() const noexcept override { return m_detail.c_str(); }
    int kind() const noexcept { return m_kind; }
    uint64_t value() const noexcept { return m_value; }
    const std::string& sourceType() const noexcept { return m_sourceType; }
    const std::string& targetType() const noexcept { return m_targetType; }

private:
    int m_kind;
    // A negative source is kept modulo 2^64, so -1 reads back as 18446744073709551615; kind()
    // tells the two cases apart.
    uint64_t m_value;
    std::string m_sourceType;
    std::string m_targetType;
    std::string m_detail;
};

class PositiveOverflowException : public IntCastException {
public:
    PositiveOverflowException(uint64_t value, const char* sourceType, const char* targetType)
        : IntCastException(kPositiveOverflow, value, sourceType, targetType, "int_cast error: positive overflow") {}
};

class NegativeOverflowException : public IntCastException {
public:
    NegativeOverflowException(uint64_t value, const char* sourceType, const char* targetType)
        : IntCastException(kNegativeOverflow, value, sourceType, targetType, "int_cast error: negative overflow") {}
};

// Narrows an integral value to To, raising when it does not fit.
template <class To, class From>
To int_cast(From value) {
    // bool and character types pass this test, but std::cmp_greater below rejects them at compile
    // time.
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    if constexpr (std::is_signed_v<From>) {
        // Compares true values across signedness: with a plain <, an int -1 against an unsigned
        // minimum of 0 would turn into 4294967295 and pass.
        if (std::cmp_less(value, std::numeric_limits<To>::min()))
            throw NegativeOverflowException(uint64_t(value), typeid(From).name(), typeid(To).name());
    }
    // The maximum itself fits: for a 32-bit signed To, 2147483647 passes and 2147483648 throws.
    if (std::cmp_greater(value, std::numeric_limits<To>::max()))
        throw PositiveOverflowException(uint64_t(value), typeid(From).name(), typeid(To).name());
    return static_cast<To>(value);
}
