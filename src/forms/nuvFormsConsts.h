/*
 * Holds the German user-facing texts of the form framework, grouped as: page navigation, list
 * actions and record count, edit and validation messages, framework errors, data-column and
 * data-list errors, and the grid's header menu and status line. An ampersand marks the following
 * letter as the keyboard mnemonic in Qt captions.
 */
#pragma once

namespace nuv
{

// The user-visible texts of the form framework, exactly as the programs show them (UTF-8).

inline constexpr const char* SnuvEmptyListMessage = "Keine Daten geladen";

// These three are the move-left, move-right and close commands of a page; the letters after the
// ampersands are their mnemonics.
inline constexpr const char* SnuvPageMoveLeft = "&Links";
inline constexpr const char* SnuvPageMoveRight = "&Rechts";
inline constexpr const char* SnuvPageClose = "&Schließen";
inline constexpr const char* SnuvContainerNavigation = "ContainerNavigation";

inline constexpr const char* SnuvListTitle = "Titel";
// The default record-count caption. SetRecordCountMask takes such a mask, and
// SnuvRecordCountPlaceholder below is the marker inside it where the number appears.
inline constexpr const char* SnuvRecordCountMask = "Anzahl Datensätze: $RecordCount";
inline constexpr const char* SnuvRecordCountPlaceholder = "$RecordCount";
inline constexpr const char* SnuvActRefreshCaption = "&Aktualisieren";
inline constexpr const char* SnuvActRefreshHint = "Anzeige aktualisieren";
inline constexpr const char* SnuvActEditCaption = "Bearbeiten";
inline constexpr const char* SnuvActEditHint = "Öffnet den ausgewählten Datensatz in einem Bearbeitungsfenster";
inline constexpr const char* SnuvActNewCaption = "Neu anlegen";
inline constexpr const char* SnuvActNewHint = "Öffnet das Bearbeitungsfenster um einen neuen Datensatz anzulegen";
inline constexpr const char* SnuvActDeleteCaption = "Löschen";
inline constexpr const char* SnuvActDeleteHint = "Den ausgewählten Datensatz löschen";

// These are the captions of the edit dialog's confirm and cancel actions, followed by the
// validation error summary.
inline constexpr const char* SnuvActOKCaption = "OK";
inline constexpr const char* SnuvActCancelCaption = "Abbruch";
inline constexpr const char* SnuvValidateErrors = "Es wurden Fehler festgestellt";
inline constexpr const char* SnuvValidateInfix = ".Validate(): ";
inline constexpr const char* SnuvEditHostFormExists =
    "EditHost.SetFrmEditClass(): es gibt bereits ein Bearbeitungsfenster, die Klasse kann nicht zugewiesen werden";
inline constexpr const char* SnuvEditHostClassInvalid =
    "EditHost.SetFrmEditClass(): die Klasse für das Bearbeitungsformular muss eine Ableitung von TnuvFrmCommonEdit "
    "sein";
inline constexpr const char* SnuvEditHostEditNoForm =
    "EditHost.ActionEdit(): die Klasse für das Bearbeitungsformular wurde nicht eingetragen";
inline constexpr const char* SnuvEditHostSaveNoForm =
    "EditHost.ActionSave(): die Klasse für das Bearbeitungsformular wurde nicht eingetragen";
inline constexpr const char* SnuvEditHostCancelNoForm =
    "EditHost.ActionCancel(): die Klasse für das Bearbeitungsformular wurde nicht eingetragen";

// Errors of the form framework itself: class registry, edit-host classes, unknown exceptions.
inline constexpr const char* SnuvFormClassNotRegistered = "Die Formularklasse \"%s\" ist nicht registriert";
// nuvHandleException shows this text for an exception that does not derive from std::exception.
inline constexpr const char* SnuvUnknownException = "Unbekannte Ausnahme";
inline constexpr const char* SnuvEditHostClassMissing =
    "ActionEdit(): die Klasse des Bearbeitungsdialogs muss eine Ableitung von TnuvFrmCommonEditHost sein";

// BindDBField shows these two parts joined around the missing field's name.
inline constexpr const char* SnuvDataColumnFieldMissing1 = "TDataColumn.BindDBField(): das Feld \"";
inline constexpr const char* SnuvDataColumnFieldMissing2 = "\" ist in der Datenmenge nicht enthalten";
inline constexpr const char* SnuvDataListPKNameMissing =
    ".InternalActionRefresh(): die Eigenschaft PKName ist nicht gesetzt, fortfahren nicht möglich";

// The grid's header menu and the status line under a list's grid.
inline constexpr const char* SnuvGridCopyColumn = "Spalte \"%1\" &kopieren";
// These are the header-menu sort commands: ascending, descending and unsorted.
inline constexpr const char* SnuvGridSortAscending = "&Aufsteigend sortieren";
inline constexpr const char* SnuvGridSortDescending = "Ab&steigend sortieren";
inline constexpr const char* SnuvGridSortNone = "&Unsortiert";
// The status line uses the singular text for one row. The marked-count suffix and the numeric
// summary (count, sum, mean, minimum, maximum) are appended to the row text, filled through the
// numbered placeholders.
inline constexpr const char* SnuvGridStatusRows = "%1 Zeilen";
inline constexpr const char* SnuvGridStatusOneRow = "1 Zeile";
inline constexpr const char* SnuvGridStatusMarked = ", %1 markiert";
inline constexpr const char* SnuvGridStatusNumbers =
    " | Anzahl: %1 | Summe: %2 | Mittelwert: %3 | Minimum: %4 | Maximum: %5";

} // namespace nuv
