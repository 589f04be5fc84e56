#pragma once

#include <string>
#include <string_view>

namespace nuv
{

// Message texts of the XML layer.

inline constexpr const char* SXMLParentNodeMissing =
    "TnuvXMLBaseNode: Methodenaufruf nicht verfügbar, ParentNode ist nicht vorhanden.";
inline constexpr const char* SXMLNodeTypeElementOrAttribute = "Element oder Atribut";
inline constexpr const char* SXMLNodeTypeAttribute = "Attribut";

/// <node type> '<node name>' in Pfad '<path>' wurde nicht gefunden.
inline std::string XMLNodeNotFoundMessage(std::string_view ANodeType, std::string_view ANodeName,
                                          std::string_view APath)
{
    return std::string(ANodeType) + " '" + std::string(ANodeName) + "' in Pfad '" + std::string(APath) +
           "' wurde nicht gefunden.";
}

/// XML-Dokument '<source>' kann nicht gelesen werden: <reason> (Zeichen <offset>)
inline std::string XMLLoadFailedMessage(std::string_view ASource, std::string_view AReason, long long AOffset)
{
    return "XML-Dokument '" + std::string(ASource) + "' kann nicht gelesen werden: " + std::string(AReason) +
           " (Zeichen " + std::to_string(AOffset) + ")";
}

// Reasons for XMLLoadFailedMessage found before parsing: the offset names the byte.
inline constexpr const char* SXMLInvalidUtf8 = "ungültige UTF-8-Bytefolge";
inline constexpr const char* SXMLForbiddenCharacter = "in XML nicht erlaubtes Zeichen";
inline constexpr const char* SXMLForbiddenCharacterReference = "Verweis auf ein in XML nicht erlaubtes Zeichen";

// Reasons for XMLLoadFailedMessage found by the parser: the offset names where it stopped.
inline constexpr const char* SXMLFileNotFound = "Datei nicht gefunden";
inline constexpr const char* SXMLReadError = "Lesefehler";
inline constexpr const char* SXMLOutOfMemory = "nicht genug Speicher";
inline constexpr const char* SXMLParserError = "interner Fehler beim Lesen";
inline constexpr const char* SXMLUnknownTag = "unbekannte Art von Tag";
inline constexpr const char* SXMLBadDeclaration = "fehlerhafte Deklaration oder Verarbeitungsanweisung";
inline constexpr const char* SXMLBadComment = "fehlerhafter Kommentar";
inline constexpr const char* SXMLBadCData = "fehlerhafter CDATA-Abschnitt";
inline constexpr const char* SXMLBadDoctype = "fehlerhafte Dokumenttyp-Deklaration";
inline constexpr const char* SXMLBadText = "fehlerhafter Text";
inline constexpr const char* SXMLBadStartTag = "fehlerhaftes Start-Tag";
inline constexpr const char* SXMLBadAttribute = "fehlerhaftes Attribut";
inline constexpr const char* SXMLBadEndTag = "fehlerhaftes End-Tag";
inline constexpr const char* SXMLTagMismatch = "Start- und End-Tag passen nicht zusammen";
inline constexpr const char* SXMLNoDocumentElement = "kein Dokumentelement";

// Reasons for XMLLoadFailedMessage found in the parsed document: the offset names the node.
inline constexpr const char* SXMLDoctypeNotSupported = "Dokumenttyp-Deklarationen werden nicht unterstützt";
inline constexpr const char* SXMLSecondDocumentElement = "mehr als ein Dokumentelement";
inline constexpr const char* SXMLRepeatedAttribute = "ein Attribut ist mehrfach angegeben";
inline constexpr const char* SXMLHyphensInComment = "ein Kommentar enthält \"--\" oder endet mit \"-\"";

/// XML-Dokument '<source>': die Zeichenkodierung '<encoding>' wird nicht unterstützt
inline std::string XMLEncodingNotSupportedMessage(std::string_view ASource, std::string_view AEncoding)
{
    return "XML-Dokument '" + std::string(ASource) + "': die Zeichenkodierung '" + std::string(AEncoding) +
           "' wird nicht unterstützt";
}

/// XML-Dokument '<target>' kann nicht geschrieben werden
inline std::string XMLSaveFailedMessage(std::string_view ATarget)
{
    return "XML-Dokument '" + std::string(ATarget) + "' kann nicht geschrieben werden";
}

/// XML-Dokument '<target>' kann nicht geschrieben werden: <reason> im Attribut '<attribute>' des Elements
/// '<element>'
inline std::string XMLSaveForbiddenCharacterMessage(std::string_view ATarget, std::string_view AElement,
                                                    std::string_view AAttribute, std::string_view AReason)
{
    return XMLSaveFailedMessage(ATarget) + ": " + std::string(AReason) + " im Attribut '" + std::string(AAttribute) +
           "' des Elements '" + std::string(AElement) + "'";
}

/// XML-Dokument '<target>' kann nicht geschrieben werden: <reason> im Text des Elements '<element>'
inline std::string XMLSaveForbiddenTextCharacterMessage(std::string_view ATarget, std::string_view AElement,
                                                        std::string_view AReason)
{
    return XMLSaveFailedMessage(ATarget) + ": " + std::string(AReason) + " im Text des Elements '" +
           std::string(AElement) + "'";
}

/// <operation>: '<name>' ist kein gültiger XML-Name
inline std::string XMLInvalidNameMessage(std::string_view AOperation, std::string_view AName)
{
    return std::string(AOperation) + ": '" + std::string(AName) + "' ist kein gültiger XML-Name";
}

/// <operation>: der Knoten '<name>' ist kein Element
inline std::string XMLNotAnElementMessage(std::string_view AOperation, std::string_view AName)
{
    return std::string(AOperation) + ": der Knoten '" + std::string(AName) + "' ist kein Element";
}

} // namespace nuv
