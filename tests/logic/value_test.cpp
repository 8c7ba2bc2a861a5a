/*
 * Checks the arithmetic, comparison and conversion rules of Value through table-driven Google Test
 * cases. Each table row pairs an expression evaluated when the suite is instantiated with its
 * expected result, and the shared helpers sameValue and PrintTo from valuetesting.h check and name
 * the rows. The arithmetic rows demand an Int16 result of matching number, while the comparison
 * rows check ==, != and >= together, with empty counting as 0. The last two tests pin how singles
 * turn into 32-bit integers through toInt32 and through countEnd.
 */
#include "value.h"
#include "valuetesting.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// Quiet NaN for the single-precision rows, where it must act as 0 in arithmetic but never compare
// equal to anything.
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(Value, ConstantsAre16BitAndFactoriesKeepTheirType)
{
    const Value constant = 23;
    EXPECT_EQ(constant.type(), Value::Type::Int16);
    // empty is the default-constructed Value shared from valuetesting.h, so an unassigned variable
    // is Empty rather than a zero Int16.
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(Value::int32(1000000).type(), Value::Type::Int32);
    EXPECT_EQ(Value::single(2.5f).type(), Value::Type::Single);
}

TEST(Value, CopyKeepsTypeAndNumberEmptyIncluded)
{
    for (const Value &source :
        { empty, Value(-1), Value::int32(1000000), Value::single(117.0f), Value::single(nan) }) {
        // The destination starts as an Int16 7, so each row shows that assignment replaces both
        // type and number, and NaN is matched through sameValue.
        Value destination = 7;
        destination = source;
        EXPECT_TRUE(sameValue(destination, source));
    }
}

struct Arithmetic
{
    const char *what;
    Value result;
    Value expected;
};

// Gives each table row its own readable name in gtest output instead of a byte dump of the struct.
void PrintTo(const Arithmetic &c, std::ostream *os)
{
    *os << c.what;
}

class ValueArithmetic : public ::testing::TestWithParam<Arithmetic>
{
};

TEST_P(ValueArithmetic, GivesA16BitInteger)
{
    // sameValue also checks the type, so a correct number held as Int32 or Single still fails
    // here.
    EXPECT_TRUE(sameValue(GetParam().result, GetParam().expected)) << GetParam().what;
}

// The rows agree with truncating each operand to its low 16 bits as a signed number: int32 70000
// gives 70000 - 65536 = 4464, and int32 max has low half -1, so max + max gives -2. A single 1e20
// first clamps to int32 max as toInt32 does, then wraps to -1. NaN counts as 0, so NaN + 1 is 1,
// and a remainder by 0, by empty or of -32768 by -1 is 0 rather than a fault.
INSTANTIATE_TEST_SUITE_P(Table, ValueArithmetic,
    ::testing::Values(
        // The sums, differences and remainders that the program forms.
        Arithmetic { "empty + 1", empty + 1, 1 }, Arithmetic { "empty + 23", empty + 23, 23 },
        Arithmetic { "22 + 1", Value(22) + 1, 23 },
        Arithmetic { "((23 + 23) + 1) + 0", ((Value(23) + 23) + 1) + 0, 47 },
        Arithmetic { "((0 + 1) - 1) - 0", ((Value(0) + 1) - 1) - 0, 0 },
        Arithmetic { "((1 + 1) - empty) - empty", ((Value(1) + 1) - empty) - empty, 2 },
        Arithmetic { "47 mod 24", Value(47) % 24, 23 },
        Arithmetic { "24 mod 24", Value(24) % 24, 0 },
        Arithmetic { "23 mod 24", Value(23) % 24, 23 },
        Arithmetic { "empty mod 24", empty % 24, 0 }, Arithmetic { "1 mod 2", Value(1) % 2, 1 },
        Arithmetic { "2 mod 2", Value(2) % 2, 0 },
        // Operands that never occur: still a defined 16-bit integer.
        Arithmetic { "-25 mod 24 keeps the dividend's sign", Value(-25) % 24, -1 },
        Arithmetic { "25 mod -24 keeps the dividend's sign", Value(25) % -24, 1 },
        Arithmetic { "remainder by zero", Value(5) % 0, 0 },
        Arithmetic { "remainder by empty", Value(5) % empty, 0 },
        Arithmetic { "-32768 mod -1", Value(-32768) % -1, 0 },
        Arithmetic { "empty - empty", empty - empty, 0 },
        Arithmetic { "32767 + 1 wraps", Value(32767) + 1, -32768 },
        Arithmetic { "-32768 - 1 wraps", Value(-32768) - 1, 32767 },
        Arithmetic { "int32 70000 + 0 wraps", Value::int32(70000) + 0, 4464 },
        Arithmetic {
            "int32 max + int32 max", Value::int32(2147483647) + Value::int32(2147483647), -2 },
        Arithmetic { "int32 min mod -1", Value::int32(-2147483647 - 1) % Value::int32(-1), 0 },
        Arithmetic { "single 2.7 + 1 truncates", Value::single(2.7f) + 1, 3 },
        Arithmetic { "single -2.7 + 0 truncates", Value::single(-2.7f) + 0, -2 },
        Arithmetic { "single NaN + 1", Value::single(nan) + 1, 1 },
        Arithmetic { "single 1e20 + 0 clamps, then wraps", Value::single(1e20f) + 0, -1 }));

