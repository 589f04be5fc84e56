#pragma once

#include "foundation/nuvException.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

/// Raised when a document cannot be read or written, or a node cannot be created.
class EnuvXMLDocument : public EnuvException
{
  public:
    using EnuvException::EnuvException;
    const char* ClassName() const noexcept override { return "EnuvXMLDocument"; }
};

/// One attribute of an element, read in place (see TnuvXMLNode::ReadAttributes).
struct TnuvXMLAttributeView
{
    std::string_view Name;
    std::string_view Value;
    /// True when Value is the text between the quotes as it stands: it holds no reference and no TAB, LF or
    /// CR. A parsed document's values are not known to be, so they leave it false.
    bool AsWritten = false;
};

/// A handle to a node of a document: an element, an attribute, a text or another DOM node, or none.
/// Cheap to copy; false when empty. A handle only refers to the node: it stays valid while the document
/// that owns the node lives (also when the document object is moved) and must not be used afterwards.
/// Reading through an empty handle is harmless and gives empty results.
class TnuvXMLNode
{
  public:
    TnuvXMLNode() = default;

    explicit operator bool() const noexcept { return FNode != nullptr; }
    /// True for handles to the same node.
    friend bool operator==(const TnuvXMLNode&, const TnuvXMLNode&) = default;

    bool IsElement() const noexcept;
    bool IsAttribute() const noexcept { return FAttribute != nullptr; }

    /// The DOM node name: the element's or attribute's name, "#text", "#cdata-section", "#comment" or
    /// "#document"; empty for an empty handle.
    std::string NodeName() const;
    /// The DOM node value: an attribute's value, a text's or comment's text; empty for elements.
    std::string NodeValue() const;
    /// The parent node: an element or the document node; none for attributes (as in the DOM), the
    /// document node and an empty handle.
    TnuvXMLNode ParentNode() const;

    // Reading without copies: the views below stay valid while the document lives and the node or
    // attribute is not changed.

    /// The first child node (any kind), or none; with NextSibling, walks the children without a vector.
    TnuvXMLNode FirstChild() const noexcept;
    /// The next node of the same parent, or none; none for attributes.
    TnuvXMLNode NextSibling() const noexcept;
    /// An element's name; empty for every other node.
    std::string_view ElementName() const noexcept;
    /// The value of an element's first attribute named exactly AName; nullopt when there is none.
    std::optional<std::string_view> FindAttributeValue(std::string_view AName) const noexcept;
    /// Stores the first ACapacity attributes of an element in document order at AViews and returns how many
    /// attributes the element has (more than ACapacity when not all fitted); 0 for other nodes. Reading every
    /// attribute once this way is cheaper than looking several of them up one by one.
    std::size_t ReadAttributes(TnuvXMLAttributeView* AViews, std::size_t ACapacity) const noexcept;
    /// The byte offset of an element's name in the text its document was parsed from, for locating it in a
    /// message; exact for UTF-8 text, in the UTF-8 form of text in another encoding. None for other nodes and
    /// nodes not read from a text.
    std::optional<std::size_t> SourceOffset() const noexcept;

  private:
    friend struct TnuvXMLAccess;
    void* FNode = nullptr;      // the node; for an attribute, the element that holds it
    void* FAttribute = nullptr; // the attribute, or nullptr for other nodes
};

/// Owner of one XML document. Move-only; node handles taken from it stay valid while it lives.
/// Attribute values keep any character: CR, LF and TAB are written as character references, so a
/// CR LF in an attribute reads back as CR LF.
class TnuvXMLBaseDocument
{
  public:
    /// An empty document (no nodes).
    TnuvXMLBaseDocument();
    ~TnuvXMLBaseDocument();
    TnuvXMLBaseDocument(TnuvXMLBaseDocument&&) noexcept;
    TnuvXMLBaseDocument& operator=(TnuvXMLBaseDocument&&) noexcept;
    TnuvXMLBaseDocument(const TnuvXMLBaseDocument&) = delete;
    TnuvXMLBaseDocument& operator=(const TnuvXMLBaseDocument&) = delete;

