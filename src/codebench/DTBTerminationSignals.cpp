#include "codebench/DTBTerminationSignals.h"

#include "foundation/nuvException.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nuv
{

namespace
{
// A signal handler may do next to nothing: it writes one byte into a pipe, and the event loop, which
// watches the pipe's other end, does the rest.
int GSignalPipe[2] = {-1, -1};

extern "C" void QuitSignalHandler(int)
{
    const int LSavedErrno = errno;
    const char LByte = 1;
    [[maybe_unused]] const ssize_t LWritten = write(GSignalPipe[1], &LByte, 1);
    errno = LSavedErrno;
}

void InstallHandler(int ASignal, struct sigaction& APrevious)
{
    struct sigaction LAction
    {
    };
    LAction.sa_handler = QuitSignalHandler;
    sigemptyset(&LAction.sa_mask);
    LAction.sa_flags = SA_RESTART;
    // Fails only for a signal number that does not exist or cannot be caught; these two always can.
    sigaction(ASignal, &LAction, &APrevious);
}
} // namespace

TDTBQuitOnTerminationSignals::TDTBQuitOnTerminationSignals(QObject* AOwner) : QObject(AOwner)
{
    if (GSignalPipe[0] >= 0)
        throw EnuvException(this, "TDTBQuitOnTerminationSignals: es ist schon ein Empfänger eingerichtet");
    if (pipe2(GSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw EOSError(std::string("pipe2: ") + std::strerror(errno));
    FNotifier = new QSocketNotifier(GSignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { SignalArrived(); });
    InstallHandler(SIGTERM, FPreviousTerm);
    InstallHandler(SIGINT, FPreviousInt);
}

TDTBQuitOnTerminationSignals::~TDTBQuitOnTerminationSignals()
{
    sigaction(SIGTERM, &FPreviousTerm, nullptr);
    sigaction(SIGINT, &FPreviousInt, nullptr);
    delete FNotifier;
    close(GSignalPipe[0]);
    close(GSignalPipe[1]);
    GSignalPipe[0] = GSignalPipe[1] = -1;
}

void TDTBQuitOnTerminationSignals::SignalArrived()
{
    char LBytes[16];
    while (read(GSignalPipe[0], LBytes, sizeof(LBytes)) > 0)
    {
    }
    QCoreApplication::quit();
}

} // namespace nuv
