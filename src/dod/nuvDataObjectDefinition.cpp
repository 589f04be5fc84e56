/*
 * Implements the data-object definition model: tables, table fields, views with their view fields,
 * order-by and group-by items, filters and post parameters, all held in owning lists whose lookups
 * compare keys with SameText. The definition hooks the notify callbacks of its lists so that any
 * notification other than an addition unlinks what pointed at the item: table fields lose their
 * table, post parameters on a table field are deleted, view fields drop their table-field link,
 * and the active view is cleared. View fields find their table field by alias when they are
 * initialised. Adding view fields, order-by and group-by items goes through the active view, so a
 * view must be active first or an exception is thrown. Each view keeps a random field modify tag
 * that is redrawn whenever its field list changes outside loading.
 */
#include "dod/nuvDataObjectDefinition.h"

#include "dataset/nuvDataSet.h"
#include "dataset/nuvField.h"
#include "dod/nuvDODMessages.h"
#include "foundation/nuvFuncDateUtil.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <type_traits>
#include <utility>

namespace nuv
{

namespace
{
constexpr char PathSeparator = '/';
constexpr std::int32_t MaxDefaultStringColumnWidth = 250;
// Upper bound, inclusive, of the tags DrawModifyTag draws.
constexpr std::uint32_t MaxModifyTag = 2147483646;

// A function-local static, so the provider exists on first use; SetDODConfigFolderProvider
// replaces it and GetDODConfigFolder reads it.
TnuvConfigFolderProvider& ConfigFolderProvider()
{
    static TnuvConfigFolderProvider Provider;
    return Provider;
}

std::string WithTrailingSeparator(std::string_view APath)
{
    return AddCharacterOpt(APath, PathSeparator);
}

/// Puts the display option where each field class keeps its display settings.
void ApplyDisplayOption(TField& AField, const std::string& ADisplayOption)
{
    // The dynamic_casts pick the first class that matches; a field of any other class ignores the
    // option. The option text is handed over unchanged.
    if (auto* Numeric = dynamic_cast<TNumericField*>(&AField))
        Numeric->SetDisplayFormat(ADisplayOption);
    else if (auto* DateTime = dynamic_cast<TDateTimeField*>(&AField))
        DateTime->SetDisplayFormat(ADisplayOption);
    else if (auto* Boolean = dynamic_cast<TBooleanField*>(&AField))
        Boolean->SetDisplayValues(ADisplayOption);
}

// One generator for the process: reseeding from the clock on every touch, as a per-call seed would,
// draws the same number for touches within one clock tick, and a data object would then miss the change.
std::uint32_t DrawModifyTag(std::uint32_t AOld)
{
    // Seeded once, on the first draw, from std::random_device.
    static std::mt19937 Generator{std::random_device{}()};
    std::uniform_int_distribution<std::uint32_t> Distribution(0, MaxModifyTag);
    std::uint32_t Result = Distribution(Generator);
    // Redraws until the tag differs from the old one, so every touch changes it, even when the
    // first draw repeats the old value.
    while (Result == AOld)
        Result = Distribution(Generator);
    return Result;
}

// Returns the first item whose key matches AKey by SameText, or null. TItem comes from GetItem's
// return type, so a const list yields a const pointer.
template <class TList, class TKey> auto* FirstMatch(TList& AList, std::string_view AKey, TKey AKeyOf)
{
    using TItem = std::remove_reference_t<decltype(AList.GetItem(0))>;
    for (const auto& Item : AList)
        if (SameText(AKeyOf(*Item), AKey))
            return static_cast<TItem*>(Item.get());
    return static_cast<TItem*>(nullptr);
}

// Scans from the end, so when several items share a key the last one added is the one returned.
template <class TList, class TKey> auto* LastMatch(TList& AList, std::string_view AKey, TKey AKeyOf)
{
    using TItem = std::remove_reference_t<decltype(AList.GetItem(0))>;
    for (int I = AList.GetCount() - 1; I >= 0; --I)
        if (SameText(AKeyOf(AList.GetItem(I)), AKey))
            return &AList.GetItem(I);
    return static_cast<TItem*>(nullptr);
}
} // namespace

// Null items are rejected with EListError before insertion.
void DODCheckListItem(const void* AItem)
{
    if (!AItem)
        throw EListError("Ein leeres Listenelement kann nicht eingefügt werden");
}

// ---------------------------------------------------------------------------------------------------------
// Tables

void TnuvDODefTable::Assign(const TnuvDODefTable& AOther)
{
    FName = AOther.FName;
    FAlias = AOther.FAlias;
    FFieldPrefix = AOther.FFieldPrefix;
    FJoinType = AOther.FJoinType;
    // The unknown join-type record is copied along with FJoinType, so the two stay paired.
    FUnknownJoinType = AOther.FUnknownJoinType;
    FJoinCondition = AOther.FJoinCondition;
    FDescription = AOther.FDescription;
}

void TnuvDODefTable::SetJoinType(std::string AValue)
{
    // A different join text drops the kept unknown-text record, which no longer describes it.
    // Setting the same text keeps the record.
    if (AValue != FJoinType)
        FUnknownJoinType = {};
    FJoinType = std::move(AValue);
}

void TnuvDODefTable::SetUnknownJoinType(TnuvDODefUnknownText AValue)
{
    // The join text is taken from the unknown-text record, so FJoinType and the record always
    // agree.
    FJoinType = AValue.Text;
    FUnknownJoinType = std::move(AValue);
}

TnuvDODefTable& TnuvDODefTableList::AddTable()
{
    return Add(std::make_unique<TnuvDODefTable>());
}

TnuvDODefTable* TnuvDODefTableList::GetByAlias(std::string_view AAlias)
{
    return FirstMatch(*this, AAlias,
                      [](const TnuvDODefTable& ATable) -> const std::string& { return ATable.GetAlias(); });
}

const TnuvDODefTable* TnuvDODefTableList::GetByAlias(std::string_view AAlias) const
{
    return FirstMatch(*this, AAlias,
                      [](const TnuvDODefTable& ATable) -> const std::string& { return ATable.GetAlias(); });
}

// ---------------------------------------------------------------------------------------------------------
// Table fields

std::string TnuvDODefTableField::GetCaption() const
{
    // An empty caption falls back to the alias.
    return FCaption.empty() ? FAlias : FCaption;
}

bool TnuvDODefTableField::GetIsExpression() const
{
    // An expression that is only whitespace does not count: Trim leaves it empty.
    return !Trim(FExpression).empty();
}

// Example: table alias "K" and name "KD_Nr" give "K.KD_Nr". Without a table alias the result is
// "KD_Nr", and a field without a name (an expression field) gives an empty string.
std::string TnuvDODefTableField::GetQualifiedTblFieldName() const
{
    if (FName.empty())
        return {};
    if (FTblAlias.empty())
        return FName;
    return FTblAlias + "." + FName;
}

void TnuvDODefTableField::Assign(const TnuvDODefTableField& AOther)
{
    FTblAlias = AOther.FTblAlias;
    FName = AOther.FName;
    // Copies the other field's effective caption, so an empty caption there arrives here as that
    // field's alias.
    FCaption = AOther.GetCaption();
    FExpression = AOther.FExpression;
    FDataType = AOther.FDataType;
    FUnknownDataType = AOther.FUnknownDataType;
    FWidth = AOther.FWidth;
    FDisplayOption = AOther.FDisplayOption;
    FAlias = AOther.FAlias;
}

void TnuvDODefTableField::SetUnknownDataType(TnuvDODefUnknownText AValue)
{
    // An unknown type text is kept, and the field works as a string field. GetDataTypeText then
    // returns the kept text instead of the type's ID.
    FDataType = TnuvDODefDataType::dodtString;
    FUnknownDataType = std::move(AValue);
}

std::string_view TnuvDODefTableField::GetDataTypeText() const noexcept
{
    return FUnknownDataType.Text.empty() ? DODefDataTypeID(FDataType) : std::string_view(FUnknownDataType.Text);
}

TVariant TnuvDODefTableField::ConvertToTableFieldValue(const TVariant& AValue) const
{
    // A value without content becomes Null. Integer-coded date and time types are converted from
    // TDateTime to their integer form; every other type passes through unchanged.
    if (!VarHasValue(AValue))
        return TVariant::Null();
    if (FDataType == TnuvDODefDataType::dodtIntDate)
        return TVariant(DateToIntDate(AValue.AsDateTime()));
    if (FDataType == TnuvDODefDataType::dodtIntTime)
        return TVariant(DateToIntTime(AValue.AsDateTime()));
    return AValue;
}

TVariant TnuvDODefTableField::ConvertFromTableFieldValue(const TVariant& AValue) const
{
    if (!VarHasValue(AValue))
        return TVariant::Null();
    // Only integer-coded columns are converted back. A stored 0 reads as Null through
    // IntCodedToDateTime.
    if (FDataType != TnuvDODefDataType::dodtIntDate && FDataType != TnuvDODefDataType::dodtIntTime)
        return AValue;
    TDateTime DateTime = 0;
    return IntCodedToDateTime(VarAsInteger(AValue, 0), DateTime) ? TVariant::FromDateTime(DateTime) : TVariant::Null();
}

bool TnuvDODefTableField::IntCodedToDateTime(std::int32_t AValue, TDateTime& ADateTime) const
{
    // 0 is the "no date" / "no time" of integer-coded columns (and no valid date): it reads as empty.
    if (AValue == 0)
        return false;
    // Any value other than 0 counts as a date or time. Which decoder runs depends only on whether
    // the type is dodtIntDate.
    ADateTime = FDataType == TnuvDODefDataType::dodtIntDate ? IntDateToDate(AValue) : IntTimeToDate(AValue);
    return true;
}

TFieldType TnuvDODefTableField::GetDBFieldClass() const
{
    const TnuvDODefDataTypeTraits* Traits = FindDODefDataTypeTraits(FDataType);
    // A data type without a traits entry has no DB field class, and that is an error here.
    if (!Traits)
        throw EnuvDataObjectDefinition(nuvFormat(SDODTblFieldClassUnsupported, {FName}));
    return Traits->DBFieldClass;
}

TnuvDODefTableField& TnuvDODefTableFieldList::AddField()
{
    return Add(std::make_unique<TnuvDODefTableField>());
}

TnuvDODefTableField* TnuvDODefTableFieldList::GetByFieldAlias(std::string_view AAlias)
{
    return FirstMatch(*this, AAlias,
                      [](const TnuvDODefTableField& AField) -> const std::string& { return AField.GetAlias(); });
}

const TnuvDODefTableField* TnuvDODefTableFieldList::GetByFieldAlias(std::string_view AAlias) const
{
    return FirstMatch(*this, AAlias,
                      [](const TnuvDODefTableField& AField) -> const std::string& { return AField.GetAlias(); });
}

// ---------------------------------------------------------------------------------------------------------
// View fields

std::string_view DODefAggFuncFieldSuffix(TnuvDODefAggFunc AAggFunc) noexcept
{
    switch (AAggFunc)
    {
    case TnuvDODefAggFunc::doafCount:
        return "_Count";
    case TnuvDODefAggFunc::doafSum:
        return "_Sum";
    case TnuvDODefAggFunc::doafAvg:
        return "_Avg";
    case TnuvDODefAggFunc::doafMin:
        return "_Min";
    case TnuvDODefAggFunc::doafMax:
        return "_Max";
    case TnuvDODefAggFunc::doafNone:
        break;
    }
    return {};
}

std::int32_t DODefDefaultColumnWidth(TnuvDODefDataType ADataType, std::int32_t AWidth) noexcept
{
    const TnuvDODefDataTypeTraits* Traits = FindDODefDataTypeTraits(ADataType);
    if (!Traits)
        return 0;
    // A nonzero fixed width from the type's traits wins. Only types whose traits give 0 derive the
    // width from the field width.
    if (Traits->ColumnWidth != 0)
        return Traits->ColumnWidth;
    // A text column is as wide as its text, up to a cap; 64-bit so that a huge field width cannot overflow
    // before the cap applies.
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{3} * AWidth, MaxDefaultStringColumnWidth));
}

