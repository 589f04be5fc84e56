/*
 * Builds the whole document as one string while the calls arrive. FOpen holds the names of the
 * open elements; its size is the indentation depth and its last entry is the name for the end tag
 * and for error messages. FStartTagOpen keeps the innermost start tag without its '>' so
 * attributes can still be appended and an element with no content can close as " />". FTextFrom
 * records the depth of the outermost open text element; while it is nonzero, no indentation or
 * line breaks are added. Calls must nest: Attribute directly after a start, and one EndElement per
 * start.
 */
#include "xml/nuvXMLWriter.h"

#include "foundation/nuvString.h"
#include "xml/nuvXMLDocument.h"
#include "xml/nuvXMLMessages.h"

#include <ostream>
#include <utility>

namespace nuv
{

// FText starts with the declaration, so Text() is never empty.
TnuvXMLWriter::TnuvXMLWriter(std::string_view ATarget)
    : FTarget(ATarget), FText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
{
}

void TnuvXMLWriter::StartElement(std::string_view AName)
{
    CloseStartTag();
    // The indent uses the depth before the push, so the start tag lines up with its later end tag.
    Indent();
    FText += '<';
    FText += AName;
    FOpen.emplace_back(AName);
    FStartTagOpen = true;
}

void TnuvXMLWriter::StartTextElement(std::string_view AName)
{
    StartElement(AName);
    // Only the outermost text element is recorded. For a text element a at depth 1 holding a text
    // element b at depth 2, FTextFrom stays 1, and formatting resumes only when a closes.
    if (!InText())
        FTextFrom = FOpen.size();
}

void TnuvXMLWriter::Text(std::string_view AText)
{
    CloseStartTag();
    // An empty name selects the character-data rules of AppendEscaped.
    AppendEscaped({}, AText);
}

void TnuvXMLWriter::Attribute(std::string_view AName, std::string_view AValue)
{
    FText += ' ';
    FText += AName;
    FText += "=\"";
    AppendEscaped(AName, AValue);
    FText += '"';
}

void TnuvXMLWriter::Comment(std::string_view AText)
{
    // The check runs before anything is appended, so a refused comment leaves FText unchanged.
    if (AText.find("--") != std::string_view::npos || (!AText.empty() && AText.back() == '-'))
        throw EnuvXMLDocument(nullptr, XMLSaveFailedMessage(FTarget));
    CloseStartTag();
    Indent();
    FText += "<!--";
    FText += AText;
    FText += "-->";
    EndLine();
}

void TnuvXMLWriter::EndElement()
{
    // This is computed before the pop, because it compares against the depth of the element being
    // closed. With FTextFrom 1, closing the depth-1 element ends the text run.
    const bool EndsText = FOpen.size() == FTextFrom;
    if (FStartTagOpen)
    {
        FText += " />";
        FStartTagOpen = false;
        FOpen.pop_back();
    }
    else
    {
        const std::string Name = std::move(FOpen.back());
        FOpen.pop_back();
        // The indent comes after the pop, at the parent's depth, as the start tag was. At the end
        // of a text run FTextFrom is still set here, so no spaces go before the end tag, and only
        // the EndLine below adds a newline.
        Indent();
        FText += "</";
        FText += Name;
        FText += ">";
    }
    if (EndsText)
        FTextFrom = 0;
    EndLine();
}

void TnuvXMLWriter::SaveToStream(std::ostream& AStream) const
{
    AStream.write(FText.data(), static_cast<std::streamsize>(FText.size()));
    if (!AStream)
        throw EnuvXMLDocument(nullptr, XMLSaveFailedMessage("Stream"));
}

void TnuvXMLWriter::CloseStartTag()
{
    if (!FStartTagOpen)
        return;
    FText += ">";
    FStartTagOpen = false;
    // The newline after '>' is left out inside a text element, where it would become part of the
    // content.
    EndLine();
}

// Inside an element whose content holds text, nothing is added between the nodes.
void TnuvXMLWriter::Indent()
{
    if (!InText())
        FText.append(2 * FOpen.size(), ' ');
}

void TnuvXMLWriter::EndLine()
{
    if (!InText())
        FText += '\n';
}

void TnuvXMLWriter::AppendEscaped(std::string_view AName, std::string_view AValue)
{
    // Runs of characters that need no escaping are copied in bulk from Plain up to the current
    // index.
    std::size_t Plain = 0; // start of the characters not yet copied
    for (std::size_t I = 0; I < AValue.size(); ++I)
    {
        const auto Char = static_cast<unsigned char>(AValue[I]);
        if (Char >= 0x80)
        {
            I += CheckedCharacterLength(AName, AValue.substr(I)) - 1;
            continue;
        }
        const bool InText = AName.empty();
        // In text, '"' passes as it stands and '>' is escaped; in attribute values it is the other
        // way round.
        if (Char >= 32 && Char != '&' && Char != '<' && Char != (InText ? '>' : '"'))
            continue;
        if (InText && (Char == '\t' || Char == '\n')) // kept as they stand in character data
            continue;
        FText.append(AValue, Plain, I - Plain);
        Plain = I + 1;
        if (Char == '&')
            FText += "&amp;";
        else if (Char == '<')
            FText += "&lt;";
        else if (Char == '"')
            FText += "&quot;";
        else if (Char == '>')
            FText += "&gt;";
        else if (Char != '\t' && Char != '\n' && Char != '\r') // NUL among them: a reader would cut the value
            RaiseForbidden(AName, SXMLForbiddenCharacter);
        else
        {
            // Only tab, LF and CR reach this point, so two decimal digits suffice: 9 gives "&#09;"
            // and 13 gives "&#13;". CR gets here in text as well, while text keeps tab and LF
            // literal.
            const char Reference[] = {'&', '#', static_cast<char>('0' + Char / 10), static_cast<char>('0' + Char % 10),
                                      ';'};
            FText.append(Reference, sizeof Reference);
        }
    }
    FText.append(AValue, Plain, AValue.size() - Plain);
}

void TnuvXMLWriter::RaiseForbidden(std::string_view AName, std::string_view AReason) const
{
    // The innermost open element's name goes into the message, so an element must be open.
    if (AName.empty())
        throw EnuvXMLDocument(nullptr, XMLSaveForbiddenTextCharacterMessage(FTarget, FOpen.back(), AReason));
    throw EnuvXMLDocument(nullptr, XMLSaveForbiddenCharacterMessage(FTarget, FOpen.back(), AName, AReason));
}

std::size_t TnuvXMLWriter::CheckedCharacterLength(std::string_view AName, std::string_view AText) const
{
    // A length of 0 marks bytes that do not form a valid UTF-8 character.
    const TUTF8Char Char = ReadUTF8Char(AText);
    if (Char.Length == 0)
        RaiseForbidden(AName, SXMLInvalidUtf8);
    if (Char.Code == 0xFFFE || Char.Code == 0xFFFF)
        RaiseForbidden(AName, SXMLForbiddenCharacter);
    return Char.Length;
}

} // namespace nuv
