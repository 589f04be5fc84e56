#pragma once

#include "foundation/nuvTypes.h"

#include <chrono>
#include <cstdint>

namespace nuv
{

/// Calendar arithmetic on TDateTime. The encoders raise EConvertError for an impossible date or time.

/// AValue, when it fits the unsigned 16-bit part the encoders take; raises ERangeError otherwise.
int CheckWordRange(int AValue);
/// Midnight of the given day; years 1 to 9999.
TDateTime EncodeDate(int AYear, int AMonth, int ADay);
/// False, leaving AResult alone, when the date does not exist.
bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& AResult);
/// A time-only value (date part 0); hours 0-23, minutes and seconds 0-59, milliseconds 0-999.
TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMillisecond);
bool TryEncodeTime(int AHour, int AMinute, int ASecond, int AMillisecond, TDateTime& AResult);

struct TDateParts
{
    int Year = 0, Month = 0, Day = 0;
};
struct TTimeParts
{
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

/// The calendar date of a value; the time of day is ignored.
TDateParts DecodeDate(TDateTime AValue);
/// The time of day of a value, rounded to the millisecond; the date part is ignored.
TTimeParts DecodeTime(TDateTime AValue);
/// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime AValue);

/// A date and time of day without time zone, to the millisecond: the standard library's form of a
/// TDateTime (read with std::chrono::year_month_day, std::format and the other calendar tools).
using TLocalDateTime = std::chrono::local_time<std::chrono::milliseconds>;
/// AValue as TLocalDateTime, the time of day rounded to the millisecond (-1.25 is 1899-12-29 06:00).
TLocalDateTime ToLocalDateTime(TDateTime AValue);

} // namespace nuv
