// SQL generation of a definition: the select text of the active view, the insert, update and delete texts
// of the main table, and the filter conditions they use. Texts are built by concatenation, clause by
// clause, with CR LF line breaks and lower-case keywords; no statement ends in a semicolon or line break.
//
// Values never arrive here as typed data to be rendered: a text value is SQL literal text that the caller
// has already rendered through its connection (quoted and escaped for that server), and it is placed
// verbatim. Numbers are accepted as well, since their text form cannot change what a statement does. Any
// other kind of value, and an empty literal text, is refused rather than guessed at.

#include "dod/nuvDataObjectDefinition.h"

#include "dod/nuvDODCheck.h"
#include "dod/nuvDODMessages.h"
#include "foundation/nuvString.h"

#include <cmath>
#include <string>
#include <string_view>

namespace nuv
{

namespace
{
constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view Indent = "  ";

// ---------------------------------------------------------------------------------------------------------
// Pieces shared by the statements

/// Joins AText(item) of every item of AList with ASeparator between them.
template <class TList, class TFunc> std::string JoinTexts(const TList& AList, std::string_view ASeparator, TFunc AText)
{
    std::string Result;
    bool First = true;
    for (const auto& Item : AList)
    {
        if (!First)
            Result += ASeparator;
        Result += AText(*Item);
        First = false;
    }
    return Result;
}

/// The text of AValue as it goes into a statement: SQL literal text verbatim, numbers in their neutral
/// form. Raises EnuvDataObjectDefinition for anything else, so that no value is ever pasted unrendered.
std::string SQLLiteralText(const TVariant& AValue, std::string_view AClassName, std::string_view AFieldAlias)
{
    if (AValue.IsString())
    {
        std::string Text = AValue.AsString();
        if (!Trim(Text).empty())
            return Text;
    }
    else if (AValue.IsOrdinal())
        return AValue.AsString();
    // Finite numbers only: "INF" or "NAN" would reach the server as names, not as numbers.
    else if (AValue.IsNumeric() && std::isfinite(AValue.AsDouble()))
        return AValue.AsString();
    throw EnuvDataObjectDefinition(nuvFormat(SDODSQLLiteralInvalid, {AClassName, AFieldAlias}));
}

/// The column a post parameter writes; an expression field has none and cannot be written.
std::string PostParamColumn(const TnuvDODefPostParameter& AParam, std::string_view AClassName)
{
    std::string Column = AParam.GetTblFieldName();
    if (Column.empty())
        throw EnuvDataObjectDefinition(nuvFormat(SDODPostParamNoColumn, {AClassName, AParam.GetFieldName()}));
    return Column;
}

std::string PostParamValue(const TnuvDODefPostParameter& AParam, std::string_view AClassName)
{
    return SQLLiteralText(AParam.GetValue(), AClassName, AParam.GetFieldName());
}

// ---------------------------------------------------------------------------------------------------------
// Select clauses

const TnuvDODefView& ActiveViewForSQL(const TnuvDataObjectDefinition& ADef)
{
    const TnuvDODefView* View = ADef.GetActiveView();
    if (!View)
        throw EnuvDataObjectDefinition(&ADef, nuvFormat(SDODNoActiveView, {ADef.GetDOClassName()}));
    return *View;
}

std::string SelectClause(const TnuvDataObjectDefinition& ADef, const TnuvDODefView& AView)
{
    return "select " + JoinTexts(AView.GetFieldList(), ADef.GetSQLColumnDelimiter(),
                                 [](const TnuvDODefViewField& AField) { return AField.GetSQLColumnText(); });
}

std::string FromClause(const TnuvDataObjectDefinition& ADef)
{
    if (ADef.GetTableCount() == 0)
        throw EnuvDataObjectDefinition(nuvFormat(SDODSelectNoTable, {ADef.GetDOClassName()}));
    const TnuvDODefTable& Table = ADef.GetTable(0);
    return std::string(CRLF) + "from " + Table.GetName() + " " + Table.GetAlias();
}

/// One line per joined table; join text and condition are copied verbatim, whatever they hold.
std::string JoinClauses(const TnuvDataObjectDefinition& ADef)
{
    std::string Result;
    for (int I = 1; I < ADef.GetTableCount(); ++I)
    {
        const TnuvDODefTable& Table = ADef.GetTable(I);
        Result += std::string(CRLF) + std::string(Indent) + Table.GetJoinType() + " " + Table.GetName() + " " +
                  Table.GetAlias() + " on " + Table.GetJoinCondition();
    }
    return Result;
}

std::string WhereClause(const TnuvDataObjectDefinition& ADef)
{
    if (ADef.GetFilterList().GetCount() == 0)
        return {};
    return std::string(CRLF) + "where " + ADef.GetSQLFilter();
}

std::string GroupByClause(const TnuvDODefView& AView)
{
    if (AView.GetGroupByFieldCount() == 0)
        return {};
    return std::string(CRLF) + "group by " +
           JoinTexts(AView.GetGroupByFieldList(), ", ",
                     [](const TnuvDODefViewGroupByField& AItem) { return AItem.GetSQLText(); });
}

std::string OrderByClause(const TnuvDODefView& AView)
{
    if (AView.GetOrderByFieldCount() == 0)
        return {};
    return std::string(CRLF) + "order by " +
           JoinTexts(AView.GetOrderByFieldList(), ", ",
                     [](const TnuvDODefViewOrderByField& AItem) { return AItem.GetSQLText(); });
}

// ---------------------------------------------------------------------------------------------------------
// Column expressions

/// The column a view field shows before any aggregate: the table field's expression, else its qualified
/// column name; empty without table field.
std::string BaseExpression(const TnuvDODefTableField* ATblField)
{
    if (!ATblField)
        return {};
    if (ATblField->GetIsExpression())
        return ATblField->GetExpression();
    return ATblField->GetQualifiedTblFieldName();
}

std::string AggregateExpression(TnuvDODefAggFunc AAggFunc, const std::string& ABase)
{
    using enum TnuvDODefAggFunc;
    switch (AAggFunc)
    {
    case doafCount:
        return "count(*)";
    case doafSum:
        return "sum(" + ABase + ")";
    case doafAvg:
        return "avg(" + ABase + ")";
    case doafMin:
        return "min(" + ABase + ")";
    case doafMax:
        return "max(" + ABase + ")";
    case doafNone:
        break;
    }
    return ABase;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// View fields, group-by and order-by items

std::string TnuvDODefViewField::GetSQLExpressionText() const
{
    std::string Result = AggregateExpression(FAggFunc, BaseExpression(FTblField));
    if (Result.empty())
        throw EnuvDataObjectDefinition(SDODSQLExpressionEmpty);
    return Result;
}

std::string TnuvDODefViewField::GetSQLColumnText() const
{
    return GetSQLExpressionText() + " as " + FFieldName;
}

std::string TnuvDODefViewGroupByField::GetSQLText() const
{
    if (!FViewField)
        throw EnuvDataObjectDefinition(nuvFormat(SDODGroupByNoViewField, {FTblFieldAlias}));
    return FViewField->GetSQLExpressionText();
}

std::string TnuvDODefViewOrderByField::GetSQLText() const
{
    // An item whose view field is missing sorts by its stored name as it stands.
    const std::string Expression = FViewField ? FViewField->GetSQLExpressionText() : FTblFieldAlias;
    return Expression + (FDirection == TnuvOrderByDirection::obdDescending ? " desc" : " asc");
}

namespace
{
/// Refuses a definition that keeps a text of its file naming no member of its enumeration: an unknown join
/// text would be copied into the statement, an unknown data type would be taken for String.
void RequireKnownTexts(const TnuvDataObjectDefinition& ADefinition)
{
    const std::vector<TDODUnknownTextUse> Unknown = FindUnknownTexts(ADefinition);
    if (!Unknown.empty())
        throw EnuvDataObjectDefinition(
            nuvFormat(SDODSQLUnknownText, {ADefinition.GetDOClassName(), UnknownTextItemPhrase(Unknown.front()),
                                           Unknown.front().Text, Unknown.front().What}));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Statements of the definition

std::string TnuvDataObjectDefinition::GetSQLSelect() const
{
    const TnuvDODefView& View = ActiveViewForSQL(*this);
    RequireKnownTexts(*this);
    return SelectClause(*this, View) + FromClause(*this) + JoinClauses(*this) + WhereClause(*this) +
           GroupByClause(View) + OrderByClause(View);
}

std::string TnuvDataObjectDefinition::GetSQLFilter() const
{
    return JoinTexts(FFilterList, std::string(CRLF) + std::string(Indent) + "and ",
                     [](const TnuvDODefFilter& AFilter) { return "(" + AFilter.GetFilter() + ")"; });
}

std::string TnuvDataObjectDefinition::GetSQLInsert() const
{
    if (FPostParamList.GetCount() == 0)
        throw EnuvDataObjectDefinition(nuvFormat(SDODInsertNoParams, {FDOClassName}));
    RequireKnownTexts(*this);
    const std::string TableName = GetMainTableName();
    std::string Columns;
    std::string Values;
    for (const auto& Param : FPostParamList)
    {
        if (!Columns.empty())
        {
            Columns += ", ";
            Values += ", ";
        }
        Columns += PostParamColumn(*Param, FDOClassName);
        Values += PostParamValue(*Param, FDOClassName);
    }
    return "insert into " + TableName + " (" + Columns + ")" + std::string(CRLF) + "values (" + Values + ")";
}

std::string TnuvDataObjectDefinition::GetSQLUpdate() const
{
    if (FPostParamList.GetCount() == 0)
        throw EnuvDataObjectDefinition(this, nuvFormat(SDODUpdateNoParams, {FDOClassName}));
    if (FFilterList.GetCount() == 0)
        throw EnuvDataObjectDefinition(this, nuvFormat(SDODUpdateNoFilter, {FDOClassName}));
    RequireKnownTexts(*this);
    const std::string TableName = GetMainTableName();
    std::string Assignments;
    for (const auto& Param : FPostParamList)
    {
        if (!Assignments.empty())
            Assignments += ",";
        Assignments += std::string(CRLF) + std::string(Indent) + PostParamColumn(*Param, FDOClassName) + " = " +
                       PostParamValue(*Param, FDOClassName);
    }
    return "update " + TableName + " set" + Assignments + std::string(CRLF) + "where " + GetSQLFilter();
}

std::string TnuvDataObjectDefinition::GetSQLDelete() const
{
    // Without filters the text ends in " where ", which no server accepts: nothing is deleted by accident.
    RequireKnownTexts(*this);
    return "delete from " + GetMainTableName() + " where " + GetSQLFilter();
}

std::string TnuvDataObjectDefinition::GetMainTableName() const
{
    const TnuvDODefTable* Table = FTableList.GetByAlias(FMainTableAlias);
    if (!Table)
        throw EnuvDataObjectDefinition(nuvFormat(SDODMainTableNotFound, {FDOClassName, FMainTableAlias}));
    return Table->GetName();
}

std::string TnuvDataObjectDefinition::FilterBuild(std::string_view AFieldAlias, const TVariant& AValue) const
{
    return FilterBuild(AFieldAlias, AValue, "=");
}

std::string TnuvDataObjectDefinition::FilterBuild(std::string_view AFieldAlias, const TVariant& AValue,
                                                  std::string_view AOperator) const
{
    const TnuvDODefTableField* Field = GetFieldByName(AFieldAlias);
    if (!Field)
        throw EnuvDataObjectDefinition(nuvFormat(SDODFilterBuildFieldNotFound, {AFieldAlias, FDOClassName}));
    const std::string Column = Field->GetQualifiedTblFieldName();
    if (!VarHasValue(AValue))
        return Column + " is null";
    return Column + " " + std::string(AOperator) + " " + SQLLiteralText(AValue, FDOClassName, AFieldAlias);
}

void TnuvDataObjectDefinition::PKFilterAdd(std::string_view AKeyValue, bool AOmitTableAlias)
{
    const TnuvDODefTableField* Field = GetFieldByName(FMainTablePKName);
    if (!Field)
        throw EnuvDataObjectDefinition(nuvFormat(SDODPKFieldNotFound, {FDOClassName, FMainTablePKName}));
    // The update and delete texts name the table without alias, so their key column must not carry one.
    const std::string Column = AOmitTableAlias ? Field->GetName() : Field->GetQualifiedTblFieldName();
    FilterAdd(Column + " = " + SQLLiteralText(TVariant(AKeyValue), FDOClassName, FMainTablePKName));
}

} // namespace nuv
