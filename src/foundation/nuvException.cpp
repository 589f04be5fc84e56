#include "foundation/nuvException.h"

#include <string>

namespace nuv
{

const char* ExceptionClassName(const std::exception& AException) noexcept
{
    if (const auto* Own = dynamic_cast<const Exception*>(&AException))
        return Own->ClassName();
    return "std::exception";
}

void RaiseListIndexError(int AIndex)
{
    throw EListError("Listenindex überschreitet das Maximum (" + std::to_string(AIndex) + ")");
}

} // namespace nuv
