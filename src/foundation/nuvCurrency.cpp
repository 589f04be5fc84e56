#include "foundation/nuvCurrency.h"

namespace nuv
{

std::string TCurrency::ToString() const
{
    // Unsigned, so that the most negative amount has a magnitude too.
    const std::uint64_t Magnitude =
        Scaled < 0 ? 0 - static_cast<std::uint64_t>(Scaled) : static_cast<std::uint64_t>(Scaled);
    std::string Result = (Scaled < 0 ? "-" : "") + std::to_string(Magnitude / 10000);
    std::string Decimals = std::to_string(Magnitude % 10000 + 10000).substr(1); // four digits, leading zeros kept
    while (!Decimals.empty() && Decimals.back() == '0')
        Decimals.pop_back();
    if (!Decimals.empty())
        Result += "." + Decimals;
    return Result;
}

} // namespace nuv
