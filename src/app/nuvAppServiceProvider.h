#pragma once

#include <memory>
#include <string>

namespace nuv
{

class TnuvIniFile;

/// The process-wide application services: the folders derived from the program file's location and the
/// application configuration file "AppConfig.ini" in the configuration folder. Folders use "/" as the
/// separator. The setters are virtual steps; a subclass extends them and calls the base first.
class TnuvAppServiceProvider
{
  public:
    /// All folders empty, no configuration reader, configuration file name "AppConfig.ini".
    TnuvAppServiceProvider();
    virtual ~TnuvAppServiceProvider();
    TnuvAppServiceProvider(const TnuvAppServiceProvider&) = delete;
    TnuvAppServiceProvider& operator=(const TnuvAppServiceProvider&) = delete;

    /// Stores the program's full file name and its name without folder and extension, then derives every
    /// folder from its folder through SetBinPath (which also opens the configuration file).
    virtual void SetAppExeName(const std::string& AExeName);
    /// Stores the program's folder, then derives, in this order, the installation folder (the parent),
    /// the data folder, the configuration folder and the report folder (inside the configuration folder).
    virtual void SetBinPath(const std::string& APath);
    virtual void SetProgPath(const std::string& APath);
    /// Stores the configuration folder and opens the configuration file in it anew (a missing file reads
    /// as empty); the previous reader is freed.
    virtual void SetCfgPath(const std::string& APath);
    virtual void SetDataPath(const std::string& APath);
    virtual void SetRptPath(const std::string& APath);

    /// Reads the configuration from AFileName, wherever it lies, instead of "AppConfig.ini" in the folder
    /// "Config" beside the program's folder: the configuration folder becomes the file's folder (with the
    /// definitions in its "DOD" and the reports in its "Report") and stays so when SetAppExeName derives
    /// the other folders from the program file. A relative name is taken from the current folder. Opens
    /// the file at once; raises EnuvException when there is no such file, and the reader's EnuvIniFile when
    /// it cannot be used (a folder, unreadable, not UTF-8, open to changes by others).
    void SetAppConfigFile(const std::string& AFileName);

    /// The configuration file's reader; nullptr until the configuration folder is set. The provider
    /// keeps ownership.
    const TnuvIniFile* AppConfig() const noexcept { return FAppConfig.get(); }
    const std::string& AppExeName() const noexcept { return FAppExeName; }
    const std::string& AppName() const noexcept { return FAppName; }
    /// The program's folder, with a trailing "/".
    const std::string& BinPath() const noexcept { return FBinPath; }
    /// The installation folder: the parent of BinPath, with a trailing "/" (empty for a program at the root).
    const std::string& ProgPath() const noexcept { return FProgPath; }
    /// The configuration folder, without trailing "/": ProgPath + "Config" when it holds the configuration
    /// file (or none is found elsewhere), else the user's own folder "nuvdod" in $XDG_CONFIG_HOME (else
    /// ~/.config) when that holds it; the folder of the file given by SetAppConfigFile when one was given.
    const std::string& CfgPath() const noexcept { return FCfgPath; }
    /// CfgPath + "/Report".
    const std::string& RptPath() const noexcept { return FRptPath; }
    /// ProgPath + "Data".
    const std::string& DataPath() const noexcept { return FDataPath; }
    /// The configuration file's name inside CfgPath ("AppConfig.ini").
    const std::string& AppConfigFileName() const noexcept { return FAppConfigFileName; }

  protected:
    /// The configuration folder when no file was given: see CfgPath. The program's own folder comes first,
    /// so a build or an installation that carries its configuration is never redirected; the user's folder
    /// serves a program installed with an empty machine-wide configuration.
    std::string DefaultCfgPath() const;

    std::unique_ptr<TnuvIniFile> FAppConfig;
    std::string FAppExeName;
    std::string FAppName;
    std::string FBinPath;
    std::string FProgPath;
    std::string FCfgPath;
    std::string FRptPath;
    std::string FDataPath;
    std::string FAppConfigFileName;
    /// The configuration folder that SetAppConfigFile fixed; empty: derived from the program's folder.
    std::string FAppConfigFolder;
};

/// APath with a trailing "/" added unless it ends in one already (an empty path gives "/").
std::string IncludeTrailingPathDelimiter(const std::string& APath);

/// Frees the provider stored so far (if any) and stores AProvider (which may be empty). While a provider
/// is stored, definitions take their configuration folder from it.
void StoreASP(std::unique_ptr<TnuvAppServiceProvider> AProvider);
/// The stored provider, or nullptr; it stays owned by the process-wide store.
TnuvAppServiceProvider* RetrieveASP() noexcept;

} // namespace nuv
