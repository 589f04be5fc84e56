/*
 * Checks loaded data object definitions against the database of a connection and appends the
 * findings to a caller's vector. VerifyFile loads a file and adds the findings of CheckDefinition
 * first. VerifyDefinition then wraps the definition, file name and vector in a TFileCheck and runs
 * Verify, which checks tables and fields, then the main table and its key mode, then each view.
 * The column lists are cached per verifier in FColumns, the table list in FTableNames and the
 * query in FQuery, so later files reuse what earlier ones asked. TFileCheck.SelectsFail, once set,
 * keeps every view's select from being prepared.
 */
#include "dataobject/nuvDODVerifier.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dataset/nuvFieldType.h"
#include "dod/nuvDataObjectDefinition.h"
#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <exception>

namespace nuv
{

namespace
{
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
// The key values the data object creates for the UID modes: "{8-4-4-4-12}" and 32 hexadecimal digits.
constexpr int UIDStringLength = 38;
constexpr int UIDHexLength = 32;

// Linear search by SameText, so "NAME" finds a column reported as "Name"; the first match wins,
// and nullptr means the list has no such column.
const TnuvNativeDatabaseField* FindColumn(const TnuvNativeDatabaseFieldList& AColumns, const std::string& AName)
{
    for (const auto& Column : AColumns)
        if (SameText(Column->FieldName(), AName))
            return Column.get();
    return nullptr;
}

// A column counts as text when its database type maps to the String data type of definitions; only
// the UID key check uses this.
bool IsTextColumn(const TnuvNativeDatabaseField& AColumn)
{
    return FindDODefDataTypeFromDBFieldType(AColumn.DataType()) == TnuvDODefDataType::dodtString;
}

/// The item a finding concerns.
struct TFindingItem
{
    // Left at fpDefinition, a finding concerns the definition as a whole, as for a missing main
    // table alias.
    TDODFindingPlace Place = TDODFindingPlace::fpDefinition;
    std::string Name{};
};

} // namespace

/// The findings of one file as they are found.
class TDODVerifier::TFileCheck
{
  public:
    // Keeps references to the file name and the findings vector, so a check must not outlive the
    // caller's string and vector.
    TFileCheck(TnuvDataObjectDefinition& ADefinition, const std::string& AFile, std::vector<TDODFinding>& AFindings)
        : Definition(ADefinition), FFile(AFile), FFindings(AFindings)
    {
    }
    void Error(std::string ASubject, std::string AMessage, TFindingItem AItem = {})
    {
        Add(TDODFindingSeverity::fsError, std::move(ASubject), std::move(AMessage), std::move(AItem));
    }
    void Warning(std::string ASubject, std::string AMessage, TFindingItem AItem = {})
    {
        Add(TDODFindingSeverity::fsWarning, std::move(ASubject), std::move(AMessage), std::move(AItem));
    }

    TnuvDataObjectDefinition& Definition;
    /// A table of the definition is missing, or a text of the file is unknown: every select would only
    /// repeat that.
    bool SelectsFail = false;

  private:
    // Place and ItemName are set after construction from the item, which defaults to the whole
    // definition.
    void Add(TDODFindingSeverity ASeverity, std::string ASubject, std::string AMessage, TFindingItem AItem)
    {
        TDODFinding Finding{FFile, std::move(ASubject), std::move(AMessage), ASeverity};
        Finding.Place = AItem.Place;
        Finding.ItemName = std::move(AItem.Name);
        FFindings.push_back(std::move(Finding));
    }

  private:
    const std::string& FFile;
    std::vector<TDODFinding>& FFindings;
};

TDODVerifier::TDODVerifier(TnuvDALConnection& AConnection) : FConnection(AConnection) {}

TDODVerifier::~TDODVerifier() = default;

// Only a failure inside InitDefinition is turned into a finding here; exceptions raised later,
// during the database checks, reach the caller.
void TDODVerifier::VerifyFile(const std::string& AFileName, std::vector<TDODFinding>& AFindings)
{
    TnuvDataObjectDefinition Definition;
    try
    {
        Definition.InitDefinition(ExtractFileJustName(AFileName), AFileName);
    }
    catch (const std::exception& Error)
    {
        AFindings.push_back(LoadFailureFinding(AFileName, Error.what()));
        return;
    }
    for (TDODFinding& Finding : CheckDefinition(Definition, AFileName))
        AFindings.push_back(std::move(Finding));
    VerifyDefinition(Definition, AFileName, AFindings);
}

void TDODVerifier::VerifyDefinition(TnuvDataObjectDefinition& ADefinition, const std::string& AFileName,
                                    std::vector<TDODFinding>& AFindings)
{
    TFileCheck Check(ADefinition, AFileName, AFindings);
    // Texts the definition does not know would make every select fail, so preparing selects is
    // skipped from the start.
    Check.SelectsFail = !FindUnknownTexts(ADefinition).empty();
    Verify(Check);
}

// Tables come first so that a missing table sets SelectsFail before VerifyViews reads it.
// VerifyViews leaves the last view active, hence the main view is selected again when the
// definition has one.
void TDODVerifier::Verify(TFileCheck& ACheck)
{
    VerifyTables(ACheck);
    VerifyMainTable(ACheck);
    VerifyViews(ACheck);
    const std::string MainView = ACheck.Definition.GetMainViewName();
    if (ACheck.Definition.GetViewByName(MainView))
        ACheck.Definition.SelectActiveView(MainView);
}

// Each table name is asked of the connection once per verifier, whatever its case. A missing table
// is cached as nullptr, so two files using the same missing table cause one RetrieveTableFieldList
// call and two findings.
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
    // emplace_back returns the new entry, whose pointer is nullptr after the reset above.
    return FColumns.emplace_back(ATableName, std::move(Columns)).second.get();
}

