/*
 * Names the running program for TdmMain by reading the /proc/self/exe link.
 */
#include "app/modMain.h"

#include "foundation/nuvException.h"

#include <filesystem>
#include <system_error>

namespace nuv
{

std::string TdmMain::RetrieveApplicationExeName()
{
    return GetRunningProgramFileName();
}

std::string GetRunningProgramFileName()
{
    std::error_code Error;
    // The non-throwing overload lets a failure become an EOSError that carries the system's
    // message.
    const std::filesystem::path Program = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (Error)
        throw EOSError("Programmdatei kann nicht ermittelt werden: " + Error.message());
    return Program.string();
}

} // namespace nuv
