#pragma once

#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvVariant.h"
#include "xml/nuvXMLElementCopy.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

class TnuvXMLNode;
class TDataSet;
class TField;

class TnuvDODefTable;
class TnuvDODefTableField;
class TnuvDODefView;
class TnuvDODefViewField;
class TnuvDODefViewFieldList;
class TnuvDODefTableFieldList;

/// What happened to an item of an owning list.
enum class TnuvListNotification : std::uint8_t
{
    lnAdded,
    lnExtracted,
    lnDeleted
};

/// An ordered list that owns its items. Deleting or clearing frees the items; an index outside
/// 0..count-1 raises EListError. An optional handler hears of every item added, extracted or deleted
/// (before a deleted item is freed).
template <class T> class TnuvDODefObjectList
{
  public:
    using TItem = T;
    using TOnNotify = std::function<void(T& AItem, TnuvListNotification AAction)>;

    TnuvDODefObjectList() = default;
    TnuvDODefObjectList(const TnuvDODefObjectList&) = delete;
    TnuvDODefObjectList& operator=(const TnuvDODefObjectList&) = delete;

    int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
    T& GetItem(int AIndex)
    {
        CheckIndex(AIndex, GetCount());
        return *FItems[static_cast<std::size_t>(AIndex)];
    }
    const T& GetItem(int AIndex) const
    {
        CheckIndex(AIndex, GetCount());
        return *FItems[static_cast<std::size_t>(AIndex)];
    }
    /// Appends AItem (must not be null) and returns it; the list takes ownership.
    T& Add(std::unique_ptr<T> AItem) { return Insert(GetCount(), std::move(AItem)); }
    /// Inserts AItem (must not be null) before position AIndex (0..count); the list takes ownership.
    T& Insert(int AIndex, std::unique_ptr<T> AItem)
    {
        CheckIndex(AIndex, GetCount() + 1);
        CheckItem(AItem.get());
        T& Result = *AItem;
        FItems.insert(FItems.begin() + AIndex, std::move(AItem));
        Notify(Result, TnuvListNotification::lnAdded);
        return Result;
    }
    /// Removes and frees the item at AIndex.
    void Delete(int AIndex)
    {
        std::unique_ptr<T> Item = Take(AIndex);
        Notify(*Item, TnuvListNotification::lnDeleted);
    }
    /// Removes and frees AItem; false when the list does not hold it.
    bool Remove(const T* AItem)
    {
        const int Index = IndexOf(AItem);
        if (Index < 0)
            return false;
        Delete(Index);
        return true;
    }
    /// Removes the item at AIndex without freeing it and hands it to the caller.
    std::unique_ptr<T> Extract(int AIndex)
    {
        std::unique_ptr<T> Item = Take(AIndex);
        Notify(*Item, TnuvListNotification::lnExtracted);
        return Item;
    }
    /// Moves every item of ASource to the end of this list, keeping their order and addresses. ASource
    /// hears of each item as extracted (last first), then this list of each as added (in order), as with
    /// Extract and Add one by one.
    void TakeAllFrom(TnuvDODefObjectList& ASource)
    {
        for (auto Item = ASource.FItems.rbegin(); Item != ASource.FItems.rend(); ++Item)
            ASource.Notify(**Item, TnuvListNotification::lnExtracted);
        const std::size_t First = FItems.size();
        FItems.reserve(First + ASource.FItems.size());
        std::move(ASource.FItems.begin(), ASource.FItems.end(), std::back_inserter(FItems));
        ASource.FItems.clear();
        for (std::size_t I = First; I < FItems.size(); ++I)
            Notify(*FItems[I], TnuvListNotification::lnAdded);
    }
    /// Frees all items, last first.
    void Clear()
    {
        while (!FItems.empty())
            Delete(GetCount() - 1);
    }
    /// Position of AItem, or -1.
    int IndexOf(const T* AItem) const noexcept
    {
        for (std::size_t I = 0; I < FItems.size(); ++I)
            if (FItems[I].get() == AItem)
                return static_cast<int>(I);
        return -1;
    }
    /// Moves the item at ACurIndex to ANewIndex; ownership and notifications are unaffected.
    void Move(int ACurIndex, int ANewIndex)
    {
        CheckIndex(ACurIndex, GetCount());
        CheckIndex(ANewIndex, GetCount());
        std::unique_ptr<T> Item = std::move(FItems[static_cast<std::size_t>(ACurIndex)]);
        FItems.erase(FItems.begin() + ACurIndex);
        FItems.insert(FItems.begin() + ANewIndex, std::move(Item));
    }
    void SetOnNotify(TOnNotify AHandler) { FOnNotify = std::move(AHandler); }

    auto begin() const noexcept { return FItems.begin(); }
    auto end() const noexcept { return FItems.end(); }

  private:
    static void CheckIndex(int AIndex, int ALimit);
    static void CheckItem(const void* AItem);
    std::unique_ptr<T> Take(int AIndex)
    {
        CheckIndex(AIndex, GetCount());
        std::unique_ptr<T> Item = std::move(FItems[static_cast<std::size_t>(AIndex)]);
        FItems.erase(FItems.begin() + AIndex);
        return Item;
    }
    void Notify(T& AItem, TnuvListNotification AAction)
    {
        if (FOnNotify)
            FOnNotify(AItem, AAction);
    }

    std::vector<std::unique_ptr<T>> FItems;
    TOnNotify FOnNotify;
};

/// Raises EListError for a null item.
void DODCheckListItem(const void* AItem);

template <class T> void TnuvDODefObjectList<T>::CheckIndex(int AIndex, int ALimit)
{
    CheckListIndex(AIndex, ALimit);
}

