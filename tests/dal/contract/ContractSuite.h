#pragma once

// The contract every connection type keeps: one value-parameterised suite (ContractCases.cpp) runs on
// each target of ContractTargets.cpp. A target is a small factory: a fresh database with a connection to
// it, a second connection to the same database, a way to cut a connection as a server administrator
// does, and the column types of its DDL. A case that a target genuinely cannot do is skipped with the
// reason the target gives, never weakened.

#include "dal/nuvDALConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace nuvtest::contract
{

/// One database of a target for one case.
class TContractDatabase
{
  public:
    virtual ~TContractDatabase() = default;
    /// The connection the case works with: set up, connected.
    virtual nuv::TnuvDALConnection& Connection() = 0;
    /// Another connection to the same database, set up, not opened.
    virtual std::unique_ptr<nuv::TnuvDALConnection> NewConnection() = 0;
    /// Ends every other session on the database from a session of its own, as an administrator does.
    virtual void CutOtherSessions() = 0;
    /// A set-up connection of this type to a server that listens on 127.0.0.1:APort but never answers,
    /// with AConnectTimeout seconds where the type has such a setting.
    virtual std::unique_ptr<nuv::TnuvDALConnection> NewConnectionToSilentServer(int APort, int AConnectTimeout) = 0;
};

/// The column types and literals in which the targets' DDL differs.
struct TDialect
{
    /// A text column of 40 characters that holds any Unicode text.
    std::string Text;
    std::string Boolean;
    std::string LongText;
    std::string Blob;
    /// A key column the server numbers itself.
    std::string IdentityKey;
    /// The literal of the bytes given as hexadecimal digits.
    std::function<std::string(const std::string& AHex)> BlobLiteral;
    /// A floating-point column of single precision.
    std::string SingleFloat;
};

/// The cases a target cannot do, by case name, with the reason.
using TSkips = std::map<std::string, std::string>;

struct TContractTarget
{
    std::string Name;
    std::function<std::unique_ptr<TContractDatabase>()> NewDatabase;
    TDialect Dialect;
    TSkips Skips;
};

inline void PrintTo(const TContractTarget& ATarget, std::ostream* AOut)
{
    *AOut << ATarget.Name;
}

inline std::string TargetName(const ::testing::TestParamInfo<TContractTarget>& AInfo)
{
    return AInfo.param.Name;
}

/// The fixture of every case: a fresh database of the target, or the target's reason to skip the case.
class Contract : public ::testing::TestWithParam<TContractTarget>
{
  protected:
    void SetUp() override
    {
        const std::string Test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const auto Skip = GetParam().Skips.find(Test.substr(0, Test.find('/')));
        if (Skip != GetParam().Skips.end())
            GTEST_SKIP() << GetParam().Name << ": " << Skip->second;
        FDb = GetParam().NewDatabase();
    }
    nuv::TnuvDALConnection& Connection() { return FDb->Connection(); }
    const TDialect& Dialect() const { return GetParam().Dialect; }

    std::unique_ptr<TContractDatabase> FDb;
};

/// The targets (ContractTargets.cpp).
TContractTarget EmbeddedFirebird();
TContractTarget FirebirdServer();
TContractTarget SqliteOverOdbc();
TContractTarget PostgreSqlOverOdbc();

} // namespace nuvtest::contract
