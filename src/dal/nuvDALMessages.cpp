#include "dal/nuvDALMessages.h"

#include <cstdlib>
#include <cxxabi.h>

std::string nuvdal::ClassNameOf(const std::type_info& AType)
{
    int Status = 0;
    char* Name = abi::__cxa_demangle(AType.name(), nullptr, nullptr, &Status);
    std::string Result = (Status == 0 && Name) ? Name : AType.name();
    std::free(Name);
    return Result;
}