void TnuvDODefViewField::InitFieldAttributes(std::string_view AAlias, TnuvDODefAggFunc AAggFunc,
                                             TnuvDODefTableFieldList& ATblFieldList)
{
    // A view field always needs a table-field alias, even a count field.
    if (AAlias.empty())
        throw EnuvDataObjectDefinition(SDODViewFieldNoAlias);
    FTblField = ATblFieldList.GetByFieldAlias(AAlias);
    // Only a count aggregate may have no table field. Any other aggregate, or none, throws when
    // the alias is unknown.
    if (FTblField)
        InitFieldAttributesFromTblField(FTblField);
    else if (AAggFunc != TnuvDODefAggFunc::doafCount)
        throw EnuvDataObjectDefinition(nuvFormat(SDODViewFieldNoTblField, {AAlias}));
    FTblFieldAlias = AAlias;
    FAggFunc = AAggFunc;
    // Example: alias "Betrag" with doafSum gives the field name "Betrag_Sum"; with doafNone it
    // stays "Betrag".
    FFieldName = std::string(AAlias) + std::string(DODefAggFuncFieldSuffix(AAggFunc));
}

void TnuvDODefViewField::InitFieldAttributesFromTblField(TnuvDODefTableField* ATblField)
{
    FTblField = ATblField;
    // An already set column width is kept, so an explicit width survives relinking. A null link
    // leaves the width untouched.
    if (!FTblField || FColumnWidth != 0)
        return;
    FColumnWidth = DODefDefaultColumnWidth(FTblField->GetDataType(), FTblField->GetWidth());
}