template <class T> void TnuvDODefObjectList<T>::CheckItem(const void* AItem)
{
    DODCheckListItem(AItem);
}

/// Where a text stands in the file a definition was loaded from: line and column (in characters), both from
/// 1; 0 when not known (the item was not read from a file, or its text changed since).
struct TnuvDODefTextPosition
{
    std::int32_t Line = 0;
    std::int32_t Column = 0;
    bool IsKnown() const noexcept { return Line > 0; }
};

/// A text of a definition file that names no member of its enumeration (a DataType "Geld"), kept as
/// written so that saving writes it back unchanged, with its place in the file. Empty Text: the item's
/// text is a known one.
struct TnuvDODefUnknownText
{
    std::string Text;
    TnuvDODefTextPosition Position;
};

// ---------------------------------------------------------------------------------------------------------
// Tables

/// One database table of a definition: the FROM table (first in the list) or a joined table.
class TnuvDODefTable
{
  public:
    /// Copies name, alias, field prefix, join type (an unknown text too), join condition and description.
    void Assign(const TnuvDODefTable& AOther);

    const std::string& GetName() const noexcept { return FName; }
    void SetName(std::string AValue) { FName = std::move(AValue); }
    /// The alias used in SQL and as look-up key.
    const std::string& GetAlias() const noexcept { return FAlias; }
    void SetAlias(std::string AValue) { FAlias = std::move(AValue); }
    /// Prefix of default field aliases.
    const std::string& GetFieldPrefix() const noexcept { return FFieldPrefix; }
    void SetFieldPrefix(std::string AValue) { FFieldPrefix = std::move(AValue); }
    /// The join as text, normally one of TableJoinTypeArray; copied verbatim into select texts.
    const std::string& GetJoinType() const noexcept { return FJoinType; }
    /// Another text than the current one also forgets that the current one was unknown in the file.
    void SetJoinType(std::string AValue);
    /// The JoinType text of the file when it is none of TableJoinTypeArray: kept as the join text, and SQL
    /// generation refuses it while it is; empty Text otherwise.
    const TnuvDODefUnknownText& GetUnknownJoinType() const noexcept { return FUnknownJoinType; }
    /// Keeps AValue as the join text, known to be none of TableJoinTypeArray.
    void SetUnknownJoinType(TnuvDODefUnknownText AValue);
    /// SQL condition written after "on".
    const std::string& GetJoinCondition() const noexcept { return FJoinCondition; }
    void SetJoinCondition(std::string AValue) { FJoinCondition = std::move(AValue); }
    const std::string& GetDescription() const noexcept { return FDescription; }
    void SetDescription(std::string AValue) { FDescription = std::move(AValue); }

    /// Reads the table's attributes from its "Table" element .
    void LoadFromXMLNode(TnuvXMLNode ANode);
    template <class TElement> void LoadFromElement(TElement& AElement);
    /// Writes the table's attributes into its "Table" element, already created by the caller.
    void SaveToXMLNode(TnuvXMLNode ANode) const;

  private:
    std::string FName;
    std::string FAlias;
    std::string FFieldPrefix;
    std::string FJoinType;
    TnuvDODefUnknownText FUnknownJoinType;
    std::string FJoinCondition;
    std::string FDescription;
};

class TnuvDODefTableList : public TnuvDODefObjectList<TnuvDODefTable>
{
  public:
    /// Appends an empty table and returns it.
    TnuvDODefTable& AddTable();
    /// The first table whose alias matches (ASCII case-insensitively), or nullptr.
    TnuvDODefTable* GetByAlias(std::string_view AAlias);
    const TnuvDODefTable* GetByAlias(std::string_view AAlias) const;

    /// Clears the list, then adds and loads one table per "Table" child of the "Tables" element.
    void LoadFromXMLNode(TnuvXMLNode ANode);
    /// As LoadFromXMLNode from an element of either reader of the file format: a node of a parsed document,
    /// or a TnuvXMLReader at the element's start. The lists and items below have the same pair; the
    /// templates are defined and used with the file format code only.
    template <class TElement> void LoadFromElement(TElement& AElement);
};

// ---------------------------------------------------------------------------------------------------------
// Table fields

/// A field of a table: a column of one of the definition's tables, or a free SQL expression.
class TnuvDODefTableField
{
  public:
    /// The caption, or the alias when the caption is empty.
    std::string GetCaption() const;
    /// True when the expression, with blanks and control characters trimmed at both ends, is not empty.
    bool GetIsExpression() const;
    /// "alias.name", the name alone without table alias, empty without name.
    std::string GetQualifiedTblFieldName() const;
    /// Copies table alias, name, caption (as AOther.GetCaption()), expression, data type (an unknown text
    /// too), width, display option and alias; not the table link.
    void Assign(const TnuvDODefTableField& AOther);

    /// Program value to stored value: Null for an empty or Null value; the yyyymmdd integer for IntDate,
    /// the hhnnss integer for IntTime; otherwise unchanged.
    TVariant ConvertToTableFieldValue(const TVariant& AValue) const;
    /// Stored value to program value: Null for an empty or Null value, and for the 0 that stands for "no
    /// date" or "no time" in IntDate and IntTime; the date-time of any other integer for IntDate and
    /// IntTime; otherwise unchanged.
    TVariant ConvertFromTableFieldValue(const TVariant& AValue) const;
    /// ConvertFromTableFieldValue of the whole number AValue for an IntDate or IntTime field, without a
    /// variant: false for the 0 that stands for "no date" or "no time", else true with the date-time in
    /// ADateTime.
    bool IntCodedToDateTime(std::int32_t AValue, TDateTime& ADateTime) const;
    /// The field type of the database column: ftInteger also for IntDate and IntTime. A data type outside
    /// the enumeration raises EnuvDataObjectDefinition.
    TFieldType GetDBFieldClass() const;

