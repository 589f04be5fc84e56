#pragma once

namespace nuv
{

// The user-visible texts of the toolbox, exactly as the program shows them (UTF-8).

inline constexpr const char* SDTBAppTitle = "Datenobjekt Definition Entwickler-Werkzeuge";
inline constexpr const char* SDTBMainCaption = "DOD Entwickler-Werkzeuge";
inline constexpr const char* SDTBToolboxCaption = "Data Object Definition Toolbox";

// Navigator
inline constexpr const char* SDTBNavigatorCaption = "Navigator";
inline constexpr const char* SDTBNavigatorTitle = "DOD Navigator";
inline constexpr const char* SDTBNavigatorCountMask = "Anz.: $RecordCount";
inline constexpr const char* SDTBDODPathLabel = "DOD-Verzeichnis:";
inline constexpr const char* SDTBOpenCaption = "&Öffnen";
inline constexpr const char* SDTBOpenHint = "Öffnet eine weitere Datanobjekt Definitionsdatei";
inline constexpr const char* SDTBOpenDialogDefaultExt = "dod";
inline constexpr const char* SDTBOpenDialogFilter = "Data Object Definition Datei (*.dod)|*.dod|Alle Dateien (*.*)|*.*";
inline constexpr const char* SDTBOpenDialogTitle = "Data Object Definition öffnen";
// Our own: the filter box above the navigator.
inline constexpr const char* SDTBFilterLabel = "Filter:";
inline constexpr const char* SDTBFilterPlaceholder = "Name, Datei, View, Feld oder Tabelle";
inline constexpr const char* SDTBColName = "Name";
inline constexpr const char* SDTBColView = "View";
inline constexpr const char* SDTBColAccess = "Access";
// Our own: the folder of a definition's file, shortened (DTBShortFolder).
inline constexpr const char* SDTBColFolder = "Ordner";
// Our own: why a node matches the filter, in the column "Treffer".
inline constexpr const char* SDTBColMatch = "Treffer";
inline constexpr const char* SDTBMatchName = "Name";
inline constexpr const char* SDTBMatchFile = "Datei";
inline constexpr const char* SDTBMatchView = "View";
inline constexpr const char* SDTBMatchField = "Feld %s";
inline constexpr const char* SDTBMatchTable = "Tabelle %s";
// Our own: adding every definition file below a folder, and files that cannot be added.
inline constexpr const char* SDTBAddFolderCaption = "Ordner &hinzufügen";
inline constexpr const char* SDTBAddFolderHint =
    "Fügt alle Definitionsdateien (*.dod) eines Ordners und seiner Unterordner hinzu";
inline constexpr const char* SDTBAddFolderDialogTitle = "Ordner mit Data Object Definitionen hinzufügen";
inline constexpr const char* SDTBDODExtension = ".dod";
inline constexpr const char* SDTBFolderWithoutDOD = "Im Ordner \"%s\" und seinen Unterordnern gibt es keine "
                                                    "Definitionsdatei (*.dod).";
inline constexpr const char* SDTBFilesNotFound = "Diese Dateien gibt es nicht; sie wurden nicht hinzugefügt:\n%s";
// Our own: opening several files at once, dropping the entries whose file has gone, and the editor.
inline constexpr const char* SDTBRemoveMissingCaption = "Fehlende &entfernen";
inline constexpr const char* SDTBRemoveMissingHint =
    "Entfernt die Einträge, deren Definitionsdatei es nicht mehr gibt, aus der Liste";
inline constexpr const char* SDTBNoMissingFiles = "Alle Definitionsdateien der Liste sind vorhanden.";
inline constexpr const char* SDTBRemoveMissingQuestion =
    "Die Definitionsdateien von %s Einträgen gibt es nicht mehr:\n%s\n\nSollen diese Einträge aus der Liste "
    "entfernt werden? Die Liste wird sofort gespeichert.";
inline constexpr const char* SDTBRemoveMissingQuestionOne =
    "Die Definitionsdatei eines Eintrags gibt es nicht mehr:\n%s\n\nSoll dieser Eintrag aus der Liste entfernt "
    "werden? Die Liste wird sofort gespeichert.";
inline constexpr const char* SDTBMoreFiles = "… und %s weitere";
inline constexpr const char* SDTBOpenInObjwrightCaption = "In Ob&jwright öffnen";
inline constexpr const char* SDTBOpenInObjwrightHint =
    "Öffnet die ausgewählte Definition im Definitions-Editor Objwright";
inline constexpr const char* SDTBObjwrightProgram = "Objwright";
inline constexpr const char* SDTBObjwrightNotFound =
    "Objwright kann nicht gestartet werden: das Programm gibt es weder im Ordner \"%s\" noch im Suchpfad (PATH).";
inline constexpr const char* SDTBObjwrightNotStarted = "Objwright (\"%s\") kann nicht gestartet werden.";
inline constexpr const char* SDTBFileMenu = "&Datei";

// Our own: names an XML file cannot hold (bytes that are not UTF-8, control characters).
inline constexpr const char* SDTBListEntriesLeftOut =
    "Diese Dateinamen kann die Liste der zuletzt geöffneten Definitionen nicht aufnehmen; sie wurden nicht "
    "gespeichert:\n%s";
// Our own: "Löschen" removes only the list entry, never the file.
inline constexpr const char* SDTBDeleteHint =
    "Entfernt den ausgewählten Eintrag aus der Liste; die Definitionsdatei bleibt unverändert";
// Our own: appended to a definition layer message that does not name the file it came from.
inline constexpr const char* SDTBDefinitionFileOfError = "%s\n\nDefinitionsdatei: \"%s\"";
inline constexpr const char* SDTBFileGone1 = "Die Definitionsdatei ";
inline constexpr const char* SDTBFileGone2 = " existiert nicht mehr und kann daher nicht angezeigt werden. Der "
                                             "zugehörige Eintrag im Navigator wird gelöscht.";

// Recent-definition list file
inline constexpr const char* SDTBRecentListFolder = "TARN";
inline constexpr const char* SDTBRecentListFileName = "DODRecentFileList.xml";
inline constexpr const char* SDTBRecentListRoot = "DODFileList";
inline constexpr const char* SDTBRecentListEntry = "DODFile";
inline constexpr const char* SDTBRecentListFileAttr = "FileName";
inline constexpr const char* SDTBRecentListDateAttr = "DateAccessed";
// Our own: where an unreadable list file is set aside, and what the start message says about it.
inline constexpr const char* SDTBUnreadableListSuffix = ".unlesbar";
inline constexpr const char* SDTBUnreadableListSetAside =
    "%s\n\nDie Liste der zuletzt geöffneten Definitionen wurde als \"%s\" beiseitegelegt; eine neue Liste wird "
    "angelegt.";
inline constexpr const char* SDTBListNotReadable =
    "Die Liste der zuletzt geöffneten Definitionen \"%s\" kann nicht gelesen werden: %s.";
// The reasons the operating system gives most often, in words a user reads; any other by its number.
inline constexpr const char* SDTBOSErrorNoPermission = "keine Berechtigung";
inline constexpr const char* SDTBOSErrorNotFound = "Datei oder Ordner nicht vorhanden";
inline constexpr const char* SDTBOSErrorReadOnly = "das Dateisystem ist schreibgeschützt";
inline constexpr const char* SDTBOSErrorDiskFull = "kein Platz mehr auf dem Datenträger";
inline constexpr const char* SDTBOSErrorBusy = "die Datei ist in Benutzung";
inline constexpr const char* SDTBOSErrorIO = "Ein-/Ausgabefehler";
inline constexpr const char* SDTBOSErrorOther = "Fehler %s des Betriebssystems";
inline constexpr const char* SDTBUnreadableListKept =
    "%s\n\nDie Liste der zuletzt geöffneten Definitionen konnte nicht beiseitegelegt werden (%s); sie bleibt "
    "unverändert, und die Liste dieser Sitzung wird nicht gespeichert.";

// Our own: the line break of generated code and copied names, as the platform's text files have it.
#ifdef _WIN32
inline constexpr const char* SDTBLineBreak = "\r\n";
#else
inline constexpr const char* SDTBLineBreak = "\n";
#endif
// Our own: what the field list says when its view has no fields to copy or generate code for.
inline constexpr const char* SDTBNoFields = "Die angezeigte View hat keine Felder.";

// Our own: the settings file of the window layout and the generator's language, in the TARN folder.
inline constexpr const char* SDTBSettingsFileName = "Codebench.ini";

// Our own: the pages beside the navigator: the view's fields and its select text.
inline constexpr const char* SDTBFieldsPage = "Felder";
inline constexpr const char* SDTBSQLPage = "SQL";

// Our own: working without the database.
inline constexpr const char* SDTBOfflineStatus = "Offline: ohne Datenbank";
inline constexpr const char* SDTBOfflineNote =
    "Die Datenbankverbindung \"%s\" kann nicht geöffnet werden:\n%s\n\nDie Werkzeuge arbeiten ohne Datenbank "
    "weiter: Definitionen, Views, Felder, SQL und der Code-Generator stehen zur Verfügung.";

// View field list
inline constexpr const char* SDTBFieldListCaption = "View Field Liste";
// Our own: the field list's title while it shows a view: definition, view and file name.
inline constexpr const char* SDTBFieldListTitleMask = "View Field Liste: %s, View %s (%s)";
inline constexpr const char* SDTBFieldListCountMask = "Felder: $RecordCount";
inline constexpr const char* SDTBColFieldName = "Feldname";
inline constexpr const char* SDTBColDataType = "Datentyp";
inline constexpr const char* SDTBColTblDataType = "Datentyp (Tabelle)";
inline constexpr const char* SDTBColSQLExpression = "SQL Ausdruck";
inline constexpr const char* SDTBColCaption = "Beschriftung";
inline constexpr const char* SDTBCopyFieldNamesCaption = "Feldnamen &Kopieren";
inline constexpr const char* SDTBCopyFieldNamesHint =
    "Kopiert die Feldnamen der ausgewählten Felder in die Zwischenablage";
inline constexpr const char* SDTBSelectAllCaption = "Alles auswählen";
inline constexpr const char* SDTBSelectAllHint = "Alles auswählen";
inline constexpr const char* SDTBSelectAliasCaption = "Alle mit Tabellenalias auswählen";
inline constexpr const char* SDTBSelectAliasHint = "Alle Felder zum markierten Tabellenalias auswählen";
inline constexpr const char* SDTBSelectInvertCaption = "Auswahl umkehren";
inline constexpr const char* SDTBSelectInvertHint = "Auswahl umkehren";
inline constexpr const char* SDTBSelectClearCaption = "Auswahl aufheben";
inline constexpr const char* SDTBSelectClearHint = "Ausahl aufheben";
inline constexpr const char* SDTBGenerateCaption = "Code für Feldwert-Zuweisung";
// Names both languages the generator writes.
inline constexpr const char* SDTBGenerateHint = "Pascal- oder C++-Code für die Feldwertzuweisung generieren";
inline constexpr const char* SDTBCategoryData = "Data";
inline constexpr const char* SDTBCategorySimpleCopy = "SimpleCopy";
inline constexpr const char* SDTBCategorySelect = "Select";
inline constexpr const char* SDTBCategoryGenerateCode = "GenerateCode";

// Code generator
inline constexpr const char* SDTBGeneratorCaption = "Code für Feldzuweisung generieren";
inline constexpr const char* SDTBVariableNameLabel = "Variablen Name:";
inline constexpr const char* SDTBDestLabel = "Ziel-DO";
inline constexpr const char* SDTBSourceLabel = "Quell-DO";
inline constexpr const char* SDTBDefaultDestName = "LdoDest";
inline constexpr const char* SDTBDefaultSourceName = "LdoSrc";
inline constexpr const char* SDTBCopyCodeCaption = "&Kopieren";
inline constexpr const char* SDTBCopyCodeHint = "Den generierten Code in die Zwischenablage kopieren";
inline constexpr const char* SDTBCloseFormCaption = "&Schließen";
// Our own: the language choice of the generator.
inline constexpr const char* SDTBLanguageLabel = "Sprache:";
inline constexpr const char* SDTBLanguagePascal = "Pascal";
inline constexpr const char* SDTBLanguageCpp = "C++";
// Our own: the templates of the generator, and the note above a generated data object class.
inline constexpr const char* SDTBTemplateLabel = "Vorlage:";
inline constexpr const char* SDTBTemplateAssignment = "Feldwert-Zuweisung";
inline constexpr const char* SDTBTemplateReadLoop = "Lese-Schleife";
inline constexpr const char* SDTBTemplateFilter = "Filter";
inline constexpr const char* SDTBTemplateClass = "Datenobjekt-Klasse";
inline constexpr const char* SDTBSkeletonFileNote = "Liest seine Definition aus \"%s\" im Definitionsordner.";
inline constexpr const char* SDTBSkeletonNameNote =
    "\"%s\" ergibt keinen Klassennamen: diese Klasse sucht \"%s\"; die Datei umbenennen oder sie mit "
    "TnuvDataObjectManager::CreateInstanceFromFile laden.";

} // namespace nuv
