// Loading and saving a large definition (50 tables, 5,000 table fields, 100 views of 50 fields each),
// measured beside a bare pugixml parse of the same document, which is the floor any reader has to pay.

#include "dod/nuvDataObjectDefinition.h"
#include "xml/nuvXMLDocument.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>

using namespace nuv;

namespace
{
constexpr int TableCount = 50;
constexpr int FieldsPerTable = 100;
constexpr int ViewCount = 100;
constexpr int FieldsPerView = 50;

std::string Number(int AValue, int AWidth)
{
    std::string Result = std::to_string(AValue);
    return std::string(static_cast<std::size_t>(std::max(0, AWidth - static_cast<int>(Result.size()))), '0') + Result;
}

void AddTables(TnuvDataObjectDefinition& ADef)
{
    for (int T = 0; T < TableCount; ++T)
    {
        TnuvDODefTable& Table = ADef.GetTable(ADef.AddTable());
        Table.SetName("Tabelle" + Number(T, 2));
        Table.SetAlias("T" + Number(T, 2));
        Table.SetFieldPrefix("P" + Number(T, 2));
        Table.SetJoinType(T == 0 ? "" : "left join");
        Table.SetJoinCondition(T == 0 ? "" : "T" + Number(T, 2) + ".ID = T00.Ref" + Number(T, 2) + "\r\nand 1 = 1");
        Table.SetDescription("Tabelle Nummer " + std::to_string(T));
        for (int F = 0; F < FieldsPerTable; ++F)
        {
            TnuvDODefTableField& Field = ADef.GetField(ADef.AddField());
            Field.SetTblAlias(Table.GetAlias());
            Field.SetName("Spalte" + Number(F, 3));
            Field.SetAlias(Table.GetFieldPrefix() + "_Spalte" + Number(F, 3));
            Field.SetCaption("Spalte " + std::to_string(F) + " von " + Table.GetName());
            Field.SetDataType(static_cast<TnuvDODefDataType>(F % 11));
            Field.SetWidth(F % 11 == 0 ? 40 : 0);
            if (F % 25 == 24)
                Field.SetExpression("coalesce(" + Field.GetQualifiedTblFieldName() + ", 0)");
        }
    }
}

/// View V takes 50 fields spread over the tables; every tenth field is summed.
void AddViews(TnuvDataObjectDefinition& ADef)
{
    for (int V = 0; V < ViewCount; ++V)
    {
        ADef.AddView(V == 0 ? "Main" : "View" + Number(V, 3), true);
        for (int F = 0; F < FieldsPerView; ++F)
        {
            const int Index = (V * 37 + F * 101) % (TableCount * FieldsPerTable);
            const bool Sum = F % 10 == 9;
            ADef.AddViewField(ADef.GetField(Index).GetAlias(), "Feld " + std::to_string(F),
                              Sum ? TnuvDODefAggFunc::doafSum : TnuvDODefAggFunc::doafNone);
        }
        const TnuvDODefView& View = *ADef.GetActiveView();
        ADef.AddViewOrderByField(View.GetField(0).GetFieldName(), TnuvOrderByDirection::obdAscending);
        ADef.AddViewOrderByField(View.GetField(9).GetFieldName(), TnuvOrderByDirection::obdDescending);
        ADef.AddViewGroupByField(View.GetField(1).GetFieldName());
    }
}

const std::string& LargeDocument()
{
    static const std::string Text = [] {
        // The definition that writes the text is kept to the end of the process and never freed: the count
        // of a load's instructions (bench/README.md) starts at the definition's destructor, and would
        // otherwise count freeing this one as well.
        static TnuvDataObjectDefinition& Def = *new TnuvDataObjectDefinition;
        AddTables(Def);
        AddViews(Def);
        std::ostringstream Stream;
        Def.SaveToStream(Stream);
        return Stream.str();
    }();
    return Text;
}

/// A stream over a text that is already in memory, without copying it: the bare parse gets the text as it
/// is, so the loads below must not pay for copying it into a string stream first. Seeking works, as the
/// loader asks how long the rest is before it reads.
class TTextViewBuffer : public std::streambuf
{
  public:
    explicit TTextViewBuffer(const std::string& AText)
    {
        char* Begin = const_cast<char*>(AText.data()); // read only: the get area is never written
        setg(Begin, Begin, Begin + AText.size());
    }

  protected:
    pos_type seekoff(off_type AOffset, std::ios::seekdir ADir, std::ios::openmode) override
    {
        char* Base = ADir == std::ios::beg ? eback() : ADir == std::ios::cur ? gptr() : egptr();
        if (AOffset < eback() - Base || AOffset > egptr() - Base)
            return pos_type(off_type(-1));
        setg(eback(), Base + AOffset, egptr());
        return pos_type(gptr() - eback());
    }
    pos_type seekpos(pos_type APos, std::ios::openmode AMode) override
    {
        return seekoff(off_type(APos), std::ios::beg, AMode);
    }
};

void BM_BareParse(benchmark::State& AState)
{
    const std::string& Text = LargeDocument();
    for (auto _ : AState)
    {
        pugi::xml_document Document;
        benchmark::DoNotOptimize(Document.load_buffer(Text.data(), Text.size()));
    }
    AState.SetBytesProcessed(static_cast<std::int64_t>(AState.iterations() * Text.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

// The document alone, read from a stream through the XML layer as loading does.
void BM_ParseThroughXMLLayer(benchmark::State& AState)
{
    const std::string& Text = LargeDocument();
    for (auto _ : AState)
    {
        TnuvXMLDocument Document;
        TTextViewBuffer Buffer(Text);
        std::istream Stream(&Buffer);
        Document.LoadFromStream(Stream);
        benchmark::DoNotOptimize(Document.GetDocumentElement());
    }
}
BENCHMARK(BM_ParseThroughXMLLayer)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& AState)
{
    const std::string& Text = LargeDocument();
    for (auto _ : AState)
    {
        TnuvDataObjectDefinition Def;
        TTextViewBuffer Buffer(Text);
        std::istream Stream(&Buffer);
        Def.InitDefinition("TBench", Stream);
        benchmark::DoNotOptimize(Def.GetViewCount());
    }
    AState.SetBytesProcessed(static_cast<std::int64_t>(AState.iterations() * Text.size()));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Into a stream that keeps its buffer from one save to the next, as a file stream does: a fresh string
// stream for each save measured mostly the kernel handing out the 2 MB of its buffer page by page, which
// depends on what the process freed before rather than on the save.
void BM_SaveToStream(benchmark::State& AState)
{
    TnuvDataObjectDefinition Def;
    std::istringstream Input(LargeDocument());
    Def.InitDefinition("TBench", Input);
    std::ostringstream Stream;
    for (auto _ : AState)
    {
        Stream.seekp(0);
        Def.SaveToStream(Stream);
        benchmark::DoNotOptimize(Stream.tellp());
    }
}
BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond);

// Includes the flush to disk that makes the replacement safe, so it depends on the file system.
void BM_SaveToFile(benchmark::State& AState)
{
    TnuvDataObjectDefinition Def;
    std::istringstream Input(LargeDocument());
    Def.InitDefinition("TBench", Input);
    const std::string FileName =
        (std::filesystem::temp_directory_path() / ("nuv-bench-" + std::to_string(::getpid()) + ".dod")).string();
    for (auto _ : AState)
        Def.SaveToFile(FileName);
    std::remove(FileName.c_str());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
