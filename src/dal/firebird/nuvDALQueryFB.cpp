/*
 * Supplies the name ClassName reports for the Firebird query base class.
 */
#include "dal/firebird/nuvDALQueryFB.h"

namespace nuv
{

const char* TnuvDALQueryFB::ClassName() const noexcept
{
    return "TnuvDALQueryFB";
}

} // namespace nuv
