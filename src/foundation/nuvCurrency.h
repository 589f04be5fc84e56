#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace nuv
{

/// A money amount with four decimals, held exactly as a count of ten-thousandths (the form of a Money
/// field and of a currency TVariant). Compares exactly; no arithmetic of its own.
struct TCurrency
{
    /// The amount times 10,000 (12.5 is 125000).
    std::int64_t Scaled = 0;

    /// The amount as the nearest double (for display and calculations that may round).
    double ToDouble() const noexcept { return static_cast<double>(Scaled) / 10000.0; }
    /// The exact amount as text with "." and no trailing zeros: "12.5", "-0.0001", "990".
    std::string ToString() const;

    friend auto operator<=>(const TCurrency&, const TCurrency&) = default;
};

} // namespace nuv
