#include "xml/nuvXMLWriter.h"

#include "xml/nuvXMLDocument.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace nuv;

namespace
{
/// Every character below 128 that XML 1.0 allows (tab, line feed, carriage return and from the blank on), the
/// escaped ones among them, and a non-ASCII one.
std::string AwkwardValue()
{
    std::string Result = "\t\n\r";
    for (int Char = 0x20; Char < 128; ++Char)
        Result += static_cast<char>(Char);
    return Result + "\xC3\xA4 \r\n end";
}
} // namespace

// The writer's text is the text of the same document built node by node and saved.
TEST(XMLWriterTest, WritesWhatTheDocumentSaves)
{
    TnuvXMLDocument Document;
    Document.CreateDocument("Root");
    TnuvXMLElement Element;
    const TnuvXMLNode Root = Document.GetDocumentElement();
    Element.CreateAttribute("Value", TVariant(AwkwardValue()), Root);
    Element.CreateAttribute("Empty", TVariant(std::string()), Root);
    const TnuvXMLNode Outer = Element.CreateElement("Outer", Root);
    Element.CreateAttribute("A", TVariant(std::string("1")), Element.CreateElement("Inner", Outer));
    Element.CreateElement("Leaf", Element.CreateElement("Inner", Outer));
    Element.CreateElement("Empty", Root);

    TnuvXMLWriter Writer;
    Writer.StartElement("Root");
    Writer.Attribute("Value", AwkwardValue());
    Writer.Attribute("Empty", "");
    Writer.StartElement("Outer");
    Writer.StartElement("Inner");
    Writer.Attribute("A", "1");
    Writer.EndElement();
    Writer.StartElement("Inner");
    Writer.StartElement("Leaf");
    Writer.EndElement();
    Writer.EndElement();
    Writer.EndElement();
    Writer.StartElement("Empty");
    Writer.EndElement();
    Writer.EndElement();

    EXPECT_EQ(Writer.Text(), Document.xmlText());
    std::ostringstream Stream;
    Writer.SaveToStream(Stream);
    EXPECT_EQ(Stream.str(), Writer.Text());

    TnuvXMLDocument ReadBack;
    ReadBack.SetxmlText(Writer.Text());
    EXPECT_EQ(ReadBack.GetDocumentElement().FindAttributeValue("Value"), AwkwardValue());
}

TEST(XMLWriterTest, AFailedStreamRaises)
{
    TnuvXMLWriter Writer;
    Writer.StartElement("Root");
    Writer.EndElement();
    std::ostringstream Stream;
    Stream.setstate(std::ios::badbit);
    EXPECT_THROW(Writer.SaveToStream(Stream), EnuvXMLDocument);
}

// A control character other than tab, LF and CR would be written as a reference that no reader takes back.
TEST(XMLWriterTest, ForbiddenControlCharactersAreRefusedNamingElementAndAttribute)
{
    for (const char Char : {'\x01', '\x08', '\x0B', '\x0C', '\x1B', '\x1F'})
    {
        TnuvXMLWriter Writer("Ziel.dod");
        Writer.StartElement("Root");
        Writer.Attribute("Name", "ok");
        Writer.StartElement("Field");
        try
        {
            Writer.Attribute("Caption", std::string("vor") + Char + "nach");
            ADD_FAILURE() << "no error for character " << static_cast<int>(Char);
        }
        catch (const EnuvXMLDocument& AError)
        {
            EXPECT_STREQ(AError.what(), "XML-Dokument 'Ziel.dod' kann nicht geschrieben werden: in XML nicht erlaubtes "
                                        "Zeichen im Attribut 'Caption' des Elements 'Field'");
        }
    }
}