    /// Replaces the content by a declaration (version "1.0", encoding "UTF-8") and a document element of
    /// that name; a namespace that is not empty becomes its xmlns attribute (xmlns:prefix for a prefixed
    /// name). Raises EnuvXMLDocument for a name that is not an XML name.
    void CreateDocument(std::string_view ADocumentElementName, std::string_view ANamespace = {});
    /// Loads and parses the file, detecting the encoding (UTF-8, UTF-16, UTF-32, ISO-8859-1). Raises
    /// EnuvXMLDocument naming the file and the reason when it cannot be read or is not well-formed; the
    /// previous content is lost then.
    void LoadFromFile(const std::string& AFileName);
    /// As LoadFromFile for a stream; ASourceName names the source in error messages.
    void LoadFromStream(std::istream& AStream, std::string_view ASourceName = "Stream");
    /// As LoadFromStream for a text that was read from a stream already (ReadXMLText).
    void LoadFromText(std::string AText, std::string_view ASourceName);
    /// Writes the document in UTF-8 with declaration and indented elements. Raises EnuvXMLDocument when
    /// the file cannot be written. Writes in place: callers that need an atomic replace write elsewhere.
    void SaveToFile(const std::string& AFileName) const;
    /// As SaveToFile into a stream; raises EnuvXMLDocument when the stream fails.
    void SaveToStream(std::ostream& AStream) const;
    /// The document element, or none.
    TnuvXMLNode GetDocumentElement() const;
    /// The document as XML text (as SaveToStream writes it); empty when the document has no nodes.
    std::string xmlText() const;
    /// Replaces the content by the parsed text (read as UTF-8 whatever the declaration says); an empty
    /// text empties the document. Raises EnuvXMLDocument for text that is not well-formed.
    void SetxmlText(std::string_view AText);

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

/// The document class callers create.
class TnuvXMLDocument : public TnuvXMLBaseDocument
{
  public:
    using TnuvXMLBaseDocument::TnuvXMLBaseDocument;
};

/// The default separator of path segments for GetNodeByName.
inline constexpr char XMLPathDelimeter = '/';

/// A cursor over nodes: look-ups by name and path, typed attributes, creation of elements and attributes.
/// It holds no document. An operation's optional parent node that is none stands for the current node;
/// when both are none, the operation raises Exception "TnuvXMLBaseNode: Methodenaufruf nicht verfügbar,
/// ParentNode ist nicht vorhanden." Names are matched exactly (letter case included).
class TnuvXMLBaseElement
{
  public:
    TnuvXMLBaseElement() = default;

    /// The node used when no parent node is given.
    TnuvXMLNode CurrentNode() const { return FCurrentNode; }
    void SetCurrentNode(TnuvXMLNode ANode) { FCurrentNode = ANode; }
    /// True (the default): a name that is not found yields none; false: it raises.
    bool AllowMissingNodes() const { return FAllowMissingNodes; }
    void SetAllowMissingNodes(bool AValue) { FAllowMissingNodes = AValue; }
    /// Separator of path segments, "/" by default; an ASCII character.
    char PathDelimeter() const { return FPathDelimeter; }
    void SetPathDelimeter(char AValue) { FPathDelimeter = AValue; }
    /// Index of the child GetNextChildNode returned last; -1 after a restart.
    int LastNodeIndex() const { return FLastNodeIndex; }
    TnuvXMLNode LastParentNode() const { return FLastParentNode; }

    /// AParentNode when there is one, else the current node.
    TnuvXMLNode GetParentNode(TnuvXMLNode AParentNode = {}) const;
    /// The node at the path (segments separated by the path delimiter) below the parent node; the last
    /// segment may name an attribute. None for a path without segments. A segment that is not found goes
    /// to HandleNodeNotFound with the whole path; when that returns, the search goes on with the next
    /// segment from the same node.
    TnuvXMLNode GetNodeByName(std::string_view APath, TnuvXMLNode AParentNode = {}) const;
    /// The next child named AName after the one returned last for the same parent; none when there is no
    /// further one. The search starts over at the first child when AFromFirstNode is set or the parent
    /// differs from the last call's.
    TnuvXMLNode GetNextChildNode(std::string_view AName, TnuvXMLNode AParentNode = {}, bool AFromFirstNode = false);
    /// The parent's attribute of that name; when there is none, HandleNodeNotFound(parent, AName,
    /// "Attribut") and none.
    TnuvXMLNode GetAttribute(std::string_view AName, TnuvXMLNode AParentNode = {}) const;
    /// The attribute's text as a string variant, or ADefault when the attribute is missing.
    TVariant GetAttributeValue(std::string_view AName, const TVariant& ADefault, TnuvXMLNode AParentNode = {}) const;
    /// The attribute's text converted to the type of ADefault (XMLStringAsVariant: empty or blank text gives
    /// Null, except for texts), or ADefault when the attribute is missing. For a text default, every LF that
    /// does not follow a CR becomes CR LF. Conversion errors pass to the caller.
    TVariant GetAttributeTypedValue(std::string_view AName, const TVariant& ADefault,
                                    TnuvXMLNode AParentNode = {}) const;
    /// Appends a new element as last child of the parent and returns it. Raises EnuvXMLDocument for a
    /// name that is not an XML name or a parent that cannot hold elements.
    TnuvXMLNode CreateElement(std::string_view AName, TnuvXMLNode AParentNode = {}) const;
    /// Sets the parent's attribute to VarAsXMLString(AValue), creating or replacing it, and returns it.
    /// Raises EnuvXMLDocument for a name that is not an XML name or a parent that is not an element.
    TnuvXMLNode CreateAttribute(std::string_view AName, const TVariant& AValue, TnuvXMLNode AParentNode = {}) const;
    /// Nothing while missing nodes are allowed; otherwise raises Exception "<type> '<name>' in Pfad
    /// '<EvaluateNodePath(parent, "/")>' wurde nicht gefunden."
    void HandleNodeNotFound(TnuvXMLNode AParentNode, std::string_view ANodeName, std::string_view ANodeType) const;