    /// The table whose alias is the table alias; set by loading, not by the add operations. Borrowed.
    TnuvDODefTable* GetTable() const noexcept { return FTable; }
    void SetTable(TnuvDODefTable* AValue) noexcept { FTable = AValue; }
    const std::string& GetTblAlias() const noexcept { return FTblAlias; }
    void SetTblAlias(std::string AValue) { FTblAlias = std::move(AValue); }
    /// Column name; empty for a pure expression field.
    const std::string& GetName() const noexcept { return FName; }
    void SetName(std::string AValue) { FName = std::move(AValue); }
    /// The key by which views, filters, post parameters and the PK name refer to the field.
    const std::string& GetAlias() const noexcept { return FAlias; }
    void SetAlias(std::string AValue) { FAlias = std::move(AValue); }
    const std::string& GetExpression() const noexcept { return FExpression; }
    void SetExpression(std::string AValue) { FExpression = std::move(AValue); }
    /// The caption as stored (see GetCaption for the shown one).
    const std::string& GetStoredCaption() const noexcept { return FCaption; }
    void SetCaption(std::string AValue) { FCaption = std::move(AValue); }
    /// Display format of numeric and date/time fields; "true text;false text" for booleans.
    const std::string& GetDisplayOption() const noexcept { return FDisplayOption; }
    void SetDisplayOption(std::string AValue) { FDisplayOption = std::move(AValue); }
    /// Length of string fields.
    std::int32_t GetWidth() const noexcept { return FWidth; }
    void SetWidth(std::int32_t AValue) noexcept { FWidth = AValue; }
    /// String while the file's DataType text names no data type (GetUnknownDataType).
    TnuvDODefDataType GetDataType() const noexcept { return FDataType; }
    /// Sets a known data type; an unknown text read from the file is forgotten.
    void SetDataType(TnuvDODefDataType AValue) noexcept
    {
        FDataType = AValue;
        FUnknownDataType = {};
    }
    /// The DataType text of the file when it names no data type; empty Text otherwise.
    const TnuvDODefUnknownText& GetUnknownDataType() const noexcept { return FUnknownDataType; }
    /// Keeps AValue as the data type text; the data type reads as String meanwhile.
    void SetUnknownDataType(TnuvDODefUnknownText AValue);
    /// The DataType text saving writes: the unknown text as read, else the data type's ID.
    std::string_view GetDataTypeText() const noexcept;

    /// Reads the field from its "Field" element and links its table in ATableList (first alias match).
    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableList& ATableList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefTableList& ATableList);
    /// Writes the field's attributes into its "Field" element, already created by the caller.
    void SaveToXMLNode(TnuvXMLNode ANode) const;

  private:
    TnuvDODefTable* FTable = nullptr;
    std::string FTblAlias;
    std::string FName;
    std::string FAlias;
    std::string FExpression;
    std::string FCaption;
    std::string FDisplayOption;
    std::int32_t FWidth = 0;
    TnuvDODefDataType FDataType = TnuvDODefDataType::dodtString;
    TnuvDODefUnknownText FUnknownDataType;
};

class TnuvDODefTableFieldList : public TnuvDODefObjectList<TnuvDODefTableField>
{
  public:
    /// Appends an empty table field and returns it.
    TnuvDODefTableField& AddField();
    /// The first field whose alias matches (ASCII case-insensitively), or nullptr.
    TnuvDODefTableField* GetByFieldAlias(std::string_view AAlias);
    const TnuvDODefTableField* GetByFieldAlias(std::string_view AAlias) const;

    /// Clears the list, then adds and loads one table field per "Field" child of the root's "Fields".
    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableList& ATableList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefTableList& ATableList);
};

// ---------------------------------------------------------------------------------------------------------
// View fields

/// A column of a view: a table field, optionally under an aggregate.
class TnuvDODefViewField
{
  public:
    /// Links the table field AAlias of ATblFieldList, sets the table field alias, the aggregate and the
    /// field name (alias plus aggregate suffix) and applies the default column width. Raises
    /// EnuvDataObjectDefinition for an empty alias, and for an unknown alias unless the aggregate is count.
    /// Caption, data type and visibility stay as they are.
    void InitFieldAttributes(std::string_view AAlias, TnuvDODefAggFunc AAggFunc,
                             TnuvDODefTableFieldList& ATblFieldList);
    /// Links ATblField (may be null) and, while the column width is 0, sets the default width of its type.
    void InitFieldAttributesFromTblField(TnuvDODefTableField* ATblField);
    /// Copies AOther, linking the table field of the same alias in ATblFieldList (the target definition);
    /// keeps AOther's field name, caption, data type, visibility and column width.
    void Assign(const TnuvDODefViewField& AOther, TnuvDODefTableFieldList& ATblFieldList);

    /// dodtInteger for a count field, else the view field's own data type.
    TnuvDODefDataType GetDataType() const noexcept;
    /// The linked table field's data type; dodtInteger without table field (a count field).
    TnuvDODefDataType GetTblDataType() const noexcept;
    /// The linked table field's caption; the field name without table field.
    std::string GetTblFieldCaption() const;
    /// The linked table field's table alias; empty without table field.
    std::string GetTblAlias() const;
    /// The linked table field's width; 0 without table field.
    std::int32_t GetWidth() const noexcept;
    /// The linked table field's display option; empty without table field.
    std::string GetDisplayOption() const;

