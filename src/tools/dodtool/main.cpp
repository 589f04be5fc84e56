// dodtool: checks, shows the SQL of, and rewrites definition files from a shell or a build.

#include "tools/dodtool/nuvDODTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> Args(argv + 1, argv + argc);
    return nuv::RunDODTool(Args, std::cout, std::cerr);
}
