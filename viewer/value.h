#pragma once

#include <QtGlobal>

// A dynamically typed value of the playback state: empty, 16-bit integer,
// 32-bit integer or single. Empty counts as 0 in arithmetic and comparisons;
// a copy keeps the type, empty included.
//
// An integer constant is a 16-bit integer and is range-checked when compiled
// (Value v = 23; v == -1), so the playback code reads with plain numbers.
// 32-bit integers and singles are made with int32() and single().
class Value
{
public:
    enum class Type : quint8 { Empty, Int16, Int32, Single };

    constexpr Value() = default;
    consteval Value(int number)
        : kind(Type::Int16)
        , integer(checkedInt16(number))
    { }

    static constexpr Value int16(qint16 number) { return Value(Type::Int16, number, 0); }
    static constexpr Value int32(qint32 number) { return Value(Type::Int32, number, 0); }
    static constexpr Value single(float number) { return Value(Type::Single, 0, number); }

    constexpr Type type() const { return kind; }
    constexpr bool isEmpty() const { return kind == Type::Empty; }

    // The number, exact for every type; empty gives 0.
    double toDouble() const;

    // Conversion to a 32-bit integer. A single is truncated towards zero and
    // clamped to the 32-bit range; NaN gives 0.
    qint32 toInt32() const;

    // The last counter value of a count from 0 up to this value: the largest
    // whole number not above it. A single beyond the 32-bit range is clamped
    // to it; NaN gives -1, so a count to NaN makes no pass.
    qint32 countEnd() const;

    // Sum, difference and remainder give a 16-bit integer. They work on the
    // operands' toInt32() numbers; a result outside the 16-bit range wraps
    // round (two's complement). The remainder keeps the dividend's sign, and
    // a remainder by zero is 0.
    friend Value operator+(const Value &a, const Value &b);
    friend Value operator-(const Value &a, const Value &b);
    friend Value operator%(const Value &a, const Value &b);

    // Numeric comparisons across all types. NaN is neither equal to nor
    // greater than anything.
    friend bool operator==(const Value &a, const Value &b);
    friend bool operator>=(const Value &a, const Value &b);

private:
    constexpr Value(Type kind, qint32 integer, float real)
        : kind(kind)
        , integer(integer)
        , real(real)
    { }

    static consteval qint16 checkedInt16(int number)
    {
        if (number < -32768 || number > 32767)
            throw "a 16-bit integer constant is out of range";
        return static_cast<qint16>(number);
    }

    Type kind = Type::Empty;
    qint32 integer = 0; // Int16 and Int32
    float real = 0; // Single
};
