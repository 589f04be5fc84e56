/*
 * Tests the conversions between TDateTime values and integer dates written as yyyymmdd and integer
 * times written as hhnnss, including the rejection of invalid fields, negative values and 32-bit
 * overflow.
 */
#include "foundation/nuvFuncDateUtil.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nuv;

namespace
{
TEST(nuvFuncDateUtilTest, IntDates)
{
    // The time of day is dropped, even at 0.99 of a day.
    EXPECT_EQ(DateToIntDate(EncodeDate(1999, 12, 31) + 0.99), 19991231);
    EXPECT_EQ(DateToIntDate(EncodeDate(2024, 3, 5)), 20240305);
    EXPECT_EQ(IntDateToDate(19991231), EncodeDate(1999, 12, 31));
    // 10101 reads as year 1, month 01, day 01: the year needs no leading zeros.
    EXPECT_EQ(IntDateToDate(10101), EncodeDate(1, 1, 1));
    // Zero, month 13, day 0, 30 February and a value with year 0 are rejected as bad dates, while
    // a negative value is a range error instead.
    for (const std::int32_t Bad : {0, 20241301, 20240100, 20230230, 101})
        EXPECT_THROW(IntDateToDate(Bad), EConvertError) << Bad;
    EXPECT_THROW(IntDateToDate(-20240101), ERangeError);
}

struct TEncodeCase
{
    std::int32_t Hours, Minutes, Seconds, Expected;
};

TEST(nuvFuncDateUtilTest, EncodeIntTime)
{
    // The positive cases are hours × 10000 + minutes × 100 + seconds as given. The negative ones
    // match the total in seconds written back as signed hhnnss: -1 h + 30 min = -1800 s gives
    // -3000, and -7200 s + 30 s = -7170 s = 1:59:30 gives -15930.
    const TEncodeCase Cases[] = {
        {23, 59, 59, 235959}, {0, 0, 0, 0},       {0, 75, 0, 7500}, // not normalised
        {-1, 30, 0, -3000},   {-1, 0, 0, -10000}, {-2, 0, 30, -15930}, {214748, 36, 47, 2147483647},
    };
    for (const TEncodeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Expected);
        EXPECT_EQ(EncodeIntTime(Case.Hours, Case.Minutes, Case.Seconds), Case.Expected);
    }
}

TEST(nuvFuncDateUtilTest, EncodeIntTimeRaisesOnOverflow)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    // 214749 × 10000 = 2147490000 exceeds the int32 maximum of 2147483647, and 214748:36:48
    // exceeds it by one.
    EXPECT_THROW(EncodeIntTime(214749, 0, 0), EIntOverflow);   // multiplication
    EXPECT_THROW(EncodeIntTime(214748, 36, 48), EIntOverflow); // addition
    EXPECT_THROW(EncodeIntTime(1, 0, Max), EIntOverflow);      // seconds added last
    // 596524 × 3600 = 2147486400 does not fit in int32. 596523 hours fit as seconds but give an
    // hhnnss value far beyond the range.
    EXPECT_THROW(EncodeIntTime(-596524, 0, 0), EIntOverflow);  // hours * 3600
    EXPECT_THROW(EncodeIntTime(-596523, 0, 0), EIntOverflow);  // fits in seconds, not as hhnnss
}

TEST(nuvFuncDateUtilTest, DecodeIntTime)
{
    std::int32_t Hours = 9, Minutes = 9, Seconds = 9;
    // The sign goes to each nonzero part, so -3000 gives 0 hours and -30 minutes. The initial 9s
    // show that every output is overwritten.
    DecodeIntTime(-3000, Hours, Minutes, Seconds);
    EXPECT_EQ(Hours, 0);
    EXPECT_EQ(Minutes, -30);
    EXPECT_EQ(Seconds, 0);
    DecodeIntTime(140709, Hours, Minutes, Seconds);
    EXPECT_EQ(Hours, 14);
    EXPECT_EQ(Minutes, 7);
    EXPECT_EQ(Seconds, 9);
}

TEST(nuvFuncDateUtilTest, IntTimesAndDateTimes)
{
    // The 500 milliseconds are dropped.
    EXPECT_EQ(DateToIntTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 500)), 140709);
    EXPECT_EQ(DateToIntTime(EncodeDate(2024, 3, 5)), 0);
    EXPECT_EQ(IntTimeToDate(0), 0.0);
    EXPECT_NEAR(IntTimeToDate(235959), EncodeTime(23, 59, 59, 0), 1e-12);
    // Hour 24, minute 60 and second 60 are each invalid, and a negative time is a range error.
    EXPECT_THROW(IntTimeToDate(240000), EConvertError);
    EXPECT_THROW(IntTimeToDate(6000), EConvertError);
    EXPECT_THROW(IntTimeToDate(60), EConvertError);
    EXPECT_THROW(IntTimeToDate(-3000), ERangeError);
}
} // namespace
