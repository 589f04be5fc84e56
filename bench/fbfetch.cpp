// Fetching a one-million-row, seven-column join through the Firebird query dataset, beside a bare fetch
// loop over the client library's own result set on the same statement and database. Both read every
// value of every row. The database is built once per run in a scratch folder (embedded engine).

#include "BenchSupport.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{

constexpr int RowCount = 1000000;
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
    }
};

TBenchDatabase& Database()
{
    static TBenchDatabase Instance;
    return Instance;
}

void BM_QueryDataSet(benchmark::State& AState)
{
    TnuvDALConnection& Connection = Database().Connection();
    for (auto _ : AState)
    {
        auto Query = Connection.DAOQueryCreate();
        Query->SetSQL(JoinSQL);
        Query->Open();
        TDataSet& Data = Query->DataSet();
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
            throw std::runtime_error("wrong row count");
        benchmark::DoNotOptimize(Check);
    }
    AState.SetItemsProcessed(AState.iterations() * RowCount);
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
            throw std::runtime_error("wrong row count");
        benchmark::DoNotOptimize(Sum);
    }
    AState.SetItemsProcessed(AState.iterations() * RowCount);
    Bare.Detach();
}

} // namespace

BENCHMARK(BM_BareClientLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryDataSet)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
