#include "xml/nuvXMLDocument.h"

#include "foundation/nuvString.h"
#include "xml/nuvXMLMessages.h"

#include <pugixml.hpp>

#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

// Converts between our handles and pugixml's; the only place that knows what a handle holds.
struct TnuvXMLAccess
{
    static TnuvXMLNode Make(pugi::xml_node ANode)
    {
        TnuvXMLNode Result;
        Result.FNode = ANode.internal_object();
        return Result;
    }
    static TnuvXMLNode Make(pugi::xml_node AElement, pugi::xml_attribute AAttribute)
    {
        TnuvXMLNode Result;
        if (AElement && AAttribute)
        {
            Result.FNode = AElement.internal_object();
            Result.FAttribute = AAttribute.internal_object();
        }
        return Result;
    }
    /// The node, or for an attribute handle the element that holds it.
    static pugi::xml_node Node(const TnuvXMLNode& AHandle)
    {
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(AHandle.FNode));
    }
    static pugi::xml_attribute Attribute(const TnuvXMLNode& AHandle)
    {
        return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(AHandle.FAttribute));
    }
    /// The node itself when it is no attribute, else an empty node.
    static pugi::xml_node PlainNode(const TnuvXMLNode& AHandle)
    {
        return AHandle.IsAttribute() ? pugi::xml_node() : Node(AHandle);
    }
};

namespace
{
// Keep comments, processing instructions, the declaration and the document type, so that a document
// that is loaded and saved again loses none of them.
constexpr unsigned ParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
constexpr const char* Indent = "  ";
constexpr const char* DeclarationText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

bool IsNameStart(unsigned char AChar)
{
    return (AChar >= 'A' && AChar <= 'Z') || (AChar >= 'a' && AChar <= 'z') || AChar == '_' || AChar == ':' ||
           AChar >= 0x80;
}

// The XML 1.0 name rules for ASCII; characters beyond ASCII are accepted as they come.
bool IsXMLName(std::string_view AName)
{
    if (AName.empty() || !IsNameStart(static_cast<unsigned char>(AName.front())))
        return false;
    for (const char Char : AName)
    {
        const auto Code = static_cast<unsigned char>(Char);
        if (!IsNameStart(Code) && !(Code >= '0' && Code <= '9') && Code != '-' && Code != '.')
            return false;
    }
    return true;
}

void CheckName(std::string_view AOperation, std::string_view AName)
{
    if (!IsXMLName(AName))
        throw EnuvXMLDocument(nullptr, XMLInvalidNameMessage(AOperation, AName));
}

std::string LowerAscii(std::string_view AText)
{
    std::string Result(AText);
    for (char& Char : Result)
        if (Char >= 'A' && Char <= 'Z')
            Char = static_cast<char>(Char - 'A' + 'a');
    return Result;
}

// pugixml converts only these encodings; a document declaring another one would be read as UTF-8 and
// its non-ASCII characters garbled, so it is refused instead.
bool IsSupportedEncoding(std::string_view AEncoding)
{
    const std::string Encoding = LowerAscii(AEncoding);
    for (const char* Known : {"", "utf-8", "utf8", "utf-16", "utf-16le", "utf-16be", "utf-32", "utf-32le", "utf-32be",
                              "iso-8859-1", "iso8859-1", "latin1", "latin-1", "us-ascii", "ascii"})
        if (Encoding == Known)
            return true;
    return false;
}

std::string NodeNameOf(pugi::xml_node ANode)
{
    switch (ANode.type())
    {
    case pugi::node_document:
        return "#document";
    case pugi::node_pcdata:
        return "#text";
    case pugi::node_cdata:
        return "#cdata-section";
    case pugi::node_comment:
        return "#comment";
    case pugi::node_declaration:
        return "xml";
    case pugi::node_doctype:
        return "#doctype";
    default:
        return ANode.name();
    }
}

// The last LF of "\r\n" is left alone; every other LF becomes CR LF.
std::string LineBreaksToCrLf(const std::string& AText)
{
    std::string Result;
    Result.reserve(AText.size());
    for (std::size_t I = 0; I < AText.size(); ++I)
    {
        if (AText[I] == '\n' && (I == 0 || AText[I - 1] != '\r'))
            Result += '\r';
        Result += AText[I];
    }
    return Result;
}
} // namespace

// ---- TnuvXMLNode

bool TnuvXMLNode::IsElement() const noexcept
{
    return !IsAttribute() && TnuvXMLAccess::Node(*this).type() == pugi::node_element;
}

std::string TnuvXMLNode::NodeName() const
{
    if (IsAttribute())
        return TnuvXMLAccess::Attribute(*this).name();
    return FNode ? NodeNameOf(TnuvXMLAccess::Node(*this)) : std::string();
}

