#include "dataobject/nuvDataObject.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dataobject/nuvDataObjectMessages.h"
#include "dataobject/nuvMemTable.h"
#include "dataset/nuvDataSet.h"
#include "dataobject/nuvSQLTrace.h"
#include "dod/nuvDODMessages.h"
#include "foundation/nuvUUID.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

namespace nuv
{

namespace
{

// ---------------------------------------------------------------------------------------------------------
// Transactions

/// Starts or nests a transaction of the connection; rolls it back unless Commit ran. Callers that catch
/// roll back explicitly with the cause (Rollback), so that the connection learns why.
class TTransactionGuard
{
  public:
    explicit TTransactionGuard(TnuvDALConnection& AConnection) : FConnection(AConnection) { FConnection.TranStart(); }
    ~TTransactionGuard() { Rollback(nullptr); }
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;

    /// A failing commit leaves the transaction open, so the caller's handler still rolls it back.
    void Commit()
    {
        FConnection.TranCommit();
        FOpen = false;
    }
    /// Rolls back once. A failure of the rollback itself is dropped: the exception that made the caller
    /// roll back is the one worth reporting.
    void Rollback(const std::exception* ACause) noexcept
    {
        if (!FOpen)
            return;
        FOpen = false;
        try
        {
            FConnection.TranRollback(ACause);
        }
        catch (...)
        {
        }
    }

  private:
    TnuvDALConnection& FConnection;
    bool FOpen = true;
};

/// Reads a dataset forward-only while the scope lasts.
class TForwardOnlyPass
{
  public:
    explicit TForwardOnlyPass(TDataSet& ADataSet) noexcept : FDataSet(ADataSet) { FDataSet.SetForwardOnly(true); }
    ~TForwardOnlyPass() { FDataSet.SetForwardOnly(false); }
    TForwardOnlyPass(const TForwardOnlyPass&) = delete;
    TForwardOnlyPass& operator=(const TForwardOnlyPass&) = delete;

  private:
    TDataSet& FDataSet;
};

/// Sets a state when the scope ends, however it ends.
class TStateReset
{
  public:
    TStateReset(TnuvDataObjectState& AState, TnuvDataObjectState AValue) noexcept : FState(AState), FValue(AValue) {}
    ~TStateReset() { FState = FValue; }
    TStateReset(const TStateReset&) = delete;
    TStateReset& operator=(const TStateReset&) = delete;

  private:
    TnuvDataObjectState& FState;
    TnuvDataObjectState FValue;
};

// ---------------------------------------------------------------------------------------------------------
// Placeholders

/// Whether ":AName" stands in ASQL as a whole placeholder (not as the start of a longer name).
bool ContainsPlaceholder(std::string_view ASQL, std::string_view AName)
{
    const std::string Placeholder = ":" + std::string(AName);
    for (auto At = ASQL.find(Placeholder); At != std::string_view::npos; At = ASQL.find(Placeholder, At + 1))
    {
        const std::size_t End = At + Placeholder.size();
        const char Next = End < ASQL.size() ? ASQL[End] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(Next)) && Next != '_')
            return true;
    }
    return false;
}

/// Copies the bindings' values from the current row of a result into a memory table's new row. The
/// values the result keeps as the bindings give them (texts, numbers, date-times, booleans) and the
/// integer-coded dates and times kept as whole numbers are read together and written without building
/// a value for each; any other value goes through its binding.
class TRowCopy
{
  public:
    explicit TRowCopy(const TnuvDataObjectInternalFieldList& ABindings)
    {
        for (const auto& Binding : ABindings)
        {
            const TField* Stored = Binding->GetDBField();
            if (!Stored)
                continue; // an unbound binding has no column in the copy
            // A binding that does not pass its value unchanged is bound to an IntDate or IntTime field.
            if (!Binding->PassesStoredValue())
                FIntCoded.push_back({FBindings.size(), Binding->GetViewField()->GetTblField()});
            FBindings.push_back(Binding.get());
            FFieldNos.push_back(Stored->FieldNo());
            FIndexes.push_back(Binding->GetDBFieldIndex());
        }
        FValues.resize(FBindings.size());
    }

