#pragma once

#include "foundation/nuvTypes.h"

#include <cstdint>

namespace nuv
{

/// Integer encodings of dates (yyyymmdd) and times (hhnnss), the data types IntDate and IntTime of
/// definitions. All integers are signed 32-bit.

/// Year * 10000 + month * 100 + day; the time of day is ignored. 2024-03-05 gives 20240305.
std::int32_t DateToIntDate(TDateTime AValue);
/// Midnight of the encoded date. Raises ERangeError for a negative part and EConvertError for an
/// impossible date (month 13, day 0, 30 February, 0).
TDateTime IntDateToDate(std::int32_t AValue);
/// Hours >= 0: hours * 10000 + minutes * 100 + seconds, not normalised. Hours < 0: the total of seconds is
/// split again into hours, minutes and seconds (-1 h + 30 min gives -3000). Raises EIntOverflow when a
/// step leaves the 32-bit range.
std::int32_t EncodeIntTime(std::int32_t AHours, std::int32_t AMinutes, std::int32_t ASeconds);
/// The parts of an encoded time with truncating division (-3000 gives 0, -30, 0).
void DecodeIntTime(std::int32_t AValue, std::int32_t& AHours, std::int32_t& AMinutes, std::int32_t& ASeconds);
/// EncodeIntTime of the hours, minutes and seconds of the value; milliseconds are dropped.
std::int32_t DateToIntTime(TDateTime AValue);
/// A time-only value (date part 0). Raises ERangeError for negative parts and EConvertError for hours of
/// 24 or more, minutes or seconds of 60 or more.
TDateTime IntTimeToDate(std::int32_t AValue);

} // namespace nuv
