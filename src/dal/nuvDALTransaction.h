#pragma once

#include <exception>

namespace nuv
{

class TnuvDALConnection;

/// A transaction for the length of a scope:
///
///     nuv::TTransaction Tx(Connection);
///     ... statements, data object posts ...
///     Tx.Commit();
///
/// The constructor starts a transaction of the connection, or nests inside the one already running
/// (TranStart). Commit() ends it; leaving the scope without Commit() - by an exception or an early
/// return - rolls it back. A rollback inside a nested level makes the whole transaction rollback-only,
/// so that the outermost Commit() raises and keeps nothing. The guard refers to the connection, which
/// must outlive it; it can be neither copied nor moved.
class TTransaction
{
  public:
    explicit TTransaction(TnuvDALConnection& AConnection);
    /// Rolls back when Commit() did not run; never throws (a failure of that rollback is dropped: the
    /// exception that left the scope is the one worth reporting).
    ~TTransaction() noexcept;
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    /// Commits (TranCommit). Raises what the commit raises: a failing server commit leaves the
    /// transaction open, and leaving the scope then rolls it back.
    void Commit();
    /// Rolls back now, once; ACause is the exception that made the caller give up (handed on to the
    /// connection, which may name it in its error). Never throws, as the destructor.
    void Rollback(const std::exception* ACause = nullptr) noexcept;
    /// False once Commit() or Rollback() ended the transaction.
    bool Active() const noexcept { return FOpen; }

  private:
    TnuvDALConnection& FConnection;
    bool FOpen = true;
};

} // namespace nuv
