#pragma once

#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvCurrency.h"
#include "foundation/nuvDateTime.h"
#include "foundation/nuvVariant.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nuv
{

class TDataSet;
class TField;
class TnuvDODefViewField;

/// Ties one view field of a definition to the dataset field that holds its value now: a field of the
/// query's result while browsing, a field of the data object's edit table while inserting or editing.
/// Converts between the program's value and the stored value (integer-coded dates and times), records
/// whether the value was changed and reports every effective change. The view field and the dataset field
/// are borrowed and must outlive the binding.
class TnuvDataObjectInternalField
{
  public:
    /// Called after every effective value change with the binding; may be empty.
    using TOnValueChanged = std::function<void(TnuvDataObjectInternalField& AField)>;

    /// Stores the three; when ADBField is given its display label becomes the view field's caption.
    TnuvDataObjectInternalField(TnuvDODefViewField* AViewField, TField* ADBField, TOnValueChanged AOnValueChanged);
    TnuvDataObjectInternalField(const TnuvDataObjectInternalField&) = delete;
    TnuvDataObjectInternalField& operator=(const TnuvDataObjectInternalField&) = delete;

    /// The dataset field's current value becomes the starting value; the modified flag is cleared.
    void InitFromDBField();
    /// Re-targets the binding to AField (may be null).
    void ExchangeDBField(TField* AField) noexcept { FDBField = AField; }
    /// Gives back the value as read and the modified flag that the binding had before a step that failed.
    void RestoreReadState(TVariant AValueOrig, bool AModified)
    {
        FValueOrig = std::move(AValueOrig);
        FModified = AModified;
    }

    /// The view field's field name.
    const std::string& GetFieldName() const;
    /// Position of the dataset field among its dataset's fields (-1 without dataset field).
    int GetDBFieldIndex() const;
    /// The table alias of the view field's table field; empty without view field or table field.
    std::string GetTblAlias() const;

    /// The stored value converted for the program (an IntDate column gives a date-time).
    TVariant GetValue() const;
    /// True when GetValue gives the dataset field's value unchanged (empty as Null): no integer-coded
    /// date or time, so a copy of many rows may read the dataset field itself.
    bool PassesStoredValue() const;
    /// Stores AValue (converted for storage) unless it equals the value shown now; sets the modified flag
    /// and calls the change callback. The dataset field must be writable; Null and empty clear it.
    void SetValue(const TVariant& AValue);
    /// True when the dataset field is not null.
    bool GetHasValue() const;

    /// Program value to stored value, keyed on the table field's data type: Null for no value, the
    /// yyyymmdd integer for IntDate, the hhnnss integer for IntTime, else unchanged.
    TVariant ConvertToTableFieldValue(const TVariant& AValue) const;
    /// Stored value to program value: Null for no value, the date-time of the integer for IntDate and
    /// IntTime, else unchanged.
    TVariant ConvertFromTableFieldValue(const TVariant& AValue) const;

    /// Adds to ADataSet (closed) a field shaped like the bound dataset field: same class (an
    /// auto-increment integer becomes a plain integer), name, label, string size, visibility from the view
    /// field and its display option. Returns the new field, owned by ADataSet.
    TField& AddDBFieldToDataset(TDataSet& ADataSet) const;

    TnuvDODefViewField* GetViewField() const noexcept { return FViewField; }
    TField* GetDBField() const noexcept { return FDBField; }
    /// The stored value as it was when the current record was read.
    const TVariant& GetValueOrig() const noexcept { return FValueOrig; }
    /// True when the value was changed since the record was read.
    bool GetModified() const noexcept { return FModified; }

  private:
    TOnValueChanged FOnValueChanged;
    TnuvDODefViewField* FViewField = nullptr;
    TField* FDBField = nullptr;
    TVariant FValueOrig;
    bool FModified = false;
};

/// The bindings of a data object in view order; owns them. Remembers the view's field modify tag at
/// the time the bindings were built (0 after creation).
class TnuvDataObjectInternalFieldList : public TnuvDODefObjectList<TnuvDataObjectInternalField>
{
  public:
    /// Creates a binding and appends it.
    TnuvDataObjectInternalField& AddField(TnuvDODefViewField* AViewField, TField* ADBField,
                                          TnuvDataObjectInternalField::TOnValueChanged AOnValueChanged);
    /// InitFromDBField on every binding, in order.
    void InitFieldsFromDataset();
    /// Binds every binding to the field of ADataSet named like the binding; a missing name raises the
    /// dataset's EDatabaseError "Feld '<name>' nicht gefunden".
    void BindDataSetFields(TDataSet& ADataSet);
    void ExchangeDataSet(TDataSet& ADataSet) { BindDataSetFields(ADataSet); }
    /// Clears ADataSet's fields and field definitions, then adds the dataset field of every view field.
    void AddFieldsToDataset(TDataSet& ADataSet);
    /// Clears ADataSet's fields and field definitions, then adds a copy of every bound dataset field.
    void AddDBFieldsToDataset(TDataSet& ADataSet);
    /// The first binding whose field name equals AFieldName (ASCII case-insensitively), or nullptr. An
    /// empty name raises EnuvDataObjectDefinition.
    TnuvDataObjectInternalField* GetFieldByName(std::string_view AFieldName) const;

    std::uint32_t GetDefFieldsModifiedTag() const noexcept { return FDefFieldsModifiedTag; }
    void SetDefFieldsModifiedTag(std::uint32_t AValue) noexcept { FDefFieldsModifiedTag = AValue; }

  private:
    std::uint32_t FDefFieldsModifiedTag = 0;
};

/// The types a field's value can be read as with Get<T> and GetOptional<T>: int, std::int64_t, double,
/// std::string, bool, TLocalDateTime and TCurrency.
template <class T>
concept TnuvFieldReadable =
    std::same_as<T, int> || std::same_as<T, std::int64_t> || std::same_as<T, double> || std::same_as<T, std::string> ||
    std::same_as<T, bool> || std::same_as<T, TLocalDateTime> || std::same_as<T, TCurrency>;

/// The public face of one binding, handed out by the data object's GetField and GetFieldByIndex. It is
/// a small value that only refers to the binding, so two facades taken one after the other (even of one
/// data object) never disturb each other; it must not outlive the data object's next Refresh, Insert or
/// Edit that rebuilds the bindings. Every operation except GetIsInternalFieldAssigned needs a binding.
class TnuvDataObjectField
{
  public:
    TnuvDataObjectField() = default;
    explicit TnuvDataObjectField(TnuvDataObjectInternalField* AInternalField) noexcept : FInternalField(AInternalField)
    {
    }

    const std::string& GetFieldName() const;
    /// The view field's caption, or the table field's caption (or alias) when that is empty.
    std::string GetCaption() const;
    std::int32_t GetColumnWidth() const;
    bool GetVisibleInList() const;
    TVariant GetValue() const;
    void SetValue(const TVariant& AValue);
    bool GetHasValue() const;
    TVariant ConvertToTableFieldValue(const TVariant& AValue) const;
    TVariant ConvertFromTableFieldValue(const TVariant& AValue) const;

    /// The value as T (see TnuvFieldReadable): numbers and texts convert as TVariant converts them, a
    /// Money value gives TCurrency exactly, a date or time gives TLocalDateTime. Raises EnuvDataObject,
    /// naming the field, when the value is Null, lies outside T's range (a BIGINT value above 2^31 read
    /// as int) or cannot be converted (a text that is no number); GetOptional<T> is the form for fields
    /// that may hold Null.
    template <TnuvFieldReadable T> T Get() const;
    /// As Get<T>, but std::nullopt when the field holds Null.
    template <TnuvFieldReadable T> std::optional<T> GetOptional() const;
    /// Get<int>(): the value as integer, with an error naming the field for Null or a too large value.
    std::int32_t AsInteger() const { return Get<int>(); }

    void SetInternalField(TnuvDataObjectInternalField* AInternalField) noexcept { FInternalField = AInternalField; }
    bool GetIsInternalFieldAssigned() const noexcept { return FInternalField != nullptr; }
    TnuvDataObjectInternalField* GetInternalField() const noexcept { return FInternalField; }

  private:
    TnuvDataObjectInternalField* FInternalField = nullptr;
};

} // namespace nuv
