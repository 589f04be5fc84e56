#pragma once

#include "dal/nuvDALConnection.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuv
{

class TnuvIniFile;

/// Errors of the connection manager.
class EnuvDALConnectionManager : public EnuvException
{
  public:
    using EnuvException::EnuvException;
    const char* ClassName() const noexcept override { return "EnuvDALConnectionManager"; }
};

/// The keys and values that configure a connection, in order: the lines of a connection section, or the
/// parameters handed to Connect.
using TnuvConnectionParameters = std::vector<std::pair<std::string, std::string>>;

/// Turns a connection name into a set-up, not yet opened connection. Named connections are sections of
/// an INI file: "ConnectionType" names the registered connection type, every key of the section becomes
/// a parameter of the connection. Each request creates a new connection, owned by the caller.
class TnuvDALConnectionManager
{
  public:
    /// Registers the standard connection types ("ADO-MSSQL", "Firebird-IB") with the factory, so that a
    /// configuration can name them without further start-up calls.
    TnuvDALConnectionManager();
    ~TnuvDALConnectionManager();
    TnuvDALConnectionManager(const TnuvDALConnectionManager&) = delete;
    TnuvDALConnectionManager& operator=(const TnuvDALConnectionManager&) = delete;

    /// The configuration file; empty while none is set.
    const std::string& GetCfgFileName() const noexcept;
    /// Reads the file (a missing file reads as empty) and rebuilds ConnectionNames from the sections that
    /// have a "ConnectionType", in file order.
    /// Raises EnuvIniFile when the file exists but cannot be used (see TnuvIniFile).
    void SetCfgFileName(const std::string& AFileName);
    /// SetCfgFileName with a file already read (a copy is kept), so that the file is read once at start.
    void SetCfgFile(const TnuvIniFile& AConfig);
    /// One line per configured connection: section name = "Description" (default: the section name).
    const std::vector<std::pair<std::string, std::string>>& ConnectionNames() const noexcept;

    /// A new connection for the section AConnectionName, its parameters filled from the section (the file
    /// is read again when it changed since it was read) and Setup called; not opened. Raises EnuvDALConnectionManager
    /// when the section is missing or filling/Setup fails (the connection is then freed), and the factory's error when
    /// the type is missing ("[undefined]") or not registered.
    std::unique_ptr<TnuvDALConnection> RetriveConnection(void* AOwner, const std::string& AConnectionName);

    /// Gives AConnection every one of AParameters as parameter and calls Setup: how a connection is
    /// configured, from a section of the file or from the parameters a program hands to Connect.
    static void ConfigureConnection(TnuvDALConnection& AConnection, const TnuvConnectionParameters& AParameters);

  private:
    void ListConnections();

    std::unique_ptr<TnuvIniFile> FDBConfig;
    std::vector<std::pair<std::string, std::string>> FConnectionNames;
};

} // namespace nuv
