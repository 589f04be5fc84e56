#include "xml/nuvXMLWriter.h"

#include "foundation/nuvString.h"
#include "xml/nuvXMLDocument.h"
#include "xml/nuvXMLMessages.h"

#include <ostream>
#include <utility>

namespace nuv
{

TnuvXMLWriter::TnuvXMLWriter(std::string_view ATarget)
    : FTarget(ATarget), FText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
{
}

void TnuvXMLWriter::StartElement(std::string_view AName)
{
    CloseStartTag();
    Indent();
    FText += '<';
    FText += AName;
    FOpen.emplace_back(AName);
    FStartTagOpen = true;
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
    if (AText.find("--") != std::string_view::npos || (!AText.empty() && AText.back() == '-'))
        throw EnuvXMLDocument(nullptr, XMLSaveFailedMessage(FTarget));
    CloseStartTag();
    Indent();
    FText += "<!--";
    FText += AText;
    FText += "-->\n";
}

void TnuvXMLWriter::EndElement()
{
    if (FStartTagOpen)
    {
        FText += " />\n";
        FStartTagOpen = false;
        FOpen.pop_back();
        return;
    }
    const std::string Name = std::move(FOpen.back());
    FOpen.pop_back();
    Indent();
    FText += "</";
    FText += Name;
    FText += ">\n";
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
    FText += ">\n";
    FStartTagOpen = false;
}

void TnuvXMLWriter::Indent()
{
    FText.append(2 * FOpen.size(), ' ');
}

void TnuvXMLWriter::AppendEscaped(std::string_view AName, std::string_view AValue)
{
    std::size_t Plain = 0; // start of the characters not yet copied
    for (std::size_t I = 0; I < AValue.size(); ++I)
    {
        const auto Char = static_cast<unsigned char>(AValue[I]);
        if (Char >= 0x80)
        {
            I += CheckedCharacterLength(AName, AValue.substr(I)) - 1;
            continue;
        }
        if (Char >= 32 && Char != '&' && Char != '<' && Char != '"')
            continue;
        FText.append(AValue, Plain, I - Plain);
        Plain = I + 1;
        if (Char == '&')
            FText += "&amp;";
        else if (Char == '<')
            FText += "&lt;";
        else if (Char == '"')
            FText += "&quot;";
        else if (Char != '\t' && Char != '\n' && Char != '\r') // NUL among them: a reader would cut the value
            throw EnuvXMLDocument(
                nullptr, XMLSaveForbiddenCharacterMessage(FTarget, FOpen.back(), AName, SXMLForbiddenCharacter));
        else
        {
            const char Reference[] = {'&', '#', static_cast<char>('0' + Char / 10), static_cast<char>('0' + Char % 10),
                                      ';'};
            FText.append(Reference, sizeof Reference);
        }
    }
    FText.append(AValue, Plain, AValue.size() - Plain);
}

std::size_t TnuvXMLWriter::CheckedCharacterLength(std::string_view AName, std::string_view AText) const
{
    const TUTF8Char Char = ReadUTF8Char(AText);
    if (Char.Length == 0)
        throw EnuvXMLDocument(nullptr, XMLSaveForbiddenCharacterMessage(FTarget, FOpen.back(), AName, SXMLInvalidUtf8));
    if (Char.Code == 0xFFFE || Char.Code == 0xFFFF)
        throw EnuvXMLDocument(nullptr,
                              XMLSaveForbiddenCharacterMessage(FTarget, FOpen.back(), AName, SXMLForbiddenCharacter));
    return Char.Length;
}

} // namespace nuv
