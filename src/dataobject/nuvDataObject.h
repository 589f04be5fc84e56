#pragma once

#include "dataobject/nuvDataObjectFields.h"
#include "dataobject/nuvDataObjectRows.h"
#include "dod/nuvDataObjectDefinition.h"
#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuv
{

class TnuvDALConnection;
class TnuvDALQuery;
class TnuvMemTable;
class TDataSet;
class TnuvCustomDataObject;

/// A class reference of a data object class: its name, its parent's class reference and its virtual
/// constructor. The name (with its leading T) names the class's definition file without that letter; the
/// parent chain lets the definition file look-up fall back to the ancestors' files.
class TnuvDataObjectClass
{
  public:
    using TCreator = std::unique_ptr<TnuvCustomDataObject> (*)(TnuvDALConnection& AConnection);

    /// AParent: the class reference of the parent class, nullptr only for TnuvCustomDataObject.
    /// ACreator: nullptr for an abstract class.
    TnuvDataObjectClass(std::string AClassName, const TnuvDataObjectClass* AParent, TCreator ACreator)
        : FClassName(std::move(AClassName)), FParent(AParent), FCreator(ACreator)
    {
    }
    TnuvDataObjectClass(const TnuvDataObjectClass&) = delete;
    TnuvDataObjectClass& operator=(const TnuvDataObjectClass&) = delete;

    const std::string& ClassName() const noexcept { return FClassName; }
    const TnuvDataObjectClass* ClassParent() const noexcept { return FParent; }
    /// True for this class and its descendants.
    bool InheritsFrom(const TnuvDataObjectClass& AClass) const noexcept;
    TCreator Creator() const noexcept { return FCreator; }

  private:
    std::string FClassName;
    const TnuvDataObjectClass* FParent;
    TCreator FCreator;
};

/// The runtime counterpart of a Data Object Definition: owns the definition, runs its select on a
/// connection, exposes the rows one at a time through its field bindings and writes single records of
/// the main table back. Every write runs inside the connection's nested transaction, which is rolled back
/// before an error is let through. Every statement can be appended to the SQL trace.
///
/// Create data objects with Construct<T> (or their class reference, or the data object manager), never
/// with new: creation runs the virtual InternalCreate step, which C++ only dispatches once the object is
/// complete. A subclass declares its class reference and reports it:
///
///     class TOrder : public TnuvDataObject
///     {
///         friend class TnuvCustomDataObject;
///       public:
///         static const TnuvDataObjectClass& ClassInfo()
///         {
///             static const TnuvDataObjectClass Info("TOrder", &TnuvDataObject::ClassInfo(), &Construct<TOrder>);
///             return Info;
///         }
///         const TnuvDataObjectClass& ClassType() const noexcept override { return ClassInfo(); }
///       protected:
///         using TnuvDataObject::TnuvDataObject;
///     };
///
/// The connection is borrowed and must outlive the data object.
class TnuvCustomDataObject
{
  public:
    virtual ~TnuvCustomDataObject();
    TnuvCustomDataObject(const TnuvCustomDataObject&) = delete;
    TnuvCustomDataObject& operator=(const TnuvCustomDataObject&) = delete;

    /// Creates a T on AConnection and runs its creation step (the virtual constructor).
    template <class T> static std::unique_ptr<TnuvCustomDataObject> Construct(TnuvDALConnection& AConnection)
    {
        std::unique_ptr<TnuvCustomDataObject> Result(new T(AConnection));
        Result->InternalCreate();
        return Result;
    }
    /// As Construct, typed.
    template <class T> static std::unique_ptr<T> Create(TnuvDALConnection& AConnection)
    {
        std::unique_ptr<TnuvCustomDataObject> Result = Construct<T>(AConnection);
        return std::unique_ptr<T>(static_cast<T*>(Result.release()));
    }

    static const TnuvDataObjectClass& ClassInfo();
    /// The class reference of the object's class; every subclass overrides it.
    virtual const TnuvDataObjectClass& ClassType() const noexcept;
    /// The full class name ("TOrder").
    const std::string& ClassName() const noexcept { return ClassType().ClassName(); }

    /// The definition file of the object's class: the first existing file GetDefinitionFilePath + class
    /// name without its first letter + ".dod", trying the class and then its ancestors (never
    /// TnuvCustomDataObject). Raises EnuvDataObjectDefinition when there is none.
    std::string GetDefinitionFileName() const;

    /// Closes AQuery, gives it the select text of the definition (active view, filters), traces it and
    /// rebuilds the bindings when the active view's fields changed.
    void InitQuery(TnuvDALQuery& AQuery);
    /// Runs the select: InitQuery, open, bind the bindings to the result, state dosBrowse, first row.
    void Refresh();
    /// Refresh; true when exactly one row came back, else false with ANoException, else raises
    /// EnuvDOFetchCountMismatch.
    bool Fetch(bool ANoException = false);
    /// As Fetch after replacing all filters by the key condition (" is null" for a key without value).
    bool Fetch(const TVariant& APKValue, bool ANoException = false);

    /// Moves in the result; true while on a row. Landing on a row makes it the bindings' starting state.
    bool First();
    bool Next();
    bool Prior();
    void Last();
    /// The result's beginning-of-data and end-of-data flags (BOF and EOF; named so because EOF is a
    /// macro of the C library).
    bool Bof() const;
    bool Eof() const;

    /// Removes all filter conditions and the values bound to them.
    void FilterClear();
    /// Adds ACondition unchanged (the caller's SQL; never put outside input here).
    void FilterAdd(std::string ACondition);
    /// Adds a condition on the table field AFieldName: "column operator :placeholder", the value (converted
    /// for storage) bound as a parameter whenever the select runs. The column of a computed field is its
    /// expression in parentheses. AOperator is one of =, <>, !=, <, <=, >, >=, like, not like, starting
    /// with, containing, in, not in (letter case and blanks between words do not matter); any other text
    /// raises EnuvDataObject before any SQL runs. "in" and "not in" take an array value (or a single value)
    /// and bind one parameter per element; an array with another operator, or an empty one, raises.
    /// Without a value: "=" gives " is null", "<>" (or "!=") " is not null"; any other operator raises.
    void FilterAdd(std::string_view AFieldName, const TVariant& AValue, std::string_view AOperator = "=");
    /// The condition FilterAdd would add, as runnable SQL text with the values rendered as literals
    /// (RetrieveSQLTextForFieldValue), for showing it or for adding it as SQL text; the same checks.
    std::string FilterBuild(std::string_view AFieldName, const TVariant& AValue, std::string_view AOperator = "=");
    /// AText := AValue converted for storage by the table field AFieldName and rendered as SQL literal by
    /// the connection, in the form the field's column takes (a date for a Date field, the time of day for
    /// a Time field); true when the table field exists ("null" and false otherwise).
    bool RetrieveSQLTextForFieldValue(std::string_view AFieldName, const TVariant& AValue, std::string& AText);

    /// Starts a new record in the edit table. When the result is not open, the select is opened with
    /// "1 = 0" added to its filters, so that the edit table takes the columns without any row being read.
    void Insert();
    /// Copies the record of the current key into the edit table for editing.
    void Edit();
    /// Writes the new or edited record (see the class comment); false in dosNone and dosBrowse, where it
    /// does nothing. An update also requires that the columns it writes still hold the values read at
    /// Edit; when the record no longer does, EnuvDORecordChanged is raised. In serial key mode a key the
    /// program set is written as given (the generator is not asked); when the database replaces it,
    /// Post raises. Whenever Post raises, the transaction is rolled back and the object stays in
    /// dosInsert or dosEdit with the values set, so that a corrected Post writes the record (or Cancel
    /// gives it up).
    bool Post();
    /// Leaves dosInsert or dosEdit without writing: the bindings show the current row of the result
    /// again (dosBrowse), or nothing when no result is open (dosNone; so after a failed Post, whose
    /// statement took the select's place: Fetch or Refresh loads again). Does nothing in other states.
    void Cancel();
    /// Field names with the values to set, for InsertRecord and UpdateRecord:
    /// {{"ART_Bezeichnung", "Dübel"}, {"ART_Preis", TVariant::FromCurrencyScaled(125000)}}.
    using TFieldValues = std::initializer_list<std::pair<std::string_view, TVariant>>;
    /// Inserts a record in one call: Insert, each of AValues set on its field in order, Post. Returns the
    /// new record's key (empty when the definition gives its records no key); the data object then
    /// stands on the record as read back. When a step raises (an unknown field, a value that does not
    /// convert, the database refusing the row) nothing is written and the insert is given up (Cancel)
    /// before the error is let through.
    TVariant InsertRecord(TFieldValues AValues);
    /// Updates the record with key APKValue in one call: Fetch(APKValue), Edit, each of AValues set on
    /// its field, Post; the data object then stands on the record as read back. Raises as the steps do
    /// (EnuvDOFetchCountMismatch for a key that does not give exactly one record, EnuvDORecordChanged);
    /// nothing is written then and the edit is given up.
    void UpdateRecord(const TVariant& APKValue, TFieldValues AValues);
    /// Deletes the record with key APKValue (it must exist exactly once; when it does not exist,
    /// EnuvDOFetchCountMismatch names the key).
    void Delete(const TVariant& APKValue);
    /// Deletes the record of the current key.
    void Delete();
    /// Deletes every record of the current result in one transaction; returns their number.
    int DeleteAll();

    int GetRecordCount() const;
    int GetFieldCount() const noexcept { return FFieldList->GetCount(); }
    /// The facade of the binding named AFieldName (ASCII case-insensitively); raises EnuvDataObject for an
    /// empty or unknown name.
    TnuvDataObjectField GetField(std::string_view AFieldName) const;
    /// The facade of binding number AIndex; raises EListError outside 0..GetFieldCount()-1.
    TnuvDataObjectField GetFieldByIndex(int AIndex) const;
    /// The value of the field AFieldName on the current row as T (TnuvDataObjectField::Get): raises
    /// EnuvDataObject naming the field for Null, a value outside T's range or one that does not convert.
    template <TnuvFieldReadable T> T Get(std::string_view AFieldName) const
    {
        return GetField(AFieldName).template Get<T>();
    }
    /// As Get, but std::nullopt when the field holds Null.
    template <TnuvFieldReadable T> std::optional<T> GetOptional(std::string_view AFieldName) const
    {
        return GetField(AFieldName).template GetOptional<T>();
    }
    /// The rows of the current result for a range-for (see TnuvDataObjectRows): one forward pass from the
    /// first row, the data object moving along; runs the select first when it has not run yet.
    TnuvDataObjectRows Rows() noexcept { return TnuvDataObjectRows(*this); }
    /// The active view's key field name; the main table's key name when the view names none.
    std::string GetPKName() const;
    /// The value of the key binding; raises EnuvDataObject when there is none.
    TVariant GetPKValue() const;

    /// Closes ADat, gives it the active view's structure and opens it.
    void DataCreateDatasetStructure(TnuvMemTable& ADat);
    /// Gives ADat the active view's structure and one row per result row from the first (values as
    /// GetValue gives them). The result is read once, forward: each batch of rows is let go as soon as it
    /// is copied, so afterwards the data object stands at the end of its result, and in a result of more
    /// than one batch moving back (First, Prior, Edit, another copy) raises EDatabaseError until the next
    /// Refresh. The rows are
    /// collected apart and replace ADat's structure and rows only when all are there: a copy that fails
    /// part-way (a fetch or conversion error) raises and leaves ADat as it was.
    void DataCopyToDataset(TnuvMemTable& ADat);
    /// As DataCopyToDataset; with AProgress set, AProgress is called with the number of rows copied so
    /// far every 1,000 rows while more follow; when it returns false the copy stops, false is returned and ADat stays
    /// as it was.
    bool DataCopyToDataset(TnuvMemTable& ADat, const std::function<bool(std::int64_t ARowsCopied)>& AProgress);

    /// A copy of the result into a memory table in steps, for a list that shows the first rows while the
    /// rest is read: the rows go straight into the table, which may be read between the steps (not
    /// indexed, not edited). The result is read once, forward, as by DataCopyToDataset. The data object
    /// must neither be refreshed, nor moved, nor loaded anew while the copy lives; a step that raises
    /// leaves the rows copied before in the table.
    class TDataCopy
    {
      public:
        /// Gives ARows the active view's structure and stands before the first row of the result
        /// (after Refresh).
        TDataCopy(TnuvCustomDataObject& ADataObject, TnuvMemTable& ARows);
        ~TDataCopy();
        TDataCopy(const TDataCopy&) = delete;
        TDataCopy& operator=(const TDataCopy&) = delete;
        /// Appends up to ARows further rows; false once the result's end is reached.
        bool CopyNext(std::int64_t ARows);
        /// The rows copied so far.
        std::int64_t Copied() const noexcept;

      private:
        struct TImpl;
        std::unique_ptr<TImpl> FImpl;
    };
    /// Writes the current row's values into ADat's current row (which must be in edit or insert mode).
    void DataCopyFieldValues(TnuvMemTable& ADat);

    /// Whether statements go to the SQL trace (for this data object or for all).
    bool TraceOn() const noexcept;
    /// Appends one entry to the SQL trace when tracing is on; never raises.
    void AppendToTrace(std::string_view AText, std::string_view AComment = {}) noexcept;
    /// The callback given to every binding.
    void OnFieldValueChanged(TnuvDataObjectInternalField& AField);

    /// Makes the view AName active (the definition's SelectActiveView).
    void SelectActiveView(std::string_view AName);

    TnuvDataObjectState GetState() const noexcept { return FState; }
    /// The class name without its first letter.
    const std::string& GetDOClassName() const noexcept { return FDOClassName; }
    TnuvDataObjectDefinition& GetDODef() noexcept { return *FDODef; }
    const TnuvDataObjectDefinition& GetDODef() const noexcept { return *FDODef; }
    TnuvDALConnection& GetConnection() const noexcept { return FConnection; }
    /// The query that runs the select (and the re-read after a write); owned by the data object. The
    /// write statements run on queries of their own, each kept prepared while its text recurs.
    TnuvDALQuery& GetQuery() const noexcept { return *FQuery; }
    bool GetTraceEnabled() const noexcept { return FTraceEnabled; }

  protected:
    // The virtual steps below keep a fixed order; the public operations above decide when each runs.
    /// Called at the end of Insert to preset values.
    virtual void InitNewRecord();
    /// Called after every effective field value change.
    virtual void InternalFieldValueChanged(const std::string& AFieldName, const TVariant& AValue);
    /// Called first in Post, inside the transaction; its result is Post's result when nothing is written.
    virtual bool DoBeforePost();
    /// Called after the statement ran, with the key of the written record.
    virtual bool DoAfterPost(const TVariant& APKValue);
    virtual void DoBeforeDelete(const TVariant& APKValue);
    virtual void DoAfterDelete(const TVariant& APKValue);
    /// The value of the key field; for subclasses that produce their own keys.
    virtual TVariant RetrieveCustomPKValue();
    /// The definition folder: the configuration folder with "/" + "DOD/".
    virtual std::string GetDefinitionFilePath() const;
    /// The creation step that runs once the fields exist: sets the class name. Subclasses call the
    /// inherited step first.
    virtual void InternalCreate();

    explicit TnuvCustomDataObject(TnuvDALConnection& AConnection);

    /// Post's steps after DoBeforePost, inside the transaction.
    bool InternalPost(bool APosted);
    /// The insert that returns its new serial key (the connection's form), or empty.
    std::string InsertReturningKeySQL(const std::string& AInsertSQL);
    /// Runs AQuery's insert that returns its key and gives the key.
    static TVariant OpenForKey(TnuvDALQuery& AQuery);
    /// The new key for an insert in the modes whose key the data object produces; empty otherwise.
    TVariant RetrieveNewPKValue();

  private:
    /// A placeholder name (without ":"), the stored value bound to it and the table field it belongs to
    /// (which decides the form of its literal in the trace).
    struct TParam
    {
        std::string Name;
        TVariant Value;
        const TnuvDODefTableField* Field = nullptr;
    };
    /// The parameters of a statement, in the order they were added.
    using TParamList = std::vector<TParam>;
    /// Renders the stored value of the table field as the text placed in a condition.
    using TValueText = std::function<std::string(const TnuvDODefTableField&, const TVariant&)>;
    /// The filters of the select with the values bound to them, kept while a statement borrows the list.
    struct TFilterState
    {
        std::vector<std::string> Conditions;
        TParamList Params;
    };
    /// What Post changes before it can fail: restored when it does.
    struct TPostState
    {
        TnuvDataObjectState State;
        TFilterState Filters;
        std::vector<std::pair<TVariant, bool>> Bindings; // each binding's value as read and modified flag
    };

    std::string BuildFilter(std::string_view AFieldName, const TVariant& AValue, std::string_view AOperator,
                            const TValueText& AValueText);
    /// The condition for a filter without value ("is null" / "is not null").
    std::string NullFilter(std::string_view AFieldName, const std::string& AOperator);
    /// The operator of a value filter in its canonical form; raises EnuvDataObject outside the fixed set.
    std::string FilterOperator(std::string_view AFieldName, std::string_view AOperator) const;
    /// The value text of a filter: one text, or for "in" / "not in" the texts of the elements in parentheses.
    std::string FilterValueText(const TnuvDODefTableField& ATblField, const TVariant& AValue,
                                const std::string& AOperator, const TValueText& AValueText) const;
    /// The literal of a stored value in the form the table field's column takes (null without field).
    std::string FieldLiteral(const TnuvDODefTableField* ATblField, const TVariant& AStored) const;
    /// Appends AValue under a new placeholder named after AFieldName; returns ":" + the name.
    static std::string AddParam(TParamList& AParams, std::string_view AFieldName, const TVariant& AValue,
                                const TnuvDODefTableField* AField);
    static void ApplyParams(TnuvDALQuery& AQuery, const TParamList& AParams);
    /// ASQL and a line "-- :name = literal" for each of AParams that it uses.
    std::string TraceText(const std::string& ASQL, const TParamList& AParams) const;
    TFilterState SaveFilters() const;
    void RestoreFilters(const TFilterState& AState);
    TPostState SavePostState() const;
    /// After a failed Post: the state, the filters and the bindings (on the edit table) as before it.
    void RestorePostState(const TPostState& AState);
    /// Whether Post writes the binding's value: changed, of the main table, not its key.
    bool IsWrittenField(const TnuvDataObjectInternalField& AField) const;
    /// Adds to the update's filters, for each column it writes, that it still holds the value read.
    void AddUnchangedSinceReadFilters();
    /// Raises EnuvDORecordChanged for the record with key AKey.
    [[noreturn]] void RaiseRecordChanged(const TVariant& AKey) const;
    /// The insert's key: the program's in custom key mode (raises when missing) and, when set, in serial
    /// key mode; a new one in the UID modes; else empty.
    TVariant InsertKey(TnuvDOPKValueMode AMode);
    /// Opens the select with no row (its filters and "1 = 0") for the structure of its columns.
    void OpenStructure();
    /// AValue converted for storage by the table field AFieldName, added to the write statement's values;
    /// returns its placeholder. Raises the parameter error when the definition has no such field.
    std::string RenderParam(const std::string& AFieldName, const TVariant& AValue);
    /// True for an IntDate or IntTime field whose column is NOT NULL: Null is written there as 0.
    bool NeedsNoDateZero(const TnuvDODefTableField& ATblField) const;
    void InitFieldList();
    /// Unbinds the bindings that point into ADataSet, whose fields are about to be freed.
    void DetachFieldsFrom(const TDataSet& ADataSet) noexcept;
    /// Closes the select's result (unbinding first; the select stays prepared for the next Refresh) and
    /// gives the write statement ASQL its query: the one that ran the same text before, still prepared,
    /// or a new one. The values of FWriteParams are bound to it and the statement is traced.
    TnuvDALQuery& PrepareWrite(const std::string& ASQL);
    void AddPostParams();
    /// Sets AValues on their fields and posts; gives the insert or edit up when a step raises.
    void SetValuesAndPost(TFieldValues AValues);
    void AddPostParam(const std::string& AFieldName, const TVariant& AValue);
    void PrepareEditTable();
    TnuvDataObjectInternalField* FindPKField() const;
    [[noreturn]] void RaiseFetchCountMismatch(int ACount) const;

    TnuvDALConnection& FConnection;
    std::unique_ptr<TnuvDataObjectDefinition> FDODef;
    std::unique_ptr<TnuvDALQuery> FQuery;
    std::unique_ptr<TnuvMemTable> FdatEdit;
    std::string FDOClassName;
    TnuvDataObjectState FState = TnuvDataObjectState::dosNone;
    std::unique_ptr<TnuvDataObjectInternalFieldList> FFieldList;
    /// The view the bindings were built from (besides its modify tag, so that switching views rebuilds).
    const TnuvDODefView* FFieldListView = nullptr;
    bool FTraceEnabled = false;
    TParamList FFilterParams; // bound to the select's filters
    TParamList FWriteParams;  // bound to the insert, update or delete being written
    /// A write statement's text and the query that keeps it prepared.
    struct TWriteStatement
    {
        std::string SQL;
        std::unique_ptr<TnuvDALQuery> Query;
    };
    /// The write statements (inserts, updates, deletes) by their text, the most recently used last: a
    /// statement of the same shape runs again without being prepared again. A changed definition gives
    /// new texts; the connection releases every prepared statement when it closes.
    std::vector<TWriteStatement> FWriteStatements;
};

/// A data object whose definition comes from its class's definition file, loaded at creation, with the
/// query prepared.
class TnuvDataObject : public TnuvCustomDataObject
{
    friend class TnuvCustomDataObject;

  public:
    static const TnuvDataObjectClass& ClassInfo();
    const TnuvDataObjectClass& ClassType() const noexcept override;

  protected:
    using TnuvCustomDataObject::TnuvCustomDataObject;
    /// Inherited step, then loads the definition from GetDefinitionFileName and prepares the query.
    void InternalCreate() override;
};

} // namespace nuv