    /// The field type whose class holds the view field in a dataset (ftDate for IntDate and Date, ...).
    /// A data type outside the enumeration raises EnuvDataObjectDefinition.
    TFieldType GetFieldClass() const;
    /// ftInteger for a count field, else GetFieldClass().
    TFieldType GetTblFieldClass() const;
    /// Creates the dataset field for this view field (name, label, size, visibility, display format or
    /// display values) and adds it to ADataSet, which must be closed and owns the field.
    TField& AddFieldToDataset(TDataSet& ADataSet) const;

    /// The linked table field, or nullptr (a count field over an unknown alias). Borrowed.
    TnuvDODefTableField* GetTblField() const noexcept { return FTblField; }
    const std::string& GetTblFieldAlias() const noexcept { return FTblFieldAlias; }
    /// Column alias in select texts and dataset field name; look-up key within the view.
    const std::string& GetFieldName() const noexcept { return FFieldName; }
    void SetFieldName(std::string AValue) { FFieldName = std::move(AValue); }
    const std::string& GetCaption() const noexcept { return FCaption; }
    void SetCaption(std::string AValue) { FCaption = std::move(AValue); }
    /// The data type as stored (see GetDataType for the effective one).
    TnuvDODefDataType GetStoredDataType() const noexcept { return FDataType; }
    /// Sets a known data type; an unknown text read from the file is forgotten.
    void SetDataType(TnuvDODefDataType AValue) noexcept
    {
        FDataType = AValue;
        FUnknownDataType = {};
    }
    /// The view field's own DataType text of the file when it names no data type; empty Text otherwise.
    const TnuvDODefUnknownText& GetUnknownDataType() const noexcept { return FUnknownDataType; }
    /// Keeps AValue as the data type text; the data type reads as String meanwhile.
    void SetUnknownDataType(TnuvDODefUnknownText AValue);
    /// The DataType text saving writes: the view field's own unknown text, else the linked table field's
    /// (GetTblDataType, or its unknown text).
    std::string_view GetTblDataTypeText() const noexcept;
    TnuvDODefAggFunc GetAggFunc() const noexcept { return FAggFunc; }
    /// Display width in list forms; 0 means not set.
    std::int32_t GetColumnWidth() const noexcept { return FColumnWidth; }
    void SetColumnWidth(std::int32_t AValue) noexcept { FColumnWidth = AValue; }
    bool GetVisibleInList() const noexcept { return FVisibleInList; }
    void SetVisibleInList(bool AValue) noexcept { FVisibleInList = AValue; }

    /// The column expression, aggregate included; raises EnuvDataObjectDefinition when it is empty.
    std::string GetSQLExpressionText() const;
    /// The column expression, " as ", the field name.
    std::string GetSQLColumnText() const;

    /// Reads the view field from its "Field" element and links its table field in ATblFieldList.
    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableFieldList& ATblFieldList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefTableFieldList& ATblFieldList);
    /// Writes the view field's attributes into its "Field" element, already created by the caller.
    void SaveToXMLNode(TnuvXMLNode ANode) const;

  private:
    TnuvDODefTableField* FTblField = nullptr;
    std::string FTblFieldAlias;
    std::string FFieldName;
    std::string FCaption;
    TnuvDODefDataType FDataType = TnuvDODefDataType::dodtString;
    TnuvDODefUnknownText FUnknownDataType;
    TnuvDODefAggFunc FAggFunc = TnuvDODefAggFunc::doafNone;
    std::int32_t FColumnWidth = 0;
    bool FVisibleInList = false;
};

/// The suffix an aggregate adds to a view field's name ("_Count", "_Sum", ...; empty for doafNone).
std::string_view DODefAggFuncFieldSuffix(TnuvDODefAggFunc AAggFunc) noexcept;
/// The default list column width for a table field of type ADataType and width AWidth.
std::int32_t DODefDefaultColumnWidth(TnuvDODefDataType ADataType, std::int32_t AWidth) noexcept;

class TnuvDODefViewFieldList : public TnuvDODefObjectList<TnuvDODefViewField>
{
  public:
    /// Appends an empty view field and returns it.
    TnuvDODefViewField& AddField();
    /// The first view field whose name matches (ASCII case-insensitively), or nullptr.
    TnuvDODefViewField* GetFieldByName(std::string_view AName);
    const TnuvDODefViewField* GetFieldByName(std::string_view AName) const;

    /// Appends one view field per "Field" child of a view's "Fields" element (no clearing).
    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableFieldList& ATblFieldList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefTableFieldList& ATblFieldList);
    /// Creates one "Field" child of AParent per view field, in list order, and saves the field into it.
    void SaveToXMLNode(TnuvXMLNode AParent) const;
};

// ---------------------------------------------------------------------------------------------------------
// Order-by and group-by items

/// Common base of order-by and group-by items: both name a view field by its field name.
class TnuvDODefFieldCommon
{
  public:
    virtual ~TnuvDODefFieldCommon() = default;

    /// The name of the view field the item refers to.
    const std::string& GetTblFieldAlias() const noexcept { return FTblFieldAlias; }
    /// The linked view field, or nullptr. Borrowed.
    TnuvDODefViewField* GetViewField() const noexcept { return FViewField; }

  protected:
    std::string FTblFieldAlias;
    TnuvDODefViewField* FViewField = nullptr;
};

class TnuvDODefViewOrderByField : public TnuvDODefFieldCommon
{
  public:
    /// Stores name and direction and links the view field of that name, or none; never fails.
    void InitFieldAttributes(std::string_view AName, TnuvDODefViewFieldList& AViewFieldList,
                             TnuvOrderByDirection ADirection);
    /// Copies name and direction only.
    void Assign(const TnuvDODefViewOrderByField& AOther);
    TnuvOrderByDirection GetDirection() const noexcept { return FDirection; }

