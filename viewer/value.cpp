#include "value.h"

#include <cmath>
#include <limits>

namespace {

constexpr double int32Min = std::numeric_limits<qint32>::min();
constexpr double int32Max = std::numeric_limits<qint32>::max();

// Keeps the low 16 bits as two's complement, so 23 + 32767 = 32790 becomes -32746.
Value wrapped16(qint64 number)
{
    return Value::int16(static_cast<qint16>(static_cast<quint16>(number & 0xffff)));
}

} // namespace

double Value::toDouble() const
{
    switch (kind) {
    case Type::Empty:
        return 0;
    case Type::Int16:
    case Type::Int32:
        return integer;
    case Type::Single:
        return real;
    }
    return 0;
}

qint32 Value::toInt32() const
{
    if (kind != Type::Single)
        return kind == Type::Empty ? 0 : integer;
    if (std::isnan(real))
        return 0;
    // Truncation, not rounding: 23.9 gives 23 and -0.5 gives 0.
    const double whole = std::trunc(double(real));
    if (whole <= int32Min)
        return std::numeric_limits<qint32>::min();
    if (whole >= int32Max)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(whole);
}

qint32 Value::countEnd() const
{
    if (kind != Type::Single)
        return kind == Type::Empty ? 0 : integer;
    if (std::isnan(real))
        return -1;
    // Floor, unlike toInt32: a count to 2.5 ends at 2, and a count to -0.5 ends at -1, so it makes
    // no pass.
    const double whole = std::floor(double(real));
    if (whole <= int32Min)
        return std::numeric_limits<qint32>::min();
    if (whole >= int32Max)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(whole);
}

Value operator+(const Value &a, const Value &b)
{
    return wrapped16(qint64(a.toInt32()) + b.toInt32());
}

Value operator-(const Value &a, const Value &b)
{
    return wrapped16(qint64(a.toInt32()) - b.toInt32());
}

Value operator%(const Value &a, const Value &b)
{
    // Held in 64 bits, so the remainder of the 32-bit minimum by -1 cannot overflow.
    const qint64 divisor = b.toInt32();
    if (divisor == 0)
        return Value::int16(0);
    return wrapped16(a.toInt32() % divisor);
}

bool operator==(const Value &a, const Value &b)
{
    return a.toDouble() == b.toDouble();
}

bool operator>=(const Value &a, const Value &b)
{
    return a.toDouble() >= b.toDouble();
}
