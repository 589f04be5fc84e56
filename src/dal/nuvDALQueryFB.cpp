/*
 * Gives this query class the name that messages quote.
 */
#include "dal/nuvDALQueryFB.h"

const char* TnuvDALQueryFB::ClassName() const noexcept
{
    return "TnuvDALQueryFB";
}
