/*
 * Reports the enumeration texts a loaded definition kept without recognizing them: join types of
 * tables, and data types of table and view fields. FindUnknownTexts collects each such text with
 * its place, its kind and the quoted allowed texts. CheckDefinition then turns each one into a
 * finding through UnknownTextFinding, and these findings keep the default severity fsError.
 * LoadFailureFinding covers a file that did not load, with its message flattened by
 * FindingOneLine.
 */
#include "dod/nuvDODCheck.h"

#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvString.h"

#include <array>

namespace nuv
{

namespace
{

// The messages of the checks (our own wording, in the style of the library's messages).
constexpr const char* SCheckUnknownText = "%s \"%s\" ist unbekannt (erlaubt: %s)";
constexpr const char* SCheckUnknownViewFieldText = "Feld \"%s\": %s \"%s\" ist unbekannt (erlaubt: %s)";

// Static storage matters here: TDODUnknownTextUse keeps What as a string_view, which must outlive
// the uses returned.
constexpr std::string_view JoinTypeWhat = "Join-Art";
constexpr std::string_view DataTypeWhat = "Datentyp";

template <std::size_t N> std::string AllowedTexts(const std::array<std::string_view, N>& ATexts)
{
    std::string Result;
    // Quotes each text and joins them with a comma and a blank, so {A, B} gives "A", "B"; an empty
    // array gives an empty string.
    for (const std::string_view Text : ATexts)
        Result += (Result.empty() ? "\"" : ", \"") + std::string(Text) + '"';
    return Result;
}

void AddViewFieldUses(const TnuvDODefView& AView, std::vector<TDODUnknownTextUse>& AUses)
{
    for (const auto& Field : AView.GetFieldList())
    {
        const TnuvDODefUnknownText& Unknown = Field->GetUnknownDataType();
        // A view field's DataType repeats its table field's, as the file stores it: one finding for both.
        const TnuvDODefTableField* TblField = Field->GetTblField();
        // An empty text means the data type was recognized. A view field whose text equals its
        // table field's is skipped, because the table field is already reported; one without a
        // table field, or with a different text, is reported.
        if (Unknown.Text.empty() || (TblField && TblField->GetUnknownDataType().Text == Unknown.Text))
            continue;
        AUses.push_back({TDODFindingPlace::fpViewField, Field->GetFieldName(), AView.GetName(), DataTypeWhat,
                         Unknown.Text, AllowedTexts(DODefDataTypeIDArray), Unknown.Position});
    }
}

} // namespace

std::vector<TDODUnknownTextUse> FindUnknownTexts(const TnuvDataObjectDefinition& ADefinition)
{
    std::vector<TDODUnknownTextUse> Result;
    // Tables are reported under their name with no view, and are checked against
    // TableJoinTypeArray rather than DODefDataTypeIDArray.
    for (const auto& Table : ADefinition.GetTableList())
    {
        const TnuvDODefUnknownText& Unknown = Table->GetUnknownJoinType();
        if (!Unknown.Text.empty())
            Result.push_back({TDODFindingPlace::fpTable,
                              Table->GetName(),
                              {},
                              JoinTypeWhat,
                              Unknown.Text,
                              AllowedTexts(TableJoinTypeArray),
                              Unknown.Position});
    }
    for (const auto& Field : ADefinition.GetFieldList())
    {
        const TnuvDODefUnknownText& Unknown = Field->GetUnknownDataType();
        if (!Unknown.Text.empty())
            Result.push_back({TDODFindingPlace::fpTableField,
                              Field->GetAlias(),
                              {},
                              DataTypeWhat,
                              Unknown.Text,
                              AllowedTexts(DODefDataTypeIDArray),
                              Unknown.Position});
    }
    for (const auto& View : ADefinition.GetViewList())
        AddViewFieldUses(*View, Result);
    return Result;
}

std::string UnknownTextItemPhrase(const TDODUnknownTextUse& AUse)
{
    switch (AUse.Place)
    {
    case TDODFindingPlace::fpTable:
        return "die Tabelle \"" + AUse.ItemName + '"';
    case TDODFindingPlace::fpTableField:
        return "das Tabellenfeld \"" + AUse.ItemName + '"';
    case TDODFindingPlace::fpViewField:
        return "das Feld \"" + AUse.ItemName + "\" der View \"" + AUse.ViewName + '"';
    case TDODFindingPlace::fpDefinition:
    case TDODFindingPlace::fpView:
        break;
    }
    // fpDefinition, fpView and any value outside the switch fall back to the definition as a
    // whole.
    return "die Definition";
}

namespace
{

TDODFinding UnknownTextFinding(const TDODUnknownTextUse& AUse, const std::string& AFile)
{
    TDODFinding Result;
    Result.File = AFile;
    Result.Place = AUse.Place;
    Result.ItemName = AUse.ItemName;
    Result.ViewName = AUse.ViewName;
    Result.Position = AUse.Position;
    const std::string What(AUse.What);
    // A view field returns early because its message also names the field. A table gets the
    // subject "Tabelle <name>", and every other place gets "Feld <name>".
    switch (AUse.Place)
    {
    case TDODFindingPlace::fpViewField:
        Result.Subject = "View " + AUse.ViewName;
        Result.Message = nuvFormat(SCheckUnknownViewFieldText, {AUse.ItemName, What, AUse.Text, AUse.Allowed});
        return Result;
    case TDODFindingPlace::fpTable:
        Result.Subject = "Tabelle " + AUse.ItemName;
        break;
    default:
        Result.Subject = "Feld " + AUse.ItemName;
        break;
    }
    Result.Message = nuvFormat(SCheckUnknownText, {What, AUse.Text, AUse.Allowed});
    return Result;
}

} // namespace

std::vector<TDODFinding> CheckDefinition(const TnuvDataObjectDefinition& ADefinition, const std::string& AFile)
{
    std::vector<TDODFinding> Result;
    // The findings keep the order of FindUnknownTexts, and the result is empty when no text was
    // unknown.
    for (const TDODUnknownTextUse& Use : FindUnknownTexts(ADefinition))
        Result.push_back(UnknownTextFinding(Use, AFile));
    return Result;
}

TDODFinding LoadFailureFinding(const std::string& AFile, std::string_view AMessage)
{
    TDODFinding Result;
    Result.File = AFile;
    Result.Subject = "Definition";
    // Place stays fpDefinition and Position keeps its default, since a file that failed to load
    // has no item to point at.
    Result.Message = FindingOneLine(AMessage);
    return Result;
}

std::string FindingOneLine(std::string_view AText)
{
    std::string Result;
    for (const char C : AText)
    {
        if (C == '\r')
            continue;
        // A CR is dropped and an LF becomes a blank, so "a\r\nb" gives "a b" rather than a doubled
        // blank.
        Result += C == '\n' ? ' ' : C;
    }
    return Trim(Result);
}

} // namespace nuv