struct Comparison
{
    Value a;
    Value b;
    bool equal;
    bool greaterOrEqual;
};

// Names a row by its two operands, printed through the PrintTo for Value.
void PrintTo(const Comparison &c, std::ostream *os)
{
    *os << ::testing::PrintToString(c.a) << " vs " << ::testing::PrintToString(c.b);
}

class ValueComparison : public ::testing::TestWithParam<Comparison>
{
};

TEST_P(ValueComparison, IsNumeric)
{
    const Comparison &c = GetParam();
    EXPECT_EQ(c.a == c.b, c.equal)
        << ::testing::PrintToString(c.a) << " vs " << ::testing::PrintToString(c.b);
    // != is expected to be the exact negation of ==, so NaN != NaN must be true even though NaN >=
    // NaN is false.
    EXPECT_EQ(c.a != c.b, !c.equal);
    EXPECT_EQ(c.a >= c.b, c.greaterOrEqual);
}

// A single -0.5 against empty is neither equal nor greater or equal, so empty compares as the
// number 0 and not as a missing value. NaN fails both == and >= on either side.
INSTANTIATE_TEST_SUITE_P(Table, ValueComparison,
    ::testing::Values(
        // Empty counts as 0.
        Comparison { empty, 0, true, true }, Comparison { empty, 1, false, false },
        Comparison { empty, -1, false, true }, Comparison { empty, empty, true, true },
        Comparison { -1, -1, true, true }, Comparison { 3, -1, false, true },
        Comparison { -2, 2, false, false }, Comparison { 1, 1, true, true },
        // The pointer's Y against yyy.
        Comparison { Value::single(4), empty, false, true },
        Comparison { Value::single(0), empty, true, true },
        Comparison { Value::single(-0.5f), empty, false, false },
        Comparison { Value::single(4), Value::single(4), true, true },
        Comparison { Value::single(3.99f), Value::single(4), false, false },
        Comparison { Value::single(7), Value::single(4), false, true },
        // Across types, and NaN.
        Comparison { Value::int32(10000), 10000, true, true },
        Comparison { Value::single(2.5f), 2, false, true },
        Comparison { Value::single(nan), Value::single(nan), false, false },
        Comparison { Value::single(nan), empty, false, false },
        Comparison { empty, Value::single(nan), false, false }));

// toInt32 truncates toward zero (3.9 to 3, -3.9 to -3), saturates out-of-range singles at the
// qint32 limits and maps NaN to 0.
TEST(Value, ConversionTo32BitInteger)
{
    const struct
    {
        Value value;
        qint32 expected;
    } cases[] = {
        { empty, 0 },
        { 23, 23 },
        { -32768, -32768 },
        { Value::int32(1000000), 1000000 },
        { Value::single(3.9f), 3 },
        { Value::single(-3.9f), -3 },
        { Value::single(1e20f), std::numeric_limits<qint32>::max() },
        { Value::single(-1e20f), std::numeric_limits<qint32>::min() },
        { Value::single(nan), 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value.toInt32(), c.expected) << ::testing::PrintToString(c.value);
}

// Count ends that FrameDelay could not reach in any time worth waiting for;
// the counts themselves are observed in the playback tests.
TEST(Value, CountEndOfHugeAndUndefinedSingles)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Unlike toInt32, the rows agree with rounding down: 2.5 gives 2 but -0.5 gives -1, and NaN
    // also gives -1, while 3.4e38 and both infinities saturate at the qint32 limits.
    EXPECT_EQ(Value::single(3.4e38f).countEnd(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(Value::single(inf).countEnd(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(Value::single(-inf).countEnd(), std::numeric_limits<qint32>::min());
    EXPECT_EQ(Value::single(nan).countEnd(), -1);
    EXPECT_EQ(Value::single(-0.5f).countEnd(), -1);
    EXPECT_EQ(Value::single(2.5f).countEnd(), 2);
}

} // namespace
