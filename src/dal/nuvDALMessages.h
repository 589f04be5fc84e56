#pragma once

// The data access layer's message texts, exactly as users and callers see them. "%s" marks an
// inserted value; nuvFormat (foundation/nuvString.h) fills them in order.

#include <initializer_list>
#include <string>
#include <string_view>

namespace nuv
{

namespace nuvdal
{

inline constexpr const char* SNotSupported = "Methode %s() wird von Connectionklasse %s nicht unterstützt";
/// An operation a query class cannot perform: the method and the query class (as SNotSupported for connections).
inline constexpr const char* SQueryNotSupported = "Methode %s() wird von Queryklasse %s nicht unterstützt";
inline constexpr const char* SFactoryEmpty =
    "TnuvDALConnectionFactory.RetriveConnectionClass(): es ist noch keine Connection-Klasse registriert";
inline constexpr const char* SFactoryNotRegistered =
    "TnuvDALConnectionFactory.RetriveConnectionClass(): die Connection-Klasse \"%s\" ist nicht registriert";

inline constexpr const char* SManagerNotConfigured =
    "ConnectionManager.RetriveConnection('%s'): die angegebene Connection ist nicht konfiguriert";
inline constexpr const char* SManagerWrapped = "ConnectionManager.RetriveConnection('%s'): es ist eine Ausnahme der "
                                               "Klasse %s aufgetreten. Text der Ausnahme: \"%s\"";

/// A configuration file that cannot be used, named with its reason or line.
inline constexpr const char* SIniUnreadable = "Die Konfigurationsdatei '%s' kann nicht gelesen werden: %s";
inline constexpr const char* SIniNoReadPermission = "keine Berechtigung zum Lesen";
inline constexpr const char* SIniIsFolder = "Die Konfigurationsdatei '%s' ist ein Verzeichnis, keine Datei";
inline constexpr const char* SIniNoRegularFile = "Die Konfigurationsdatei '%s' ist keine gewöhnliche Datei";
inline constexpr const char* SIniNotUTF8 =
    "Die Konfigurationsdatei '%s' ist nicht in UTF-8 gespeichert: Zeile %s enthält eine ungültige UTF-8-Bytefolge "
    "(die Datei muss als UTF-8 gespeichert werden)";
inline constexpr const char* SIniNotSafe = "Die Konfigurationsdatei '%s' kann nicht sicher verwendet werden: %s";
inline constexpr const char* SIniOtherOwner = "sie gehört einem anderen Benutzer";
inline constexpr const char* SIniWorldWritable = "jeder Benutzer darf sie ändern";

/// Close() while a transaction was open, after the server rolled it back: the connection class.
inline constexpr const char* SCloseInTransaction =
    "%s.Close(): die Verbindung wurde bei offener Transaktion geschlossen, die Transaktion wurde zurückgerollt";
/// TranCommit() of a transaction that no longer exists at the server (the connection was closed meanwhile).
inline constexpr const char* SCommitWithoutTransaction =
    "%s.TranCommit(): die Transaktion besteht nicht mehr (die Verbindung wurde geschlossen), die Änderungen "
    "wurden nicht gespeichert";

/// TranCommit of a transaction in which an inner level rolled back: nothing of it was saved.
inline constexpr const char* SCommitAfterInnerRollback =
    "%s.TranCommit(): eine innere Transaktion wurde zurückgerollt, deshalb wurde die gesamte Transaktion "
    "zurückgerollt; die Änderungen wurden nicht gespeichert";

/// RetrieveTableFieldList with a text that is not a table name (it would change the statement it goes into).
inline constexpr const char* SNoTableName = "%s.RetrieveTableFieldList(): \"%s\" ist kein Tabellenname";

/// A quoted text, quoted name or block comment of an SQL text that is not closed: the line it starts in.
inline constexpr const char* SUnterminatedText = "Nicht abgeschlossene Zeichenkette im SQL-Text (Zeile %s)";
inline constexpr const char* SUnterminatedName = "Nicht abgeschlossener Bezeichner im SQL-Text (Zeile %s)";
inline constexpr const char* SUnterminatedComment = "Nicht abgeschlossener Kommentar im SQL-Text (Zeile %s)";

inline constexpr const char* SIBQueryDataset =
    "Interbase Query Dataset: das Dataset ist von der Klasse %s und kann nicht als TIBQuery angesprochen werden";
inline constexpr const char* SIBDatasetInit = "IB DatasetInit: die Methode darf nur für Datasets der Klasse %s "
                                              "aufgerufen werden. Übergeben wurde ein Dataset der Klasse %s.";
inline constexpr const char* SIBDAOQueryInit =
    "Firebird IB DAOQueryInit: Ein DAO der Klasse %s kann nicht verarbeitet werden";

} // namespace nuvdal

} // namespace nuv
