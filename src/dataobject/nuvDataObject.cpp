#include "dataobject/nuvDataObject.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALTransaction.h"
#include "dataobject/nuvDataObjectMessages.h"
#include "dataobject/nuvMemTable.h"
#include "dataset/nuvDataSet.h"
#include "dataobject/nuvSQLTrace.h"
#include "dod/nuvDODMessages.h"
#include "foundation/nuvUUID.h"

#include <algorithm>
#include <array>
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

// ---------------------------------------------------------------------------------------------------------
// Filters and placeholders

/// The operators a value filter may use, in their canonical form ("!=" is taken as "<>").
constexpr std::array<std::string_view, 12> FilterOperators = {
    "=", "<>", "<", "<=", ">", ">=", "like", "not like", "starting with", "containing", "in", "not in"};

/// What a filter on ATblField compares: the expression of a computed field, in parentheses so that it
/// stays one operand, else the qualified column.
std::string FilterColumn(const TnuvDODefTableField& ATblField)
{
    if (ATblField.GetIsExpression())
        return "(" + ATblField.GetExpression() + ")";
    return ATblField.GetQualifiedTblFieldName();
}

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

TnuvDALQuery& TnuvCustomDataObject::PrepareWrite(const std::string& ASQL)
{
    // The select's cursor is closed before the write, so that ending the transaction has no rest of a
    // result to keep; its text stays, so the re-read after the write reuses the prepared select.
    DetachFieldsFrom(FQuery->DataSet());
    FQuery->Close();
    // Few shapes recur (an insert, an update per set of written fields, a delete): a handful is kept.
    constexpr std::size_t KeptStatements = 16;
    auto Found = std::ranges::find(FWriteStatements, ASQL, &TWriteStatement::SQL);
    if (Found == FWriteStatements.end())
    {
        if (FWriteStatements.size() == KeptStatements)
            FWriteStatements.erase(FWriteStatements.begin());
        FWriteStatements.push_back({ASQL, FConnection.DAOQueryCreate()});
        FWriteStatements.back().Query->SetSQL(ASQL);
    }
    else
        std::rotate(Found, Found + 1, FWriteStatements.end());
    TnuvDALQuery& Query = *FWriteStatements.back().Query;
    ApplyParams(Query, FWriteParams);
    if (TraceOn())
        AppendToTrace(TraceText(ASQL, FWriteParams));
    return Query;
}

void TnuvCustomDataObject::InitQuery(TnuvDALQuery& AQuery)
{
    // Closing frees the result's fields: no binding may keep pointing at them.
    DetachFieldsFrom(AQuery.DataSet());
    AQuery.Close();
    AQuery.SetSQL(FDODef->GetSQLSelect());
    ApplyParams(AQuery, FFilterParams);
    if (TraceOn())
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
// ---------------------------------------------------------------------------------------------------------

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
    // The values travel as bound parameters; the condition holds their placeholders. The condition is
    // built completely before the first parameter is kept, so that a refused filter leaves nothing behind.
    TParamList Params = FFilterParams;
    std::string Condition = BuildFilter(AFieldName, AValue, AOperator,
                                        [&Params](const TnuvDODefTableField& AField, const TVariant& AStored) {
                                            return AddParam(Params, AField.GetAlias(), AStored, &AField);
                                        });
    FDODef->FilterAdd(std::move(Condition));
    FFilterParams = std::move(Params);
}

std::string TnuvCustomDataObject::FilterBuild(std::string_view AFieldName, const TVariant& AValue,
                                              std::string_view AOperator)
{
    return BuildFilter(
        AFieldName, AValue, AOperator,
        [this](const TnuvDODefTableField& AField, const TVariant& AStored) { return FieldLiteral(&AField, AStored); });
}

std::string TnuvCustomDataObject::BuildFilter(std::string_view AFieldName, const TVariant& AValue,
                                              std::string_view AOperator, const TValueText& AValueText)
{
    if (AFieldName.empty())
        throw EnuvDataObject(nuvFormat(SDOFilterBuildEmptyName, {FDOClassName}));
    const std::string Operator = FilterOperator(AFieldName, AOperator);
    if (!VarHasValue(AValue))
        return NullFilter(AFieldName, Operator);
    const TnuvDODefTableField* TblField = FDODef->GetFieldByName(AFieldName);
    if (!TblField)
    {
        const TnuvDODefView* View = FDODef->GetActiveView();
        throw EnuvDataObject(
            nuvFormat(SDOFilterBuildFieldUnknown, {FDOClassName, AFieldName, View ? View->GetName() : ""}));
    }
    return FilterColumn(*TblField) + " " + Operator + " " + FilterValueText(*TblField, AValue, Operator, AValueText);
}

