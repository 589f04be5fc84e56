/*
 * Carries out "dodtool run": it parses the options, starts the application from the given
 * configuration file, creates a data object from the definition file on the main connection,
 * applies the view and the filters and writes the rows as CSV. Parsing comes first, so a bad
 * command line exits with 2 before anything is started; any std::exception after that becomes its
 * message on AErr and exit code 1. The rows are read inside a read-only transaction that is rolled
 * back after writing.
 */
#include "tools/dodtool/nuvDODToolRun.h"

#include "tools/dodtool/nuvDODTool.h"

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dataobject/nuvDataObject.h"
#include "dataobject/nuvDataObjectCSV.h"
#include "dataobject/nuvDataObjectFields.h"
#include "dataobject/nuvDataObjectManager.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvString.h"
#include "foundation/nuvVariant.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <vector>

namespace nuv
{

namespace
{

struct TRunOptions
{
    std::string Config;
    std::string File;
    std::optional<std::string> View;
    std::vector<std::string> Filters;
    std::optional<long long> Limit;
};

std::optional<long long> ParseLimit(const std::string& AText)
{
    long long Value = 0;
    // from_chars must use up the whole text: "25" gives 25, while "25x", "+5" and "" give none;
    // "-1" parses but is then rejected as negative.
    const auto [End, Error] = std::from_chars(AText.data(), AText.data() + AText.size(), Value);
    if (Error != std::errc() || End != AText.data() + AText.size() || Value < 0)
        return std::nullopt;
    return Value;
}

/// The options of "run"; none for arguments it does not understand.
std::optional<TRunOptions> ParseRunOptions(std::span<const std::string> AArgs)
{
    TRunOptions Result;
    for (std::size_t I = 0; I < AArgs.size(); ++I)
    {
        const std::string& Arg = AArgs[I];
        const bool HasValue = I + 1 < AArgs.size();
        // --config, --view and --limit may each appear once, and a repeat falls through to the
        // last branch and fails; the file is the only positional argument, and an empty argument
        // is never taken as the file.
        if (Arg == "--config" && HasValue && Result.Config.empty())
            Result.Config = AArgs[++I];
        else if (Arg == "--view" && HasValue && !Result.View)
            Result.View = AArgs[++I];
        else if (Arg == "--filter" && HasValue)
            Result.Filters.push_back(AArgs[++I]);
        else if (Arg == "--limit" && HasValue && !Result.Limit)
        {
            Result.Limit = ParseLimit(AArgs[++I]);
            if (!Result.Limit)
                return std::nullopt;
        }
        else if (Result.File.empty() && !Arg.empty() && !Arg.starts_with("--"))
            Result.File = Arg;
        else
            return std::nullopt;
    }
    // Both the configuration and the file are required.
    if (Result.Config.empty() || Result.File.empty())
        return std::nullopt;
    return Result;
}

void WriteRecord(std::ostream& AOut, const std::vector<std::string>& AFields)
{
    errno = 0; // the reason of a failing write, not of an earlier call
    WriteCsvRecord(AOut, AFields);
    CheckDODToolOutput(AOut); // lost rows are never a success: stop at the first
}

void WriteRows(TnuvCustomDataObject& AObject, const TRunOptions& AOptions, std::ostream& AOut)
{
    const int Count = AObject.GetFieldCount();
    // The vector is sized once to the field count and reused for the header and for every row.
    std::vector<std::string> Fields(static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Fields[static_cast<std::size_t>(I)] = AObject.GetFieldByIndex(I).GetFieldName();
    WriteRecord(AOut, Fields);
    long long Written = 0;
    // The loop starts on the current row unless the object is at Eof, and Next tells whether it
    // moved to another row. With --limit 2 and five rows, rows one and two are written and the
    // loop stops; with --limit 0 only the header line is written.
    for (bool OnRow = !AObject.Eof(); OnRow && (!AOptions.Limit || Written < *AOptions.Limit); OnRow = AObject.Next())
    {
        for (int I = 0; I < Count; ++I)
        {
            Fields[static_cast<std::size_t>(I)] = DataObjectFieldText(AObject.GetFieldByIndex(I));
        }
        WriteRecord(AOut, Fields);
        ++Written;
    }
    // Every row was checked as it was written; clearing errno before the flush gives the last
    // buffered write its own reason.
    errno = 0;
    FlushDODToolOutput(AOut);
}

void Run(const TRunOptions& AOptions, std::ostream& AOut)
{
    TdmMain Main;
    // The configuration file is set before ActionStartup, which starts the application from it.
    Main.SetAppConfigFile(AOptions.Config);
    Main.ActionStartup();
    TnuvAppServiceProviderDB& Provider = *Main.ServiceProvider();

    std::unique_ptr<TnuvCustomDataObject> Object =
        Provider.DataObjectManager().CreateInstanceFromFile(*Provider.Connection(), AOptions.File);
    if (AOptions.View)
        Object->SelectActiveView(*AOptions.View);
    for (const std::string& Filter : AOptions.Filters)
        Object->FilterAdd(Filter);
    // The filters are the user's SQL: a read-only transaction keeps an export from changing the database.
    TnuvDALConnection& Connection = *Provider.Connection();
    Connection.TranStartReadOnly();
    Object->Refresh();
    WriteRows(*Object, AOptions, AOut);
    // The rollback ends the read-only transaction without committing anything the filters' SQL
    // might have changed.
    Connection.TranRollback();
}

} // namespace

int RunDODToolRun(std::span<const std::string> AArgs, std::ostream& AOut, std::ostream& AErr, const char* AUsage)
{
    const std::optional<TRunOptions> Options = ParseRunOptions(AArgs);
    if (!Options)
    {
        AErr << AUsage << '\n';
        // 2 and 1 are the values of DODToolUsage and DODToolFailed.
        return 2;
    }
    try
    {
        Run(*Options, AOut);
        return 0;
    }
    catch (const std::exception& Error)
    {
        AErr << Error.what() << '\n';
        return 1;
    }
}

} // namespace nuv
