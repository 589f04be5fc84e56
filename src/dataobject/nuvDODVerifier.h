#pragma once

// The checks of definitions against a database: tables, columns, data types, keys and the select statements
// the server prepares. They add to the checks without a database (dod/nuvDODCheck.h) and report alike.

#include "dod/nuvDODCheck.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nuv
{

class TnuvDALConnection;
class TnuvDALQuery;
class TnuvDataObjectDefinition;
class TnuvNativeDatabaseFieldList;
class TnuvDODefTableField;

/// Checks definition files against the database of a connection, reading only: tables and columns exist,
/// data types fit the columns (DODefDataTypeFitsDBFieldType), String widths cover the column lengths (a
/// warning), the main table's key fits its key mode, order-by and group-by entries name fields of their
/// view, and the server prepares every view's select statement (nothing is run, no row is read).
/// What the database reports about a table is asked once per verifier, however many files use it.
/// The caller runs the checks inside a transaction of its choice (dodtool: a read-only one). A finding names
/// the item it concerns (TDODFinding::Place).
class TDODVerifier
{
  public:
    /// AConnection: open or opening on demand; borrowed, must outlive the verifier.
    explicit TDODVerifier(TnuvDALConnection& AConnection);
    ~TDODVerifier();
    TDODVerifier(const TDODVerifier&) = delete;
    TDODVerifier& operator=(const TDODVerifier&) = delete;

    /// Loads the definition file AFileName and appends its findings to AFindings: those of CheckDefinition, then
    /// those against the database; a file that does not load gives one finding with the loader's message.
    /// Raises only when the connection fails.
    void VerifyFile(const std::string& AFileName, std::vector<TDODFinding>& AFindings);
    /// Appends the findings against the database of ADefinition, loaded from AFileName (named in the findings),
    /// to AFindings; not those of CheckDefinition. Makes each view active in turn to prepare its select; the
    /// main view is active afterwards. Raises only when the connection fails.
    void VerifyDefinition(TnuvDataObjectDefinition& ADefinition, const std::string& AFileName,
                          std::vector<TDODFinding>& AFindings);

  private:
    class TFileCheck;

    void Verify(TFileCheck& ACheck);
    void VerifyTables(TFileCheck& ACheck);
    void VerifyTableField(TFileCheck& ACheck, const TnuvDODefTableField& AField);
    void VerifyMainTable(TFileCheck& ACheck);
    void VerifyKeyMode(TFileCheck& ACheck, const TnuvDODefTableField& AKey);
    void VerifyViews(TFileCheck& ACheck);
    void VerifySelect(TFileCheck& ACheck, const std::string& ASubject);
    /// The columns of the table ATableName, or nullptr when the database has no such table or view.
    const TnuvNativeDatabaseFieldList* FindColumns(const std::string& ATableName);
    /// Whether the connection's table list names ATableName (asked once; none without a list).
    bool IsListedTable(const std::string& ATableName);

    TnuvDALConnection& FConnection;
    std::unique_ptr<TnuvDALQuery> FQuery;
    std::optional<std::vector<std::string>> FTableNames;
    /// The columns by table name (found without regard to case); none for a table the database lacks.
    std::vector<std::pair<std::string, std::unique_ptr<TnuvNativeDatabaseFieldList>>> FColumns;
};

} // namespace nuv