void TnuvDODefViewField::Assign(const TnuvDODefViewField& AOther, TnuvDODefTableFieldList& ATblFieldList)
{
    FTblFieldAlias = AOther.FTblFieldAlias;
    FAggFunc = AOther.FAggFunc;
    // The width is copied before InitFieldAttributes so that relinking keeps it instead of
    // deriving a default.
    FColumnWidth = AOther.FColumnWidth;
    // Relinks to the table field of that alias in ATblFieldList, not to AOther's table field. This
    // throws like InitFieldAttributes does.
    InitFieldAttributes(FTblFieldAlias, FAggFunc, ATblFieldList);
    // Copied after InitFieldAttributes, which rebuilds the name from the alias and suffix and
    // would overwrite a differing name.
    FFieldName = AOther.FFieldName;
    FCaption = AOther.FCaption;
    // Copies the effective type, so a count field's type arrives as Integer.
    FDataType = AOther.GetDataType();
    FUnknownDataType = AOther.FUnknownDataType;
    FVisibleInList = AOther.FVisibleInList;
}

void TnuvDODefViewField::SetUnknownDataType(TnuvDODefUnknownText AValue)
{
    FDataType = TnuvDODefDataType::dodtString;
    FUnknownDataType = std::move(AValue);
}

std::string_view TnuvDODefViewField::GetTblDataTypeText() const noexcept
{
    // The text is chosen in this order: the view field's own unknown text, then the table field's
    // text, then the ID of the fallback type (Integer without a table field).
    if (!FUnknownDataType.Text.empty())
        return FUnknownDataType.Text;
    return FTblField ? FTblField->GetDataTypeText() : DODefDataTypeID(GetTblDataType());
}

