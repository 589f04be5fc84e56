/*
 * Formats a TCurrency by handing its scaled count to CurrencyToNeutralString.
 */
#include "foundation/nuvCurrency.h"

#include "foundation/nuvVariant.h"

namespace nuv
{

std::string TCurrency::ToString() const
{
    return CurrencyToNeutralString(Scaled);
}

} // namespace nuv