  private:
    int FLastNodeIndex = -1;
    TnuvXMLNode FCurrentNode;
    TnuvXMLNode FLastParentNode;
    bool FAllowMissingNodes = true;
    char FPathDelimeter = XMLPathDelimeter;
    TnuvXMLNode FLastChild; // the child at FLastNodeIndex, so that the next search continues in O(1)
};

/// The element wrapper class callers create.
class TnuvXMLElement : public TnuvXMLBaseElement
{
  public:
    using TnuvXMLBaseElement::TnuvXMLBaseElement;
};

/// The names of the node's ancestors, outermost first (the document node is "#document"), each followed
/// by ADelimeter, then the node's own name: "#document/DataObject/Tables".
std::string EvaluateNodePath(TnuvXMLNode ANode, char ADelimeter);

/// Everything left in AStream, read as LoadFromStream reads it.
std::string ReadXMLText(std::istream& AStream);

/// Reads the elements and attributes of a document straight from its text, one tag after the other,
/// without building a document: far cheaper than parsing when a caller takes each element's attributes
/// once, in document order. It reads only a plain form of XML: an optional declaration naming UTF-8 or
/// ASCII (or none), elements with attributes, comments, and whitespace between tags; in attribute values
/// the five predefined entities and character references. Everything else, and anything that a document
/// loaded by TnuvXMLBaseDocument would refuse or read differently, makes it stop with Unsupported; the
/// caller then loads the text as a document, which reads it or names the fault. Attribute values are
/// given as a loaded document gives them (references replaced, each TAB, LF, CR or CR LF as one blank).
class TnuvXMLReader
{
  public:
    enum class TToken : std::uint8_t
    {
        StartElement, // an element starts; its name and attributes can be read
        EndElement,   // an element ends (also right after the start of an empty element "<a/>")
        EndOfDocument,
        Unsupported // the text is not of the plain form; the reader stays here
    };

    /// A reader at the start of AText, which must outlive it and stay unchanged.
    explicit TnuvXMLReader(const std::string& AText);
    TnuvXMLReader(std::string&&) = delete; // the views it gives point into the text

    /// Reads on to the next start or end of an element.
    TToken Next();
    /// The token Next returned last.
    TToken Current() const noexcept { return FCurrent; }
    /// The name of the element that started or ended last.
    std::string_view ElementName() const noexcept { return FName; }
    /// The attributes of the element that started last, in document order, until the next call of Next. Their
    /// names are unique: an element that repeats a name is not well-formed, and the reader stops there.
    std::span<const TnuvXMLAttributeView> Attributes() const noexcept { return FAttributes; }
    /// The number of open elements: after a start, including the element that started.
    std::size_t Depth() const noexcept { return FOpen.size(); }
    /// The byte offset in the text of the name of the element that started or ended last.
    std::size_t ElementOffset() const noexcept { return static_cast<std::size_t>(FName.data() - FStart); }

  private:
    TToken Stop(TToken AToken) noexcept;
    bool ReadDeclaration();
    TToken ReadStartTag();
    TToken ReadEndTag();
    bool SkipComment() noexcept;
    std::string_view ReadName() noexcept;
    bool ReadAttributeList();
    bool RepeatsName(std::string_view AName) const noexcept;
    bool DecodeValues();

    const char* FStart;
    const char* FPos;
    const char* FEnd;
    TToken FCurrent = TToken::Unsupported;
    std::string_view FName;
    std::vector<std::string_view> FOpen; // names of the open elements, outermost first
    std::vector<TnuvXMLAttributeView> FAttributes;
    std::vector<std::size_t> FToDecode; // attributes whose values hold a reference or a TAB, LF or CR
    std::string FDecoded;               // their values as given, for the element read last
    bool FEmptyElement = false;         // the element that started last ended with "/>"
    bool FRootRead = false;
    bool FStopped = true; // at the end of the document or at text the reader does not read
};

} // namespace nuv
