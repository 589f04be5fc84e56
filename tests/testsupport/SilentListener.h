#pragma once

// A server that takes connections and then says nothing, or one whose host drops them: for the timeouts
// of connecting.

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nuvtest
{

/// A socket on 127.0.0.1 that listens but never accepts: a server that takes connections and then says
/// nothing. With AFull its queue of waiting connections is full as well, so that the system drops further
/// connection requests unanswered, as a host that is down or behind a firewall does.
class TSilentListener
{
  public:
    explicit TSilentListener(bool AFull)
    {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        if (bind(FSocket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
            listen(FSocket, AFull ? 0 : 16) != 0 ||
            getsockname(FSocket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
            throw std::runtime_error("listener");
        FPort = ntohs(Address.sin_port);
        for (int I = 0; AFull && I < 2; ++I)
        {
            FFillers[I] = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(FFillers[I], reinterpret_cast<sockaddr*>(&Address), sizeof Address);
        }
    }
    ~TSilentListener()
    {
        for (const int Filler : FFillers)
            if (Filler >= 0)
                close(Filler);
        close(FSocket);
    }
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;

    int Port() const noexcept { return FPort; }

  private:
    int FSocket = -1;
    int FFillers[2] = {-1, -1};
    int FPort = 0;
};

} // namespace nuvtest
