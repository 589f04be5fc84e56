#include "tools/dodtool/nuvDODToolVerify.h"

#include "tools/dodtool/nuvDODTool.h"

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dataset/nuvFieldType.h"
#include "dod/nuvDataObjectDefinition.h"
#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <ostream>

namespace nuv
{

namespace
{

namespace fs = std::filesystem;

// The messages of verify (our own wording, in the style of the library's messages).
constexpr const char* SVerifyTableMissing = "Tabelle \"%s\" existiert in der Datenbank nicht";
constexpr const char* SVerifyColumnMissing = "Spalte \"%s\" existiert in Tabelle \"%s\" nicht";
constexpr const char* SVerifyTypeMismatch = "Datentyp \"%s\" passt nicht zur Spalte \"%s\" vom Typ %s";
constexpr const char* SVerifyWidthSmaller = "Breite %s ist kleiner als die Länge %s der Spalte \"%s\"";
constexpr const char* SVerifyMainTableMissing = "Haupttabelle mit Alias \"%s\" ist nicht definiert";
constexpr const char* SVerifyKeyMissing = "PK-Feld \"%s\" ist kein Tabellenfeld der Haupttabelle \"%s\"";
constexpr const char* SVerifySequenceEmpty = "PK-Value-Modus SERIL ohne Generator/Sequenz";
constexpr const char* SVerifySequenceMissing = "Generator/Sequenz \"%s\" existiert in der Datenbank nicht";
constexpr const char* SVerifyUIDColumn =
    "PK-Value-Modus %s braucht eine Textspalte mit mindestens %s Zeichen, Spalte \"%s\" ist vom Typ %s mit %s Zeichen";
constexpr const char* SVerifyOrderByNotInView = "Order By Feld \"%s\" ist in der View nicht definiert";
constexpr const char* SVerifyGroupByNotInView = "Group By Feld \"%s\" ist in der View nicht definiert";
constexpr const char* SVerifySelectRejected = "Select Statement wird von der Datenbank abgelehnt: %s";
constexpr const char* SVerifySummary = "%s Definitionen geprüft: %s Fehler, %s Warnungen";
constexpr const char* SVerifyWarning = "Warnung: ";

// The key values the data object creates for the UID modes: "{8-4-4-4-12}" and 32 hexadecimal digits.
constexpr int UIDStringLength = 38;
constexpr int UIDHexLength = 32;

/// AText on one line: every line break becomes a blank (the server's messages span several lines).
std::string OneLine(const std::string& AText)
{
    std::string Result;
    for (const char C : AText)
    {
        if (C == '\r')
            continue;
        Result += C == '\n' ? ' ' : C;
    }
    return Trim(Result);
}

const TnuvNativeDatabaseField* FindColumn(const TnuvNativeDatabaseFieldList& AColumns, const std::string& AName)
{
    for (const auto& Column : AColumns)
        if (SameText(Column->FieldName(), AName))
            return Column.get();
    return nullptr;
}

bool IsTextColumn(const TnuvNativeDatabaseField& AColumn)
{
    return FindDODefDataTypeFromDBFieldType(AColumn.DataType()) == TnuvDODefDataType::dodtString;
}

} // namespace

/// The findings of one file as they are found.
class TDODVerifier::TFileCheck
{
  public:
    TFileCheck(const std::string& AFile, std::vector<TDODFinding>& AFindings) : FFile(AFile), FFindings(AFindings) {}
    void Error(std::string ASubject, std::string AMessage)
    {
        FFindings.push_back({FFile, std::move(ASubject), std::move(AMessage), TDODFindingSeverity::fsError});
    }
    void Warning(std::string ASubject, std::string AMessage)
    {
        FFindings.push_back({FFile, std::move(ASubject), std::move(AMessage), TDODFindingSeverity::fsWarning});
    }

    TnuvDataObjectDefinition Definition;
    /// A table of the definition is missing: every select would only repeat that.
    bool TableMissing = false;