std::string TnuvCustomDataObject::FilterOperator(std::string_view AFieldName, std::string_view AOperator) const
{
    // Letter case and the blanks between the words of an operator do not matter; "!=" is written "<>",
    // which every server takes.
    std::string Operator;
    for (const char C : AOperator)
    {
        if (C != ' ' && C != '\t' && C != '\r' && C != '\n')
            Operator += LowerCase(C);
        else if (!Operator.empty() && Operator.back() != ' ')
            Operator += ' ';
    }
    if (!Operator.empty() && Operator.back() == ' ')
        Operator.pop_back();
    if (Operator == "!=")
        return "<>";
    if (std::ranges::find(FilterOperators, Operator) == FilterOperators.end())
        throw EnuvDataObject(nuvFormat(SDOFilterOperatorInvalid, {FDOClassName, AFieldName, AOperator}));
    return Operator;
}

std::string TnuvCustomDataObject::FilterValueText(const TnuvDODefTableField& ATblField, const TVariant& AValue,
                                                  const std::string& AOperator, const TValueText& AValueText) const
{
    const bool IsList = AOperator == "in" || AOperator == "not in";
    if (!IsList && !AValue.IsArray())
        return AValueText(ATblField, ATblField.ConvertToTableFieldValue(AValue));
    if (!IsList || (AValue.IsArray() && AValue.ArrayItems().empty()))
        throw EnuvDataObject(nuvFormat(SDOFilterListOperator, {FDOClassName, ATblField.GetAlias(), AOperator}));
    // One text per element; a single value is a list of one.
    const std::vector<TVariant> Items = AValue.IsArray() ? AValue.ArrayItems() : std::vector<TVariant>{AValue};
    std::string Result;
    for (const TVariant& Item : Items)
        Result += (Result.empty() ? "(" : ", ") + AValueText(ATblField, ATblField.ConvertToTableFieldValue(Item));
    return Result + ")";
}

std::string TnuvCustomDataObject::NullFilter(std::string_view AFieldName, const std::string& AOperator)
{
    const TnuvDODefTableField* TblField = FDODef->GetFieldByName(AFieldName);
    if (!TblField)
        return FDODef->FilterBuild(AFieldName, TVariant::Null()); // raises the definition's unknown-field error
    if (AOperator == "=")
        return FilterColumn(*TblField) + " is null";
    if (AOperator == "<>")
        return FilterColumn(*TblField) + " is not null";
    // "x < null" and the like are never true in SQL: a caller who writes them meant something else.
    throw EnuvDataObject(nuvFormat(SDOFilterNullOperator, {FDOClassName, AFieldName, AOperator}));
}

std::string TnuvCustomDataObject::FieldLiteral(const TnuvDODefTableField* ATblField, const TVariant& AStored) const
{
    if (!ATblField || !VarHasValue(AStored))
        return FConnection.CVToString(TVariant::Null());
    // A DATE or TIME column takes no text of a full timestamp: the literal takes the column's form, so
    // that it finds the rows the bound value finds.
    switch (ATblField->GetDataType())
    {
    case TnuvDODefDataType::dodtDate:
        if (AStored.VarType() == varDate)
            return "'" + FConnection.CVDate(AStored.AsDateTime()) + "'";
        break;
    case TnuvDODefDataType::dodtTime:
        if (AStored.VarType() == varDate)
            return "'" + nTimeToStr(AStored.AsDateTime()) + "'";
        break;
    case TnuvDODefDataType::dodtString:
    case TnuvDODefDataType::dodtInteger:
    case TnuvDODefDataType::dodtIntDate:
    case TnuvDODefDataType::dodtIntTime:
    case TnuvDODefDataType::dodtDateTime:
    case TnuvDODefDataType::dodtBoolean:
    case TnuvDODefDataType::dodFloat:
    case TnuvDODefDataType::dodtMoney:
    case TnuvDODefDataType::dodtMemo:
        break;
    }
    return FConnection.CVToString(AStored);
}

