/*
 * Converts between TDateTime values and the integer encodings yyyymmdd and hhnnss. Dates go
 * through DecodeDate and EncodeDate, times through DecodeTime and EncodeTime, and decoded parts
 * pass CheckWordRange before they are encoded. Every step of building a time integer is checked
 * for 32-bit overflow.
 */
#include "foundation/nuvFuncDateUtil.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"

namespace nuv
{

namespace
{
std::int32_t CheckedMul(std::int32_t A, std::int32_t B)
{
    std::int32_t Result = 0;
    if (__builtin_mul_overflow(A, B, &Result))
        throw EIntOverflow("Integer-Überlauf");
    return Result;
}

std::int32_t CheckedAdd(std::int32_t A, std::int32_t B)
{
    std::int32_t Result = 0;
    if (__builtin_add_overflow(A, B, &Result))
        throw EIntOverflow("Integer-Überlauf");
    return Result;
}

// Builds hh*10000 + nn*100 + ss with each step checked; 1, 30, 5 gives 13005.
std::int32_t Compose(std::int32_t AHours, std::int32_t AMinutes, std::int32_t ASeconds)
{
    return CheckedAdd(CheckedAdd(CheckedMul(AHours, 10000), CheckedMul(AMinutes, 100)), ASeconds);
}
} // namespace

std::int32_t DateToIntDate(TDateTime AValue)
{
    const TDateParts Date = DecodeDate(AValue);
    return Date.Year * 10000 + Date.Month * 100 + Date.Day;
}

TDateTime IntDateToDate(std::int32_t AValue)
{
    const std::int32_t Year = AValue / 10000;
    // Subtracting the year part leaves mmdd; 20240305 gives year 2024, month 303/100 = 3, day 5.
    const std::int32_t Month = (AValue - Year * 10000) / 100;
    const std::int32_t Day = AValue % 100;
    return EncodeDate(CheckWordRange(Year), CheckWordRange(Month), CheckWordRange(Day));
}

std::int32_t EncodeIntTime(std::int32_t AHours, std::int32_t AMinutes, std::int32_t ASeconds)
{
    if (AHours >= 0)
        return Compose(AHours, AMinutes, ASeconds);
    // With hours -1 and minutes 30: Total is -3600 + 1800 = -1800, Hours 0, Rest -1800, Minutes
    // -30, seconds 0, so Compose gives -3000.
    const std::int32_t Total = CheckedAdd(CheckedAdd(CheckedMul(AHours, 3600), CheckedMul(AMinutes, 60)), ASeconds);
    const std::int32_t Hours = Total / 3600;
    const std::int32_t Rest = Total - Hours * 3600;
    const std::int32_t Minutes = Rest / 60;
    return Compose(Hours, Minutes, Rest - Minutes * 60);
}

void DecodeIntTime(std::int32_t AValue, std::int32_t& AHours, std::int32_t& AMinutes, std::int32_t& ASeconds)
{
    // Since % keeps the sign of AValue, every part of a negative value is zero or negative.
    AHours = AValue / 10000;
    AMinutes = (AValue % 10000) / 100;
    ASeconds = (AValue % 10000) % 100;
}

std::int32_t DateToIntTime(TDateTime AValue)
{
    const TTimeParts Time = DecodeTime(AValue);
    return EncodeIntTime(Time.Hour, Time.Minute, Time.Second);
}

TDateTime IntTimeToDate(std::int32_t AValue)
{
    std::int32_t Hours = 0, Minutes = 0, Seconds = 0;
    DecodeIntTime(AValue, Hours, Minutes, Seconds);
    return EncodeTime(CheckWordRange(Hours), CheckWordRange(Minutes), CheckWordRange(Seconds), 0);
}

} // namespace nuv