std::string TnuvXMLNode::NodeValue() const
{
    if (IsAttribute())
        return TnuvXMLAccess::Attribute(*this).value();
    return TnuvXMLAccess::Node(*this).value();
}

std::string TnuvXMLNode::Text() const
{
    return TnuvXMLAccess::PlainNode(*this).text().get();
}

void TnuvXMLNode::SetText(std::string_view AText) const
{
    if (!IsElement() || !TnuvXMLAccess::Node(*this).text().set(std::string(AText).c_str()))
        throw EnuvXMLDocument(nullptr, XMLNotAnElementMessage("TnuvXMLNode.SetText", NodeName()));
}

TnuvXMLNode TnuvXMLNode::ParentNode() const
{
    return IsAttribute() ? TnuvXMLNode() : TnuvXMLAccess::Make(TnuvXMLAccess::Node(*this).parent());
}

std::vector<TnuvXMLNode> TnuvXMLNode::ChildNodes() const
{
    std::vector<TnuvXMLNode> Result;
    for (const pugi::xml_node Child : TnuvXMLAccess::PlainNode(*this).children())
        Result.push_back(TnuvXMLAccess::Make(Child));
    return Result;
}

std::vector<TnuvXMLNode> TnuvXMLNode::Attributes() const
{
    std::vector<TnuvXMLNode> Result;
    const pugi::xml_node Element = TnuvXMLAccess::PlainNode(*this);
    for (const pugi::xml_attribute Attribute : Element.attributes())
        Result.push_back(TnuvXMLAccess::Make(Element, Attribute));
    return Result;
}

TnuvXMLNode TnuvXMLNode::FirstChild() const noexcept
{
    return TnuvXMLAccess::Make(TnuvXMLAccess::PlainNode(*this).first_child());
}

TnuvXMLNode TnuvXMLNode::NextSibling() const noexcept
{
    return TnuvXMLAccess::Make(TnuvXMLAccess::PlainNode(*this).next_sibling());
}

std::string_view TnuvXMLNode::ElementName() const noexcept
{
    return IsElement() ? std::string_view(TnuvXMLAccess::Node(*this).name()) : std::string_view();
}

std::optional<std::string_view> TnuvXMLNode::FindAttributeValue(std::string_view AName) const noexcept
{
    const pugi::xml_node Element = TnuvXMLAccess::PlainNode(*this);
    for (pugi::xml_attribute Attribute = Element.first_attribute(); Attribute; Attribute = Attribute.next_attribute())
    {
        // Compared character by character up to the stored name's end, without measuring it first.
        const char* Name = Attribute.name();
        std::size_t I = 0;
        while (I < AName.size() && Name[I] != '\0' && Name[I] == AName[I])
            ++I;
        if (I == AName.size() && Name[I] == '\0')
            return std::string_view(Attribute.value());
    }
    return std::nullopt;
}

std::size_t TnuvXMLNode::ReadAttributes(TnuvXMLAttributeView* AViews, std::size_t ACapacity) const noexcept
{
    std::size_t Count = 0;
    const pugi::xml_node Element = TnuvXMLAccess::PlainNode(*this);
    for (pugi::xml_attribute Attribute = Element.first_attribute(); Attribute;
         Attribute = Attribute.next_attribute(), ++Count)
        if (Count < ACapacity)
            AViews[Count] = {Attribute.name(), Attribute.value()};
    return Count;
}

// ---- TnuvXMLBaseDocument

struct TnuvXMLBaseDocument::TImpl
{
    pugi::xml_document Document;

    // Converting a parse failure into an exception happens here, once for every way of loading.
    void CheckLoaded(const pugi::xml_parse_result& AResult, std::string_view ASource)
    {
        if (!AResult)
        {
            Document.reset();
            throw EnuvXMLDocument(nullptr, XMLLoadFailedMessage(ASource, AResult.description(), AResult.offset));
        }
        // The loaded text is held in UTF-8 and saved so; the declaration must say the same.
        pugi::xml_attribute Encoding = Declaration().attribute("encoding");
        if (Encoding && !IsSupportedEncoding(Encoding.value()))
        {
            const std::string Name = Encoding.value();
            Document.reset();
            throw EnuvXMLDocument(nullptr, XMLEncodingNotSupportedMessage(ASource, Name));
        }
        if (Encoding)
            Encoding.set_value("UTF-8");
    }

    pugi::xml_node Declaration() const
    {
        const pugi::xml_node First = Document.first_child();
        return First.type() == pugi::node_declaration ? First : pugi::xml_node();
    }

    void Save(std::ostream& AStream) const
    {
        // pugixml's own declaration names no encoding; ours always does.
        if (!Declaration())
            AStream << DeclarationText;
        Document.save(AStream, Indent, pugi::format_default, pugi::encoding_utf8);
    }
};

