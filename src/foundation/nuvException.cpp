#include "foundation/nuvException.h"

const char* ExceptionClassName(const std::exception& AException) noexcept
{
    if (const auto* Own = dynamic_cast<const Exception*>(&AException))
        return Own->ClassName();
    return "std::exception";
}