    void CopyRow(const TDataSet& AData, TnuvMemTable::TAppender& AAppender)
    {
        AData.GetStoredValues(FFieldNos, FValues);
        for (const TIntCoded& Coded : FIntCoded)
            ConvertIntCoded(*Coded.Field, FValues[Coded.At]);
        const auto Offered = [](const TDataSet::TStoredValue& AValue) { return AValue.VarType != varEmpty; };
        if (std::ranges::all_of(FValues, Offered))
            return AAppender.SetStoredValues(FIndexes, FValues);
        // Value by value in the bindings' order, as each may raise.
        const std::span<const int> Indexes(FIndexes);
        const std::span<const TDataSet::TStoredValue> Values(FValues);
        for (std::size_t I = 0; I < FBindings.size(); ++I)
        {
            if (!Offered(FValues[I]))
                AAppender.SetValue(FIndexes[I], FBindings[I]->GetValue());
            else
                AAppender.SetStoredValues(Indexes.subspan(I, 1), Values.subspan(I, 1));
        }
    }

  private:
    struct TIntCoded
    {
        std::size_t At; // the place of the value among the bindings
        const TnuvDODefTableField* Field;
    };

    /// The date-time of a whole number, Null for 0 and Null; varEmpty for any other value, which then
    /// goes through the binding.
    static void ConvertIntCoded(const TnuvDODefTableField& AField, TDataSet::TStoredValue& AValue)
    {
        if (AValue.VarType != varInteger && AValue.VarType != varSmallint)
        {
            if (AValue.VarType != varNull)
                AValue.VarType = varEmpty;
            return;
        }
        TDateTime DateTime = 0;
        AValue.VarType =
            AField.IntCodedToDateTime(static_cast<std::int32_t>(AValue.Integer), DateTime) ? varDate : varNull;
        AValue.Float = DateTime;
    }

