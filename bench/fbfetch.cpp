// Fetching a one-million-row, seven-column join through the Firebird query dataset (keeping every row,
// and forward-only), beside a bare fetch loop over the client library's own result set on the same
// statement and database, and beside two other libraries on the same statement: Qt's Firebird driver
// (a forward-only QSqlQuery) and SOCI's Firebird backend (typed into() bindings; the BOOLEAN column read
// as 1 or 0). Each reads every value of every row. The database is built once per run in a scratch
// folder (embedded engine). The ratio of each to the bare loop is printed after the table.

#include "BenchSupport.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace nuv;

namespace
{

/// A million rows, unless NUV_BENCH_ROWS says otherwise.
const int RowCount = nuvbench::RowCountOr(1'000'000);
const char* const JoinSQL = "select A.ID, A.NAME, A.AMOUNT, B.CITY, B.SOLD_ON, B.PRICE, B.ACTIVE "
                            "from A join B on B.ID = A.B_ID";

/// The run's database: a thousand B rows and RowCount A rows.
struct TBenchDatabase : nuvbench::TBenchFbDatabase
{
    TBenchDatabase() : TBenchFbDatabase("fbfetch.fdb")
    {
        auto Query = Connection().DAOQueryCreate();
        Query->SetSQL("create table B (ID integer not null primary key, CITY varchar(30) character set UTF8,"
                      " SOLD_ON date, PRICE numeric(12, 2), ACTIVE boolean);"
                      "create table A (ID integer not null primary key, NAME varchar(30) character set UTF8,"
                      " AMOUNT double precision, B_ID integer not null);"
                      "set term ^ ;"
                      "execute block as declare I integer = 0; begin"
                      "  while (I < 1000) do begin"
                      "    insert into B values (:I, 'City ' || :I, dateadd(:I day to date '2020-01-01'),"
                      "      :I * 1.25, mod(:I, 2) = 0);"
                      "    I = I + 1; end end^"
                      "execute block as declare I integer = 0; begin"
                      "  while (I < " +
                      std::to_string(RowCount) +
                      ") do begin"
                      "    insert into A values (:I, 'Name ' || :I, :I / 3.0, mod(:I, 1000));"
                      "    I = I + 1; end end^"
                      "set term ; ^");
        Query->Execute();
        Connection().TranStart();
        Connection().TranCommit();
    }
};

TBenchDatabase& Database()
{
    static TBenchDatabase Instance;
    return Instance;
}

void QueryDataSet(benchmark::State& AState, bool AForwardOnly)
{
    TnuvDALConnection& Connection = Database().Connection();
    for (auto _ : AState)
    {
        auto Query = Connection.DAOQueryCreate();
        Query->SetSQL(JoinSQL);
        TDataSet& Data = Query->DataSet();
        Data.SetForwardOnly(AForwardOnly);
        Query->Open();
        const TFields& Fields = Data.Fields();
        std::int64_t Rows = 0;
        std::size_t Check = 0;
        for (; !Data.Eof(); Data.Next())
        {
            for (int I = 0; I < Fields.Count(); ++I)
                Check += Fields[I].AsVariant().VarType();
            ++Rows;
        }
        if (Rows != RowCount)
            throw std::runtime_error("falsche Zeilenzahl");
        benchmark::DoNotOptimize(Check);
    }
    AState.SetItemsProcessed(AState.iterations() * RowCount);
}

void BM_QueryDataSet(benchmark::State& AState)
{
    QueryDataSet(AState, false);
}

/// As the data object's copy reads: forward-only, so the query reuses one batch's room instead of
/// keeping every row.
void BM_QueryForwardOnly(benchmark::State& AState)
{
    QueryDataSet(AState, true);
}

void BM_BareClientLoop(benchmark::State& AState)
{
    Database(); // configures the client library and builds the data
    nuvbench::TBareFbAttachment Bare(Database().Path());
    Firebird::ThrowStatusWrapper& W = Bare.Status();
    Firebird::IAttachment* Attachment = Bare.Attachment();
    for (auto _ : AState)
    {
        Firebird::ITransaction* Transaction = Attachment->startTransaction(&W, 0, nullptr);
        Firebird::IResultSet* Cursor =
            Attachment->openCursor(&W, Transaction, 0, JoinSQL, 3, nullptr, nullptr, nullptr, nullptr, 0);
        Firebird::IMessageMetadata* Meta = Cursor->getMetadata(&W);
        const unsigned Length = Meta->getMessageLength(&W);
        unsigned Offsets[7], Nulls[7];
        for (unsigned I = 0; I < 7; ++I)
        {
            Offsets[I] = Meta->getOffset(&W, I);
            Nulls[I] = Meta->getNullOffset(&W, I);
        }
        std::unique_ptr<unsigned char[]> Buffer(new unsigned char[Length]);
        std::int64_t Rows = 0;
        std::size_t Sum = 0;
        while (Cursor->fetchNext(&W, Buffer.get()) == Firebird::IStatus::RESULT_OK)
        {
            const unsigned char* B = Buffer.get();
            for (unsigned I = 0; I < 7; ++I)
                Sum += *reinterpret_cast<const short*>(B + Nulls[I]);
            int Id;
            std::memcpy(&Id, B + Offsets[0], 4);
            unsigned short NameLength;
            std::memcpy(&NameLength, B + Offsets[1], 2);
            std::string Name(reinterpret_cast<const char*>(B + Offsets[1] + 2), NameLength);
            double Amount;
            std::memcpy(&Amount, B + Offsets[2], 8);
            unsigned short CityLength;
            std::memcpy(&CityLength, B + Offsets[3], 2);
            std::string City(reinterpret_cast<const char*>(B + Offsets[3] + 2), CityLength);
            int Day;
            std::memcpy(&Day, B + Offsets[4], 4);
            std::int64_t Price;
            std::memcpy(&Price, B + Offsets[5], 8);
            Sum +=
                static_cast<std::size_t>(Id + Day + Price) + Name.size() + City.size() + (Amount > 0) + B[Offsets[6]];
            ++Rows;
        }
        Cursor->close(&W);
        Meta->release();
        Transaction->commit(&W);
        if (Rows != RowCount)
            throw std::runtime_error("falsche Zeilenzahl");
        benchmark::DoNotOptimize(Sum);
    }
    AState.SetItemsProcessed(AState.iterations() * RowCount);
    Bare.Detach();
}

void BM_QtFirebirdDriver(benchmark::State& AState)
{
    Database();
    const QString ConnectionName = QStringLiteral("bench");
    {
        QSqlDatabase Qt = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), ConnectionName);
        Qt.setDatabaseName(QString::fromStdString(Database().Path()));
        Qt.setUserName(QString::fromStdString(nuvbench::TBenchFbDatabase::UserName()));
        Qt.setPassword(QString::fromStdString(nuvbench::TBenchFbDatabase::Password()));
        Qt.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!Qt.open())
            throw std::runtime_error(Qt.lastError().text().toStdString());
        for (auto _ : AState)
        {
            QSqlQuery Query(Qt);
            Query.setForwardOnly(true);
            if (!Query.exec(QString::fromLatin1(JoinSQL)))
                throw std::runtime_error(Query.lastError().text().toStdString());
            std::int64_t Rows = 0;
            std::size_t Check = 0;
            while (Query.next())
            {
                for (int I = 0; I < 7; ++I)
                    Check += static_cast<std::size_t>(Query.value(I).typeId());
                ++Rows;
            }
            if (Rows != RowCount)
                throw std::runtime_error("falsche Zeilenzahl");
            benchmark::DoNotOptimize(Check);
        }
        Qt.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    AState.SetItemsProcessed(AState.iterations() * RowCount);
}