std::string TnuvCustomDataObject::AddParam(TParamList& AParams, std::string_view AFieldName, const TVariant& AValue,
                                           const TnuvDODefTableField* AField)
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
         std::any_of(AParams.begin(), AParams.end(), [&](const TParam& AParam) { return SameText(AParam.Name, Name); });
         ++Number)
        Name = Base + "_" + std::to_string(Number);
    AParams.push_back({Name, AValue, AField});
    return ":" + Name;
}

void TnuvCustomDataObject::ApplyParams(TnuvDALQuery& AQuery, const TParamList& AParams)
{
    for (const TParam& Param : AParams)
        AQuery.SetParameterValue(Param.Name, Param.Value);
}

std::string TnuvCustomDataObject::TraceText(const std::string& ASQL, const TParamList& AParams) const
{
    // The statement, then one line per value as the server's literal, so that it can be read and run by hand.
    std::string Result = ASQL;
    for (const TParam& Param : AParams)
        if (ContainsPlaceholder(ASQL, Param.Name))
            Result += "\r\n-- :" + Param.Name + " = " + FieldLiteral(Param.Field, Param.Value);
    return Result;
}

TnuvCustomDataObject::TFilterState TnuvCustomDataObject::SaveFilters() const
{
    TFilterState Result{{}, FFilterParams};
    for (const auto& Filter : FDODef->GetFilterList())
        Result.Conditions.push_back(Filter->GetFilter());
    return Result;
}

void TnuvCustomDataObject::RestoreFilters(const TFilterState& AState)
{
    FDODef->FilterClear();
    for (const std::string& Condition : AState.Conditions)
        FDODef->FilterAdd(Condition);
    FFilterParams = AState.Params;
}