  private:
    const std::string& FFile;
    std::vector<TDODFinding>& FFindings;
};

TDODVerifier::TDODVerifier(TnuvDALConnection& AConnection) : FConnection(AConnection) {}

TDODVerifier::~TDODVerifier() = default;

void TDODVerifier::VerifyFile(const std::string& AFileName, std::vector<TDODFinding>& AFindings)
{
    TFileCheck Check(AFileName, AFindings);
    try
    {
        Check.Definition.InitDefinition(ExtractFileJustName(AFileName), AFileName);
    }
    catch (const std::exception& Error)
    {
        Check.Error("Definition", OneLine(Error.what()));
        return;
    }
    VerifyTables(Check);
    VerifyMainTable(Check);
    VerifyViews(Check);
}

const TnuvNativeDatabaseFieldList* TDODVerifier::FindColumns(const std::string& ATableName)
{
    const auto Known = std::find_if(FColumns.begin(), FColumns.end(),
                                    [&](const auto& AEntry) { return SameText(AEntry.first, ATableName); });
    if (Known != FColumns.end())
        return Known->second.get();
    auto Columns = std::make_unique<TnuvNativeDatabaseFieldList>();
    try
    {
        FConnection.RetrieveTableFieldList(ATableName, *Columns);
    }
    catch (const EnuvDALDatabaseError&)
    {
        // The database knows no such table or view, unless the table list names it: then the failure
        // is of another kind and ends the run.
        if (IsListedTable(ATableName))
            throw;
        Columns.reset();
    }
    return FColumns.emplace_back(ATableName, std::move(Columns)).second.get();
}

bool TDODVerifier::IsListedTable(const std::string& ATableName)
{
    if (!FTableNames)
    {
        FTableNames.emplace();
        try
        {
            FConnection.RetrieveTableList(*FTableNames);
        }
        catch (const EnuvException&)
        {
            // A connection without a table list of its own confirms no table.
            FTableNames->clear();
        }
    }
    return std::any_of(FTableNames->begin(), FTableNames->end(),
                       [&](const std::string& AName) { return SameText(AName, ATableName); });
}

void TDODVerifier::VerifyTables(TFileCheck& ACheck)
{
    const TnuvDataObjectDefinition& Definition = ACheck.Definition;
    for (int I = 0; I < Definition.GetTableCount(); ++I)
    {
        const std::string& Name = Definition.GetTable(I).GetName();
        if (FindColumns(Name))
            continue;
        ACheck.Error("Tabelle " + Name, nuvFormat(SVerifyTableMissing, {Name}));
        ACheck.TableMissing = true;
    }
    for (int I = 0; I < Definition.GetFieldCount(); ++I)
        VerifyTableField(ACheck, Definition.GetField(I));
}

void TDODVerifier::VerifyTableField(TFileCheck& ACheck, const TnuvDODefTableField& AField)
{
    // Loading links every table field to its table.
    const TnuvDODefTable* Table = AField.GetTable();
    if (AField.GetIsExpression() || !Table)
        return;
    const TnuvNativeDatabaseFieldList* Columns = FindColumns(Table->GetName());
    if (!Columns)
        return; // reported with the table
    const std::string Subject = "Feld " + AField.GetAlias();
    const TnuvNativeDatabaseField* Column = FindColumn(*Columns, AField.GetName());
    if (!Column)
        return ACheck.Error(Subject, nuvFormat(SVerifyColumnMissing, {AField.GetName(), Table->GetName()}));
    if (!DODefDataTypeFitsDBFieldType(AField.GetDataType(), Column->DataType()))
        ACheck.Error(Subject, nuvFormat(SVerifyTypeMismatch, {DODefDataTypeID(AField.GetDataType()),
                                                              Column->FieldName(), FieldTypeName(Column->DataType())}));
    // A width of 0 leaves the width open.
    else if (AField.GetDataType() == TnuvDODefDataType::dodtString && AField.GetWidth() > 0 &&
             AField.GetWidth() < Column->Width())
        ACheck.Warning(Subject, nuvFormat(SVerifyWidthSmaller, {std::to_string(AField.GetWidth()),
                                                                std::to_string(Column->Width()), Column->FieldName()}));
}

void TDODVerifier::VerifyMainTable(TFileCheck& ACheck)
{
    const TnuvDataObjectDefinition& Definition = ACheck.Definition;
    const std::string& Alias = Definition.GetMainTableAlias();
    if (!Definition.GetTableList().GetByAlias(Alias))
        return ACheck.Error("Definition", nuvFormat(SVerifyMainTableMissing, {Alias}));
    if (Definition.GetMainTablePKValueMode() == TnuvDOPKValueMode::pkmNone)
        return;
    const std::string& KeyName = Definition.GetMainTablePKName();
    const TnuvDODefTableField* Key = Definition.GetFieldByName(KeyName);
    if (!Key || Key->GetIsExpression() || !SameText(Key->GetTblAlias(), Alias))
        return ACheck.Error("Feld " + KeyName, nuvFormat(SVerifyKeyMissing, {KeyName, Alias}));
    VerifyKeyMode(ACheck, *Key);
}

void TDODVerifier::VerifyKeyMode(TFileCheck& ACheck, const TnuvDODefTableField& AKey)
{
    const std::string Subject = "Feld " + AKey.GetAlias();
    const TnuvDOPKValueMode Mode = ACheck.Definition.GetMainTablePKValueMode();
    if (Mode == TnuvDOPKValueMode::pkmSerial)
    {
        const std::string& Sequence = ACheck.Definition.GetMainTablePKSequenceName();
        if (Sequence.empty())
            ACheck.Error(Subject, SVerifySequenceEmpty);
        else if (FConnection.IsSupportedSequence() && !FConnection.RetrieveSequenceExists(Sequence))
            ACheck.Error(Subject, nuvFormat(SVerifySequenceMissing, {Sequence}));
        return;
    }
    if (Mode != TnuvDOPKValueMode::pkmUIDString && Mode != TnuvDOPKValueMode::pkmUIDBin)
        return;
    const TnuvDODefTable* Table = ACheck.Definition.GetTableList().GetByAlias(AKey.GetTblAlias());
    const TnuvNativeDatabaseFieldList* Columns = Table ? FindColumns(Table->GetName()) : nullptr;
    const TnuvNativeDatabaseField* Column = Columns ? FindColumn(*Columns, AKey.GetName()) : nullptr;
    if (!Column)
        return; // reported with the table or the field
    const int Needed = Mode == TnuvDOPKValueMode::pkmUIDString ? UIDStringLength : UIDHexLength;
    if (!IsTextColumn(*Column) || Column->Width() < Needed)
        ACheck.Error(Subject,
                     nuvFormat(SVerifyUIDColumn, {PKValueModeID(Mode), std::to_string(Needed), Column->FieldName(),
                                                  FieldTypeName(Column->DataType()), std::to_string(Column->Width())}));
}

void TDODVerifier::VerifyViews(TFileCheck& ACheck)
{
    TnuvDataObjectDefinition& Definition = ACheck.Definition;
    for (int I = 0; I < Definition.GetViewCount(); ++I)
    {
        const TnuvDODefView& View = Definition.GetView(I);
        const std::string Subject = "View " + View.GetName();
        for (int K = 0; K < View.GetOrderByFieldCount(); ++K)
            if (!View.GetOrderByField(K).GetViewField())
                ACheck.Error(Subject, nuvFormat(SVerifyOrderByNotInView, {View.GetOrderByField(K).GetTblFieldAlias()}));
        for (int K = 0; K < View.GetGroupByFieldCount(); ++K)
            if (!View.GetGroupByField(K).GetViewField())
                ACheck.Error(Subject, nuvFormat(SVerifyGroupByNotInView, {View.GetGroupByField(K).GetTblFieldAlias()}));
        if (ACheck.TableMissing)
            continue;
        Definition.SelectActiveView(View.GetName());
        VerifySelect(ACheck, Subject);
    }
}

void TDODVerifier::VerifySelect(TFileCheck& ACheck, const std::string& ASubject)
{
    std::string SQL;
    try
    {
        SQL = ACheck.Definition.GetSQLSelect();
    }
    catch (const EnuvException& Error)
    {
        return ACheck.Error(ASubject, OneLine(Error.what()));
    }
    if (!FQuery)
        FQuery = FConnection.DAOQueryCreate();
    FQuery->SetSQL(SQL);
    try
    {
        FQuery->Prepare();
    }
    catch (const EnuvDALDatabaseError& Error)
    {
        ACheck.Error(ASubject, nuvFormat(SVerifySelectRejected, {OneLine(Error.what())}));
    }
}

// ---------------------------------------------------------------------------------------------------------

std::vector<std::string> CollectDefinitionFiles(std::span<const std::string> APaths)
{
    std::vector<std::string> Result;
    for (const std::string& Path : APaths)
    {
        std::error_code Error;
        if (!fs::is_directory(Path, Error))
        {
            Result.push_back(Path);
            continue;
        }
        std::vector<std::string> Found;
        for (const auto& Entry : fs::recursive_directory_iterator(Path, Error))
            if (Entry.is_regular_file(Error) && SameText(Entry.path().extension().string(), ".dod"))
                Found.push_back(Entry.path().string());
        std::sort(Found.begin(), Found.end());
        Result.insert(Result.end(), Found.begin(), Found.end());
    }
    return Result;
}

namespace
{

std::string JsonString(const std::string& AText)
{
    std::string Result = "\"";
    for (const char C : AText)
    {
        if (C == '"' || C == '\\')
            (Result += '\\') += C;
        else if (static_cast<unsigned char>(C) < 0x20)
        {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(C));
            Result += Escape;
        }
        else
            Result += C;
    }
    return Result + '"';
}

const char* SeverityName(TDODFindingSeverity ASeverity)
{
    return ASeverity == TDODFindingSeverity::fsWarning ? "warning" : "error";
}

} // namespace

