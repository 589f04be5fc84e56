/*
 * Turns ODBC failures into exceptions. Diagnose gathers a handle's diagnostic records into a
 * TDiagnostic. Check lets success and no-data return codes pass, raises a plain database error for
 * an invalid handle, and otherwise raises from the gathered diagnostics.
 */
#include "dal/odbc/nuvOdbcHandles.h"

namespace nuv
{

namespace nuvodbc
{

TDiagnostic Diagnose(SQLSMALLINT AHandleType, SQLHANDLE AHandle, std::string_view AAction)
{
    TDiagnostic Result;
    // Records are numbered from 1. The loop ends at the first record SQLGetDiagRec does not return
    // successfully, which is how the end of the records shows.
    for (SQLSMALLINT Record = 1;; ++Record)
    {
        SQLCHAR State[6] = {};
        SQLINTEGER Native = 0;
        SQLCHAR Text[1024] = {};
        SQLSMALLINT Length = 0;
        const SQLRETURN Ret = SQLGetDiagRec(AHandleType, AHandle, Record, State, &Native, Text, sizeof Text, &Length);
        if (!SQL_SUCCEEDED(Ret))
            break;
        // Only the first record gives the SQLSTATE and the native code. Later records only add
        // message lines, joined by CRLF.
        if (Record == 1)
        {
            Result.SQLState = reinterpret_cast<const char*>(State);
            Result.Native = Native;
        }
        if (!Result.Message.empty())
            Result.Message += "\r\n";
        Result.Message += reinterpret_cast<const char*>(Text);
    }
    if (Result.Message.empty())
        Result.Message = "ODBC-Fehler bei " + std::string(AAction) + " ohne Meldung des Treibers";
    return Result;
}

// The one place where ODBC return codes become exceptions. AStatement: the statement the call ran.
void Check(SQLRETURN ARet, SQLSMALLINT AHandleType, SQLHANDLE AHandle, std::string_view AAction,
           std::string_view AStatement)
{
    // SQL_NO_DATA counts as success here, so a caller that must tell end of data apart tests for
    // it before calling Check.
    if (SQL_SUCCEEDED(ARet) || ARet == SQL_NO_DATA)
        return;
    // An invalid handle has no diagnostic records to read, so the error carries no SQLSTATE and no
    // native code.
    if (ARet == SQL_INVALID_HANDLE)
        throw EnuvDALDatabaseError("ODBC: ungültiges Handle bei " + std::string(AAction), "", 0,
                                   std::string(AStatement));
    Diagnose(AHandleType, AHandle, AAction).Raise(std::string(AStatement));
}

} // namespace nuvodbc

} // namespace nuv