    std::vector<const TnuvDataObjectInternalField*> FBindings;
    std::vector<TIntCoded> FIntCoded;
    /// For each binding: the result's field number, and where the value goes in the copy.
    std::vector<int> FFieldNos;
    std::vector<int> FIndexes;
    std::vector<TDataSet::TStoredValue> FValues;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TnuvDataObjectClass

bool TnuvDataObjectClass::InheritsFrom(const TnuvDataObjectClass& AClass) const noexcept
{
    for (const TnuvDataObjectClass* Class = this; Class; Class = Class->ClassParent())
        if (Class == &AClass)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// TnuvCustomDataObject: creation

TnuvCustomDataObject::TnuvCustomDataObject(TnuvDALConnection& AConnection)
    : FConnection(AConnection), FDODef(std::make_unique<TnuvDataObjectDefinition>()),
      FQuery(AConnection.DAOQueryCreate()), FdatEdit(std::make_unique<TnuvMemTable>()),
      FFieldList(std::make_unique<TnuvDataObjectInternalFieldList>()), FTraceEnabled(AConnection.TraceEnabled())
{
}

TnuvCustomDataObject::~TnuvCustomDataObject() = default;

const TnuvDataObjectClass& TnuvCustomDataObject::ClassInfo()
{
    static const TnuvDataObjectClass Info("TnuvCustomDataObject", nullptr, &Construct<TnuvCustomDataObject>);
    return Info;
}

const TnuvDataObjectClass& TnuvCustomDataObject::ClassType() const noexcept
{
    return ClassInfo();
}

void TnuvCustomDataObject::InternalCreate()
{
    const std::string& Name = ClassName();
    FDOClassName = Name.empty() ? std::string() : Name.substr(1);
}

std::string TnuvCustomDataObject::GetDefinitionFilePath() const
{
    std::string Folder = GetDODConfigFolder();
    if (!Folder.empty() && Folder.back() != '/')
        Folder += '/';
    return Folder + "DOD/";
}

std::string TnuvCustomDataObject::GetDefinitionFileName() const
{
    std::string Folder = GetDefinitionFilePath();
    if (!Folder.empty() && Folder.back() != '/')
        Folder += '/';
    for (const TnuvDataObjectClass* Class = &ClassType(); Class && Class != &TnuvCustomDataObject::ClassInfo();
         Class = Class->ClassParent())
    {
        const std::string Candidate = Folder + Class->ClassName().substr(1) + ".dod";
        std::error_code Error;
        if (std::filesystem::is_regular_file(Candidate, Error))
            return Candidate;
    }
    throw EnuvDataObjectDefinition(this, nuvFormat(SDODefinitionFileNotFound, {ClassName()}));
}

// ---------------------------------------------------------------------------------------------------------
// Virtual hooks

void TnuvCustomDataObject::InitNewRecord() {}

void TnuvCustomDataObject::InternalFieldValueChanged(const std::string& /*AFieldName*/, const TVariant& /*AValue*/) {}

bool TnuvCustomDataObject::DoBeforePost()
{
    return true;
}

bool TnuvCustomDataObject::DoAfterPost(const TVariant& /*APKValue*/)
{
    return true;
}

void TnuvCustomDataObject::DoBeforeDelete(const TVariant& /*APKValue*/) {}

void TnuvCustomDataObject::DoAfterDelete(const TVariant& /*APKValue*/) {}

TVariant TnuvCustomDataObject::RetrieveCustomPKValue()
{
    return GetField(GetPKName()).GetValue();
}

// ---------------------------------------------------------------------------------------------------------
// Bindings and the select

void TnuvCustomDataObject::InitFieldList()
{
    TnuvDODefView* View = FDODef->GetActiveView();
    const std::uint32_t Tag = View ? View->GetFieldModifyTag() : 0;
    if (FFieldList->GetDefFieldsModifiedTag() == Tag && FFieldListView == View)
        return;
    FFieldList->Clear();
    FFieldListView = View;
    if (View)
        for (int I = 0; I < View->GetFieldCount(); ++I)
            FFieldList->AddField(&View->GetField(I), nullptr,
                                 [this](TnuvDataObjectInternalField& AField) { OnFieldValueChanged(AField); });
    FFieldList->SetDefFieldsModifiedTag(Tag);
}

void TnuvCustomDataObject::DetachFieldsFrom(const TDataSet& ADataSet) noexcept
{
    for (const auto& Field : *FFieldList)
        if (Field->GetDBField() && Field->GetDBField()->DataSet() == &ADataSet)
            Field->ExchangeDBField(nullptr);
}

void TnuvCustomDataObject::SetQuerySQL(const std::string& AText)
{
    DetachFieldsFrom(FQuery->DataSet());
    FQuery->Close();
    FQuery->SetSQL(AText);
}

void TnuvCustomDataObject::InitQuery(TnuvDALQuery& AQuery)
{
    // Closing frees the result's fields: no binding may keep pointing at them.
    DetachFieldsFrom(AQuery.DataSet());
    AQuery.Close();
    AQuery.SetSQL(FDODef->GetSQLSelect());
    ApplyParams(AQuery, FFilterParams);
    AppendToTrace(TraceText(AQuery.SQL(), FFilterParams));
    InitFieldList();
}

void TnuvCustomDataObject::Refresh()
{
    InitQuery(*FQuery);
    FQuery->Open();
    FFieldList->BindDataSetFields(FQuery->DataSet());
    FState = TnuvDataObjectState::dosBrowse;
    First();
}

void TnuvCustomDataObject::RaiseFetchCountMismatch(int ACount) const
{
    throw EnuvDOFetchCountMismatch(nuvFormat(SDOFetchCountMismatch, {FDOClassName, std::to_string(ACount)}));
}

bool TnuvCustomDataObject::Fetch(bool ANoException)
{
    Refresh();
    const int Count = GetRecordCount();
    if (Count == 1)
        return true;
    if (ANoException)
        return false;
    RaiseFetchCountMismatch(Count);
}

bool TnuvCustomDataObject::Fetch(const TVariant& APKValue, bool ANoException)
{
    FilterClear();
    FilterAdd(GetPKName(), APKValue);
    return Fetch(ANoException);
}

// ---------------------------------------------------------------------------------------------------------
// Navigation

bool TnuvCustomDataObject::First()
{
    TDataSet& Data = FQuery->DataSet();
    Data.First();
    if (Data.Eof())
        return false;
    FFieldList->InitFieldsFromDataset();
    return true;
}

bool TnuvCustomDataObject::Next()
{
    TDataSet& Data = FQuery->DataSet();
    Data.Next();
    if (Data.Eof())
        return false;
    FFieldList->InitFieldsFromDataset();
    return true;
}

bool TnuvCustomDataObject::Prior()
{
    TDataSet& Data = FQuery->DataSet();
    Data.Prior();
    if (Data.Bof())
        return false;
    FFieldList->InitFieldsFromDataset();
    return true;
}

void TnuvCustomDataObject::Last()
{
    FQuery->DataSet().Last();
    FFieldList->InitFieldsFromDataset();
}

bool TnuvCustomDataObject::Bof() const
{
    return FQuery->DataSet().Bof();
}

bool TnuvCustomDataObject::Eof() const
{
    return FQuery->DataSet().Eof();
}

int TnuvCustomDataObject::GetRecordCount() const
{
    return FQuery->RecordCount();
}

// ---------------------------------------------------------------------------------------------------------
// Filters and literals

void TnuvCustomDataObject::FilterClear()
{
    FDODef->FilterClear();
    FFilterParams.clear();
}

void TnuvCustomDataObject::FilterAdd(std::string ACondition)
{
    FDODef->FilterAdd(std::move(ACondition));
}

void TnuvCustomDataObject::FilterAdd(std::string_view AFieldName, const TVariant& AValue, std::string_view AOperator)
{
    // The value travels as a bound parameter; the condition holds its placeholder.
    FDODef->FilterAdd(
        BuildFilter(AFieldName, AValue, AOperator, [this](std::string_view AName, const TVariant& AStored) {
            return AddParam(FFilterParams, AName, AStored);
        }));
}

std::string TnuvCustomDataObject::FilterBuild(std::string_view AFieldName, const TVariant& AValue,
                                              std::string_view AOperator)
{
    return BuildFilter(AFieldName, AValue, AOperator,
                       [this](std::string_view, const TVariant& AStored) { return FConnection.CVToString(AStored); });
}

std::string TnuvCustomDataObject::BuildFilter(std::string_view AFieldName, const TVariant& AValue,
                                              std::string_view AOperator, const TValueText& AValueText)
{
    if (AFieldName.empty())
        throw EnuvDataObject(nuvFormat(SDOFilterBuildEmptyName, {FDOClassName}));
    if (!VarHasValue(AValue))
        return NullFilter(AFieldName, AOperator);
    const TnuvDODefTableField* TblField = FDODef->GetFieldByName(AFieldName);
    if (!TblField)
    {
        const TnuvDODefView* View = FDODef->GetActiveView();
        throw EnuvDataObject(
            nuvFormat(SDOFilterBuildFieldUnknown, {FDOClassName, AFieldName, View ? View->GetName() : ""}));
    }
    const std::string ValueText = AValueText(AFieldName, TblField->ConvertToTableFieldValue(AValue));
    return FDODef->FilterBuild(AFieldName, TVariant(ValueText), AOperator);
}

std::string TnuvCustomDataObject::NullFilter(std::string_view AFieldName, std::string_view AOperator)
{
    const std::string Operator = Trim(std::string(AOperator));
    if (Operator == "=")
        return FDODef->FilterBuild(AFieldName, TVariant::Null());
    const TnuvDODefTableField* TblField = FDODef->GetFieldByName(AFieldName);
    if (!TblField)
        return FDODef->FilterBuild(AFieldName, TVariant::Null()); // raises the definition's unknown-field error
    if (Operator == "<>" || Operator == "!=")
        return TblField->GetQualifiedTblFieldName() + " is not null";
    // "x < null" and the like are never true in SQL: a caller who writes them meant something else.
    throw EnuvDataObject(nuvFormat(SDOFilterNullOperator, {FDOClassName, AFieldName, Operator}));
}

std::string TnuvCustomDataObject::AddParam(TParamList& AParams, std::string_view AFieldName, const TVariant& AValue)
{
    // Placeholders are named after the field so that a traced statement reads well: letters, digits and
    // "_" only, with a number appended when the name is taken.
    std::string Base;
    for (const char C : AFieldName)
        Base += ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_') ? C : '_';
    if (Base.empty() || (Base.front() >= '0' && Base.front() <= '9'))
        Base.insert(0, "P_");
    std::string Name = Base;
    for (int Number = 2;
         std::any_of(AParams.begin(), AParams.end(), [&](const auto& AParam) { return SameText(AParam.first, Name); });
         ++Number)
        Name = Base + "_" + std::to_string(Number);
    AParams.emplace_back(Name, AValue);
    return ":" + Name;
}

void TnuvCustomDataObject::ApplyParams(TnuvDALQuery& AQuery, const TParamList& AParams)
{
    for (const auto& [Name, Value] : AParams)
        AQuery.SetParameterValue(Name, Value);
}

std::string TnuvCustomDataObject::TraceText(const std::string& ASQL, const TParamList& AParams)
{
    // The statement, then one line per value as the server's literal, so that it can be read and run by hand.
    std::string Result = ASQL;
    for (const auto& [Name, Value] : AParams)
        if (ContainsPlaceholder(ASQL, Name))
            Result += "\r\n-- :" + Name + " = " + FConnection.CVToString(Value);
    return Result;
}

bool TnuvCustomDataObject::RetrieveSQLTextForFieldValue(std::string_view AFieldName, const TVariant& AValue,
                                                        std::string& AText)
{
    AText.clear();
    TVariant Stored;
    const TnuvDODefTableField* TblField = FDODef->GetFieldByName(AFieldName);
    if (TblField)
        Stored = TblField->ConvertToTableFieldValue(AValue);
    AText = FConnection.CVToString(Stored);
    return TblField != nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Fields

TnuvDataObjectField TnuvCustomDataObject::GetField(std::string_view AFieldName) const
{
    if (AFieldName.empty())
        throw EnuvDataObject(nuvFormat(SDOGetFieldEmptyName, {FDOClassName}));
    TnuvDataObjectInternalField* Field = FFieldList->GetFieldByName(AFieldName);
    if (!Field)
        throw EnuvDataObject(nuvFormat(SDOGetFieldNotFound, {FDOClassName, AFieldName}));
    return TnuvDataObjectField(Field);
}

TnuvDataObjectField TnuvCustomDataObject::GetFieldByIndex(int AIndex) const
{
    return TnuvDataObjectField(&FFieldList->GetItem(AIndex));
}

std::string TnuvCustomDataObject::GetPKName() const
{
    const TnuvDODefView* View = FDODef->GetActiveView();
    if (View && !View->GetViewPKName().empty())
        return View->GetViewPKName();
    // A view without key name still identifies its rows by the main table's key.
    return FDODef->GetMainTablePKName();
}

TnuvDataObjectInternalField* TnuvCustomDataObject::FindPKField() const
{
    const std::string Name = GetPKName();
    return Name.empty() ? nullptr : FFieldList->GetFieldByName(Name);
}

TVariant TnuvCustomDataObject::GetPKValue() const
{
    const TnuvDataObjectInternalField* Field = FindPKField();
    if (!Field)
        throw EnuvDataObject(nuvFormat(SDOPKFieldNotFound, {FDOClassName, GetPKName()}));
    return Field->GetValue();
}

void TnuvCustomDataObject::OnFieldValueChanged(TnuvDataObjectInternalField& AField)
{
    InternalFieldValueChanged(AField.GetFieldName(), AField.GetValue());
}

void TnuvCustomDataObject::SelectActiveView(std::string_view AName)
{
    FDODef->SelectActiveView(AName);
}

// ---------------------------------------------------------------------------------------------------------
// Insert and edit

void TnuvCustomDataObject::PrepareEditTable()
{
    FdatEdit->Close();
    InitFieldList();
    // Rebuilt bindings know no field yet: shape the edit table after the result's columns.
    FFieldList->BindDataSetFields(FQuery->DataSet());
    FFieldList->AddDBFieldsToDataset(*FdatEdit);
    FdatEdit->Open();
}

void TnuvCustomDataObject::Insert()
{
    if (!FQuery->Active())
        Refresh();
    PrepareEditTable();
    FFieldList->BindDataSetFields(*FdatEdit);
    FdatEdit->Append();
    FFieldList->InitFieldsFromDataset();
    FState = TnuvDataObjectState::dosInsert;
    InitNewRecord();
}

void TnuvCustomDataObject::Edit()
{
    const std::string PKName = GetPKName();
    const TnuvDODefTableField* PKField = PKName.empty() ? nullptr : FDODef->GetFieldByName(PKName);
    if (!PKField)
        throw EnuvDataObjectDefinition(nuvFormat(SDOEditPKFieldMissing, {FDOClassName, PKName}));
    const TVariant Key = PKField->ConvertToTableFieldValue(GetPKValue());
    if (!FQuery->Active() || !FQuery->DataSet().Locate(PKName, Key))
        throw EnuvDataObjectDefinition(nuvFormat(SDOEditRecordNotLoaded, {FDOClassName}));
    PrepareEditTable();
    // The bindings still point at the located row of the result: copy that row, and only that one.
    FdatEdit->Append();
    for (int I = 0; I < FFieldList->GetCount(); ++I)
        FdatEdit->Fields()[I].SetAsVariant(FFieldList->GetItem(I).GetDBField()->AsVariant());
    FdatEdit->Post();
    FdatEdit->Edit();
    FFieldList->BindDataSetFields(*FdatEdit);
    FFieldList->InitFieldsFromDataset();
    FState = TnuvDataObjectState::dosEdit;
}

// ---------------------------------------------------------------------------------------------------------
// Post

void TnuvCustomDataObject::AddPostParam(const std::string& AFieldName, const TVariant& AValue)
{
    FDODef->AddPostParam(AFieldName, TVariant(RenderParam(AFieldName, AValue)));
}

void TnuvCustomDataObject::AddPostParams()
{
    const std::string& MainAlias = FDODef->GetMainTableAlias();
    const std::string& MainPKName = FDODef->GetMainTablePKName();
    for (const auto& Field : *FFieldList)
    {
        // Fields of joined tables, unchanged fields and the main key are never written.
        if (!Field->GetModified() || !SameText(Field->GetTblAlias(), MainAlias) ||
            SameText(Field->GetFieldName(), MainPKName))
            continue;
        AddPostParam(Field->GetFieldName(), Field->GetValue());
    }
}

std::string TnuvCustomDataObject::RenderParam(const std::string& AFieldName, const TVariant& AValue)
{
    const TnuvDODefTableField* TblField = FDODef->GetFieldByName(AFieldName);
    if (!TblField)
        throw EnuvDataObject(nuvFormat(SDOPostParamFieldNotFound, {FDOClassName, AFieldName}));
    TVariant Stored = TblField->ConvertToTableFieldValue(AValue);
    if (Stored.IsNull() && NeedsNoDateZero(*TblField))
        Stored = TVariant(0);
    return AddParam(FWriteParams, AFieldName, Stored);
}

bool TnuvCustomDataObject::NeedsNoDateZero(const TnuvDODefTableField& ATblField) const
{
    // An integer-coded date or time without value is written as 0 ("no date") only where the column
    // takes no null; elsewhere it stays null. The result of the select tells which columns are NOT NULL.
    const TnuvDODefDataType Type = ATblField.GetDataType();
    if (Type != TnuvDODefDataType::dodtIntDate && Type != TnuvDODefDataType::dodtIntTime)
        return false;
    const TField* Column = FQuery->Active() ? FQuery->DataSet().FindField(ATblField.GetAlias()) : nullptr;
    return Column && Column->Required();
}

TVariant TnuvCustomDataObject::RetrieveNewPKValue()
{
    // A key the caller set before posting is kept.
    if (const TnuvDataObjectInternalField* Field = FindPKField(); Field && Field->GetHasValue())
        return Field->GetValue();
    switch (FDODef->GetMainTablePKValueMode())
    {
    case TnuvDOPKValueMode::pkmUIDString:
        return TVariant(UUIDToString(NewUUID()));
    case TnuvDOPKValueMode::pkmUIDBin:
        return TVariant(UUIDToHex(NewUUID()));
    default:
        return TVariant();
    }
}

std::string TnuvCustomDataObject::InsertReturningKeySQL(const std::string& AInsertSQL)
{
    const TnuvDODefTableField* KeyField = FDODef->GetFieldByName(FDODef->GetMainTablePKName());
    if (!KeyField || KeyField->GetIsExpression() || KeyField->GetName().empty())
        return {};
    return FConnection.RetrieveInsertReturningKeySQL(AInsertSQL, KeyField->GetName());
}

TVariant TnuvCustomDataObject::OpenForKey()
{
    FQuery->Open();
    TVariant Key = FQuery->DataSet().Fields()[0].AsVariant();
    FQuery->Close();
    return Key;
}

bool TnuvCustomDataObject::InternalPost(bool APosted)
{
    FWriteParams.clear();
    AddPostParams();
    const bool WasInsert = FState == TnuvDataObjectState::dosInsert;
    if (!WasInsert && FDODef->GetPostParamCount() == 0)
        return APosted;
    const TnuvDOPKValueMode Mode = FDODef->GetMainTablePKValueMode();
    TVariant Key;
    bool ReturnsKey = false;
    if (WasInsert)
    {
        if (Mode == TnuvDOPKValueMode::pkmCustom)
        {
            Key = GetPKValue();
            if (!VarHasValue(Key))
                throw EnuvDataObject(nuvFormat(SDOInsertPKValueMissing, {FDOClassName, GetPKName()}));
        }
        else if (Mode == TnuvDOPKValueMode::pkmUIDString || Mode == TnuvDOPKValueMode::pkmUIDBin)
            Key = RetrieveNewPKValue();
        if (VarHasValue(Key))
            FDODef->AddPostParam(GetPKName(), TVariant(RenderParam(GetPKName(), Key)));
        const std::string Insert = FDODef->GetSQLInsert();
        const std::string Returning = Mode == TnuvDOPKValueMode::pkmSerial ? InsertReturningKeySQL(Insert) : "";
        ReturnsKey = !Returning.empty();
        SetQuerySQL(ReturnsKey ? Returning : Insert);
    }
    else
    {
        // The record is identified by the key it was read with.
        const TnuvDataObjectInternalField* PKField = FindPKField();
        Key = PKField ? PKField->ConvertFromTableFieldValue(PKField->GetValueOrig()) : GetPKValue();
        const std::string Placeholder = RenderParam(GetPKName(), Key);
        FilterClear();
        FDODef->PKFilterAdd(Placeholder, true);
        SetQuerySQL(FDODef->GetSQLUpdate());
    }
    ApplyParams(*FQuery, FWriteParams);
    AppendToTrace(TraceText(FQuery->SQL(), FWriteParams));

    TStateReset ResetState(FState, TnuvDataObjectState::dosNone);
    if (ReturnsKey)
        Key = OpenForKey();
    else
    {
        FQuery->Execute();
        if (WasInsert && Mode == TnuvDOPKValueMode::pkmSerial)
            Key = FConnection.RetrieveIdentityValueAfterInsert(FDODef->GetMainTablePKSequenceName());
    }
    const bool Posted = DoAfterPost(Key);
    // Without a key of its own the new record cannot be found again.
    if (!(WasInsert && Mode == TnuvDOPKValueMode::pkmNone))
        Fetch(Key);
    return Posted;
}

bool TnuvCustomDataObject::Post()
{
    if (FState != TnuvDataObjectState::dosInsert && FState != TnuvDataObjectState::dosEdit)
        return false;
    TTransactionGuard Transaction(FConnection);
    try
    {
        FDODef->ClearPostParams();
        const bool Posted = InternalPost(DoBeforePost());
        Transaction.Commit();
        return Posted;
    }
    catch (const std::exception& E)
    {
        Transaction.Rollback(&E);
        throw;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Delete

void TnuvCustomDataObject::Delete(const TVariant& APKValue)
{
    TTransactionGuard Transaction(FConnection);
    try
    {
        Fetch(APKValue);
        DoBeforeDelete(APKValue);
        FWriteParams.clear();
        const std::string Placeholder = RenderParam(GetPKName(), APKValue);
        FilterClear();
        FDODef->PKFilterAdd(Placeholder, true);
        SetQuerySQL(FDODef->GetSQLDelete());
        ApplyParams(*FQuery, FWriteParams);
        AppendToTrace(TraceText(FQuery->SQL(), FWriteParams));
        FQuery->Execute();
        DoAfterDelete(APKValue);
        Transaction.Commit();
    }
    catch (const std::exception& E)
    {
        Transaction.Rollback(&E);
        throw;
    }
}

void TnuvCustomDataObject::Delete()
{
    Delete(GetPKValue());
}

int TnuvCustomDataObject::DeleteAll()
{
    std::vector<TVariant> Keys;
    Keys.reserve(static_cast<std::size_t>(GetRecordCount()));
    First();
    while (!Eof())
    {
        Keys.push_back(GetPKValue());
        Next();
    }
    TTransactionGuard Transaction(FConnection);
    try
    {
        for (const TVariant& Key : Keys)
            Delete(Key);
        Transaction.Commit();
    }
    catch (const std::exception& E)
    {
        Transaction.Rollback(&E);
        throw;
    }
    return static_cast<int>(Keys.size());
}

// ---------------------------------------------------------------------------------------------------------
// Copying rows

void TnuvCustomDataObject::DataCreateDatasetStructure(TnuvMemTable& ADat)
{
    const TnuvDODefView* View = FDODef->GetActiveView();
    if (!View)
        throw EnuvDataObjectDefinition(nuvFormat(SDODNoActiveView, {FDOClassName}));
    ADat.Close();
    View->CreateDatasetStructure(ADat);
    // A column wider than 32 bits declared "Int" keeps its 64-bit values in the copy.
    for (const auto& Binding : *FFieldList)
        if (const TField* Column = Binding->GetDBField(); Column && Column->DataType() == TFieldType::ftLargeint)
            ADat.WidenIntegerField(Binding->GetDBFieldIndex());
    ADat.Open();
}

void TnuvCustomDataObject::DataCopyToDataset(TnuvMemTable& ADat)
{
    DataCopyToDataset(ADat, nullptr);
}

bool TnuvCustomDataObject::DataCopyToDataset(TnuvMemTable& ADat,
                                             const std::function<bool(std::int64_t ARowsCopied)>& AProgress)
{
    // The rows go into a table of their own, so that a copy that fails or is cancelled part-way leaves
    // ADat as it was; ADat takes them over only once all are there.
    TnuvMemTable Rows;
    DataCreateDatasetStructure(Rows);
    if (!ADat.IndexFieldNames().empty())
        Rows.FieldByName(ADat.IndexFieldNames()); // the structure ADat gets must hold its index field
    if (!CopyRows(Rows, AProgress))
        return false;
    DataCreateDatasetStructure(ADat);
    ADat.TakeRowsFrom(Rows);
    return true;
}

bool TnuvCustomDataObject::CopyRows(TnuvMemTable& ARows, const std::function<bool(std::int64_t ARowsCopied)>& AProgress)
{
    // The rows are read, not edited: moving the result directly spares resetting every binding per row.
    TDataSet& Data = FQuery->DataSet();
    TRowCopy RowCopy(*FFieldList);
    TnuvMemTable::TAppender Appender(ARows);
    First();
    // One pass: the result lets go of each batch of rows once copied, so the rows are never held twice.
    TForwardOnlyPass Pass(Data);
    constexpr std::int64_t ReportEvery = 1000;
    for (std::int64_t Copied = 1; !Data.Eof(); Data.Next(), ++Copied)
    {
        Appender.BeginRow();
        RowCopy.CopyRow(Data, Appender);
        Appender.PostRow();
        if (AProgress && Copied % ReportEvery == 0 && !AProgress(Copied))
            return false;
    }
    return true;
}

void TnuvCustomDataObject::DataCopyFieldValues(TnuvMemTable& ADat)
{
    for (const auto& Field : *FFieldList)
        ADat.Fields()[Field->GetDBFieldIndex()].SetAsVariant(Field->GetValue());
}

// ---------------------------------------------------------------------------------------------------------
// Trace

void TnuvCustomDataObject::AppendToTrace(std::string_view AText, std::string_view AComment) noexcept
{
    if (AText.empty() || !(TnuvDOTraceSettings::GetTraceEnabled() || FTraceEnabled))
        return;
    try
    {
        const std::string LFileName = TnuvDOTraceSettings::GetTraceFileName();
        if (!LFileName.empty())
            AppendSQLTraceEntry(LFileName, FDOClassName, this, AComment, AText);
    }
    catch (...)
    {
        // Tracing never disturbs the data object.
    }
}

// ---------------------------------------------------------------------------------------------------------
// TnuvDataObject

const TnuvDataObjectClass& TnuvDataObject::ClassInfo()
{
    static const TnuvDataObjectClass Info("TnuvDataObject", &TnuvCustomDataObject::ClassInfo(),
                                          &Construct<TnuvDataObject>);
    return Info;
}

const TnuvDataObjectClass& TnuvDataObject::ClassType() const noexcept
{
    return ClassInfo();
}

void TnuvDataObject::InternalCreate()
{
    TnuvCustomDataObject::InternalCreate();
    GetDODef().InitDefinition(GetDOClassName(), GetDefinitionFileName());
    InitQuery(GetQuery());
}

} // namespace nuv