TnuvXMLBaseDocument::TnuvXMLBaseDocument() : FImpl(std::make_unique<TImpl>())
{
}
TnuvXMLBaseDocument::~TnuvXMLBaseDocument() = default;
TnuvXMLBaseDocument::TnuvXMLBaseDocument(TnuvXMLBaseDocument&&) noexcept = default;
TnuvXMLBaseDocument& TnuvXMLBaseDocument::operator=(TnuvXMLBaseDocument&&) noexcept = default;

void TnuvXMLBaseDocument::CreateDocument(std::string_view ADocumentElementName, std::string_view ANamespace)
{
    CheckName("TnuvXMLBaseDocument.CreateDocument", ADocumentElementName);
    const std::string Name(ADocumentElementName);
    pugi::xml_document& Document = FImpl->Document;
    Document.reset();
    pugi::xml_node Declaration = Document.append_child(pugi::node_declaration);
    Declaration.append_attribute("version") = "1.0";
    Declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node Root = Document.append_child(Name.c_str());
    if (!ANamespace.empty())
    {
        const std::size_t Colon = Name.find(':');
        const std::string Attribute = Colon == std::string::npos ? "xmlns" : "xmlns:" + Name.substr(0, Colon);
        Root.append_attribute(Attribute.c_str()) = std::string(ANamespace).c_str();
    }
}

void TnuvXMLBaseDocument::LoadFromFile(const std::string& AFileName)
{
    FImpl->CheckLoaded(FImpl->Document.load_file(AFileName.c_str(), ParseOptions, pugi::encoding_auto), AFileName);
}

void TnuvXMLBaseDocument::LoadFromStream(std::istream& AStream, std::string_view ASourceName)
{
    FImpl->CheckLoaded(FImpl->Document.load(AStream, ParseOptions, pugi::encoding_auto), ASourceName);
}

void TnuvXMLBaseDocument::SaveToFile(const std::string& AFileName) const
{
    std::ofstream Stream(AFileName, std::ios::binary | std::ios::trunc);
    if (Stream)
        FImpl->Save(Stream);
    Stream.close();
    if (!Stream)
        throw EnuvXMLDocument(nullptr, XMLSaveFailedMessage(AFileName));
}

void TnuvXMLBaseDocument::SaveToStream(std::ostream& AStream) const
{
    FImpl->Save(AStream);
    if (!AStream)
        throw EnuvXMLDocument(nullptr, XMLSaveFailedMessage("Stream"));
}

TnuvXMLNode TnuvXMLBaseDocument::GetDocumentElement() const
{
    return TnuvXMLAccess::Make(FImpl->Document.document_element());
}

std::string TnuvXMLBaseDocument::xmlText() const
{
    if (!FImpl->Document.first_child())
        return {};
    std::ostringstream Stream;
    FImpl->Save(Stream);
    return Stream.str();
}

void TnuvXMLBaseDocument::SetxmlText(std::string_view AText)
{
    if (AText.empty())
    {
        FImpl->Document.reset();
        return;
    }
    FImpl->CheckLoaded(FImpl->Document.load_buffer(AText.data(), AText.size(), ParseOptions, pugi::encoding_utf8),
                       "xmlText");
}

// ---- TnuvXMLBaseElement

TnuvXMLNode TnuvXMLBaseElement::GetParentNode(TnuvXMLNode AParentNode) const
{
    if (AParentNode)
        return AParentNode;
    if (FCurrentNode)
        return FCurrentNode;
    throw Exception(SXMLParentNodeMissing);
}

TnuvXMLNode TnuvXMLBaseElement::GetNodeByName(std::string_view APath, TnuvXMLNode AParentNode) const
{
    const TnuvXMLNode StartNode = GetParentNode(AParentNode);
    const TSysCharSet Delims(FPathDelimeter);
    const int Count = WordCount(APath, Delims);
    pugi::xml_node SearchNode = TnuvXMLAccess::PlainNode(StartNode);
    TnuvXMLNode Result;
    for (int I = 1; I <= Count; ++I)
    {
        const std::string Segment = ExtractWord(I, APath, Delims);
        const bool IsLast = I == Count;
        if (IsLast)
            Result = TnuvXMLAccess::Make(SearchNode, SearchNode.attribute(Segment.c_str()));
        if (Result)
            break;
        pugi::xml_node Child = SearchNode.first_child();
        while (Child && NodeNameOf(Child) != Segment)
            Child = Child.next_sibling();
        if (!Child)
        {
            HandleNodeNotFound(StartNode, APath, SXMLNodeTypeElementOrAttribute);
            continue;
        }
        SearchNode = Child;
        if (IsLast)
            Result = TnuvXMLAccess::Make(Child);
    }
    return Result;
}

