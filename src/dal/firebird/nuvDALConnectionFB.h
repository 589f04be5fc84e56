#pragma once

#include "dal/nuvDALConnection.h"

namespace nuv
{

/// What a Firebird connection knows independent of the client library: the SQL dialect's literal
/// formats, generator and sequence values and the table list. Its own statements run on Fq, a query of
/// the concrete connection's query class.
class TnuvDALConnectionFB : public TnuvDALConnection
{
  public:
    ~TnuvDALConnectionFB() override;
    const char* ClassName() const noexcept override;

    /// The generator's current value ("Last_ID"), read without advancing it; AName is the generator.
    TVariant RetrieveIdentityValueAfterInsert(const std::string& AName) override;
    /// AInsertSQL + CR LF + "returning " + AKeyColumn: the key after the triggers ran.
    std::string RetrieveInsertReturningKeySQL(const std::string& AInsertSQL, const std::string& AKeyColumn) override;
    /// The sequence's next value ("New_ID"); advances it.
    TVariant RetrieveSequenceValue(const std::string& AName) override;
    /// Appends the names of the user tables without the blanks the system table pads them with; views
    /// and system tables are left out.
    void RetrieveTableList(std::vector<std::string>& AList) override;
    /// Looks AName up among the generators as written and, for a name written without quotes, in upper case.
    bool RetrieveSequenceExists(const std::string& AName) override;
    /// "1" / "0".
    std::string CVBoole(bool AValue) override;
    /// "yyyy-mm-dd".
    std::string CVDate(TDateTime ADate) override;
    /// "yyyy-mm-dd hh:nn:ss".
    std::string CVDateTime(TDateTime ADateTime) override;
    /// Up to 15 significant digits with "." whatever the locale; exponent form for tiny and huge values.
    std::string CVFloat(double AValue) override;

  protected:
    TnuvDALConnectionFB();
    void DoAfterInternalCreate() override;
    bool GetIsSupportedSequence() override { return true; }
    bool GetIsSupportedTempTable() override { return false; }
    /// The user's generators and sequences; the system's (flagged in the catalogue, among them those of
    /// identity columns) are left out.
    void InternalRetrieveSequenceList(std::vector<std::string>& AList) override;
    /// The declared types from the catalogue, as Firebird writes them: "NUMERIC(15,2)", "DECIMAL(9,3)",
    /// "VARCHAR(80)", "BLOB SUB_TYPE TEXT"; a table name without quotes is also looked up in upper case.
    std::vector<std::pair<std::string, std::string>> InternalRetrieveColumnTypes(
        const std::string& ATableName) override;
    /// Frees Fq; concrete classes call it before they free what Fq depends on.
    void FreeInternalQuery() noexcept;

  private:
    /// Runs ASelect on Fq and appends the column ANameField of every row, without the blanks the system
    /// tables pad names with.
    void AppendNames(const std::string& ASelect, const char* ANameField, std::vector<std::string>& AList);

    std::unique_ptr<TnuvDALQuery> Fq;
};

} // namespace nuv