TnuvDODefDataType TnuvDODefViewField::GetDataType() const noexcept
{
    // A count always yields Integer, whatever type is stored.
    return FAggFunc == TnuvDODefAggFunc::doafCount ? TnuvDODefDataType::dodtInteger : FDataType;
}

TnuvDODefDataType TnuvDODefViewField::GetTblDataType() const noexcept
{
    // A count field may have no table field; it counts rows, so Integer is its natural type.
    return FTblField ? FTblField->GetDataType() : TnuvDODefDataType::dodtInteger;
}

std::string TnuvDODefViewField::GetTblFieldCaption() const
{
    return FTblField ? FTblField->GetCaption() : FFieldName;
}

std::string TnuvDODefViewField::GetTblAlias() const
{
    return FTblField ? FTblField->GetTblAlias() : std::string();
}

std::int32_t TnuvDODefViewField::GetWidth() const noexcept
{
    return FTblField ? FTblField->GetWidth() : 0;
}

std::string TnuvDODefViewField::GetDisplayOption() const
{
    return FTblField ? FTblField->GetDisplayOption() : std::string();
}

TFieldType TnuvDODefViewField::GetFieldClass() const
{
    const TnuvDODefDataTypeTraits* Traits = FindDODefDataTypeTraits(GetDataType());
    if (!Traits)
        throw EnuvDataObjectDefinition(nuvFormat(SDODViewFieldClassUnsupported, {FFieldName}));
    return Traits->FieldClass;
}

