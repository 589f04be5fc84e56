#include "dal/firebird/nuvDALConnectionFB_IB.h"

#include "dal/nuvDALMessages.h"
#include "dal/firebird/nuvDALQueryFB_IB.h"
#include "dal/firebird/nuvFbDatabase.h"
#include "foundation/nuvString.h"

#include <filesystem>
#include <typeinfo>

namespace nuv
{

namespace
{

// "host:path", "host/port:path" and the URL forms name a server; everything else is a local file.
bool NamesServer(const std::string& AName)
{
    return AName.find(':') != std::string::npos;
}

// The embedded engine can wait without end on its lock file after a process that had the database open
// was killed; an attach of a file that takes longer than this fails instead (a server answers itself).
constexpr int EmbeddedAttachTimeout = 15; // seconds

} // namespace

TnuvDALConnectionFB_IB::TnuvDALConnectionFB_IB() = default;

TnuvDALConnectionFB_IB::~TnuvDALConnectionFB_IB()
{
    // Fq's statements belong to the database's attachment: free the query first.
    FreeInternalQuery();
    FDatabase.reset();
}

const char* TnuvDALConnectionFB_IB::ClassName() const noexcept
{
    return "TnuvDALConnectionFB_IB";
}

void TnuvDALConnectionFB_IB::InternalCreate()
{
    TnuvDALConnectionFB::InternalCreate();
    FActualKeepConnection = false;
    FDatabase = std::make_unique<nuvfb::TFbDatabase>();
}

void TnuvDALConnectionFB_IB::InternalSetup()
{
    FUserName = FParameters.Value("User_Name");
    FPassword = FParameters.Value("Password");
    std::string Database = FParameters.Value("Database");
    if (!Database.empty() && !NamesServer(Database))
        Database = std::filesystem::absolute(Database).lexically_normal().string();
    FParameters.SetValue("Database", Database);
    FDatabase->DatabaseName = Database;
    FDatabase->AttachTimeout = NamesServer(Database) ? 0 : EmbeddedAttachTimeout;
    FDatabase->SQLDialect = StrToInt(FParameters.Value("SQLDialect"));
    FDatabase->UserName = FUserName;
    FDatabase->Password = FPassword;
}

void TnuvDALConnectionFB_IB::Open()
{
    FDatabase->Connect();
}

void TnuvDALConnectionFB_IB::Close()
{
    const bool InTransaction = TranActive();
    FDatabase->Disconnect(); // rolls back work of an explicit transaction
    if (InTransaction)
        throw EnuvDALConnection(this, nuvFormat(nuvdal::SCloseInTransaction, {ClassName()}));
}

bool TnuvDALConnectionFB_IB::Connected() const noexcept
{
    return FDatabase->Connected();
}

void TnuvDALConnectionFB_IB::InternalTranStart()
{
    if (FDatabase->InTransaction())
        FDatabase->Commit();
    FDatabase->StartTransaction();
}

void TnuvDALConnectionFB_IB::InternalTranStartReadOnly()
{
    if (FDatabase->InTransaction())
        FDatabase->Commit();
    FDatabase->StartTransaction(true);
}

void TnuvDALConnectionFB_IB::InternalTranCommit()
{
    // Closing or switching the database ended the transaction: a quiet commit would report lost work as saved.
    if (!FDatabase->InExplicitTransaction())
        throw EnuvDALConnection(this, nuvFormat(nuvdal::SCommitWithoutTransaction, {ClassName()}));
    FDatabase->Commit();
}

void TnuvDALConnectionFB_IB::InternalTranRollback(const std::exception* /*ACause*/)
{
    FDatabase->Rollback();
}

void TnuvDALConnectionFB_IB::DatasetInit(TDataSet& ADataSet)
{
    auto* Query = dynamic_cast<TnuvFbQueryDataSet*>(&ADataSet);
    if (!Query)
        throw EnuvDALConnectionNotSupported(
            this, nuvFormat(nuvdal::SIBDatasetInit, {"TIBQuery", nuvClassNameOf(typeid(ADataSet))}));
    Query->SetDatabase(FDatabase.get());
}

void TnuvDALConnectionFB_IB::InternalDAOQueryInit(TnuvDALQuery& AQuery)
{
    try
    {
        DatasetInit(AQuery.DataSet());
    }
    catch (...)
    {
        throw EnuvDALConnectionNotSupported(this, nuvFormat(nuvdal::SIBDAOQueryInit, {AQuery.ClassName()}),
                                            std::current_exception());
    }
}

bool TnuvDALConnectionFB_IB::InternalDatabaseExists(const std::string& AName)
{
    std::error_code Error;
    return std::filesystem::exists(AName, Error);
}

void TnuvDALConnectionFB_IB::InternalDatabaseCreate(const std::string& AName)
{
    FDatabase->Disconnect();
    FDatabase->DatabaseName = AName;
    // The clauses of the create statement travel as parameters of the create call: the credentials are
    // never pasted into SQL text.
    FDatabase->CreateDatabase(FUserName, FPassword, 4096, "WIN1251");
}

void TnuvDALConnectionFB_IB::InternalDatabaseDrop(const std::string& AName)
{
    // A file on a server cannot be looked up here: the server says whether it exists.
    const bool OnServer = NamesServer(AName);
    if (!OnServer && !InternalDatabaseExists(AName))
        return;
    FDatabase->Disconnect();
    FDatabase->DatabaseName = AName;
    FDatabase->UserName = FUserName;
    FDatabase->Password = FPassword;
    if (OnServer && !FDatabase->ConnectIfExists())
        return;
    FDatabase->Connect();
    FDatabase->DropDatabase();
}

TnuvDALQueryClass TnuvDALConnectionFB_IB::GetDAOClass() const
{
    return TnuvDALQueryClass{"TnuvDALQueryFB_IB", &TnuvDALQuery::Construct<TnuvDALQueryFB_IB>};
}

std::string TnuvDALConnectionFB_IB::GetInitialDatabase()
{
    return FParameters.Value("Database");
}

std::string TnuvDALConnectionFB_IB::GetActiveDatabase()
{
    return FDatabase->DatabaseName;
}

void TnuvDALConnectionFB_IB::SetActiveDatabase(const std::string& ADatabase)
{
    if (ADatabase == FDatabase->DatabaseName)
        return;
    FDatabase->Disconnect();
    FDatabase->DatabaseName = ADatabase;
}

} // namespace nuv