    /// The sort expression with " asc" or " desc".
    std::string GetSQLText() const;

    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefViewFieldList& AViewFieldList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefViewFieldList& AViewFieldList);
    void SaveToXMLNode(TnuvXMLNode ANode) const;

  private:
    TnuvOrderByDirection FDirection = TnuvOrderByDirection::obdAscending;
};

class TnuvDODefViewGroupByField : public TnuvDODefFieldCommon
{
  public:
    /// Stores the name and links the view field of that name; raises EnuvDataObjectDefinition when the
    /// list has none (the name stays stored).
    void InitFieldAttributes(std::string_view AName, TnuvDODefViewFieldList& AViewFieldList);
    /// Copies the name only.
    void Assign(const TnuvDODefViewGroupByField& AOther);

    /// The linked view field's column expression.
    std::string GetSQLText() const;

    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefViewFieldList& AViewFieldList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefViewFieldList& AViewFieldList);
    void SaveToXMLNode(TnuvXMLNode ANode) const;
};

/// Owning list of order-by or group-by items. The item class is the template argument, which takes the
/// place of a virtual constructor; FFieldNodeName is the element name of one item in a file.
/// LoadFromXMLNode and SaveToXMLNode live with the file format code, which instantiates them explicitly
/// for TnuvDODefViewOrderByField and TnuvDODefViewGroupByField.
template <class T> class TnuvDODefFieldListCommon : public TnuvDODefObjectList<T>
{
  public:
    /// Appends a new item and returns it.
    T& AddField() { return this->Add(std::make_unique<T>()); }
    const std::string& GetFieldNodeName() const noexcept { return FFieldNodeName; }

    /// Appends one item per child whose name equals the field node name ASCII case-insensitively and
    /// loads it (no clearing).
    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefViewFieldList& AViewFieldList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefViewFieldList& AViewFieldList);
    /// Creates one "Field" child of AParent per item, in list order, and saves the item into it.
    void SaveToXMLNode(TnuvXMLNode AParent) const;

  private:
    std::string FFieldNodeName = "Field";
};

using TnuvDODefViewOrderByFieldList = TnuvDODefFieldListCommon<TnuvDODefViewOrderByField>;
using TnuvDODefViewGroupByFieldList = TnuvDODefFieldListCommon<TnuvDODefViewGroupByField>;

// ---------------------------------------------------------------------------------------------------------
// Views

/// A named field selection with aggregates, grouping and sorting.
class TnuvDODefView
{
  public:
    /// An unnamed view with modify tag 0.
    TnuvDODefView();
    /// A view named AName, with a freshly drawn modify tag.
    explicit TnuvDODefView(std::string AName);
    // The field list's change handler refers to this view, so a view never moves.
    TnuvDODefView(const TnuvDODefView&) = delete;
    TnuvDODefView& operator=(const TnuvDODefView&) = delete;

    const std::string& GetName() const noexcept { return FName; }
    void SetName(std::string AValue) { FName = std::move(AValue); }
    const std::string& GetDescription() const noexcept { return FDescription; }
    void SetDescription(std::string AValue) { FDescription = std::move(AValue); }
    /// The key field chosen in the editor; stored and copied only.
    const std::string& GetViewPKName() const noexcept { return FViewPKName; }
    void SetViewPKName(std::string AValue) { FViewPKName = std::move(AValue); }

    /// Changes whenever a view field is added, deleted or extracted; data objects compare it to know when
    /// their field bindings are stale.
    std::uint32_t GetFieldModifyTag() const noexcept { return FFieldModifyTag; }
    /// Draws a new modify tag in 0..2147483646 that differs from the current one.
    void TouchFieldModifyTag();

    int GetFieldCount() const noexcept { return FFieldList.GetCount(); }
    TnuvDODefViewField& GetField(int AIndex) { return FFieldList.GetItem(AIndex); }
    const TnuvDODefViewField& GetField(int AIndex) const { return FFieldList.GetItem(AIndex); }
    /// The first view field whose name matches (ASCII case-insensitively), or nullptr.
    TnuvDODefViewField* GetFieldByName(std::string_view AName) { return FFieldList.GetFieldByName(AName); }
    const TnuvDODefViewField* GetFieldByName(std::string_view AName) const { return FFieldList.GetFieldByName(AName); }
    int GetOrderByFieldCount() const noexcept { return FOrderByFieldList.GetCount(); }
    TnuvDODefViewOrderByField& GetOrderByField(int AIndex) { return FOrderByFieldList.GetItem(AIndex); }
    const TnuvDODefViewOrderByField& GetOrderByField(int AIndex) const { return FOrderByFieldList.GetItem(AIndex); }
    int GetGroupByFieldCount() const noexcept { return FGroupByFieldList.GetCount(); }
    TnuvDODefViewGroupByField& GetGroupByField(int AIndex) { return FGroupByFieldList.GetItem(AIndex); }
    const TnuvDODefViewGroupByField& GetGroupByField(int AIndex) const { return FGroupByFieldList.GetItem(AIndex); }

    TnuvDODefViewFieldList& GetFieldList() noexcept { return FFieldList; }
    const TnuvDODefViewFieldList& GetFieldList() const noexcept { return FFieldList; }
    TnuvDODefViewOrderByFieldList& GetOrderByFieldList() noexcept { return FOrderByFieldList; }
    const TnuvDODefViewOrderByFieldList& GetOrderByFieldList() const noexcept { return FOrderByFieldList; }
    TnuvDODefViewGroupByFieldList& GetGroupByFieldList() noexcept { return FGroupByFieldList; }
    const TnuvDODefViewGroupByFieldList& GetGroupByFieldList() const noexcept { return FGroupByFieldList; }

