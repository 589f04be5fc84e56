#pragma once

#include "app/modMainCommon.h"

#include <memory>
#include <string>

/// The start-up of a dodtool command that works on a database: the application services started on the
/// configuration file AConfigFile as a program whose configuration folder holds that file (whatever the
/// folder is called), the main connection open. The returned module owns the services; ServiceProvider()
/// is set. Raises with "Konfigurationsdatei '<file>' existiert nicht" when AConfigFile is no file, and
/// with the start-up's error otherwise.
std::unique_ptr<TdmMainCommon> StartDODTool(const std::string& AConfigFile);
