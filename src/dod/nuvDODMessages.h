#pragma once

// The German texts of the definition layer's exceptions, as users see them. The texts are fixed, spelling
// included: programs and tests compare them whole. Each "%s" is filled in order by nuvFormat
// (foundation/nuvString.h); nothing else pieces these texts together.

#include <initializer_list>
#include <string>
#include <string_view>

namespace nuv
{

// nuvDataObjectTypes
inline constexpr const char* SDODAggFuncUnsupported =
    "DODefAggFuncTypeFromString(): nicht unterstützte Aggregatfunktion \"%s\"";
inline constexpr const char* SDODOrderByUnsupported = "Nicht unterstütze Sortierrichtung \"%s\"";
inline constexpr const char* SDODDBFieldTypeUnmapped =
    "DODefDataTypeFromDBFieldType() FieldType %s wird nicht abgebildet";

// nuvDataObjectDefinition: the model
inline constexpr const char* SDODActiveViewNotFound =
    "ActiveView kann nicht gesetzt werden, die View mit Namen \"%s\" existiert im Datenobjekt \"%s\" nicht";
inline constexpr const char* SDODFieldByNameEmpty =
    "DataObject \"%s\": auf Feld kann nicht mit leerem Feldnamen zugegriffen werden";
inline constexpr const char* SDODPostParamEmptyName =
    "DataObject \"%s\": Parameter kann nicht mit leerem Feldnamen angelegt werden";
inline constexpr const char* SDODPostParamFieldUnknown =
    "DataObject \"%s\": Parameter für Feld \"%s\" kann nicht angelegt werden, das Tabellenfeld ist nicht bekannt";
inline constexpr const char* SDODPostParamNotMainTable =
    "DataObject \"%s\": Parameter für Feld \"%s\" aus Tabelle \"%s\" kann nicht angelegt werden, das Tabellenfeld "
    "muss aus der Haupttabelle \"%s\" kommen";
inline constexpr const char* SDODViewFieldNoAlias =
    "Init ViewField Attributes: Feld kann nicht erstellt werden, es ist "
    "kein Alias für das Tabellenfeld angegeben";
inline constexpr const char* SDODViewFieldNoTblField =
    "Init ViewField Attributes: Feld kann nicht erstellt werden, für den Tabellenfeld-Alias \"%s\" ist kein "
    "Tabellenfeld vorhanden";
inline constexpr const char* SDODGroupByFieldNotInView =
    "DO-Definition: Group By Feld \"%s\" kann nicht hinzu gefügt werden, das Feld ist in der View nicht definiert";
inline constexpr const char* SDODViewFieldClassUnsupported =
    "TnuvDODefViewField.DBFieldClass für Feld %s kann nicht ermittelt werden, der Datentyp wird nicht unterstützt";
inline constexpr const char* SDODTblFieldClassUnsupported =
    "TnuvDODefField.DBFieldClass für Feld %s kann nicht ermittelt werden, der Datentyp wird nicht unterstützt";
/// An operation on the active view while no view is active: the data object.
inline constexpr const char* SDODNoActiveView = "DataObject \"%s\": es ist keine View aktiv";

// nuvDataObjectDefinition: the .dod file format
inline constexpr const char* SDODDefinitionFileMissing = "Definition für Datenobjekt %s kann nicht initialisiert "
                                                         "werden. Definitionsdatei \"%s\" existiert nicht.";
inline constexpr const char* SDODLoadTableFieldNoTable =
    "Load TableField von XML: %s.%s kann nicht erstellt werden, die Tabelle mit Alias %s ist nicht vorhanden";
inline constexpr const char* SDODOrderByDirectionEmpty =
    "DO-Definition: nicht unterstütze Sortierrichtung \"%s\" für Order By Feld \"%s\"";
/// A definition file without one of the root's Tables, Fields or Views elements: the class, the element, the root.
inline constexpr const char* SDODDefinitionSectionMissing =
    "Definition für Datenobjekt %s kann nicht geladen werden, das Element \"%s\" fehlt unter dem Wurzelelement "
    "\"%s\"";
/// A definition file that exists but cannot be opened for reading: the file and the system's reason.
inline constexpr const char* SDODDefinitionFileOpenFailed = "Definitionsdatei \"%s\" kann nicht geöffnet werden: %s";

// nuvDataObjectDefinition: SQL generation
inline constexpr const char* SDODSQLExpressionEmpty =
    "Fehler beim Erstellen von SQL-Ausdruck für ViewField. Von den Angaben Tabellenfeldname, Feldausdruck oder "
    "Count-Aggregat uss mindestens eine bekannt sein, es ist aber keine Angabe gefüllt";
inline constexpr const char* SDODMainTableNotFound = "MainTable in Datenobjekt %s mit Alias %s wurde nicht gefunden";
inline constexpr const char* SDODInsertNoParams =
    "DataObject \"%s\": Insert Statement kann nicht erstellt werden, die Paarameterliste ist leer";
inline constexpr const char* SDODUpdateNoParams =
    "DataObject \"%s\": Update Statement kann nicht erstellt werden, die Paarameterliste ist leer";
inline constexpr const char* SDODUpdateNoFilter =
    "DataObject \"%s\": Update Statement kann nicht erstellt werden, es ist kein Filter definitier";
inline constexpr const char* SDODFilterBuildFieldNotFound =
    "TnuvDataObjectDefinition.FilterBuild(): Feld \"%s\" wurde in \"%s\" nicht gefunden";
/// PKFilterAdd when the main table's primary-key name names no table field: the class and the key name.
inline constexpr const char* SDODPKFieldNotFound =
    "DataObject \"%s\": PK-Filter kann nicht erstellt werden, das PK-Feld \"%s\" ist kein Tabellenfeld";
/// A select of a definition without tables (a select needs at least its FROM table).
inline constexpr const char* SDODSelectNoTable =
    "DataObject \"%s\": Select Statement kann nicht erstellt werden, es ist keine Tabelle definiert";
/// A group-by item whose view field the view does not have.
inline constexpr const char* SDODGroupByNoViewField =
    "DO-Definition: Group By Feld \"%s\" ist in der View nicht definiert";
/// Writing a field without column name (an expression field): it has no column to write to.
inline constexpr const char* SDODPostParamNoColumn =
    "DataObject \"%s\": Parameter für Feld \"%s\" kann nicht geschrieben werden, das Tabellenfeld hat keinen "
    "Spaltennamen";
/// SQL of a definition with a text that names no member of its enumeration, kept as the file had it: the class,
/// the item ("die Tabelle \"L\"", "das Tabellenfeld \"KD_Nr\""), what the text is ("Join-Art", "Datentyp") and the
/// text.
inline constexpr const char* SDODSQLUnknownText =
    "DataObject \"%s\": SQL kann nicht erstellt werden, %s hat den unbekannten Wert \"%s\" als %s";
/// A value for a statement's text (a filter, a key) that is neither an SQL literal as text nor a finite number,
/// so it cannot be placed in SQL: the class and the field.
inline constexpr const char* SDODSQLLiteralInvalid =
    "DataObject \"%s\": der Wert für Feld \"%s\" kann nicht in SQL übernommen werden, erwartet wird ein "
    "SQL-Literal als Text oder eine Zahl";

} // namespace nuv
