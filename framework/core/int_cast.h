// Checked narrowing of container sizes to the platform's 32-bit integers.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

class IntCastException : public std::runtime_error {
public:
    IntCastException() : std::runtime_error("int cast error") {}
    virtual const char* text() const noexcept = 0;
};

class PositiveOverflowException : public IntCastException {
public:
    const char* text() const noexcept override { return "int_cast error: positive overflow"; }
};

class NegativeOverflowException : public IntCastException {
public:
    const char* text() const noexcept override { return "int_cast error: negative overflow"; }
};

// Narrows an integral value to To, throwing when it does not fit.
template <class To, class From>
To int_cast(From value) {
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    if constexpr (std::is_signed_v<From>) {
        if (std::cmp_less(value, std::numeric_limits<To>::min())) throw NegativeOverflowException();
    }
    if (std::cmp_greater(value, std::numeric_limits<To>::max())) throw PositiveOverflowException();
    return static_cast<To>(value);
}
