/*
 * The user-facing messages of the dataset model, as inline constexpr C strings, so every file that
 * includes this header shares one definition of each. Texts with %s placeholders go through
 * DataSetFormat, which fills them in order. The texts without placeholders are used as they stand.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace nuv
{

// Messages of the dataset model.
// Each %s is replaced, in order, by DataSetFormat.

inline constexpr const char* SFieldNotFound = "Feld '%s' nicht gefunden";
inline constexpr const char* SFieldRequired = "Feld '%s' muss einen Wert haben";
inline constexpr const char* SFieldReadOnly = "Feld '%s' kann nicht geändert werden";
// Takes four values in order: the rejected value, the field name, then the lower and the upper
// bound of the allowed range.
inline constexpr const char* SFieldRangeError =
    "%s ist kein gültiger Wert für Feld '%s'. Der erlaubte Bereich ist %s bis %s";
inline constexpr const char* SFieldValueError = "'%s' ist kein gültiger Wert für Feld '%s'";
inline constexpr const char* SFieldTypeNotSupported = "Feldtyp %s wird nicht unterstützt";
inline constexpr const char* SDataSetClosed = "Operation bei geschlossener Datenmenge nicht möglich";
inline constexpr const char* SDataSetOpen = "Operation bei geöffneter Datenmenge nicht möglich";
inline constexpr const char* SDataSetEmpty = "Operation bei leerer Datenmenge nicht möglich";
inline constexpr const char* SDataSetReadOnly = "Eine schreibgeschützte Datenmenge kann nicht geändert werden";
inline constexpr const char* SNotEditing = "Datenmenge befindet sich nicht im Editier- oder Einfügemodus";
inline constexpr const char* SRecordNotFound = "Datensatz nicht gefunden";
// Used when a move targets a row that forward-only reading has already let go.
inline constexpr const char* SRowReleased =
    "Operation nicht möglich: die Datenmenge wurde nur vorwärts gelesen, die Zeile ist nicht mehr vorhanden";
inline constexpr const char* SFieldNoDataSet = "Feld '%s' gehört zu keiner Datenmenge";
inline constexpr const char* SFieldInOtherDataSet = "Feld '%s' gehört bereits zu einer Datenmenge";
inline constexpr const char* SNoIndexActive = "Es ist kein Index aktiv";
inline constexpr const char* SIndexOneField = "Index über mehrere Felder wird nicht unterstützt: '%s'";

} // namespace nuv