bool TnuvCustomDataObject::RetrieveSQLTextForFieldValue(std::string_view AFieldName, const TVariant& AValue,
                                                        std::string& AText)
{
    const TnuvDODefTableField* TblField = FDODef->GetFieldByName(AFieldName);
    AText = FieldLiteral(TblField, TblField ? TblField->ConvertToTableFieldValue(AValue) : TVariant());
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

void TnuvCustomDataObject::OpenStructure()
{
    // The edit table needs the columns only: reading the view's rows for them would cost as much as
    // the whole view.
    const TFilterState Filters = SaveFilters();
    FDODef->FilterAdd("1 = 0");
    try
    {
        InitQuery(*FQuery);
    }
    catch (...)
    {
        RestoreFilters(Filters);
        throw;
    }
    RestoreFilters(Filters);
    FQuery->Open();
}

void TnuvCustomDataObject::Insert()
{
    if (!FQuery->Active())
        OpenStructure();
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
    // The bindings still point at the located row of the result: copy that row, and only that one. It
    // stays the edit table's row being inserted, as a new record does: posting it into the table would
    // make the table lay out room for its first block of rows at every Edit.
    FdatEdit->Append();
    for (int I = 0; I < FFieldList->GetCount(); ++I)
        FdatEdit->Fields()[I].SetAsVariant(FFieldList->GetItem(I).GetDBField()->AsVariant());
    FFieldList->BindDataSetFields(*FdatEdit);
    FFieldList->InitFieldsFromDataset();
    FState = TnuvDataObjectState::dosEdit;
}

void TnuvCustomDataObject::Cancel()
{
    if (FState != TnuvDataObjectState::dosInsert && FState != TnuvDataObjectState::dosEdit)
        return;
    DetachFieldsFrom(*FdatEdit);
    FdatEdit->Close();
    if (!FQuery->Active())
    {
        FState = TnuvDataObjectState::dosNone;
        return;
    }
    FFieldList->BindDataSetFields(FQuery->DataSet());
    if (!FQuery->DataSet().Eof())
        FFieldList->InitFieldsFromDataset();
    FState = TnuvDataObjectState::dosBrowse;
}

// ---------------------------------------------------------------------------------------------------------
// Post

bool TnuvCustomDataObject::IsWrittenField(const TnuvDataObjectInternalField& AField) const
{
    // Fields of joined tables, unchanged fields and the main key are never written.
    return AField.GetModified() && SameText(AField.GetTblAlias(), FDODef->GetMainTableAlias()) &&
           !SameText(AField.GetFieldName(), FDODef->GetMainTablePKName());
}

void TnuvCustomDataObject::AddPostParam(const std::string& AFieldName, const TVariant& AValue)
{
    FDODef->AddPostParam(AFieldName, TVariant(RenderParam(AFieldName, AValue)));
}

void TnuvCustomDataObject::AddPostParams()
{
    for (const auto& Field : *FFieldList)
        if (IsWrittenField(*Field))
            AddPostParam(Field->GetFieldName(), Field->GetValue());
}

void TnuvCustomDataObject::AddUnchangedSinceReadFilters()
{
    // The value read is bound as it was read (never through a text), so that the comparison is exact,
    // also for floating-point numbers; a Null read is compared with "is null".
    for (const auto& Field : *FFieldList)
    {
        if (!IsWrittenField(*Field))
            continue;
        const TnuvDODefTableField* TblField = FDODef->GetFieldByName(Field->GetFieldName());
        if (!TblField)
            throw EnuvDataObject(nuvFormat(SDOPostParamFieldNotFound, {FDOClassName, Field->GetFieldName()}));
        const TVariant& Read = Field->GetValueOrig();
        if (!VarHasValue(Read))
            FDODef->FilterAdd(TblField->GetName() + " is null");
        else
            FDODef->FilterAdd(TblField->GetName() + " = " +
                              AddParam(FWriteParams, TblField->GetAlias(), Read, TblField));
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
    return AddParam(FWriteParams, AFieldName, Stored, TblField);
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
    case TnuvDOPKValueMode::pkmCustom:
    case TnuvDOPKValueMode::pkmSerial:
    case TnuvDOPKValueMode::pkmNone:
        break;
    }
    return TVariant();
}

TVariant TnuvCustomDataObject::InsertKey(TnuvDOPKValueMode AMode)
{
    switch (AMode)
    {
    case TnuvDOPKValueMode::pkmCustom: {
        TVariant Key = GetPKValue();
        if (!VarHasValue(Key))
            throw EnuvDataObject(nuvFormat(SDOInsertPKValueMissing, {FDOClassName, GetPKName()}));
        return Key;
    }
    case TnuvDOPKValueMode::pkmSerial: {
        // A key the program set is meant as given: it is written, and the generator is not asked.
        const TnuvDataObjectInternalField* Field = FindPKField();
        return Field && Field->GetHasValue() ? Field->GetValue() : TVariant();
    }
    case TnuvDOPKValueMode::pkmUIDString:
    case TnuvDOPKValueMode::pkmUIDBin:
        return RetrieveNewPKValue();
    case TnuvDOPKValueMode::pkmNone:
        break;
    }
    return TVariant();
}

std::string TnuvCustomDataObject::InsertReturningKeySQL(const std::string& AInsertSQL)
{
    const TnuvDODefTableField* KeyField = FDODef->GetFieldByName(FDODef->GetMainTablePKName());
    if (!KeyField || KeyField->GetIsExpression() || KeyField->GetName().empty())
        return {};
    return FConnection.RetrieveInsertReturningKeySQL(AInsertSQL, KeyField->GetName());
}

TVariant TnuvCustomDataObject::OpenForKey(TnuvDALQuery& AQuery)
{
    AQuery.Open();
    TVariant Key = AQuery.DataSet().Fields()[0].AsVariant();
    AQuery.Close();
    return Key;
}

void TnuvCustomDataObject::RaiseRecordChanged(const TVariant& AKey) const
{
    throw EnuvDORecordChanged(nuvFormat(
        SDORecordChanged, {FDOClassName, FDODef->GetMainTableName(), GetPKName(), VarAsString(AKey, "null")}));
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
    std::string SQL;
    bool ReturnsKey = false;
    if (WasInsert)
    {
        Key = InsertKey(Mode);
        if (VarHasValue(Key))
            FDODef->AddPostParam(GetPKName(), TVariant(RenderParam(GetPKName(), Key)));
        SQL = FDODef->GetSQLInsert();
        std::string Returning = Mode == TnuvDOPKValueMode::pkmSerial ? InsertReturningKeySQL(SQL) : "";
        ReturnsKey = !Returning.empty();
        if (ReturnsKey)
            SQL = std::move(Returning);
    }
    else
    {
        // The record is identified by the key it was read with, and must still hold what was read.
        const TnuvDataObjectInternalField* PKField = FindPKField();
        Key = PKField ? PKField->ConvertFromTableFieldValue(PKField->GetValueOrig()) : GetPKValue();
        const std::string Placeholder = RenderParam(GetPKName(), Key);
        FilterClear();
        FDODef->PKFilterAdd(Placeholder, true);
        AddUnchangedSinceReadFilters();
        SQL = FDODef->GetSQLUpdate();
    }
    TnuvDALQuery& Query = PrepareWrite(SQL);

    if (ReturnsKey)
    {
        const TVariant Given = Key;
        Key = OpenForKey(Query);
        if (VarHasValue(Given) && !VarsAreEqual(Given, Key))
            throw EnuvDataObject(nuvFormat(SDOSerialKeyReplaced,
                                           {FDOClassName, Given.AsString(), GetPKName(), VarAsString(Key, "null")}));
    }
    else
    {
        Query.Execute();
        // A count the query cannot tell (-1) is no proof of a change by someone else.
        if (!WasInsert && Query.RowsAffected() == 0)
            RaiseRecordChanged(Key);
        if (WasInsert && Mode == TnuvDOPKValueMode::pkmSerial && !VarHasValue(Key))
            Key = FConnection.RetrieveIdentityValueAfterInsert(FDODef->GetMainTablePKSequenceName());
    }
    const bool Posted = DoAfterPost(Key);
    // Without a key of its own the new record cannot be found again.
    if (!(WasInsert && Mode == TnuvDOPKValueMode::pkmNone))
        Fetch(Key);
    FState = TnuvDataObjectState::dosNone;
    return Posted;
}

TnuvCustomDataObject::TPostState TnuvCustomDataObject::SavePostState() const
{
    TPostState Result{FState, SaveFilters(), {}};
    for (const auto& Field : *FFieldList)
        Result.Bindings.emplace_back(Field->GetValueOrig(), Field->GetModified());
    return Result;
}

void TnuvCustomDataObject::RestorePostState(const TPostState& AState)
{
    // The re-reading Fetch at the end of Post moves the bindings to the result; the values set stay in
    // the edit table, which no step of Post touches.
    FFieldList->BindDataSetFields(*FdatEdit);
    for (std::size_t I = 0; I < AState.Bindings.size() && I < static_cast<std::size_t>(FFieldList->GetCount()); ++I)
        FFieldList->GetItem(static_cast<int>(I)).RestoreReadState(AState.Bindings[I].first, AState.Bindings[I].second);
    RestoreFilters(AState.Filters);
    FState = AState.State;
}

bool TnuvCustomDataObject::Post()
{
    if (FState != TnuvDataObjectState::dosInsert && FState != TnuvDataObjectState::dosEdit)
        return false;
    const TPostState Before = SavePostState();
    TTransaction Transaction(FConnection);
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
        RestorePostState(Before);
        throw;
    }
}

