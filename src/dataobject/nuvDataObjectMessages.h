#pragma once

namespace nuv
{

// The German texts of the data object layer's exceptions, as users see them. The texts are fixed, spelling
// included: programs and tests compare them whole. Each "%s" is filled in order by nuvFormat
// (foundation/nuvString.h); nothing else pieces these texts together.

// nuvDataObjectFields
inline constexpr const char* SDOFieldListEmptyName = "DataObject FieldList kann Feld mit leerem Feldnamen nicht suchen";
/// A typed read (Get<T>) of a field that holds Null: the field and the type asked for.
inline constexpr const char* SDOFieldValueNull =
    "DataObject-Feld \"%s\" hat keinen Wert (Null) und kann nicht als %s gelesen werden";
/// A typed read of a value outside the type's range: the field, the value and the type asked for.
inline constexpr const char* SDOFieldValueOutOfRange =
    "DataObject-Feld \"%s\": der Wert %s liegt außerhalb des Bereichs von %s";
/// A typed read of a value that does not convert: the field, the value, the type and the conversion's error.
inline constexpr const char* SDOFieldValueNotConvertible =
    "DataObject-Feld \"%s\": der Wert \"%s\" kann nicht als %s gelesen werden (%s)";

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
/// FilterAdd without a value and with an operator other than "=" and "<>": the class, the field, the operator.
inline constexpr const char* SDOFilterNullOperator =
    "Datenobjekt %s: Filter für Feld \"%s\" ohne Wert ist nur mit \"=\" (is null) oder \"<>\" (is not null) "
    "möglich, nicht mit \"%s\"";
/// Our own wording: an operator of a value filter outside the fixed set.
inline constexpr const char* SDOFilterOperatorInvalid =
    "Datenobjekt %s: Filter für Feld \"%s\" mit dem Operator \"%s\" ist nicht möglich; erlaubt sind =, <>, !=, <, "
    "<=, >, >=, like, not like, starting with, containing, in und not in";
/// Our own wording: a list of values with an operator other than "in" and "not in", or an empty list.
inline constexpr const char* SDOFilterListOperator =
    "Datenobjekt %s: Filter für Feld \"%s\": eine Liste von Werten ist nur mit \"in\" oder \"not in\" und mit "
    "mindestens einem Wert möglich, nicht mit \"%s\"";
/// Our own wording: the update of Post found the record no longer as it was read.
inline constexpr const char* SDORecordChanged =
    "Datenobjekt %s: Der Datensatz wurde seit dem Lesen von einem anderen Benutzer geändert oder gelöscht "
    "(Tabelle %s, %s = %s); bitte neu laden";
/// Our own wording: Delete of a key that no record has.
inline constexpr const char* SDODeleteRecordNotFound =
    "Datenobjekt %s: Delete nicht möglich, der Datensatz mit %s = %s wurde nicht gefunden";
/// Our own wording: the database gave a new record another key than the one the program set.
inline constexpr const char* SDOSerialKeyReplaced =
    "Datenobjekt %s.Insert(): der angegebene Wert %s für das PK-Feld %s wurde von der Datenbank durch %s ersetzt; "
    "der Datensatz wurde nicht gespeichert";
inline constexpr const char* SDOGetFieldEmptyName =
    "DataObject \"%s\": auf Feld mit leerem Feldnamen kann nicht zugegriffen werden";
inline constexpr const char* SDOGetFieldNotFound = "DataObject \"%s\": Feld mit Feldnamen \"%s\" ist nicht vorhanden";
inline constexpr const char* SDOPKFieldNotFound = "DataObject \"%s\": PK-Feld mit Feldnamen \"%s\" ist nicht vorhanden";

// nuvDataObjectManager
/// CreateInstance with a class name that no registered data object class has.
inline constexpr const char* SDOClassNotRegistered =
    "DataObjectManager: die Datenobjekt-Klasse \"%s\" ist nicht registriert";
/// CreateInstance of a class reference without constructor (an abstract data object class).
inline constexpr const char* SDOClassAbstract =
    "DataObjectManager: von der Datenobjekt-Klasse \"%s\" kann kein Objekt erzeugt werden";

} // namespace nuv
