#pragma once

#include "dataset/nuvDataSet.h"
#include "foundation/nuvException.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuv
{

/// Errors of a query.
class EnuvDALQuery : public EnuvException
{
  public:
    using EnuvException::EnuvException;
    const char* ClassName() const noexcept override { return "EnuvDALQuery"; }
};

/// The values set for the named parameters (":Name") of a statement text; names are matched without
/// regard to the case of A-Z. The query datasets keep theirs in one.
class TnuvDALParamValues
{
  public:
    /// Sets the value of AName, replacing the one set before.
    void Set(std::string_view AName, const TVariant& AValue);
    void Clear() noexcept;
    bool IsEmpty() const noexcept { return FValues.empty(); }
    /// The values of the placeholders ANames in order; Null for a name that has no value set.
    std::vector<TVariant> ValuesFor(const std::vector<std::string>& ANames) const;

  private:
    std::vector<std::pair<std::string, TVariant>> FValues;
};

/// A statement and its result set, bound to one connection. The result set is a scrollable dataset
/// (First, Next, Prior, Last, bookmarks, Locate, FieldByName). Create queries with the connection's
/// DAOQueryCreate; a query must not outlive its connection.
class TnuvDALQuery
{
  public:
    virtual ~TnuvDALQuery();
    TnuvDALQuery(const TnuvDALQuery&) = delete;
    TnuvDALQuery& operator=(const TnuvDALQuery&) = delete;

    /// Creates a T and its dataset (CreateDataset), so that every query is complete once made.
    template <class T> static std::unique_ptr<TnuvDALQuery> Construct()
    {
        std::unique_ptr<TnuvDALQuery> Result(new T());
        Result->AfterConstruction();
        return Result;
    }

    /// The concrete class's name, as messages quote it.
    virtual const char* ClassName() const noexcept;

    /// Opens the result of the statement text (= SetActive(true)).
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    /// Runs the statement text as a command without result.
    void Execute() { InternalExecute(); }
    /// The number of rows the last Execute inserted, changed or deleted; -1 when the query class or the
    /// statement cannot tell (a script run without parameters).
    std::int64_t RowsAffected() const noexcept { return FRowsAffected; }
    /// Has the server check the statement text (syntax, tables, columns, expressions) without running
    /// it: nothing is executed and no row is read. Raises the server's error for a faulty text.
    void Prepare() { InternalPrepare(); }
    /// Sets the named parameter ":AName" of the statement text; used when the query is opened.
    void SetParameterValue(std::string_view AName, const TVariant& AValue) { InternalSetParameterValue(AName, AValue); }
    /// Reads the whole text file and makes it the statement text; raises EOSError when unreadable.
    void SQLLoadFromFile(const std::string& AFileName);

    /// The result set; owned by the query.
    TDataSet& DataSet() const noexcept { return *FDataSet; }
    std::string SQL() const { return GetSQL(); }
    bool Active() const { return GetActive(); }
    int RecordCount() { return GetRecordCount(); }

    // Concrete queries supply the steps below; the public operations above fix the order they run in.
    virtual void SetActive(bool AActive) = 0;
    virtual std::string GetSQL() const = 0;
    virtual void SetSQL(const std::string& AText) = 0;

  protected:
    virtual int GetRecordCount() = 0;
    virtual bool GetActive() const = 0;
    virtual void InternalExecute() = 0;
    virtual void InternalSetParameterValue(std::string_view AName, const TVariant& AValue) = 0;
    virtual std::unique_ptr<TDataSet> CreateDataset() = 0;
    /// The step of Prepare; raises EnuvDALQuery here, for query classes that cannot prepare.
    virtual void InternalPrepare();

    TnuvDALQuery() = default;

    /// Set by InternalExecute: what RowsAffected reports.
    std::int64_t FRowsAffected = -1;

    /// The dataset as a T; for a dataset of another class raises EnuvDALQuery with AFormat, whose "%s"
    /// becomes the dataset's class name ("nil" without a dataset).
    template <class T> T& DataSetAs(const char* AFormat) const
    {
        if (auto* Result = dynamic_cast<T*>(FDataSet.get()))
            return *Result;
        RaiseDataSetClass(AFormat);
    }

    std::unique_ptr<TDataSet> FDataSet;

  private:
    void AfterConstruction();
    [[noreturn]] void RaiseDataSetClass(const char* AFormat) const;
};

} // namespace nuv
