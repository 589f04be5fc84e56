#pragma once

// Private to the dal layer: the configuration root the Firebird client library reads (firebird.conf,
// plugins, character sets, messages). The client looks for it in the folder named by the environment
// variable FIREBIRD; ours is a folder of the user's own, so that nobody else decides which code the
// client loads into the process.

#include <string>

namespace nuv
{

namespace nuvfb
{

/// Points the client library at a configuration root of our own before its first use, unless the
/// environment variable FIREBIRD is already set. The root holds a firebird.conf with
/// "ServerMode = SuperClassic" (so several processes can open one database file with the embedded
/// engine at once) and links to the system installation's plugins, character sets and messages.
/// Safe to call any number of times; the work happens once per process.
void EnsureClientConfigured();

/// Lays out a configuration root of the same kind at ARoot (a folder of the user's own, created when
/// missing, its parent must exist) with AConfig as its firebird.conf: for a process that runs the engine
/// with settings of its own, such as a Firebird server started for the tests. Raises Exception when ARoot
/// is a link, no folder or another user's folder, EOSError when a file cannot be written.
void LayOutConfigRoot(const std::string& ARoot, const std::string& AConfig);

} // namespace nuvfb

} // namespace nuv
