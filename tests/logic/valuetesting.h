/*
 * Provides the helpers shared by the Value tests: the empty Value, a gtest printer that shows a
 * Value's type with its number, and sameValue, which demands the same type and number where
 * operator== compares only numbers.
 */
#pragma once

#include "value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// A variable that was never assigned.
inline const Value empty;

// gtest uses this overload whenever it prints a Value, in failure messages and in PrintToString.
inline void PrintTo(const Value &value, std::ostream *os)
{
    switch (value.type()) {
    case Value::Type::Empty:
        *os << "empty";
        return;
    case Value::Type::Int16:
        *os << "int16 " << value.toDouble();
        return;
    case Value::Type::Int32:
        *os << "int32 " << value.toDouble();
        return;
    case Value::Type::Single:
        *os << "single " << value.toDouble();
        return;
    }
}

// Same type and same number (NaN matching NaN), unlike the numeric ==.
inline ::testing::AssertionResult sameValue(const Value &actual, const Value &expected)
{
    // NaN never equals itself under ==, so two NaNs are matched here explicitly, though the types
    // must still agree.
    const bool bothNaN = std::isnan(actual.toDouble()) && std::isnan(expected.toDouble());
    if (actual.type() == expected.type() && (bothNaN || actual.toDouble() == expected.toDouble()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << ::testing::PrintToString(actual) << ", expected " << ::testing::PrintToString(expected);
}
