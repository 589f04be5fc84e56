/*
 * Reports class names of exceptions for messages, demangling C++ type names, and raises list-index
 * errors.
 */
#include "foundation/nuvException.h"

#include <cstdlib>
#include <cxxabi.h>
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

std::string nuvClassNameOf(const std::type_info& AType)
{
    int Status = 0;
    // The demangled name is allocated with malloc, hence std::free; on failure the mangled name is
    // kept.
    char* Name = abi::__cxa_demangle(AType.name(), nullptr, nullptr, &Status);
    std::string Result = Status == 0 && Name ? Name : AType.name();
    std::free(Name);
    const auto TemplateAt = Result.find('<');
    // Searching back from the first '<' drops namespaces but keeps those inside template
    // arguments, e.g. a::b::C<x::D> gives C<x::D>.
    const auto Colons = Result.rfind("::", TemplateAt);
    return Colons == std::string::npos ? Result : Result.substr(Colons + 2);
}

} // namespace nuv
