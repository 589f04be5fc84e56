// dodtool: checks, shows the SQL of, and rewrites definition files from a shell or a build.

#include "tools/dodtool/nuvDODTool.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // A closed pipe (dodtool ... | head) is an error of the write, reported with exit code 1 like a full
    // disk, not a silent death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> Args(argv + 1, argv + argc);
    return nuv::RunDODTool(Args, std::cout, std::cerr);
}
