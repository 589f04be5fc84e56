#pragma once

namespace nuv
{

// The user-visible texts of the definition editor, exactly as the program shows them (UTF-8).

// Lists and dialogs of the editor
inline constexpr const char* SDODTableListTitle = "Tabellen und Verknüpfung";
inline constexpr const char* SDODTableFieldListCaption = "Feldliste";
inline constexpr const char* SDODNativeFieldListCaption = "Tabellenfelder";
inline constexpr const char* SDODOrderByListCaption = "Order By Liste";
inline constexpr const char* SDODGroupByListCaption = "Group By Liste";
inline constexpr const char* SDODOrderByEditCaption = "OrderBy-Feld bearbeiten";
inline constexpr const char* SDODGroupByEditCaption = "GroupBy Bearbeiten";
inline constexpr const char* SDODTableEditCaption = "Tabelle bearbeiten";
inline constexpr const char* SDODTableFieldEditCaption = "Tabellenfeld bearbeiten";
inline constexpr const char* SDODDataEditCaption = "Datenpersistenz bearbeiten";
inline constexpr const char* SDODPersistanceCaption = "Datenpersistenz";

// Workspace
inline constexpr const char* SDODMainViewLabel = "Main View:";
inline constexpr const char* SDODActNewView = "Neue View";
inline constexpr const char* SDODActEditView = "View Bearbeiten";
inline constexpr const char* SDODActDeleteView = "View Löschen";
inline constexpr const char* SDODActEditDOD = "Definition Bearbeiten";
inline constexpr const char* SDODCategoryView = "View";
inline constexpr const char* SDODCategoryDOD = "DOD";
inline constexpr const char* SDODActViewTest = "View Testen";
inline constexpr const char* SDODMenuOpenView = "View-Seite ö&ffnen";
inline constexpr const char* SDODMenuView = "&View";
inline constexpr const char* SDODActExit = "&Beenden";
inline constexpr const char* SDODViewPageCaptionPrefix = "View #";
inline constexpr const char* SDODDeleteViewQuestion1 = "Wollen Sie die View \"";
inline constexpr const char* SDODDeleteViewQuestion2 = "\" wirklich löschen?";
// Questions before a delete: prefix, quoted name, suffix
inline constexpr const char* SDODDeleteQuestionEnd = "\" wirklich löschen?";
inline constexpr const char* SDODDeleteTableQuestion = "Wollen Sie die Tabelle \"";
inline constexpr const char* SDODDeleteTableFieldQuestion = "Wollen Sie das Tabellenfeld \"";
inline constexpr const char* SDODDeleteViewFieldQuestion = "Wollen Sie das View-Feld \"";
inline constexpr const char* SDODDeleteOrderByQuestion = "Wollen Sie den Order-By-Eintrag \"";
inline constexpr const char* SDODDeleteGroupByQuestion = "Wollen Sie den Group-By-Eintrag \"";
// Added to the table field question when views show the field: the quoted view names, comma-separated
inline constexpr const char* SDODTableFieldUsedByViews = " Das Feld wird in diesen Views verwendet: ";
/// Added to the question before a table is deleted: its fields, which go with it, and the views using them.
inline constexpr const char* SDODTableFieldsDeletedToo = " Diese Felder werden mit gelöscht: ";
inline constexpr const char* SDODDeletedFieldsUsedByViews = "; sie werden in diesen Views verwendet: ";
// Several table fields: the quoted aliases, comma-separated, follow the first text
inline constexpr const char* SDODDeleteTableFieldsQuestion = "Wollen Sie die Tabellenfelder ";
inline constexpr const char* SDODDeleteTableFieldsQuestionEnd = " wirklich löschen?";
inline constexpr const char* SDODTableFieldsUsedByViews = " Die Felder werden in diesen Views verwendet: ";
// The dialogs' checks of names: "%s" is what is named ("Der Tabellen-Alias"), then the name
inline constexpr const char* SDODNameEmpty = "%s darf nicht leer sein.";
inline constexpr const char* SDODNameTaken = "%s \"%s\" ist im Datenobjekt bereits vergeben.";
inline constexpr const char* SDODNameNoIdentifier =
    "%s \"%s\" ist kein gültiger SQL-Bezeichner: erlaubt sind ein Buchstabe (A-Z, a-z), dann Buchstaben, "
    "Ziffern, _ und $.";
inline constexpr const char* SDODTableFieldAliasWhat = "Der Feld-Alias";
inline constexpr const char* SDODTableAliasWhat = "Der Tabellen-Alias";
inline constexpr const char* SDODViewNameWhat = "Der View-Name";
// The table dialog's checks
inline constexpr const char* SDODTableNameEmpty = "Der Tabellenname darf nicht leer sein.";
inline constexpr const char* SDODSequenceNameEmpty =
    "Für den PK-Value-Modus \"Serial\" muss der Generator bzw. die Sequenz angegeben werden.";
inline constexpr const char* SDODValidateMessage1 = "Eine Exception der Klasse ";
inline constexpr const char* SDODValidateMessage2 = " ist aufgetreten. Text der Fehlermeldung: ";
inline constexpr const char* SDODValidateTempClass = "DODTemp";

// Main window
inline constexpr const char* SDODApplicationTitle = "Datenobjekt Definition Editor";
inline constexpr const char* SDODMainCaption = "DOD Editor";
inline constexpr const char* SDODMenuFile = "&Datei";
inline constexpr const char* SDODActNew = "DOD &Neu";
inline constexpr const char* SDODActOpen = "DOD &Öffnen";
inline constexpr const char* SDODActOpenHint = "DataObject Definitionsdatei öffnen";
inline constexpr const char* SDODActSave = "DOD &Speichern";
inline constexpr const char* SDODActSaveAs = "DOD Speichern &unter";
// The captions name the patterns as Qt's dialogs read them; the masks follow each caption.
inline constexpr const char* SDODOpenFilter =
    "DataObject Definitionsdatei (*.dod)|*.dod|XML Dateien (*.xml *.dod)|*.xml;*.dod|Alle Dateien (*)|*.*";
inline constexpr const char* SDODSaveFilter = "DataObject Definitionsdatei (*.dod)|*.dod|XML Datei (*.xml)|*.xml";
inline constexpr const char* SDODDefaultExt = "dod";
// The mark after the title while the definition has unsaved changes
inline constexpr const char* SDODModifiedMark = " *";
inline constexpr const char* SDODMenuEdit = "&Bearbeiten";
/// The undo and redo commands; the name of the step follows the caption after ": ".
inline constexpr const char* SDODActUndo = "&Rückgängig";
inline constexpr const char* SDODActRedo = "&Wiederherstellen";
// Working without the database.
inline constexpr const char* SDODOfflineStatus = "Offline: ohne Datenbank";
inline constexpr const char* SDODOfflineNote =
    "Die Datenbankverbindung \"%s\" kann nicht geöffnet werden:\n%s\n\nDer Editor arbeitet ohne Datenbank "
    "weiter: Definitionen lassen sich öffnen, bearbeiten und speichern. Tabellenlisten, Spalten und der "
    "View-Test brauchen die Datenbank.";
inline constexpr const char* SDODSaveChangesQuestion1 = "Die Definition \"";
inline constexpr const char* SDODSaveChangesQuestion2 = "\" wurde geändert. Sollen die Änderungen gespeichert werden?";
inline constexpr const char* SDODSaveNewChangesQuestion =
    "Die neue Definition wurde geändert. Sollen die Änderungen gespeichert werden?";
inline constexpr const char* SDODOverwriteQuestion1 = "Die Datei \"";
inline constexpr const char* SDODOverwriteQuestion2 = "\" existiert bereits. Soll sie ersetzt werden?";
inline constexpr const char* SDODChangedOnDiskQuestion1 = "Die Datei \"";
inline constexpr const char* SDODChangedOnDiskQuestion2 =
    "\" wurde seit dem Öffnen von einem anderen Programm geändert. Soll sie mit dem Stand des Editors "
    "überschrieben werden?";
inline constexpr const char* SDODChangedOutsideQuestion1 = "Die Datei \"";
inline constexpr const char* SDODChangedOutsideQuestion2 =
    "\" wurde von einem anderen Programm geändert. Soll sie neu geladen werden?";
inline constexpr const char* SDODChangedOutsideLosesEdits =
    " Die ungespeicherten Änderungen im Editor gehen dabei verloren; mit \"Nein\" bleibt der Stand des Editors "
    "erhalten.";
inline constexpr const char* SDODGoneOutside1 = "Die Datei \"";
inline constexpr const char* SDODGoneOutside2 =
    "\" wurde von einem anderen Programm gelöscht oder umbenannt. Der Stand des Editors bleibt erhalten; Speichern "
    "legt die Datei neu an.";

// Problems pane
inline constexpr const char* SDODProblemsCaption = "Probleme";
inline constexpr const char* SDODProblemError = "Fehler";
inline constexpr const char* SDODProblemWarning = "Warnung";
inline constexpr const char* SDODProblemColSeverity = "Art";
inline constexpr const char* SDODProblemColMessage = "Meldung";
inline constexpr const char* SDODProblemColPlace = "Ort";
/// After the place a finding concerns: its line and column in the file.
inline constexpr const char* SDODProblemPosition = ", Zeile %s, Spalte %s";
inline constexpr const char* SDODProblemCheckDatabase = "Datenbank prüfen";
inline constexpr const char* SDODProblemNone = "Keine Probleme";
inline constexpr const char* SDODProblemCount = "Probleme: %s";
inline constexpr const char* SDODProblemDatabaseChecked = " (mit Datenbank geprüft)";
inline constexpr const char* SDODProblemDatabaseFailed = "Datenbankprüfung fehlgeschlagen: ";

} // namespace nuv