TFieldType TnuvDODefViewField::GetTblFieldClass() const
{
    // For a count the result is ftInteger without a traits lookup. Otherwise it is the same as
    // GetFieldClass.
    return FAggFunc == TnuvDODefAggFunc::doafCount ? TFieldType::ftInteger : GetFieldClass();
}

TField& TnuvDODefViewField::AddFieldToDataset(TDataSet& ADataSet) const
{
    const TFieldType FieldClass = GetTblFieldClass();
    // The dataset field gets the class from GetTblFieldClass, so a count field becomes an integer
    // field.
    std::unique_ptr<TField> Field = CreateField(FieldClass);
    Field->SetFieldName(FFieldName);
    Field->SetDisplayLabel(FCaption);
    // Only string fields take a size: the table field's width, or 0 without a table field.
    Field->SetSize(FieldClass == TFieldType::ftString ? GetWidth() : 0);
    Field->SetVisible(FVisibleInList);
    ApplyDisplayOption(*Field, GetDisplayOption());
    return ADataSet.AddField(std::move(Field));
}

TnuvDODefViewField& TnuvDODefViewFieldList::AddField()
{
    return Add(std::make_unique<TnuvDODefViewField>());
}

TnuvDODefViewField* TnuvDODefViewFieldList::GetFieldByName(std::string_view AName)
{
    return FirstMatch(*this, AName,
                      [](const TnuvDODefViewField& AField) -> const std::string& { return AField.GetFieldName(); });
}

const TnuvDODefViewField* TnuvDODefViewFieldList::GetFieldByName(std::string_view AName) const
{
    return FirstMatch(*this, AName,
                      [](const TnuvDODefViewField& AField) -> const std::string& { return AField.GetFieldName(); });
}

// ---------------------------------------------------------------------------------------------------------
// Order-by and group-by items

void TnuvDODefViewOrderByField::InitFieldAttributes(std::string_view AName, TnuvDODefViewFieldList& AViewFieldList,
                                                    TnuvOrderByDirection ADirection)
{
    FTblFieldAlias = AName;
    FDirection = ADirection;
    FViewField = AViewFieldList.GetFieldByName(AName);
}

void TnuvDODefViewOrderByField::Assign(const TnuvDODefViewOrderByField& AOther)
{
    FTblFieldAlias = AOther.FTblFieldAlias;
    FDirection = AOther.FDirection;
}

void TnuvDODefViewGroupByField::InitFieldAttributes(std::string_view AName, TnuvDODefViewFieldList& AViewFieldList)
{
    FTblFieldAlias = AName;
    FViewField = AViewFieldList.GetFieldByName(AName);
    if (!FViewField)
        throw EnuvDataObjectDefinition(nuvFormat(SDODGroupByFieldNotInView, {AName}));
}

void TnuvDODefViewGroupByField::Assign(const TnuvDODefViewGroupByField& AOther)
{
    FTblFieldAlias = AOther.FTblFieldAlias;
}