// The list is fetched at most once: the optional is filled before the call, so even a failed fetch
// leaves an empty list that is never asked again.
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
    // With an empty list no name matches, so every column-list failure is then taken for a missing
    // table.
    return std::any_of(FTableNames->begin(), FTableNames->end(),
                       [&](const std::string& AName) { return SameText(AName, ATableName); });
}

// Each missing table gives one error; its fields are still visited but stay silent because
// FindColumns returns nullptr for them.
void TDODVerifier::VerifyTables(TFileCheck& ACheck)
{
    const TnuvDataObjectDefinition& Definition = ACheck.Definition;
    for (int I = 0; I < Definition.GetTableCount(); ++I)
    {
        const std::string& Name = Definition.GetTable(I).GetName();
        if (FindColumns(Name))
            continue;
        ACheck.Error("Tabelle " + Name, nuvFormat(SVerifyTableMissing, {Name}), {TDODFindingPlace::fpTable, Name});
        ACheck.SelectsFail = true;
    }
    for (int I = 0; I < Definition.GetFieldCount(); ++I)
        VerifyTableField(ACheck, Definition.GetField(I));
}

// The checks run in a fixed order and stop at the first that reports: missing column, unknown data
// type, type mismatch, and only then width. Example: a String field of width 20 on a column of
// width 30 gives a warning, while width 0 gives none.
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
    const TFindingItem Item{TDODFindingPlace::fpTableField, AField.GetAlias()};
    const TnuvNativeDatabaseField* Column = FindColumn(*Columns, AField.GetName());
    if (!Column)
        return ACheck.Error(Subject, nuvFormat(SVerifyColumnMissing, {AField.GetName(), Table->GetName()}), Item);
    // A field whose data type text was not recognised has no reliable type to compare.
    if (!AField.GetUnknownDataType().Text.empty())
        return; // reported by CheckDefinition
    if (!DODefDataTypeFitsDBFieldType(AField.GetDataType(), Column->DataType()))
        ACheck.Error(Subject,
                     nuvFormat(SVerifyTypeMismatch, {DODefDataTypeID(AField.GetDataType()), Column->FieldName(),
                                                     FieldTypeName(Column->DataType())}),
                     Item);
    // A width of 0 leaves the width open.
    else if (AField.GetDataType() == TnuvDODefDataType::dodtString && AField.GetWidth() > 0 &&
             AField.GetWidth() < Column->Width())
        ACheck.Warning(Subject,
                       nuvFormat(SVerifyWidthSmaller, {std::to_string(AField.GetWidth()),
                                                       std::to_string(Column->Width()), Column->FieldName()}),
                       Item);
}

// The key must be a plain table field under the main table's alias; an expression or a field of a
// joined table gives the key error. No key mode means there is nothing further to check.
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

// Serial keys need a sequence name, and its existence is asked only of connections that support
// sequences. UID keys need a text column at least as wide as the generated key. Example: a
// 36-character text column fits pkmUIDBin (36 ≥ 32) but not pkmUIDString (36 < 38).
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
    // The chain yields nullptr when the table or the column is absent, and both cases were already
    // reported.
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

// Every order-by and group-by entry without a view field gives its own error, and these are
// reported even when the selects are skipped.
void TDODVerifier::VerifyViews(TFileCheck& ACheck)
{
    TnuvDataObjectDefinition& Definition = ACheck.Definition;
    for (int I = 0; I < Definition.GetViewCount(); ++I)
    {
        const TnuvDODefView& View = Definition.GetView(I);
        const std::string Subject = "View " + View.GetName();
        const TFindingItem Item{TDODFindingPlace::fpView, View.GetName()};
        for (int K = 0; K < View.GetOrderByFieldCount(); ++K)
            if (!View.GetOrderByField(K).GetViewField())
                ACheck.Error(Subject, nuvFormat(SVerifyOrderByNotInView, {View.GetOrderByField(K).GetTblFieldAlias()}),
                             Item);
        for (int K = 0; K < View.GetGroupByFieldCount(); ++K)
            if (!View.GetGroupByField(K).GetViewField())
                ACheck.Error(Subject, nuvFormat(SVerifyGroupByNotInView, {View.GetGroupByField(K).GetTblFieldAlias()}),
                             Item);
        if (ACheck.SelectsFail)
            continue;
        // Preparing a view's select needs it active, so the definition's active view changes with
        // each iteration.
        Definition.SelectActiveView(View.GetName());
        VerifySelect(ACheck, Subject);
    }
}

// Only Prepare is called, so the server parses the statement without running it or reading rows.
void TDODVerifier::VerifySelect(TFileCheck& ACheck, const std::string& ASubject)
{
    std::string SQL;
    try
    {
        SQL = ACheck.Definition.GetSQLSelect();
    }
    catch (const EnuvException& Error)
    {
        // Building the select can fail on its own, for example through definition errors, before
        // any database is asked.
        return ACheck.Error(ASubject, FindingOneLine(Error.what()),
                            {TDODFindingPlace::fpView, ACheck.Definition.GetActiveView()->GetName()});
    }
    // The query is created on first use and reused for every later view and file; only the SQL
    // text changes.
    if (!FQuery)
        FQuery = FConnection.DAOQueryCreate();
    FQuery->SetSQL(SQL);
    try
    {
        FQuery->Prepare();
    }
    catch (const EnuvDALDatabaseError& Error)
    {
        // Only database errors become findings; any other exception from Prepare reaches the
        // caller.
        ACheck.Error(ASubject, nuvFormat(SVerifySelectRejected, {FindingOneLine(Error.what())}),
                     {TDODFindingPlace::fpView, ACheck.Definition.GetActiveView()->GetName()});
    }
}

} // namespace nuv
