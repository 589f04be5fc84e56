#pragma once

#include "app/modMainCommon.h"

#include <string>

namespace nuv
{

/// The main data module of a program that runs from its own file: folders follow the running program.
class TdmMain : public TdmMainCommon
{
  public:
    using TdmMainCommon::TdmMainCommon;

  protected:
    /// The running program's full file name (GetRunningProgramFileName).
    std::string RetrieveApplicationExeName() override;
};

/// The full file name of the running program, read from /proc/self/exe. Raises EOSError when the link
/// cannot be read.
std::string GetRunningProgramFileName();

} // namespace nuv