// ---------------------------------------------------------------------------------------------------------
// Views

TnuvDODefView::TnuvDODefView()
{
    // Any change to the field list draws a new tag unless FFieldsLoading is set, so fields added
    // during loading do not touch it one by one.
    FFieldList.SetOnNotify([this](TnuvDODefViewField&, TnuvListNotification) {
        if (!FFieldsLoading)
            TouchFieldModifyTag();
    });
}

// Delegates first so the notify callback is installed, then draws the view's initial tag.
TnuvDODefView::TnuvDODefView(std::string AName) : TnuvDODefView()
{
    FName = std::move(AName);
    TouchFieldModifyTag();
}

void TnuvDODefView::TouchFieldModifyTag()
{
    // One mutex is shared by all views because DrawModifyTag's generator is shared too.
    static std::mutex Guard; // the generator is process-wide; definitions of different threads may touch it
    const std::lock_guard Lock(Guard);
    FFieldModifyTag = DrawModifyTag(FFieldModifyTag);
}

TnuvDODefViewField& TnuvDODefView::AddField(std::string_view AAlias, TnuvDODefTableFieldList& ATblFieldList,
                                            std::string_view ACaption, TnuvDODefAggFunc AAggFunc)
{
    // The field is appended before it is initialised, with the callback touching the tag on the
    // append.
    TnuvDODefViewField& Result = FFieldList.AddField();
    Result.InitFieldAttributes(AAlias, AAggFunc, ATblFieldList);
    if (!ACaption.empty())
        Result.SetCaption(std::string(ACaption));
    return Result;
}

TnuvDODefViewField& TnuvDODefView::AddField(const TnuvDODefViewField& AViewField,
                                            TnuvDODefTableFieldList& ATblFieldList)
{
    TnuvDODefViewField& Result = FFieldList.AddField();
    Result.Assign(AViewField, ATblFieldList);
    return Result;
}

TnuvDODefViewOrderByField& TnuvDODefView::AddOrderByField(std::string_view AName, TnuvOrderByDirection ADirection)
{
    TnuvDODefViewOrderByField& Result = FOrderByFieldList.AddField();
    // The view field is looked up by name. Unlike group-by, an unknown name leaves FViewField null
    // and does not throw.
    Result.InitFieldAttributes(AName, FFieldList, ADirection);
    return Result;
}

TnuvDODefViewGroupByField& TnuvDODefView::AddGroupByField(std::string_view AName)
{
    TnuvDODefViewGroupByField& Result = FGroupByFieldList.AddField();
    // Throws when the view has no field of that name.
    Result.InitFieldAttributes(AName, FFieldList);
    return Result;
}

void TnuvDODefView::CreateDatasetStructure(TDataSet& ADataSet) const
{
    // Fields and field defs are both cleared, then one field is added per view field in list
    // order.
    ADataSet.ClearFields();
    ADataSet.FieldDefs().Clear();
    for (const auto& Field : FFieldList)
        Field->AddFieldToDataset(ADataSet);
}

TnuvDODefView& TnuvDODefViewList::AddView()
{
    return Add(std::make_unique<TnuvDODefView>());
}

TnuvDODefView* TnuvDODefViewList::GetByName(std::string_view AName)
{
    // The last view of the given name wins, because views may share a name.
    return LastMatch(*this, AName, [](const TnuvDODefView& AView) -> const std::string& { return AView.GetName(); });
}

const TnuvDODefView* TnuvDODefViewList::GetByName(std::string_view AName) const
{
    return LastMatch(*this, AName, [](const TnuvDODefView& AView) -> const std::string& { return AView.GetName(); });
}

// ---------------------------------------------------------------------------------------------------------
// Filters and post parameters

int TnuvDODefFilterList::Add(std::string ACondition)
{
    // Returns the index of the filter just appended.
    TnuvDODefObjectList::Add(std::make_unique<TnuvDODefFilter>(std::move(ACondition)));
    return GetCount() - 1;
}

