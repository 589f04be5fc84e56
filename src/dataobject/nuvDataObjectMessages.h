#pragma once

namespace nuv
{

// The messages of the data object layer, verbatim (German, misspellings included). Each "%s" is filled in
// order by FormatDODMessage (dod/nuvDODMessages.h); nothing else pieces these texts together.

// nuvDataObjectFields
inline constexpr const char* SDOFieldListEmptyName = "DataObject FieldList kann Feld mit leerem Feldnamen nicht suchen";

// nuvDataObject
inline constexpr const char* SDODefinitionFileNotFound =
    "Definition für Datenobjekt %s kann nicht initialisiert werden, es wurde keine Definitionsdatei gefunden.";
inline constexpr const char* SDOFetchCountMismatch =
    "Fehler in Datenobjekt %s: Fetch() muss genau einen Datensatz liefern, geladen wurden %s";
inline constexpr const char* SDOEditPKFieldMissing =
    "DataObject \"%s\": Edit nicht möglich, das PK-Feld \"%s\" ist in der Datenmenge nicht vorhanden";
inline constexpr const char* SDOEditRecordNotLoaded =
    "DataObject \"%s\": Edit nicht möglich, der Datensatz ist nicht geladen";
inline constexpr const char* SDOPostParamFieldNotFound =
    "DataObject \"%s\": Parameter für Feld \"%s\" kann nicht angelegt werden, das Feld wurde nicht gefunden";
inline constexpr const char* SDOInsertPKValueMissing =
    "Datenobjekt %s.Insert(): für das PK-Feld %s ist kein Wert angegeben";
inline constexpr const char* SDOFilterBuildEmptyName =
    "Datenobjekt %s: FilterBuild() kann mit leerem Feldnamen nicht aufgerufen werden";
inline constexpr const char* SDOFilterBuildFieldUnknown =
    "Datenobjekt %s: FilterBuild() für Feld \"%s\" nicht möglich, das Feld ist in der View + \"%s\" nicht bekannt";
/// Our own wording: a filter without value with an operator other than "=" and "<>".
inline constexpr const char* SDOFilterNullOperator =
    "Datenobjekt %s: Filter für Feld \"%s\" ohne Wert ist nur mit \"=\" (is null) oder \"<>\" (is not null) "
    "möglich, nicht mit \"%s\"";
inline constexpr const char* SDOGetFieldEmptyName =
    "DataObject \"%s\": auf Feld mit leerem Feldnamen kann nicht zugegriffen werden";
inline constexpr const char* SDOGetFieldNotFound = "DataObject \"%s\": Feld mit Feldnamen \"%s\" ist nicht vorhanden";
inline constexpr const char* SDOPKFieldNotFound = "DataObject \"%s\": PK-Feld mit Feldnamen \"%s\" ist nicht vorhanden";

// nuvDataObjectManager
/// Our own wording: a data object class name that no registered class has.
inline constexpr const char* SDOClassNotRegistered =
    "DataObjectManager: die Datenobjekt-Klasse \"%s\" ist nicht registriert";
/// Our own wording: a class reference without constructor (an abstract data object class).
inline constexpr const char* SDOClassAbstract =
    "DataObjectManager: von der Datenobjekt-Klasse \"%s\" kann kein Objekt erzeugt werden";

} // namespace nuv