/// The join for SOCI: its Firebird backend knows no BOOLEAN, neither in dynamic rows nor in typed
/// bindings, so the flag is read as the integer 1 or 0.
const char* const SociJoinSQL = "select A.ID, A.NAME, A.AMOUNT, B.CITY, B.SOLD_ON, B.PRICE,"
                                " iif(B.ACTIVE, 1, 0) from A join B on B.ID = A.B_ID";

/// SOCI reads into typed variables bound to the columns. A failure of the library is reported as the
/// benchmark's error, so that the other figures still print.
void BM_SociFirebirdBackend(benchmark::State& AState)
{
    Database();
    try
    {
        soci::session Session(*soci::factory_firebird(),
                              "service=" + Database().Path() + " user=" + nuvbench::TBenchFbDatabase::UserName() +
                                  " password=" + nuvbench::TBenchFbDatabase::Password() + " charset=UTF8");
        for (auto _ : AState)
        {
            int Id = 0, Active = 0;
            std::string Name, City;
            double Amount = 0, Price = 0;
            std::tm SoldOn{};
            soci::indicator Nulls[7];
            soci::statement Statement =
                (Session.prepare << SociJoinSQL, soci::into(Id, Nulls[0]), soci::into(Name, Nulls[1]),
                 soci::into(Amount, Nulls[2]), soci::into(City, Nulls[3]), soci::into(SoldOn, Nulls[4]),
                 soci::into(Price, Nulls[5]), soci::into(Active, Nulls[6]));
            Statement.execute();
            std::int64_t Rows = 0;
            std::size_t Check = 0;
            while (Statement.fetch())
            {
                for (const soci::indicator Null : Nulls)
                    Check += Null == soci::i_null;
                Check += static_cast<std::size_t>(Id + SoldOn.tm_mday + Active) + Name.size() + City.size() +
                         (Amount > 0) + (Price > 0);
                ++Rows;
            }
            if (Rows != RowCount)
                throw std::runtime_error("falsche Zeilenzahl");
            benchmark::DoNotOptimize(Check);
        }
        AState.SetItemsProcessed(AState.iterations() * RowCount);
    }
    catch (const std::exception& Error)
    {
        AState.SkipWithError(Error.what());
    }
}

} // namespace

BENCHMARK(BM_BareClientLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryDataSet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryForwardOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QtFirebirdDriver)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SociFirebirdBackend)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication Application(argc, argv); // Qt finds its database drivers through the application
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    nuvbench::TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatios("BM_BareClientLoop", "the bare client loop");
    benchmark::Shutdown();
    return 0;
}
