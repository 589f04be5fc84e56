#include "dal/nuvDALTransaction.h"

#include "dal/nuvDALConnection.h"

namespace nuv
{

TTransaction::TTransaction(TnuvDALConnection& AConnection) : FConnection(AConnection)
{
    FConnection.TranStart();
}

TTransaction::~TTransaction() noexcept
{
    Rollback(nullptr);
}

void TTransaction::Commit()
{
    try
    {
        FConnection.TranCommit();
    }
    catch (...)
    {
        // A commit refused after an inner rollback has rolled back already; a failed server commit left
        // the transaction open for the rollback of this guard.
        FOpen = FConnection.TranActive();
        throw;
    }
    FOpen = false;
}

void TTransaction::Rollback(const std::exception* ACause) noexcept
{
    if (!FOpen)
        return;
    FOpen = false;
    try
    {
        FConnection.TranRollback(ACause);
    }
    catch (...)
    {
        // Dropped: a rollback runs while another failure is on its way, and that one is reported.
    }
}

} // namespace nuv