    /// Appends a view field over the table field AAlias (see TnuvDODefViewField::InitFieldAttributes);
    /// sets the caption only when ACaption is not empty.
    TnuvDODefViewField& AddField(std::string_view AAlias, TnuvDODefTableFieldList& ATblFieldList,
                                 std::string_view ACaption, TnuvDODefAggFunc AAggFunc);
    /// Appends a copy of AViewField, linked to ATblFieldList.
    TnuvDODefViewField& AddField(const TnuvDODefViewField& AViewField, TnuvDODefTableFieldList& ATblFieldList);
    /// Appends an order-by item for the view field AName (which need not exist).
    TnuvDODefViewOrderByField& AddOrderByField(std::string_view AName, TnuvOrderByDirection ADirection);
    /// Appends a group-by item for the view field AName. When the view has no such field this raises
    /// EnuvDataObjectDefinition and the item stays in the list without view field.
    TnuvDODefViewGroupByField& AddGroupByField(std::string_view AName);
    /// Clears the fields and field definitions of ADataSet (closed) and adds one field per view field.
    void CreateDatasetStructure(TDataSet& ADataSet) const;

    /// Reads the view from its "View" element: name, description, key name and its child lists.
    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableFieldList& ATblFieldList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefTableFieldList& ATblFieldList);
    /// Writes the view's attributes and non-empty child lists into its "View" element.
    void SaveToXMLNode(TnuvXMLNode ANode) const;

  private:
    TnuvDODefViewFieldList FFieldList;
    TnuvDODefViewGroupByFieldList FGroupByFieldList;
    TnuvDODefViewOrderByFieldList FOrderByFieldList;
    std::string FName;
    std::string FDescription;
    std::uint32_t FFieldModifyTag = 0;
    std::string FViewPKName;
    bool FFieldsLoading = false; // while set, added fields draw no modify tag each: loading draws one at the end
};

class TnuvDODefViewList : public TnuvDODefObjectList<TnuvDODefView>
{
  public:
    /// Appends an unnamed view and returns it.
    TnuvDODefView& AddView();
    /// The LAST view whose name matches (ASCII case-insensitively), or nullptr.
    TnuvDODefView* GetByName(std::string_view AName);
    const TnuvDODefView* GetByName(std::string_view AName) const;

    /// Clears the list, then adds and loads one view per "View" child of the "Views" element.
    void LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableFieldList& ATblFieldList);
    template <class TElement> void LoadFromElement(TElement& AElement, TnuvDODefTableFieldList& ATblFieldList);
};

// ---------------------------------------------------------------------------------------------------------
// Filters and post parameters (working state of a data object, never stored)

class TnuvDODefFilter
{
  public:
    explicit TnuvDODefFilter(std::string AFilter) : FFilter(std::move(AFilter)) {}
    /// One SQL condition, verbatim.
    const std::string& GetFilter() const noexcept { return FFilter; }

  private:
    std::string FFilter;
};

class TnuvDODefFilterList : public TnuvDODefObjectList<TnuvDODefFilter>
{
  public:
    /// Appends ACondition verbatim and returns its index.
    int Add(std::string ACondition);
};

/// A value for the next insert or update: a main-table field and its value rendered as SQL literal text.
class TnuvDODefPostParameter
{
  public:
    TnuvDODefPostParameter(TnuvDODefTableField* ATblField, TVariant AValue)
        : FTblField(ATblField), FValue(std::move(AValue))
    {
    }
    /// The table field's alias.
    std::string GetFieldName() const;
    /// The table field's column name.
    std::string GetTblFieldName() const;
    TnuvDODefTableField* GetTblField() const noexcept { return FTblField; }
    const TVariant& GetValue() const noexcept { return FValue; }

  private:
    TnuvDODefTableField* FTblField = nullptr;
    TVariant FValue;
};

class TnuvDODefPostParameterList : public TnuvDODefObjectList<TnuvDODefPostParameter>
{
};

// ---------------------------------------------------------------------------------------------------------
// The definition

/// Returns the application's configuration folder. Filled in by the application service provider.
using TnuvConfigFolderProvider = std::function<std::string()>;
/// Sets the process-wide source of the configuration folder that new definitions derive their definition
/// folder from (configuration folder + "/" when missing + "DOD/"). Until one is set the folder is empty,
/// so new definitions use "DOD/".
void SetDODConfigFolderProvider(TnuvConfigFolderProvider AProvider);
/// The configuration folder as the provider reports it; empty without provider.
std::string GetDODConfigFolder();

/// A node of a definition file that the definition does not hold, kept so that saving writes it back in its
/// place: a comment, or an element the format does not know with everything inside it. It is written before
/// the element with the key Anchor ("Fields/Field=KD_Nr", "" for the root), or with AtEnd as the last child
/// of that element ("#document" for after the root). A comment whose element is no longer written goes to
/// the end of the nearest element that is. An element whose anchor is no longer written goes to the end of
/// the element it sits in (Parent); when that is no longer written either (deleted), it is dropped with it.
struct TnuvDODefKeptNode
{
    std::string Anchor;
    bool AtEnd = false;
    std::string Text;                          // a comment's text
    std::optional<TnuvXMLElementCopy> Element; // an element instead of a comment
    std::string Key;                           // the element's own key, the anchor of the nodes before it
    std::string Parent;                        // the key of the element it sits in
};

