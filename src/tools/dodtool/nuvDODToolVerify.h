#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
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

enum class TDODFindingSeverity : std::uint8_t
{
    fsError,
    fsWarning,
};

/// One mismatch between a definition and the database: the file, what it concerns ("Definition",
/// "Tabelle <name>", "Feld <alias>", "View <name>") and the message.
struct TDODFinding
{
    std::string File;
    std::string Subject;
    std::string Message;
    TDODFindingSeverity Severity = TDODFindingSeverity::fsError;
};

/// Checks definition files against the database of a connection, reading only: tables and columns exist,
/// data types fit the columns (DODefDataTypeFitsDBFieldType), String widths cover the column lengths (a
/// warning), the main table's key fits its key mode, order-by and group-by entries name fields of their
/// view, and the server prepares every view's select statement (nothing is run, no row is read).
/// What the database reports about a table is asked once per verifier, however many files use it.
/// The caller runs the checks inside a transaction of its choice (dodtool: a read-only one).
class TDODVerifier
{
  public:
    /// AConnection: open or opening on demand; borrowed, must outlive the verifier.
    explicit TDODVerifier(TnuvDALConnection& AConnection);
    ~TDODVerifier();
    TDODVerifier(const TDODVerifier&) = delete;
    TDODVerifier& operator=(const TDODVerifier&) = delete;

    /// Loads the definition file AFileName and appends its findings to AFindings; a file that does not
    /// load gives one finding with the loader's message. Raises only when the connection fails.
    void VerifyFile(const std::string& AFileName, std::vector<TDODFinding>& AFindings);

  private:
    class TFileCheck;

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

/// The definition files of APaths: a file as given, a folder's "*.dod" files at any depth, each folder's
/// files in name order.
std::vector<std::string> CollectDefinitionFiles(std::span<const std::string> APaths);

/// The findings as a JSON array of objects with "file", "subject", "severity" ("error" or "warning")
/// and "message".
std::string FindingsToJson(const std::vector<TDODFinding>& AFindings);

/// "dodtool verify --config APPCONFIG [--strict] [--format text|json] FILE|FOLDER...": starts on
/// APPCONFIG (as "run" does), checks every definition file against the main connection's database in a
/// read-only transaction that is rolled back, and writes the findings to AOut: as text one line
/// "FILE: SUBJECT: MESSAGE" each (warnings with "Warnung: " before the message) and a summary line; as
/// JSON the array of FindingsToJson only. Returns 0 without errors, 1 with any error (with --strict also
/// with any warning) or when the start-up fails (its message on AErr), 2 for wrong arguments (after
/// writing AUsage to AErr). AArgs are the arguments after "verify".
int RunDODToolVerify(std::span<const std::string> AArgs, std::ostream& AOut, std::ostream& AErr, const char* AUsage);

} // namespace nuv
