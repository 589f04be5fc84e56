/*
 * Wraps the Firebird client's status handling. Master hands out one master interface, only after
 * EnsureClientConfigured has run. The status helpers turn a failed call's error vector into text,
 * first code, SQLSTATE and an error kind, and RaiseStatus combines these into one exception.
 */
#include "dal/firebird/nuvFbClient.h"

#include "dal/firebird/nuvFbConfigRoot.h"

#include <algorithm>
#include <initializer_list>

namespace nuv
{

namespace nuvfb
{

Firebird::IMaster* Master()
{
    // This runs before fb_get_master_interface, so the client sees our configuration root when it
    // is first used. The static keeps one interface per process.
    EnsureClientConfigured();
    static Firebird::IMaster* const MasterInterface = Firebird::fb_get_master_interface();
    return MasterInterface;
}

namespace
{

// Whether the error vector names one of ACodes.
bool StatusNames(const Firebird::IStatus* AStatus, std::initializer_list<ISC_STATUS> ACodes)
{
    // Entries are tag-value pairs, except isc_arg_cstring, which carries a length and a pointer,
    // so it steps by 3. Only isc_arg_gds entries hold error codes.
    for (const ISC_STATUS* Arg = AStatus->getErrors(); *Arg != isc_arg_end; Arg += (*Arg == isc_arg_cstring ? 3 : 2))
        if (*Arg == isc_arg_gds && std::find(ACodes.begin(), ACodes.end(), Arg[1]) != ACodes.end())
            return true;
    return false;
}

} // namespace

std::string StatusText(const Firebird::IStatus* AStatus)
{
    // The buffer is zero-filled and one byte is held back, so the text stays terminated even when
    // formatStatus fills it.
    char Text[2048] = {};
    Master()->getUtilInterface()->formatStatus(Text, sizeof Text - 1, const_cast<Firebird::IStatus*>(AStatus));
    return Text;
}

long StatusCode(const Firebird::IStatus* AStatus)
{
    const ISC_STATUS* Errors = AStatus->getErrors();
    return (Errors[0] == isc_arg_gds) ? static_cast<long>(Errors[1]) : 0;
}

std::string StatusSQLState(const Firebird::IStatus* AStatus)
{
    char SQLState[6] = {};
    fb_sqlstate(SQLState, AStatus->getErrors());
    return SQLState;
}

// What the failure means for the caller: the SQLSTATE says it, and for the conflicts and the lost links
// that it leaves open, Firebird's own codes.
TnuvDatabaseErrorKind StatusKind(const Firebird::IStatus* AStatus, const std::string& ASQLState)
{
    // Conflicts are checked before lost links, so a vector naming both counts as UpdateConflict.
    // The codes are matched anywhere in the vector.
    if (StatusNames(AStatus, {isc_deadlock, isc_update_conflict, isc_lock_conflict, isc_concurrent_transaction}))
        return TnuvDatabaseErrorKind::UpdateConflict;
    if (StatusNames(AStatus, {isc_att_shutdown, isc_shutdown, isc_network_error, isc_net_read_err, isc_net_write_err,
                              isc_lost_db_connection, isc_conn_lost}))
        return TnuvDatabaseErrorKind::ConnectionLost;
    return DatabaseErrorKindOf(ASQLState);
}

[[noreturn]] void RaiseStatus(const Firebird::IStatus* AStatus, std::string_view AStatement)
{
    const std::string SQLState = StatusSQLState(AStatus);
    RaiseDatabaseError(StatusKind(AStatus, SQLState), StatusText(AStatus), SQLState, StatusCode(AStatus),
                       std::string(AStatement));
}

} // namespace nuvfb

} // namespace nuv