/// An attribute that the format does not know on an element that it knows (the element with the key
/// Element), kept so that saving writes it back after the known attribute After (first when empty).
struct TnuvDODefKeptAttribute
{
    std::string Element;
    std::string After;
    std::string Name;
    std::string Value;
};

/// What a definition file holds beyond the definition, in document order.
struct TnuvDODefFileExtras
{
    std::vector<TnuvDODefKeptNode> Nodes;
    std::vector<TnuvDODefKeptAttribute> Attributes;
};

/// A Data Object Definition: tables, table fields, views and the persistence settings of one kind of
/// data object. It owns its lists and every item in them; all links between items are plain pointers.
class TnuvDataObjectDefinition
{
  public:
    /// An empty definition: no tables, fields or views, no active view, main view "Main", PK value mode
    /// pkmCustom, and the definition folder derived from the configuration folder.
    TnuvDataObjectDefinition();
    TnuvDataObjectDefinition(const TnuvDataObjectDefinition&) = delete;
    TnuvDataObjectDefinition& operator=(const TnuvDataObjectDefinition&) = delete;

    int GetTableCount() const noexcept { return FTableList.GetCount(); }
    TnuvDODefTable& GetTable(int AIndex) { return FTableList.GetItem(AIndex); }
    const TnuvDODefTable& GetTable(int AIndex) const { return FTableList.GetItem(AIndex); }
    /// Appends an empty table; returns its index.
    int AddTable();

    int GetFieldCount() const noexcept { return FFieldList.GetCount(); }
    TnuvDODefTableField& GetField(int AIndex) { return FFieldList.GetItem(AIndex); }
    const TnuvDODefTableField& GetField(int AIndex) const { return FFieldList.GetItem(AIndex); }
    /// Appends an empty table field; returns its index.
    int AddField();
    /// The first table field whose alias matches (ASCII case-insensitively), or nullptr. An empty alias
    /// raises EnuvDataObjectDefinition.
    TnuvDODefTableField* GetFieldByName(std::string_view AFieldAlias);
    const TnuvDODefTableField* GetFieldByName(std::string_view AFieldAlias) const;

    int GetViewCount() const noexcept { return FViewList.GetCount(); }
    TnuvDODefView& GetView(int AIndex) { return FViewList.GetItem(AIndex); }
    const TnuvDODefView& GetView(int AIndex) const { return FViewList.GetItem(AIndex); }
    /// The LAST view whose name matches (ASCII case-insensitively), or nullptr.
    TnuvDODefView* GetViewByName(std::string_view AName);
    const TnuvDODefView* GetViewByName(std::string_view AName) const;
    /// Appends a view named AName; it becomes the active view when AActivate is true. Returns its index.
    int AddView(std::string_view AName, bool AActivate);
    /// Makes the view AName (GetViewByName) active; raises EnuvDataObjectDefinition when there is none.
    void SelectActiveView(std::string_view AName);
    /// The view select texts and dataset structures are built from, or nullptr. Removing the view from
    /// the view list resets it to nullptr.
    TnuvDODefView* GetActiveView() noexcept { return FActiveView; }
    const TnuvDODefView* GetActiveView() const noexcept { return FActiveView; }

    // The following four work on the active view and raise EnuvDataObjectDefinition when none is active.
    /// Adds a view field over the table field AFieldAlias.
    TnuvDODefViewField& AddViewField(std::string_view AFieldAlias, std::string_view ACaption,
                                     TnuvDODefAggFunc AAggFunc);
    /// Adds a copy of AViewField, linked to this definition's table fields.
    TnuvDODefViewField& AddViewField(const TnuvDODefViewField& AViewField);
    TnuvDODefViewOrderByField& AddViewOrderByField(std::string_view AName, TnuvOrderByDirection ADirection);
    /// Adds a plain view field AName first when the view has no field of that name, then the group-by item.
    TnuvDODefViewGroupByField& AddViewGroupByField(std::string_view AName);

    /// Appends a post parameter for the main-table field AFieldAlias; AValue is SQL literal text. Raises
    /// EnuvDataObjectDefinition for an empty alias, an unknown field or a field of another table.
    void AddPostParam(std::string_view AFieldAlias, TVariant AValue);
    void ClearPostParams() { FPostParamList.Clear(); }
    int GetPostParamCount() const noexcept { return FPostParamList.GetCount(); }

    void FilterClear() { FFilterList.Clear(); }
    /// Appends ACondition verbatim; returns its index.
    int FilterAdd(std::string ACondition) { return FFilterList.Add(std::move(ACondition)); }

    /// Stores APath with "/" appended when it does not end in one; an empty path stays empty.
    void SetDefinitionFilePath(std::string_view APath);
    const std::string& GetDefinitionFilePath() const noexcept { return FDefinitionFilePath; }

