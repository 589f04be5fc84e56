#pragma once

#include "dal/nuvDALQuery.h"

namespace nuv
{

/// A query of a Firebird connection; the base of the client-specific Firebird queries. It adds nothing
/// to TnuvDALQuery and exists so that Firebird connections can say which queries they work with.
class TnuvDALQueryFB : public TnuvDALQuery
{
  public:
    const char* ClassName() const noexcept override;

  protected:
    TnuvDALQueryFB() = default;
};

} // namespace nuv
