#pragma once

// Private to the ODBC client: single owners of ODBC handles, and the one place where ODBC return codes
// become exceptions (EnuvDALDatabaseError with the driver's message, SQLSTATE and native error code).

#include "dal/nuvDALConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>

namespace nuv
{

namespace nuvodbc
{

// Owns one ODBC handle of a given type; frees it once.
template <SQLSMALLINT HandleType> class THandle
{
  public:
    THandle() = default;
    ~THandle() { Reset(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    SQLHANDLE Get() const noexcept { return FHandle; }
    explicit operator bool() const noexcept { return FHandle != SQL_NULL_HANDLE; }
    void Allocate(SQLHANDLE AParent);
    void Reset() noexcept
    {
        if (FHandle != SQL_NULL_HANDLE)
            SQLFreeHandle(HandleType, FHandle);
        FHandle = SQL_NULL_HANDLE;
    }

  private:
    SQLHANDLE FHandle = SQL_NULL_HANDLE;
};

/// The diagnostic records of a handle: the driver's texts (one per line), the SQLSTATE and native error of
/// the first record.
struct TDiagnostic
{
    std::string Message;
    std::string SQLState;
    long Native = 0;

    /// Raises the database error whose class the SQLSTATE gives; AStatement: the statement that failed.
    [[noreturn]] void Raise(std::string AStatement = {}) const
    {
        RaiseDatabaseError(DatabaseErrorKindOf(SQLState), Message, SQLState, Native, std::move(AStatement));
    }
};

/// The diagnostic records of AHandle; AAction names the call in the message when the driver gives none.
TDiagnostic Diagnose(SQLSMALLINT AHandleType, SQLHANDLE AHandle, std::string_view AAction);
/// The one place where ODBC return codes become exceptions. AStatement: the statement the call ran.
void Check(SQLRETURN ARet, SQLSMALLINT AHandleType, SQLHANDLE AHandle, std::string_view AAction,
           std::string_view AStatement = {});

template <SQLSMALLINT HandleType> void THandle<HandleType>::Allocate(SQLHANDLE AParent)
{
    Reset();
    const SQLRETURN Ret = SQLAllocHandle(HandleType, AParent, &FHandle);
    if (!SQL_SUCCEEDED(Ret))
    {
        FHandle = SQL_NULL_HANDLE;
        if (AParent != SQL_NULL_HANDLE)
            Check(Ret, HandleType == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, AParent, "SQLAllocHandle");
        throw EnuvDALDatabaseError("ODBC: Handle kann nicht angelegt werden", "", 0);
    }
}

} // namespace nuvodbc

} // namespace nuv