void TnuvCustomDataObject::SetValuesAndPost(TFieldValues AValues)
{
    try
    {
        for (const auto& [Name, Value] : AValues)
            GetField(Name).SetValue(Value);
        Post();
    }
    catch (...)
    {
        Cancel();
        throw;
    }
}

TVariant TnuvCustomDataObject::InsertRecord(TFieldValues AValues)
{
    Insert();
    SetValuesAndPost(AValues);
    // Without a key of its own the new record is not read back.
    if (FDODef->GetMainTablePKValueMode() == TnuvDOPKValueMode::pkmNone)
        return TVariant();
    return GetPKValue();
}

void TnuvCustomDataObject::UpdateRecord(const TVariant& APKValue, TFieldValues AValues)
{
    Fetch(APKValue);
    Edit();
    SetValuesAndPost(AValues);
}

// ---------------------------------------------------------------------------------------------------------
// Delete

void TnuvCustomDataObject::Delete(const TVariant& APKValue)
{
    TTransaction Transaction(FConnection);
    try
    {
        if (!Fetch(APKValue, true))
        {
            const int Count = GetRecordCount();
            if (Count != 0)
                RaiseFetchCountMismatch(Count);
            throw EnuvDOFetchCountMismatch(
                nuvFormat(SDODeleteRecordNotFound, {FDOClassName, GetPKName(), VarAsString(APKValue, "null")}));
        }
        DoBeforeDelete(APKValue);
        FWriteParams.clear();
        const std::string Placeholder = RenderParam(GetPKName(), APKValue);
        FilterClear();
        FDODef->PKFilterAdd(Placeholder, true);
        PrepareWrite(FDODef->GetSQLDelete()).Execute();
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
    TTransaction Transaction(FConnection);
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
    // A column wider than 32 bits declared "Int" keeps its 64-bit values in the copy, a float column of
    // single precision its texts.
    for (const auto& Binding : *FFieldList)
    {
        const TField* Column = Binding->GetDBField();
        if (Column && Column->DataType() == TFieldType::ftLargeint)
            ADat.WidenIntegerField(Binding->GetDBFieldIndex());
        else if (Column && IsSinglePrecisionField(*Column))
            ADat.MarkSinglePrecision(Binding->GetDBFieldIndex());
    }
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
    {
        TDataCopy Copy(*this, Rows);
        if (!ADat.IndexFieldNames().empty())
            Rows.FieldByName(ADat.IndexFieldNames()); // the structure ADat gets must hold its index field
        constexpr std::int64_t ReportEvery = 1000;
        while (Copy.CopyNext(ReportEvery))
            if (AProgress && !AProgress(Copy.Copied()))
                return false;
    }
    DataCreateDatasetStructure(ADat);
    ADat.TakeRowsFrom(Rows);
    return true;
}

struct TnuvCustomDataObject::TDataCopy::TImpl
{
    TImpl(TnuvCustomDataObject& ADataObject, TnuvMemTable& ARows)
        : Data(Start(ADataObject, ARows)), RowCopy(*ADataObject.FFieldList), Appender(ARows), Pass(Data)
    {
    }

    /// Gives ARows its structure and goes to the first row; returns the result.
    static TDataSet& Start(TnuvCustomDataObject& ADataObject, TnuvMemTable& ARows)
    {
        ADataObject.DataCreateDatasetStructure(ARows);
        ADataObject.First();
        return ADataObject.FQuery->DataSet();
    }

    // The rows are read, not edited: moving the result directly spares resetting every binding per row.
    TDataSet& Data;
    TRowCopy RowCopy;
    TnuvMemTable::TAppender Appender;
    // One pass: the result lets go of each batch of rows once copied, so the rows are never held twice.
    TForwardOnlyPass Pass;
    std::int64_t Copied = 0;
};

TnuvCustomDataObject::TDataCopy::TDataCopy(TnuvCustomDataObject& ADataObject, TnuvMemTable& ARows)
    : FImpl(std::make_unique<TImpl>(ADataObject, ARows))
{
}

TnuvCustomDataObject::TDataCopy::~TDataCopy() = default;

bool TnuvCustomDataObject::TDataCopy::CopyNext(std::int64_t ARows)
{
    TImpl& Impl = *FImpl;
    for (std::int64_t I = 0; I < ARows && !Impl.Data.Eof(); ++I)
    {
        Impl.Appender.BeginRow();
        Impl.RowCopy.CopyRow(Impl.Data, Impl.Appender);
        Impl.Appender.PostRow();
        ++Impl.Copied;
        Impl.Data.Next();
    }
    return !Impl.Data.Eof();
}

std::int64_t TnuvCustomDataObject::TDataCopy::Copied() const noexcept
{
    return FImpl->Copied;
}

void TnuvCustomDataObject::DataCopyFieldValues(TnuvMemTable& ADat)
{
    for (const auto& Field : *FFieldList)
        ADat.Fields()[Field->GetDBFieldIndex()].SetAsVariant(Field->GetValue());
}

// ---------------------------------------------------------------------------------------------------------
// Trace

bool TnuvCustomDataObject::TraceOn() const noexcept
{
    return FTraceEnabled || TnuvDOTraceSettings::GetTraceEnabled();
}

void TnuvCustomDataObject::AppendToTrace(std::string_view AText, std::string_view AComment) noexcept
{
    if (AText.empty() || !TraceOn())
        return;
    TraceSQLStatement(FDOClassName, this, AComment, AText);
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
