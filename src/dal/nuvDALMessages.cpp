#include "dal/nuvDALMessages.h"

#include <cstdlib>
#include <cxxabi.h>

namespace nuv
{

std::string nuvdal::ClassNameOf(const std::type_info& AType)
{
    int Status = 0;
    char* Name = abi::__cxa_demangle(AType.name(), nullptr, nullptr, &Status);
    std::string Result = (Status == 0 && Name) ? Name : AType.name();
    std::free(Name);
    // Messages quote the plain class name, without its namespace.
    const auto TemplateAt = Result.find('<');
    const auto Colons = Result.rfind("::", TemplateAt);
    return Colons == std::string::npos ? Result : Result.substr(Colons + 2);
}

} // namespace nuv