std::string FindingsToJson(const std::vector<TDODFinding>& AFindings)
{
    std::string Result = "[";
    for (std::size_t I = 0; I < AFindings.size(); ++I)
    {
        const TDODFinding& Finding = AFindings[I];
        Result += I ? ",\n  " : "\n  ";
        Result += "{\"file\": " + JsonString(Finding.File) + ", \"subject\": " + JsonString(Finding.Subject) +
                  ", \"severity\": \"" + SeverityName(Finding.Severity) +
                  "\", \"message\": " + JsonString(Finding.Message) + "}";
    }
    return Result + (AFindings.empty() ? "]" : "\n]");
}

// ---------------------------------------------------------------------------------------------------------

namespace
{

struct TVerifyOptions
{
    std::string Config;
    bool Strict = false;
    bool Json = false;
    std::vector<std::string> Paths;
};

/// The options of "verify"; none for arguments it does not understand.
std::optional<TVerifyOptions> ParseVerifyOptions(std::span<const std::string> AArgs)
{
    TVerifyOptions Result;
    bool HaveFormat = false;
    for (std::size_t I = 0; I < AArgs.size(); ++I)
    {
        const std::string& Arg = AArgs[I];
        const bool HasValue = I + 1 < AArgs.size();
        if (Arg == "--config" && HasValue && Result.Config.empty())
            Result.Config = AArgs[++I];
        else if (Arg == "--strict")
            Result.Strict = true;
        else if (Arg == "--format" && HasValue && !HaveFormat && (AArgs[I + 1] == "text" || AArgs[I + 1] == "json"))
        {
            Result.Json = AArgs[++I] == "json";
            HaveFormat = true;
        }
        else if (!Arg.empty() && !Arg.starts_with("--"))
            Result.Paths.push_back(Arg);
        else
            return std::nullopt;
    }
    if (Result.Config.empty() || Result.Paths.empty())
        return std::nullopt;
    return Result;
}

/// Runs the checks in a read-only transaction, which is rolled back: verify never writes.
std::vector<TDODFinding> VerifyAll(TnuvDALConnection& AConnection, const std::vector<std::string>& AFiles)
{
    std::vector<TDODFinding> Findings;
    AConnection.TranStartReadOnly();
    try
    {
        TDODVerifier Verifier(AConnection);
        for (const std::string& File : AFiles)
            Verifier.VerifyFile(File, Findings);
    }
    catch (...)
    {
        AConnection.TranRollback();
        throw;
    }
    AConnection.TranRollback();
    return Findings;
}

void WriteText(std::ostream& AOut, const std::vector<TDODFinding>& AFindings, std::size_t AFileCount)
{
    std::size_t Errors = 0;
    for (const TDODFinding& Finding : AFindings)
    {
        const bool Warning = Finding.Severity == TDODFindingSeverity::fsWarning;
        Errors += Warning ? 0 : 1;
        AOut << Finding.File << ": " << Finding.Subject << ": " << (Warning ? SVerifyWarning : "") << Finding.Message
             << '\n';
    }
    AOut << nuvFormat(SVerifySummary,
                      {std::to_string(AFileCount), std::to_string(Errors), std::to_string(AFindings.size() - Errors)})
         << '\n';
}

bool Failed(const std::vector<TDODFinding>& AFindings, bool AStrict)
{
    return std::any_of(AFindings.begin(), AFindings.end(), [AStrict](const TDODFinding& AFinding) {
        return AStrict || AFinding.Severity == TDODFindingSeverity::fsError;
    });
}

} // namespace

int RunDODToolVerify(std::span<const std::string> AArgs, std::ostream& AOut, std::ostream& AErr, const char* AUsage)
{
    const std::optional<TVerifyOptions> Options = ParseVerifyOptions(AArgs);
    if (!Options)
    {
        AErr << AUsage << '\n';
        return 2;
    }
    try
    {
        TdmMain Main;
        Main.SetAppConfigFile(Options->Config);
        Main.ActionStartup();
        const std::vector<std::string> Files = CollectDefinitionFiles(Options->Paths);
        const std::vector<TDODFinding> Findings = VerifyAll(*Main.ServiceProvider()->Connection(), Files);
        errno = 0; // the reason of a failing write, not of an earlier call
        if (Options->Json)
            AOut << FindingsToJson(Findings) << '\n';
        else
            WriteText(AOut, Findings, Files.size());
        FlushDODToolOutput(AOut);
        return Failed(Findings, Options->Strict) ? 1 : 0;
    }
    catch (const std::exception& Error)
    {
        AErr << Error.what() << '\n';
        return 1;
    }
}

} // namespace nuv
