#include "dal/nuvDALConnectionManager.h"

#include "dal/nuvDALMessages.h"

#include <ini.h>

#include <algorithm>

namespace
{

bool SameTextAscii(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               auto Fold = [](char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; };
               return Fold(X) == Fold(Y);
           });
}

struct TIniSection
{
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Keys;
};

} // namespace

/// An INI file read whole: sections and keys in file order, names matched without regard to case. A
/// section or key that appears twice is one entry; its first value counts.
struct TnuvDALConnectionManager::TIniFile
{
    std::string FileName;
    std::vector<TIniSection> Sections;

    explicit TIniFile(std::string AFileName) : FileName(std::move(AFileName))
    {
        Reload();
    }

    void Reload()
    {
        Sections.clear();
        // A missing or unreadable file reads as empty, as the platform's INI reader does.
        ini_parse(FileName.c_str(), &TIniFile::Handler, this);
    }

    static int Handler(void* AUser, const char* ASection, const char* AName, const char* AValue)
    {
        auto& Self = *static_cast<TIniFile*>(AUser);
        TIniSection* Section = Self.Find(ASection);
        if (!Section)
            Section = &Self.Sections.emplace_back(TIniSection{ASection, {}});
        if (AName && AValue && !Self.FindKey(*Section, AName))
            Section->Keys.emplace_back(AName, AValue);
        return 1;
    }

    TIniSection* Find(std::string_view AName)
    {
        for (TIniSection& Section : Sections)
            if (SameTextAscii(Section.Name, AName))
                return &Section;
        return nullptr;
    }
    static const std::string* FindKey(const TIniSection& ASection, std::string_view AName)
    {
        for (const auto& [Name, Value] : ASection.Keys)
            if (SameTextAscii(Name, AName))
                return &Value;
        return nullptr;
    }
    static std::string ReadString(const TIniSection& ASection, std::string_view AName, std::string_view ADefault)
    {
        const std::string* Value = FindKey(ASection, AName);
        return Value ? *Value : std::string(ADefault);
    }
};

TnuvDALConnectionManager::TnuvDALConnectionManager() = default;

TnuvDALConnectionManager::~TnuvDALConnectionManager() = default;

const std::string& TnuvDALConnectionManager::GetCfgFileName() const noexcept
{
    static const std::string Empty;
    return FDBConfig ? FDBConfig->FileName : Empty;
}

void TnuvDALConnectionManager::SetCfgFileName(const std::string& AFileName)
{
    FDBConfig.reset();
    FDBConfig = std::make_unique<TIniFile>(AFileName);
    FConnectionNames.clear();
    for (const TIniSection& Section : FDBConfig->Sections)
    {
        if (TIniFile::ReadString(Section, "ConnectionType", "").empty())
            continue;
        FConnectionNames.emplace_back(Section.Name, TIniFile::ReadString(Section, "Description", Section.Name));
    }
}

const std::vector<std::pair<std::string, std::string>>& TnuvDALConnectionManager::ConnectionNames() const noexcept
{
    return FConnectionNames;
}

std::unique_ptr<TnuvDALConnection> TnuvDALConnectionManager::RetriveConnection(void* AOwner,
                                                                               const std::string& AConnectionName)
{
    // The file is read on every call, so that changes made since the name was set are seen.
    if (FDBConfig)
        FDBConfig->Reload();
    const TIniSection* Section = FDBConfig ? FDBConfig->Find(AConnectionName) : nullptr;
    // As the platform's SectionExists: a section without keys does not count.
    if (!Section || Section->Keys.empty())
        throw EnuvDALConnectionManager(this, nuvdal::FormatMessage(nuvdal::SManagerNotConfigured, {AConnectionName}));
    const std::string ConnectionType = TIniFile::ReadString(*Section, "ConnectionType", "[undefined]");
    std::unique_ptr<TnuvDALConnection> Connection = TnuvDALConnectionFactory::CreateInstance(AOwner, ConnectionType);
    try
    {
        for (const auto& [Name, Value] : Section->Keys)
            Connection->Parameters().SetValue(Name, Value);
        Connection->Setup();
    }
    catch (const std::exception& Error)
    {
        Connection.reset();
        throw EnuvDALConnectionManager(
            this,
            nuvdal::FormatMessage(nuvdal::SManagerWrapped, {AConnectionName, ExceptionClassName(Error), Error.what()}));
    }
    return Connection;
}
