#pragma once

#include <string>
#include <utility>

namespace nuv
{

class TnuvAppServiceProviderDB;

/// The start-up part of a program's main data module, free of any GUI: it creates the process-wide
/// service provider, derives the folders from the program file, reads "AppConfig.ini" and opens the main
/// connection. The desktop programs subclass it (adding their image lists); other programs use TdmMain
/// (app/modMain.h), which names the running program, and may give the configuration file by path with
/// SetAppConfigFile. Create one per program, call ActionStartup once, and destroy it at program end,
/// which frees the provider and with it the main connection.
class TdmMainCommon
{
  public:
    /// AOwner: the object that owns the data module; kept for the caller, not used here.
    explicit TdmMainCommon(void* AOwner = nullptr);
    /// Clears the provider reference and stores none, which frees the provider, its managers and the
    /// main connection.
    virtual ~TdmMainCommon();
    TdmMainCommon(const TdmMainCommon&) = delete;
    TdmMainCommon& operator=(const TdmMainCommon&) = delete;

    /// The start-up sequence: program file name, a new provider stored process-wide, the configuration
    /// file given by SetAppConfigFile (if any), folders and configuration, the main connection set up and
    /// opened when AutoConnect (else left to the program: the provider's OpenMainConnection), then
    /// InternalExecute's result. Nothing is caught: any failure leaves this
    /// function and the program is meant to end.
    bool ActionStartup();

    /// Whether ActionStartup sets up and opens the main connection; true after construction.
    bool AutoConnect() const noexcept { return FAutoConnect; }
    void SetAutoConnect(bool AAutoConnect) noexcept { FAutoConnect = AAutoConnect; }
    /// The configuration file ActionStartup reads, given by path (the provider's SetAppConfigFile);
    /// empty, as after construction: "AppConfig.ini" in the folder "Config" beside the program's folder.
    const std::string& AppConfigFile() const noexcept { return FAppConfigFile; }
    void SetAppConfigFile(std::string AFileName) { FAppConfigFile = std::move(AFileName); }
    /// The provider created by ActionStartup (owned by the process-wide store), or nullptr before.
    TnuvAppServiceProviderDB* ServiceProvider() const noexcept { return FServiceProvider; }
    void* Owner() const noexcept { return FOwner; }

  protected:
    /// Called right before the main connection is opened; empty here.
    virtual void DoBeforeOpenConnectionMain();
    /// The last step of the start-up; false ends the program quietly. True here.
    virtual bool InternalExecute();
    /// The full file name of the running program, from which all folders are derived.
    virtual std::string RetrieveApplicationExeName() = 0;

  private:
    void* FOwner = nullptr;
    bool FAutoConnect = true;
    std::string FAppConfigFile;
    TnuvAppServiceProviderDB* FServiceProvider = nullptr; // owned through StoreASP, not by the module
};

} // namespace nuv
