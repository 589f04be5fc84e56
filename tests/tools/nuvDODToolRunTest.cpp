#include "tools/dodtool/nuvDODTool.h"
#include "tools/dodtool/nuvDODToolRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace nuv;

namespace
{

TEST(DODToolRunTest, WrongArgumentsGiveTheUsageLine)
{
    const std::vector<std::vector<std::string>> Cases = {
        {"run"},
        {"run", "Artikel.dod"},
        {"run", "--config", "AppConfig.ini"},
        {"run", "--config", "AppConfig.ini", "Artikel.dod", "--limit", "-1"},
        {"run", "--config", "AppConfig.ini", "Artikel.dod", "--limit", "drei"},
        {"run", "--config", "AppConfig.ini", "Artikel.dod", "Zweite.dod"},
        {"run", "--config", "AppConfig.ini", "Artikel.dod", "--view"},
    };
    for (const auto& Args : Cases)
    {
        SCOPED_TRACE(Args.size());
        std::ostringstream Out, Err;
        EXPECT_EQ(RunDODTool(Args, Out, Err), DODToolUsage);
        EXPECT_TRUE(Err.str().starts_with("Aufruf: dodtool ")) << Err.str();
        EXPECT_EQ(Out.str(), "");
    }
}

TEST(DODToolRunTest, MissingConfigurationFileFailsWithItsName)
{
    std::ostringstream Out, Err;
    EXPECT_EQ(RunDODTool({"run", "--config", "/nirgends/AppConfig.ini", "Artikel.dod"}, Out, Err), DODToolFailed);
    EXPECT_EQ(Err.str(), "Konfigurationsdatei '/nirgends/AppConfig.ini' existiert nicht\n");
    EXPECT_EQ(Out.str(), "");
}

} // namespace