TnuvXMLNode TnuvXMLBaseElement::GetNextChildNode(std::string_view AName, TnuvXMLNode AParentNode, bool AFromFirstNode)
{
    const TnuvXMLNode Parent = GetParentNode(AParentNode);
    if (AFromFirstNode || Parent != FLastParentNode)
    {
        FLastNodeIndex = -1;
        FLastChild = {};
        FLastParentNode = Parent;
    }
    pugi::xml_node Child = FLastNodeIndex < 0 ? TnuvXMLAccess::PlainNode(Parent).first_child()
                                              : TnuvXMLAccess::Node(FLastChild).next_sibling();
    for (int Index = FLastNodeIndex + 1; Child; ++Index, Child = Child.next_sibling())
    {
        if (NodeNameOf(Child) == AName)
        {
            FLastNodeIndex = Index;
            FLastChild = TnuvXMLAccess::Make(Child);
            return FLastChild;
        }
    }
    return {};
}

TnuvXMLNode TnuvXMLBaseElement::GetAttribute(std::string_view AName, TnuvXMLNode AParentNode) const
{
    const TnuvXMLNode Parent = GetParentNode(AParentNode);
    const pugi::xml_node Element = TnuvXMLAccess::PlainNode(Parent);
    const TnuvXMLNode Result = TnuvXMLAccess::Make(Element, Element.attribute(std::string(AName).c_str()));
    if (!Result)
        HandleNodeNotFound(Parent, AName, SXMLNodeTypeAttribute);
    return Result;
}

TVariant TnuvXMLBaseElement::GetAttributeValue(std::string_view AName, const TVariant& ADefault,
                                               TnuvXMLNode AParentNode) const
{
    const TnuvXMLNode Attribute = GetAttribute(AName, AParentNode);
    return Attribute ? TVariant(Attribute.NodeValue()) : ADefault;
}

TVariant TnuvXMLBaseElement::GetAttributeTypedValue(std::string_view AName, const TVariant& ADefault,
                                                    TnuvXMLNode AParentNode) const
{
    const TnuvXMLNode Attribute = GetAttribute(AName, AParentNode);
    if (!Attribute)
        return ADefault;
    const TnuvDatatype Type = nuvDatatypeFromVariant(ADefault);
    const TVariant Result = XMLStringAsVariant(Attribute.NodeValue(), Type);
    if (Type != TnuvDatatype::dtString)
        return Result;
    // A CR LF that was stored as character references reads back as CR LF already; only bare LFs (from
    // files written elsewhere) get their CR.
    return TVariant(LineBreaksToCrLf(VarAsString(Result, "")));
}

TnuvXMLNode TnuvXMLBaseElement::CreateElement(std::string_view AName, TnuvXMLNode AParentNode) const
{
    const TnuvXMLNode Parent = GetParentNode(AParentNode);
    CheckName("TnuvXMLBaseElement.CreateElement", AName);
    const pugi::xml_node Element = TnuvXMLAccess::PlainNode(Parent).append_child(std::string(AName).c_str());
    if (!Element)
        throw EnuvXMLDocument(nullptr, XMLNotAnElementMessage("TnuvXMLBaseElement.CreateElement", Parent.NodeName()));
    return TnuvXMLAccess::Make(Element);
}

TnuvXMLNode TnuvXMLBaseElement::CreateAttribute(std::string_view AName, const TVariant& AValue,
                                                TnuvXMLNode AParentNode) const
{
    const TnuvXMLNode Parent = GetParentNode(AParentNode);
    CheckName("TnuvXMLBaseElement.CreateAttribute", AName);
    if (!Parent.IsElement())
        throw EnuvXMLDocument(nullptr, XMLNotAnElementMessage("TnuvXMLBaseElement.CreateAttribute", Parent.NodeName()));
    pugi::xml_node Element = TnuvXMLAccess::Node(Parent);
    const std::string Name(AName);
    pugi::xml_attribute Attribute = Element.attribute(Name.c_str());
    if (!Attribute)
        Attribute = Element.append_attribute(Name.c_str());
    Attribute.set_value(VarAsXMLString(AValue).c_str());
    return TnuvXMLAccess::Make(Element, Attribute);
}

void TnuvXMLBaseElement::HandleNodeNotFound(TnuvXMLNode AParentNode, std::string_view ANodeName,
                                            std::string_view ANodeType) const
{
    if (FAllowMissingNodes)
        return;
    throw Exception(XMLNodeNotFoundMessage(ANodeType, ANodeName, EvaluateNodePath(AParentNode, '/')));
}

std::string EvaluateNodePath(TnuvXMLNode ANode, char ADelimeter)
{
    std::string Result = ANode.NodeName();
    for (TnuvXMLNode Ancestor = ANode.ParentNode(); Ancestor; Ancestor = Ancestor.ParentNode())
        Result = Ancestor.NodeName() + ADelimeter + Result;
    return Result;
}
