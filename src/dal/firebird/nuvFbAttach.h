#pragma once

// Private to the Firebird client: attaching to a database. A server that does not answer is found out
// within seconds, an embedded database that hangs on its lock file is given up after a time, and a failed
// attach names the database and the user in plain words, never the password.

#include "dal/firebird/nuvFbClient.h"

#include <string>
#include <vector>

namespace nuv
{

namespace nuvfb
{

// Seconds a server may take to answer a connection request: a host that is down, or a firewall that
// swallows the request, would otherwise keep the caller waiting for the system's TCP timeout.
inline constexpr int ConnectTimeoutSeconds = 5;

/// Raises EnuvDALConnectionLost when ADatabase names a server ("host:path", "host/port:path") that
/// cannot be reached within ConnectTimeoutSeconds; nothing for a local file.
void CheckServerAnswers(const std::string& ADatabase, const std::string& AUserName);
/// Raises the failure of an attach or a create in AStatus, naming ADatabase and the user.
void CheckAttach(const TFbStatus& AStatus, const std::string& ADatabase, const std::string& AUserName);
/// The attachment, or nullptr when the file is missing and AMissingIsError is false; an error names the
/// database and the user, never the password.
Firebird::IAttachment* AttachDatabase(const std::string& ADatabase, const std::vector<unsigned char>& AParameters,
                                      const std::string& AUserName, bool AMissingIsError);
/// Attaches on a thread of its own and waits at most ASeconds for it (see the source).
Firebird::IAttachment* AttachWithin(const std::string& ADatabase, std::vector<unsigned char> AParameters,
                                    const std::string& AUserName, bool AMissingIsError, int ASeconds);

} // namespace nuvfb

} // namespace nuv
