/*
 * Keeps a copy of an INI configuration, lists its sections that name a connection type, and builds
 * connections on request. Setting the file (by name or as a read copy) rebuilds the name list.
 * RetriveConnection rereads a changed file, finds the section, has the factory create the type's
 * connection, then copies every key into its parameters and calls Setup. A failure while
 * configuring frees the connection and is raised again as EnuvDALConnectionManager, naming the
 * original class and message.
 */
#include "dal/nuvDALConnectionManager.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALMessages.h"
#include "dal/nuvDALStandardConnections.h"

#include "dal/nuvIniFile.h"

namespace nuv
{

TnuvDALConnectionManager::TnuvDALConnectionManager()
{
    RegisterStandardConnections();
}

TnuvDALConnectionManager::~TnuvDALConnectionManager() = default;

const std::string& TnuvDALConnectionManager::GetCfgFileName() const noexcept
{
    // A static empty string, so the returned reference stays valid while no file is set.
    static const std::string Empty;
    return FDBConfig ? FDBConfig->FileName() : Empty;
}

void TnuvDALConnectionManager::SetCfgFileName(const std::string& AFileName)
{
    // If constructing the new file raises, FDBConfig stays empty rather than holding the old file.
    FDBConfig.reset();
    FDBConfig = std::make_unique<TnuvIniFile>(AFileName);
    ListConnections();
}

void TnuvDALConnectionManager::SetCfgFile(const TnuvIniFile& AConfig)
{
    FDBConfig = std::make_unique<TnuvIniFile>(AConfig);
    ListConnections();
}

void TnuvDALConnectionManager::ListConnections()
{
    FConnectionNames.clear();
    for (const TnuvIniFile::TSection& Section : FDBConfig->Sections())
    {
        // A section whose ConnectionType is missing or empty is left out of the list.
        if (TnuvIniFile::ReadString(Section, "ConnectionType", "").empty())
            continue;
        FConnectionNames.emplace_back(Section.Name, TnuvIniFile::ReadString(Section, "Description", Section.Name));
    }
}

const std::vector<std::pair<std::string, std::string>>& TnuvDALConnectionManager::ConnectionNames() const noexcept
{
    return FConnectionNames;
}

std::unique_ptr<TnuvDALConnection> TnuvDALConnectionManager::RetriveConnection(void* AOwner,
                                                                               const std::string& AConnectionName)
{
    // Changes made to the file since it was read are seen; an unchanged file is not read again.
    if (FDBConfig)
        FDBConfig->ReloadIfChanged();
    const TnuvIniFile::TSection* Section = FDBConfig ? FDBConfig->FindSection(AConnectionName) : nullptr;
    // A section without keys does not count as configured.
    if (!Section || Section->Keys.empty())
        throw EnuvDALConnectionManager(this, nuvFormat(nuvdal::SManagerNotConfigured, {AConnectionName}));
    // The "[undefined]" default is no registered identifier, so the factory raises for a section
    // without a type.
    const std::string ConnectionType = TnuvIniFile::ReadString(*Section, "ConnectionType", "[undefined]");
    std::unique_ptr<TnuvDALConnection> Connection = TnuvDALConnectionFactory::CreateInstance(AOwner, ConnectionType);
    try
    {
        ConfigureConnection(*Connection, Section->Keys);
    }
    catch (const std::exception& Error)
    {
        Connection.reset();
        throw EnuvDALConnectionManager(
            this, nuvFormat(nuvdal::SManagerWrapped, {AConnectionName, ExceptionClassName(Error), Error.what()}));
    }
    return Connection;
}

void TnuvDALConnectionManager::ConfigureConnection(TnuvDALConnection& AConnection,
                                                   const TnuvConnectionParameters& AParameters)
{
    // SetValue replaces a name already set, matching A-Z without case, so for keys "Server" and
    // "SERVER" the later value wins.
    for (const auto& [Name, Value] : AParameters)
        AConnection.Parameters().SetValue(Name, Value);
    AConnection.Setup();
}

} // namespace nuv
