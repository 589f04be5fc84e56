/*
 * Converts between TDateTime values and calendar parts through std::chrono, counting whole days
 * from 1899-12-30 with the time of day as the fraction. Each decoder first splits the value with
 * SplitValue, so that rounding to the millisecond can carry over into the neighbouring day before
 * the date or time is read.
 */
#include "foundation/nuvDateTime.h"

#include "foundation/nuvException.h"

#include <chrono>
#include <cmath>
#include <string>

namespace nuv
{

namespace
{
constexpr double MillisecondsPerDay = 86400000.0;
// Day 0 of TDateTime is 1899-12-30.
const std::chrono::sys_days DateTimeEpoch{std::chrono::year{1899} / 12 / 30};

// The day offset and the millisecond of that day, after rounding has carried into the next day.
void SplitValue(TDateTime AValue, std::int64_t& ADay, std::int64_t& AMillisecond)
{
    // The fraction is taken as a magnitude, so -1.25 gives day -1 and 0.25 * 86400000 = 21600000
    // ms, that is 1899-12-29 06:00.
    const double Days = std::trunc(AValue);
    std::int64_t Millis = std::llround(std::fabs(AValue - Days) * MillisecondsPerDay);
    ADay = static_cast<std::int64_t>(Days);
    // A fraction within half a millisecond of a whole day rounds to 86400000; it becomes
    // millisecond 0 of the next day away from zero, e.g. 0.9999999999 gives day 1, 00:00.
    if (Millis >= 86400000)
    {
        Millis -= 86400000;
        ADay += AValue < 0 ? -1 : 1;
    }
    AMillisecond = Millis;
}
} // namespace

int CheckWordRange(int AValue)
{
    // The bounds are those of an unsigned 16-bit value.
    if (AValue < 0 || AValue > 65535)
        throw ERangeError("Fehler bei Bereichsprüfung");
    return AValue;
}

bool TryEncodeDate(int AYear, int AMonth, int ADay, TDateTime& AResult)
{
    // The year range is checked first, because Date.ok() alone would accept years outside 1 to
    // 9999.
    if (AYear < 1 || AYear > 9999)
        return false;
    const std::chrono::year_month_day Date{std::chrono::year{AYear}, std::chrono::month(static_cast<unsigned>(AMonth)),
                                           std::chrono::day(static_cast<unsigned>(ADay))};
    // Month and day are compared as ints, because casting a negative to unsigned yields a large
    // value that the calendar types do not store as given.
    if (AMonth < 1 || AMonth > 12 || ADay < 1 || !Date.ok())
        return false;
    // The result is the number of days since the epoch, e.g. 1900-01-01 gives 2.
    AResult = static_cast<double>((std::chrono::sys_days{Date} - DateTimeEpoch).count());
    return true;
}

TDateTime EncodeDate(int AYear, int AMonth, int ADay)
{
    TDateTime Result = 0;
    if (!TryEncodeDate(AYear, AMonth, ADay, Result))
        throw EConvertError("Ungültiges Argument für Datumskodierung");
    return Result;
}

bool TryEncodeTime(int AHour, int AMinute, int ASecond, int AMillisecond, TDateTime& AResult)
{
    if (AHour < 0 || AHour > 23 || AMinute < 0 || AMinute > 59 || ASecond < 0 || ASecond > 59 || AMillisecond < 0 ||
        AMillisecond > 999)
        return false;
    // The time becomes a fraction of a day: 12:00:00.000 is 43200000 / 86400000 = 0.5.
    AResult = (((AHour * 60.0 + AMinute) * 60.0 + ASecond) * 1000.0 + AMillisecond) / MillisecondsPerDay;
    return true;
}

TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMillisecond)
{
    TDateTime Result = 0;
    if (!TryEncodeTime(AHour, AMinute, ASecond, AMillisecond, Result))
        throw EConvertError("Ungültiges Argument für Zeitkodierung");
    return Result;
}

TDateParts DecodeDate(TDateTime AValue)
{
    std::int64_t Day = 0, Millisecond = 0;
    SplitValue(AValue, Day, Millisecond);
    // A negative day count goes backwards from the epoch.
    const std::chrono::year_month_day Date{DateTimeEpoch + std::chrono::days{Day}};
    return {static_cast<int>(Date.year()), static_cast<int>(static_cast<unsigned>(Date.month())),
            static_cast<int>(static_cast<unsigned>(Date.day()))};
}

TTimeParts DecodeTime(TDateTime AValue)
{
    std::int64_t Day = 0, Millisecond = 0;
    SplitValue(AValue, Day, Millisecond);
    const int Millis = static_cast<int>(Millisecond);
    // For example, 45296789 ms gives 12:34:56.789.
    return {Millis / 3600000, Millis / 60000 % 60, Millis / 1000 % 60, Millis % 1000};
}

int DayOfWeek(TDateTime AValue)
{
    std::int64_t Day = 0, Millisecond = 0;
    SplitValue(AValue, Day, Millisecond);
    // 1899-12-30 was a Saturday (7).
    return static_cast<int>(((Day + 6) % 7 + 7) % 7) + 1;
}

TLocalDateTime ToLocalDateTime(TDateTime AValue)
{
    std::int64_t Day = 0;
    std::int64_t Millisecond = 0;
    SplitValue(AValue, Day, Millisecond);
    // The epoch is reused as local_days with the same count, so the result carries no time zone.
    const std::chrono::local_days Epoch{DateTimeEpoch.time_since_epoch()};
    return Epoch + std::chrono::days{Day} + std::chrono::milliseconds{Millisecond};
}

} // namespace nuv
