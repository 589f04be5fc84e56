#pragma once

#include <cstdint>

namespace nuv
{

/// Coarse classification of values, in ordinal order.
enum class TnuvDatatype : std::uint8_t
{
    dtString,
    dtInteger,
    dtBoolean,
    dtFloat,
    dtDateTime,
    dtNone
};

/// Days since 1899-12-30; the fraction is the time of day. A negative value still has a positive
/// fraction (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

} // namespace nuv
