#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

/// Writes an XML document in one pass into a text, formatted exactly as TnuvXMLBaseDocument::SaveToStream
/// formats the same document built node by node: the UTF-8 declaration, one element a line indented by
/// two spaces, an element without children closed by " />", attribute values escaped (&, <, " and tab, LF
/// and CR as references). For large documents that are only written: nothing is built in between. Names
/// are written as given; callers pass XML names.
class TnuvXMLWriter
{
  public:
    /// Starts the text with the declaration; ATarget names the destination in error messages.
    explicit TnuvXMLWriter(std::string_view ATarget = "Stream");

    /// Opens an element inside the one opened last (the first one is the document element).
    void StartElement(std::string_view AName);
    /// Opens an element whose content holds text. Its content is written as it stands up to its end tag: no
    /// line break or indentation is added inside it, as that would change the text.
    void StartTextElement(std::string_view AName);
    /// Adds an attribute to the element opened last, before any element inside it. A value that no reader
    /// would take back whole raises EnuvXMLDocument naming the element and the attribute: a control
    /// character that XML 1.0 forbids (below 32, other than tab, LF and CR; NUL among them, which would cut
    /// the value), bytes that are not UTF-8 (Latin-1 text, an encoded surrogate), U+FFFE or U+FFFF.
    void Attribute(std::string_view AName, std::string_view AValue);
    /// Writes a comment on a line of its own inside the element opened last (before the document element when
    /// none is open yet, after it once it is closed). Raises EnuvXMLDocument for a text that a comment cannot
    /// hold ("--", or "-" at its end).
    void Comment(std::string_view AText);
    /// Writes character data into the element opened last (opened by StartTextElement or inside one); &, <
    /// and > as references, CR as a character reference. Raises EnuvXMLDocument for the characters that
    /// Attribute refuses, tab and LF aside.
    void Text(std::string_view AText);
    /// Closes the element opened last.
    void EndElement();

    /// The text written so far; complete once every element is closed.
    const std::string& Text() const noexcept { return FText; }
    /// Writes the text into AStream; raises EnuvXMLDocument when the stream fails.
    void SaveToStream(std::ostream& AStream) const;

  private:
    void CloseStartTag();
    void Indent();
    void EndLine();
    bool InText() const noexcept { return FTextFrom != 0; }
    /// AValue escaped for an attribute AName's value, or for character data when AName is empty.
    void AppendEscaped(std::string_view AName, std::string_view AValue);
    [[noreturn]] void RaiseForbidden(std::string_view AName, std::string_view AReason) const;
    std::size_t CheckedCharacterLength(std::string_view AName, std::string_view AText) const;

    std::string FTarget;
    std::string FText;
    std::vector<std::string> FOpen; // names of the open elements, innermost last
    bool FStartTagOpen = false;     // the innermost element's start tag still takes attributes
    std::size_t FTextFrom = 0;      // the depth of the open element whose content holds text, 0 for none
};

} // namespace nuv