    /// The root's "SQL" attribute of a loaded file, as read; nothing builds SQL from it.
    const std::string& GetSQLText() const noexcept { return FSQLText; }
    void SetSQLText(std::string AValue) { FSQLText = std::move(AValue); }
    /// Separator between the columns of a select text: ",", CR LF and two blanks at creation.
    const std::string& GetSQLColumnDelimiter() const noexcept { return FSQLColumnDelimiter; }
    void SetSQLColumnDelimiter(std::string AValue) { FSQLColumnDelimiter = std::move(AValue); }
    /// The data object class the definition was loaded for; quoted in messages.
    const std::string& GetDOClassName() const noexcept { return FDOClassName; }
    void SetDOClassName(std::string AValue) { FDOClassName = std::move(AValue); }
    const std::string& GetMainTableAlias() const noexcept { return FMainTableAlias; }
    void SetMainTableAlias(std::string AValue) { FMainTableAlias = std::move(AValue); }
    /// Field alias of the main table's primary-key field.
    const std::string& GetMainTablePKName() const noexcept { return FMainTablePKName; }
    void SetMainTablePKName(std::string AValue) { FMainTablePKName = std::move(AValue); }
    TnuvDOPKValueMode GetMainTablePKValueMode() const noexcept { return FMainTableKKValueMode; }
    void SetMainTablePKValueMode(TnuvDOPKValueMode AValue) noexcept { FMainTableKKValueMode = AValue; }
    const std::string& GetMainTablePKSequenceName() const noexcept { return FMainTablePKSequenceName; }
    void SetMainTablePKSequenceName(std::string AValue) { FMainTablePKSequenceName = std::move(AValue); }
    /// The comments and unknown elements and attributes of the file loaded last, written back in their
    /// places by SaveToFile and SaveToStream.
    const TnuvDODefFileExtras& GetFileExtras() const noexcept { return FFileExtras; }
    void SetFileExtras(TnuvDODefFileExtras AValue) { FFileExtras = std::move(AValue); }
    /// The view that becomes active on loading; "Main" at creation.
    const std::string& GetMainViewName() const noexcept { return FMainViewName; }
    void SetMainViewName(std::string AValue) { FMainViewName = std::move(AValue); }

    TnuvDODefTableList& GetTableList() noexcept { return FTableList; }
    const TnuvDODefTableList& GetTableList() const noexcept { return FTableList; }
    TnuvDODefTableFieldList& GetFieldList() noexcept { return FFieldList; }
    const TnuvDODefTableFieldList& GetFieldList() const noexcept { return FFieldList; }
    TnuvDODefViewList& GetViewList() noexcept { return FViewList; }
    const TnuvDODefViewList& GetViewList() const noexcept { return FViewList; }
    const TnuvDODefFilterList& GetFilterList() const noexcept { return FFilterList; }
    const TnuvDODefPostParameterList& GetPostParamList() const noexcept { return FPostParamList; }

    // .dod file format
    /// Loads the definition for ADOClassName from the file AFileName; raises EnuvDataObjectDefinition
    /// when the file does not exist.
    void InitDefinition(const std::string& ADOClassName, const std::string& AFileName);
    /// Loads the definition for ADOClassName from the whole document in AStream.
    void InitDefinition(const std::string& ADOClassName, std::istream& AStream);
    /// Writes the definition into AFileName (created when missing, replaced in one step). A value with a
    /// control character that XML 1.0 forbids raises EnuvXMLDocument, and the file stays as it was.
    void SaveToFile(const std::string& AFileName) const;
    /// Writes the definition as a .dod document into AStream; refuses such a value as SaveToFile does,
    /// before anything is written.
    void SaveToStream(std::ostream& AStream) const;

    // SQL generation. Values reach these texts only as SQL literal text already rendered for the server
    // (the connection's CVToString), placed verbatim, or as numbers; never pass raw user text. Blank text,
    // booleans, date-times and non-finite numbers raise EnuvDataObjectDefinition, and so does a post
    // parameter without value (FilterBuild turns a missing value into "is null").
    /// Select text of the active view with joins, filters, grouping and sorting. Raises
    /// EnuvDataObjectDefinition without active view or without tables.
    std::string GetSQLSelect() const;
    /// The filters joined into one condition; empty for no filters.
    std::string GetSQLFilter() const;
    /// Insert of the post parameters into the main table; raises without post parameters.
    std::string GetSQLInsert() const;
    /// Update of the post parameters, restricted by the filters; raises without post parameters or filters.
    std::string GetSQLUpdate() const;
    /// Delete from the main table restricted by the filters; without filters the text ends in " where ".
    std::string GetSQLDelete() const;
    /// Database name of the main table; raises when no table has the main table alias.
    std::string GetMainTableName() const;
    /// One condition "column = value" ("column is null" for an empty or Null value); adds nothing. Raises
    /// EnuvDataObjectDefinition when no table field has the alias.
    std::string FilterBuild(std::string_view AFieldAlias, const TVariant& AValue) const;
    /// As above with AOperator (placed verbatim) in place of "=".
    std::string FilterBuild(std::string_view AFieldAlias, const TVariant& AValue, std::string_view AOperator) const;
    /// Appends the primary-key condition with AKeyValue (SQL literal text) to the filter list; the column
    /// without table alias when AOmitTableAlias is set. Raises when the PK name names no table field.
    void PKFilterAdd(std::string_view AKeyValue, bool AOmitTableAlias);

  private:
    TnuvDODefView& RequireActiveView();
    void OnViewListNotify(TnuvDODefView& AView, TnuvListNotification AAction) noexcept;
    void OnFieldListNotify(TnuvDODefTableField& AField, TnuvListNotification AAction) noexcept;

    std::string FSQLText;
    std::string FSQLColumnDelimiter;
    std::string FDOClassName;
    std::string FMainTableAlias;
    std::string FMainTablePKName;
    TnuvDOPKValueMode FMainTableKKValueMode = TnuvDOPKValueMode::pkmCustom;
    std::string FMainTablePKSequenceName;
    TnuvDODefFileExtras FFileExtras;
    std::string FMainViewName;
    std::string FDefinitionFilePath;
    TnuvDODefView* FActiveView = nullptr;
    // Declared so that destruction frees post parameters, filters, tables, table fields, views, in this order.
    TnuvDODefViewList FViewList;
    TnuvDODefTableFieldList FFieldList;
    TnuvDODefTableList FTableList;
    TnuvDODefFilterList FFilterList;
    TnuvDODefPostParameterList FPostParamList;
};

} // namespace nuv