std::string TnuvDODefPostParameter::GetFieldName() const
{
    // Both names are empty for a parameter without a table field.
    return FTblField ? FTblField->GetAlias() : std::string();
}

std::string TnuvDODefPostParameter::GetTblFieldName() const
{
    return FTblField ? FTblField->GetName() : std::string();
}

// ---------------------------------------------------------------------------------------------------------
// The definition

void SetDODConfigFolderProvider(TnuvConfigFolderProvider AProvider)
{
    ConfigFolderProvider() = std::move(AProvider);
}

std::string GetDODConfigFolder()
{
    const TnuvConfigFolderProvider& Provider = ConfigFolderProvider();
    // With no provider set, the folder is an empty string.
    return Provider ? Provider() : std::string();
}

// The default column delimiter is a comma, a line break and two spaces of indent. The default main
// view name is "Main".
TnuvDataObjectDefinition::TnuvDataObjectDefinition() : FSQLColumnDelimiter(",\r\n  "), FMainViewName("Main")
{
    FViewList.SetOnNotify(
        [this](TnuvDODefView& AView, TnuvListNotification AAction) { OnViewListNotify(AView, AAction); });
    FFieldList.SetOnNotify(
        [this](TnuvDODefTableField& AField, TnuvListNotification AAction) { OnFieldListNotify(AField, AAction); });
    FTableList.SetOnNotify([this](TnuvDODefTable& ATable, TnuvListNotification AAction) {
        // For any notification other than an addition, table fields that point at the table are
        // unlinked.
        if (AAction == TnuvListNotification::lnAdded)
            return;
        for (const auto& Field : FFieldList)
            if (Field->GetTable() == &ATable)
                Field->SetTable(nullptr);
    });
    // The default definition path is the config folder followed by "DOD" and the path separator.
    SetDefinitionFilePath(WithTrailingSeparator(GetDODConfigFolder()) + "DOD" + PathSeparator);
}

// Reloading a definition replaces its lists, so links to removed items are dropped here rather than
// left dangling.
void TnuvDataObjectDefinition::OnViewListNotify(TnuvDODefView& AView, TnuvListNotification AAction) noexcept
{
    // Only notifications other than an addition matter, and only for the view that is currently
    // active.
    if (AAction != TnuvListNotification::lnAdded && FActiveView == &AView)
        FActiveView = nullptr;
}

void TnuvDataObjectDefinition::OnFieldListNotify(TnuvDODefTableField& AField, TnuvListNotification AAction) noexcept
{
    if (AAction == TnuvListNotification::lnAdded)
        return;
    // Runs backwards so that Delete does not shift items that are still to be checked.
    for (int I = FPostParamList.GetCount() - 1; I >= 0; --I)
        if (FPostParamList.GetItem(I).GetTblField() == &AField)
            FPostParamList.Delete(I);
    for (const auto& View : FViewList)
        for (const auto& ViewField : View->GetFieldList())
            if (ViewField->GetTblField() == &AField)
                ViewField->InitFieldAttributesFromTblField(nullptr);
}

int TnuvDataObjectDefinition::AddTable()
{
    FTableList.AddTable();
    // Returns the index of the table just appended.
    return GetTableCount() - 1;
}

int TnuvDataObjectDefinition::AddField()
{
    FFieldList.AddField();
    return GetFieldCount() - 1;
}

TnuvDODefTableField* TnuvDataObjectDefinition::GetFieldByName(std::string_view AFieldAlias)
{
    // Forwards to the const overload. Casting the const away is valid because *this is not const
    // here.
    return const_cast<TnuvDODefTableField*>(std::as_const(*this).GetFieldByName(AFieldAlias));
}

const TnuvDODefTableField* TnuvDataObjectDefinition::GetFieldByName(std::string_view AFieldAlias) const
{
    // An empty alias is an error, not a miss that returns null.
    if (AFieldAlias.empty())
        throw EnuvDataObjectDefinition(nuvFormat(SDODFieldByNameEmpty, {FDOClassName}));
    return FFieldList.GetByFieldAlias(AFieldAlias);
}

