#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace nuv
{

/// While it lives, SIGTERM and SIGINT (a session logging out, Ctrl+C in a terminal) end the event loop the
/// normal way, as closing the main window does, so that everything is written that is written at the end.
/// Without it the database client's own handlers take these signals and the program keeps running.
/// One at a time; the previous handlers come back when it is destroyed.
class TDTBQuitOnTerminationSignals : public QObject
{
    Q_OBJECT

  public:
    explicit TDTBQuitOnTerminationSignals(QObject* AOwner = nullptr);
    ~TDTBQuitOnTerminationSignals() override;
    TDTBQuitOnTerminationSignals(const TDTBQuitOnTerminationSignals&) = delete;
    TDTBQuitOnTerminationSignals& operator=(const TDTBQuitOnTerminationSignals&) = delete;

  private:
    void SignalArrived();

    QSocketNotifier* FNotifier = nullptr;
    struct sigaction FPreviousTerm
    {
    };
    struct sigaction FPreviousInt
    {
    };
};

} // namespace nuv