TnuvDODefView* TnuvDataObjectDefinition::GetViewByName(std::string_view AName)
{
    return FViewList.GetByName(AName);
}

const TnuvDODefView* TnuvDataObjectDefinition::GetViewByName(std::string_view AName) const
{
    return FViewList.GetByName(AName);
}

int TnuvDataObjectDefinition::AddView(std::string_view AName, bool AActivate)
{
    // A view of an existing name is added anyway. GetViewByName then finds the newer one.
    TnuvDODefView& View = FViewList.Add(std::make_unique<TnuvDODefView>(std::string(AName)));
    if (AActivate)
        FActiveView = &View;
    return GetViewCount() - 1;
}

void TnuvDataObjectDefinition::SelectActiveView(std::string_view AName)
{
    TnuvDODefView* View = GetViewByName(AName);
    // Only an existing view can become active. The active view stays unchanged when the name is
    // not found.
    if (!View)
        throw EnuvDataObjectDefinition(this, nuvFormat(SDODActiveViewNotFound, {AName, FDOClassName}));
    FActiveView = View;
}

TnuvDODefView& TnuvDataObjectDefinition::RequireActiveView()
{
    // Every AddView* method of the definition goes through here, so each needs an active view.
    if (!FActiveView)
        throw EnuvDataObjectDefinition(this, nuvFormat(SDODNoActiveView, {FDOClassName}));
    return *FActiveView;
}

TnuvDODefViewField& TnuvDataObjectDefinition::AddViewField(std::string_view AFieldAlias, std::string_view ACaption,
                                                           TnuvDODefAggFunc AAggFunc)
{
    return RequireActiveView().AddField(AFieldAlias, FFieldList, ACaption, AAggFunc);
}

TnuvDODefViewField& TnuvDataObjectDefinition::AddViewField(const TnuvDODefViewField& AViewField)
{
    return RequireActiveView().AddField(AViewField, FFieldList);
}

TnuvDODefViewOrderByField& TnuvDataObjectDefinition::AddViewOrderByField(std::string_view AName,
                                                                         TnuvOrderByDirection ADirection)
{
    return RequireActiveView().AddOrderByField(AName, ADirection);
}

TnuvDODefViewGroupByField& TnuvDataObjectDefinition::AddViewGroupByField(std::string_view AName)
{
    TnuvDODefView& View = RequireActiveView();
    // When the active view lacks a field of that name, a plain one is added with no caption and no
    // aggregate, so the lookup in AddGroupByField succeeds.
    if (!View.GetFieldByName(AName))
        AddViewField(AName, {}, TnuvDODefAggFunc::doafNone);
    return View.AddGroupByField(AName);
}

void TnuvDataObjectDefinition::AddPostParam(std::string_view AFieldAlias, TVariant AValue)
{
    if (AFieldAlias.empty())
        throw EnuvDataObjectDefinition(nuvFormat(SDODPostParamEmptyName, {FDOClassName}));
    TnuvDODefTableField* Field = GetFieldByName(AFieldAlias);
    if (!Field)
        throw EnuvDataObjectDefinition(nuvFormat(SDODPostParamFieldUnknown, {FDOClassName, AFieldAlias}));
    // Only fields of the main table can be posted, compared by SameText. A field without a table
    // alias passes only while the main table alias is empty too.
    if (!SameText(Field->GetTblAlias(), FMainTableAlias))
        throw EnuvDataObjectDefinition(
            nuvFormat(SDODPostParamNotMainTable, {FDOClassName, AFieldAlias, Field->GetTblAlias(), FMainTableAlias}));
    // The parameter points at the table field. OnFieldListNotify deletes it when that field leaves
    // the list.
    FPostParamList.Add(std::make_unique<TnuvDODefPostParameter>(Field, std::move(AValue)));
}

void TnuvDataObjectDefinition::SetDefinitionFilePath(std::string_view APath)
{
    // The path is stored with a trailing separator, so file names can be appended directly.
    FDefinitionFilePath = WithTrailingSeparator(APath);
}

} // namespace nuv
