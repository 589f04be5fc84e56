#include "xml/nuvXMLDocument.h"

#include "foundation/nuvString.h"
#include "xml/nuvXMLMessages.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <optional>
#include <utility>
#include <ostream>
#include <sstream>

namespace nuv
{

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
// Keep comments, processing instructions and the declaration, so that a document that is loaded and saved
// again loses none of them. A document type is parsed only to be refused (FindStructureFault).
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

// pugixml converts only these encodings; a document declaring another one would be read as UTF-8 and
// its non-ASCII characters garbled, so it is refused instead.
bool IsSupportedEncoding(std::string_view AEncoding)
{
    const std::string Encoding = LowerCase(AEncoding);
    for (const char* Known : {"", "utf-8", "utf8", "utf-16", "utf-16le", "utf-16be", "utf-32", "utf-32le", "utf-32be",
                              "iso-8859-1", "iso8859-1", "latin1", "latin-1", "us-ascii", "ascii"})
        if (Encoding == Known)
            return true;
    return false;
}

bool IsLatin1Name(std::string_view AEncoding)
{
    const std::string Encoding = LowerCase(AEncoding);
    return Encoding == "iso-8859-1" || Encoding == "iso8859-1" || Encoding == "latin1" || Encoding == "latin-1";
}

/// The encoding that the declaration at the start of AText names, or "" when there is none. Only text
/// in an ASCII-compatible encoding has such a declaration to read here.
std::string_view DeclaredEncoding(std::string_view AText)
{
    if (!AText.starts_with("<?xml"))
        return {};
    const std::string_view Declaration = AText.substr(0, AText.find("?>"));
    std::size_t Pos = Declaration.find("encoding");
    if (Pos == std::string_view::npos)
        return {};
    Pos = Declaration.find_first_of("\"'", Pos);
    if (Pos == std::string_view::npos)
        return {};
    const std::size_t End = Declaration.find(Declaration[Pos], Pos + 1);
    return End == std::string_view::npos ? std::string_view() : Declaration.substr(Pos + 1, End - Pos - 1);
}

/// True for text in UTF-16 or UTF-32 (a byte order mark, or a zero byte among the first four, which no
/// other encoding has in front of the first tag); pugixml detects and converts those itself.
bool IsWideText(std::string_view AText)
{
    return AText.starts_with("\xFE\xFF") || AText.starts_with("\xFF\xFE") ||
           AText.substr(0, 4).find('\0') != std::string_view::npos;
}

/// True for the characters that XML 1.0 allows in a document.
bool IsXMLChar(std::uint32_t ACode)
{
    return ACode == 0x9 || ACode == 0xA || ACode == 0xD || (ACode >= 0x20 && ACode <= 0xD7FF) ||
           (ACode >= 0xE000 && ACode <= 0xFFFD) || (ACode >= 0x10000 && ACode <= 0x10FFFF);
}

/// The length of the well-formed UTF-8 sequence at the start of AText (no overlong forms, no surrogates,
/// nothing beyond U+10FFFF), or 0.
std::size_t Utf8SequenceLength(std::string_view AText)
{
    const auto Byte = [&](std::size_t AIndex) { return static_cast<unsigned char>(AText[AIndex]); };
    const unsigned char Lead = Byte(0);
    const std::size_t Length = Lead < 0x80                    ? 1
                               : Lead >= 0xC2 && Lead <= 0xDF ? 2
                               : Lead >= 0xE0 && Lead <= 0xEF ? 3
                               : Lead >= 0xF0 && Lead <= 0xF4 ? 4
                                                              : 0;
    if (Length == 0 || AText.size() < Length)
        return 0;
    for (std::size_t I = 1; I < Length; ++I)
        if ((Byte(I) & 0xC0) != 0x80)
            return 0;
    // The second byte's range rules out overlong forms, surrogates and code points beyond U+10FFFF.
    if ((Lead == 0xE0 && Byte(1) < 0xA0) || (Lead == 0xED && Byte(1) > 0x9F) || (Lead == 0xF0 && Byte(1) < 0x90) ||
        (Lead == 0xF4 && Byte(1) > 0x8F))
        return 0;
    return Length;
}

/// True when AText starts with U+FFFE or U+FFFF: well-formed UTF-8, but no character that XML allows.
bool StartsWithNonCharacter(std::string_view AText)
{
    return AText.size() >= 3 && AText[0] == '\xEF' && AText[1] == '\xBF' && (AText[2] == '\xBE' || AText[2] == '\xBF');
}

/// The length of the UTF-8 sequence at the start of AText when it is a character that XML allows, else 0.
std::size_t XMLCharSequenceLength(std::string_view AText)
{
    return StartsWithNonCharacter(AText) ? 0 : Utf8SequenceLength(AText);
}

/// The code point of the character reference at the start of AText ("&#123;" or "&#x7B;"), AText
/// shortened past it; nullopt when AText holds no complete reference. Digits beyond any code point give
/// a value that is no character.
std::optional<std::uint32_t> ReadCharacterReference(std::string_view& AText)
{
    const bool Hex = AText.starts_with("&#x");
    const std::size_t Start = Hex ? 3 : 2;
    const std::size_t End = AText.find(';', Start);
    if (!AText.starts_with("&#") || End == std::string_view::npos || End == Start)
        return std::nullopt;
    std::uint32_t Code = 0;
    for (const char Char : AText.substr(Start, End - Start))
    {
        const int Digit = Char >= '0' && Char <= '9'          ? Char - '0'
                          : Hex && Char >= 'a' && Char <= 'f' ? Char - 'a' + 10
                          : Hex && Char >= 'A' && Char <= 'F' ? Char - 'A' + 10
                                                              : -1;
        if (Digit < 0)
            return std::nullopt;
        Code = std::min<std::uint32_t>(Code * (Hex ? 16 : 10) + static_cast<std::uint32_t>(Digit), 0x110000);
    }
    AText.remove_prefix(End + 1);
    return Code;
}

/// True for the bytes that need no closer look: printable ASCII other than '&'.
bool IsPlainAscii(unsigned char AByte)
{
    return AByte >= 0x20 && AByte < 0x80 && AByte != '&';
}

/// Sixteen bytes, compared all at once (a vector type of GCC and Clang, on every target they build for).
using TByteBlock = signed char __attribute__((vector_size(16)));

/// True when all sixteen bytes from AData on are plain ASCII (IsPlainAscii), tested at once: a document is
/// mostly such bytes, and testing them one by one cost more than parsing.
bool IsPlainAsciiBlock(const char* AData)
{
    TByteBlock Block;
    std::memcpy(&Block, AData, sizeof Block);
    // As signed bytes, those from 0x80 up are negative: one comparison finds them and the control characters.
    const TByteBlock Faults = (Block < 0x20) | (Block == '&');
    std::uint64_t Halves[2];
    std::memcpy(Halves, &Faults, sizeof Halves);
    return (Halves[0] | Halves[1]) == 0;
}

/// The offset of the first byte at or after AOffset that is not plain ASCII, or AText.size().
std::size_t SkipPlainAscii(std::string_view AText, std::size_t AOffset)
{
    while (AOffset + sizeof(TByteBlock) <= AText.size() && IsPlainAsciiBlock(AText.data() + AOffset))
        AOffset += sizeof(TByteBlock);
    while (AOffset < AText.size() && IsPlainAscii(static_cast<unsigned char>(AText[AOffset])))
        ++AOffset;
    return AOffset;
}

/// Finds the first character that would be read wrongly or written back into a document that other XML
/// tools reject: a byte sequence that is not UTF-8 (when AUtf8), a control character, or a reference to a
/// character that XML 1.0 forbids (such as "&#0;", which would cut a value short). Returns its offset and
/// the reason, or nullopt when the text is clean.
std::optional<std::pair<std::size_t, const char*>> FindForbiddenCharacter(std::string_view AText, bool AUtf8)
{
    const std::size_t Size = AText.size();
    while (!AText.empty())
    {
        AText.remove_prefix(SkipPlainAscii(AText, 0));
        if (AText.empty())
            break;
        const std::size_t Offset = Size - AText.size();
        const auto Lead = static_cast<unsigned char>(AText.front());
        if (Lead == '&')
        {
            std::string_view Rest = AText;
            const std::optional<std::uint32_t> Code = ReadCharacterReference(Rest);
            if (Code && !IsXMLChar(*Code))
                return std::pair(Offset, SXMLForbiddenCharacterReference);
            AText.remove_prefix(1);
            continue;
        }
        if (!IsXMLChar(Lead) && Lead < 0x80)
            return std::pair(Offset, SXMLForbiddenCharacter);
        if (AUtf8 && StartsWithNonCharacter(AText))
            return std::pair(Offset, SXMLForbiddenCharacter);
        const std::size_t Length = AUtf8 ? Utf8SequenceLength(AText) : 1;
        if (Length == 0)
            return std::pair(Offset, SXMLInvalidUtf8);
        AText.remove_prefix(Length);
    }
    return std::nullopt;
}

/// The whole file in AContent; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& AFileName, std::string& AContent, pugi::xml_parse_status& AStatus)
{
    std::ifstream File(AFileName, std::ios::binary);
    if (!File)
    {
        AStatus = pugi::status_file_not_found;
        return false;
    }
    AContent = ReadXMLText(File);
    AStatus = File.bad() ? pugi::status_io_error : pugi::status_ok;
    return AStatus == pugi::status_ok;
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
// ---- Byte classes and values of the reader

constexpr bool IsXMLSpace(char AChar) noexcept
{
    return AChar == ' ' || AChar == '\t' || AChar == '\r' || AChar == '\n';
}

constexpr std::array<bool, 256> MakeByteClass(bool (*AIsMember)(unsigned char))
{
    std::array<bool, 256> Result{};
    for (unsigned Byte = 0; Byte < Result.size(); ++Byte)
        Result[Byte] = AIsMember(static_cast<unsigned char>(Byte));
    return Result;
}

/// The ASCII bytes of names (IsXMLName); names accept every character beyond ASCII.
constexpr std::array<bool, 256> AsciiNameBytes = MakeByteClass([](unsigned char AByte) {
    return (AByte >= 'A' && AByte <= 'Z') || (AByte >= 'a' && AByte <= 'z') || (AByte >= '0' && AByte <= '9') ||
           AByte == '_' || AByte == ':' || AByte == '-' || AByte == '.';
});

/// The bytes at which the reader stops inside an attribute value: the quotes, what a value must not hold
/// or holds only in another form, control characters (the end of the text among them) and the bytes of
/// UTF-8 sequences, which are checked.
constexpr std::array<bool, 256> ValueStopBytes = MakeByteClass([](unsigned char AByte) {
    return AByte == '"' || AByte == '\'' || AByte == '<' || AByte == '&' || AByte < 0x20 || AByte >= 0x80;
});

/// The offset of the first of the sixteen bytes from AData on that is a stop byte of attribute values
/// (ValueStopBytes), or 16 when none is; all sixteen are tested at once. As signed bytes, those from 0x80
/// up are negative, so one comparison finds them and the control characters.
std::size_t FirstValueStop(const char* AData) noexcept
{
    TByteBlock Block;
    std::memcpy(&Block, AData, sizeof Block);
    const TByteBlock Stops = (Block < 0x20) | (Block == '"') | (Block == '\'') | (Block == '<') | (Block == '&');
    std::uint64_t Halves[2]; // each byte 0 or 0xFF; the first byte in memory is the lowest (little-endian)
    std::memcpy(Halves, &Stops, sizeof Halves);
    if (Halves[0] != 0)
        return static_cast<std::size_t>(__builtin_ctzll(Halves[0]) / 8);
    if (Halves[1] != 0)
        return 8 + static_cast<std::size_t>(__builtin_ctzll(Halves[1]) / 8);
    return sizeof Block;
}

// The scans below run on local pointers: a pointer member written in the loop would be stored on every
// byte, since the compiler must assume that the bytes read could be that member.

const char* SkipSpace(const char* APos) noexcept
{
    while (IsXMLSpace(*APos))
        ++APos;
    return APos;
}

/// The end of the name at APos; APos itself when no name starts there. A byte that starts no well-formed
/// UTF-8 sequence ends the name, so that the tag around it is malformed. AEnd is the text's end.
const char* NameEnd(const char* APos, const char* AEnd) noexcept
{
    if (!IsNameStart(static_cast<unsigned char>(*APos)))
        return APos;
    for (;;)
    {
        // Names are mostly ASCII: their bytes are passed over in a tight loop, four at a time, UTF-8 sequences
        // one by one. A byte is read only after a name byte, so never beyond the text's terminating zero.
        for (;; APos += 4)
        {
            if (!AsciiNameBytes[static_cast<unsigned char>(APos[0])])
                break;
            if (!AsciiNameBytes[static_cast<unsigned char>(APos[1])])
            {
                APos += 1;
                break;
            }
            if (!AsciiNameBytes[static_cast<unsigned char>(APos[2])])
            {
                APos += 2;
                break;
            }
            if (!AsciiNameBytes[static_cast<unsigned char>(APos[3])])
            {
                APos += 3;
                break;
            }
        }
        if (static_cast<unsigned char>(*APos) < 0x80)
            return APos;
        const std::size_t Length = XMLCharSequenceLength({APos, static_cast<std::size_t>(AEnd - APos)});
        if (Length == 0)
            return APos;
        APos += Length;
    }
}

/// One of 64 bits for a name, by its length and first byte: names of one element mostly get different bits,
/// so that finding a repeated name rarely needs comparing names.
std::uint64_t NameBitOf(std::string_view AName) noexcept
{
    return std::uint64_t{1} << ((AName.size() * 7 + static_cast<unsigned char>(AName.front())) % 64);
}

/// The first stop byte of attribute values (ValueStopBytes) from APos on; AEnd is the text's end.
const char* PlainValueEnd(const char* APos, const char* AEnd) noexcept
{
    static_assert(std::endian::native == std::endian::little);
    while (AEnd - APos >= static_cast<std::ptrdiff_t>(sizeof(TByteBlock)))
    {
        const std::size_t Offset = FirstValueStop(APos);
        APos += Offset;
        if (Offset < sizeof(TByteBlock))
            return APos;
    }
    while (!ValueStopBytes[static_cast<unsigned char>(*APos)])
        ++APos;
    return APos;
}

bool IsUtf8EncodingName(std::string_view AEncoding)
{
    const std::string Encoding = LowerCase(AEncoding);
    return Encoding.empty() || Encoding == "utf-8" || Encoding == "utf8" || Encoding == "us-ascii" ||
           Encoding == "ascii";
}

void AppendUtf8(std::string& AText, std::uint32_t ACode)
{
    const auto Byte = [&AText](std::uint32_t AValue) { AText += static_cast<char>(AValue); };
    if (ACode < 0x80)
        Byte(ACode);
    else if (ACode < 0x800)
    {
        Byte(0xC0 | (ACode >> 6));
        Byte(0x80 | (ACode & 0x3F));
    }
    else if (ACode < 0x10000)
    {
        Byte(0xE0 | (ACode >> 12));
        Byte(0x80 | ((ACode >> 6) & 0x3F));
        Byte(0x80 | (ACode & 0x3F));
    }
    else
    {
        Byte(0xF0 | (ACode >> 18));
        Byte(0x80 | ((ACode >> 12) & 0x3F));
        Byte(0x80 | ((ACode >> 6) & 0x3F));
        Byte(0x80 | (ACode & 0x3F));
    }
}

/// Appends the entity or character reference at the start of AText to AValue and shortens AText past it;
/// false for anything else.
bool DecodeReference(std::string_view& AText, std::string& AValue)
{
    if (AText.starts_with("&#"))
    {
        const std::optional<std::uint32_t> Code = ReadCharacterReference(AText);
        if (!Code || !IsXMLChar(*Code))
            return false;
        AppendUtf8(AValue, *Code);
        return true;
    }
    static constexpr std::pair<std::string_view, char> Entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (const auto& [Entity, Char] : Entities)
        if (AText.starts_with(Entity))
        {
            AValue += Char;
            AText.remove_prefix(Entity.size());
            return true;
        }
    return false;
}

/// Appends the attribute value ARaw as a loaded document gives it: references replaced, each TAB, LF, CR
/// or CR LF as one blank. False for a reference that is not one of the entities or a character reference.
bool DecodeAttributeValue(std::string_view ARaw, std::string& AValue)
{
    while (!ARaw.empty())
    {
        const char Char = ARaw.front();
        if (Char == '&')
        {
            if (!DecodeReference(ARaw, AValue))
                return false;
            continue;
        }
        AValue += IsXMLSpace(Char) ? ' ' : Char;
        ARaw.remove_prefix(Char == '\r' && ARaw.size() > 1 && ARaw[1] == '\n' ? 2 : 1);
    }
    return true;
}

/// True when the element repeats an attribute name, which the parser lets pass (the first would win).
bool RepeatsAttributeName(pugi::xml_node AElement)
{
    for (pugi::xml_attribute Attribute = AElement.first_attribute(); Attribute; Attribute = Attribute.next_attribute())
        for (pugi::xml_attribute Later = Attribute.next_attribute(); Later; Later = Later.next_attribute())
            if (std::strcmp(Attribute.name(), Later.name()) == 0)
                return true;
    return false;
}

/// The node after ANode in document order, or none at the end.
pugi::xml_node NextInDocumentOrder(pugi::xml_node ANode)
{
    if (ANode.first_child())
        return ANode.first_child();
    while (ANode && !ANode.next_sibling())
        ANode = ANode.parent();
    return ANode ? ANode.next_sibling() : pugi::xml_node();
}

/// True for a comment that holds "--" or ends in "-": XML does not allow it, so it could not be saved again.
bool IsBadComment(pugi::xml_node ANode)
{
    const std::string_view Text = ANode.value();
    return ANode.type() == pugi::node_comment && (Text.find("--") != std::string_view::npos || Text.ends_with('-'));
}

/// Where a parsed document is not well-formed in the ways the parser lets pass: a document type declaration
/// (entities it declares would stay literal text, and be saved as such), a second document element (lost on
/// saving), an element that repeats an attribute name, a comment holding "--". The offset and the reason, or
/// nullopt. Checked once per document, after parsing.
std::optional<std::pair<std::ptrdiff_t, const char*>> FindStructureFault(const pugi::xml_document& ADocument)
{
    bool RootSeen = false;
    for (pugi::xml_node Node = ADocument.first_child(); Node; Node = Node.next_sibling())
    {
        if (Node.type() == pugi::node_doctype)
            return std::pair(Node.offset_debug(), SXMLDoctypeNotSupported);
        if (Node.type() == pugi::node_element && std::exchange(RootSeen, true))
            return std::pair(Node.offset_debug(), SXMLSecondDocumentElement);
        if (IsBadComment(Node))
            return std::pair(Node.offset_debug(), SXMLHyphensInComment);
    }
    for (pugi::xml_node Node = ADocument.document_element(); Node; Node = NextInDocumentOrder(Node))
    {
        if (Node.type() == pugi::node_element && RepeatsAttributeName(Node))
            return std::pair(Node.offset_debug(), SXMLRepeatedAttribute);
        if (IsBadComment(Node))
            return std::pair(Node.offset_debug(), SXMLHyphensInComment);
    }
    return std::nullopt;
}

/// The parser's reason for refusing a document, in the words of our messages.
const char* ParseFailureReason(pugi::xml_parse_status AStatus)
{
    switch (AStatus)
    {
    case pugi::status_file_not_found:
        return SXMLFileNotFound;
    case pugi::status_io_error:
        return SXMLReadError;
    case pugi::status_out_of_memory:
        return SXMLOutOfMemory;
    case pugi::status_unrecognized_tag:
        return SXMLUnknownTag;
    case pugi::status_bad_pi:
        return SXMLBadDeclaration;
    case pugi::status_bad_comment:
        return SXMLBadComment;
    case pugi::status_bad_cdata:
        return SXMLBadCData;
    case pugi::status_bad_doctype:
        return SXMLBadDoctype;
    case pugi::status_bad_pcdata:
        return SXMLBadText;
    case pugi::status_bad_start_element:
        return SXMLBadStartTag;
    case pugi::status_bad_attribute:
        return SXMLBadAttribute;
    case pugi::status_bad_end_element:
        return SXMLBadEndTag;
    case pugi::status_end_element_mismatch:
        return SXMLTagMismatch;
    case pugi::status_no_document_element:
        return SXMLNoDocumentElement;
    default:
        return SXMLParserError;
    }
}
} // namespace

/// Everything left in AStream, read straight into one text: in one piece when the stream knows its
/// length (files, strings), else in growing pieces.
std::string ReadXMLText(std::istream& AStream)
{
    using TTraits = std::istream::traits_type;
    std::string Result;
    std::streambuf* Buffer = AStream.rdbuf();
    if (!Buffer)
        return Result;
    constexpr auto Mode = std::ios::in;
    const std::streampos Here = Buffer->pubseekoff(0, std::ios::cur, Mode);
    const std::streampos End = Here == std::streampos(-1) ? Here : Buffer->pubseekoff(0, std::ios::end, Mode);
    if (End != std::streampos(-1) && Buffer->pubseekpos(Here, Mode) == Here && End > Here)
        Result.resize(static_cast<std::size_t>(End - Here));
    std::size_t Size = 0;
    for (;;)
    {
        if (Size == Result.size())
        {
            if (TTraits::eq_int_type(Buffer->sgetc(), TTraits::eof()))
                break;
            Result.resize(std::max<std::size_t>(2 * Size, 64 * 1024));
        }
        const std::streamsize Read =
            Buffer->sgetn(Result.data() + Size, static_cast<std::streamsize>(Result.size() - Size));
        if (Read <= 0)
            break;
        Size += static_cast<std::size_t>(Read);
    }
    Result.resize(Size);
    return Result;
}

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

TnuvXMLNode TnuvXMLNode::ParentNode() const
{
    return IsAttribute() ? TnuvXMLNode() : TnuvXMLAccess::Make(TnuvXMLAccess::Node(*this).parent());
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

std::optional<std::size_t> TnuvXMLNode::SourceOffset() const noexcept
{
    if (!IsElement())
        return std::nullopt;
    const std::ptrdiff_t Offset = TnuvXMLAccess::Node(*this).offset_debug();
    return Offset < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(Offset));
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
    // The text the document was parsed from: parsed in place, the document's names and values point into
    // it, so it is replaced only after the document was emptied.
    std::string Text;

    // Converting a parse failure into an exception happens here, once for every way of loading.
    void CheckLoaded(const pugi::xml_parse_result& AResult, std::string_view ASource)
    {
        if (!AResult)
        {
            Document.reset();
            throw EnuvXMLDocument(nullptr,
                                  XMLLoadFailedMessage(ASource, ParseFailureReason(AResult.status), AResult.offset));
        }
        if (const auto Fault = FindStructureFault(Document))
        {
            Document.reset();
            throw EnuvXMLDocument(nullptr, XMLLoadFailedMessage(ASource, Fault->second, Fault->first));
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

    /// Parses AText. Text that is not in UTF-16 or UTF-32 is read as its declaration says (ISO-8859-1
    /// under any of its names, else UTF-8; always UTF-8 when AForceUtf8) and checked for forbidden
    /// characters first.
    void Load(std::string AText, std::string_view ASource, bool AForceUtf8)
    {
        pugi::xml_encoding Encoding = AForceUtf8 ? pugi::encoding_utf8 : pugi::encoding_auto;
        if (AForceUtf8 || !IsWideText(AText))
        {
            const bool Latin1 = !AForceUtf8 && IsLatin1Name(DeclaredEncoding(AText));
            Encoding = Latin1 ? pugi::encoding_latin1 : pugi::encoding_utf8;
            if (const auto Fault = FindForbiddenCharacter(AText, !Latin1))
            {
                Document.reset();
                throw EnuvXMLDocument(
                    nullptr, XMLLoadFailedMessage(ASource, Fault->second, static_cast<long long>(Fault->first)));
            }
        }
        Document.reset();
        Text = std::move(AText);
        CheckLoaded(Document.load_buffer_inplace(Text.data(), Text.size(), ParseOptions, Encoding), ASource);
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

TnuvXMLBaseDocument::TnuvXMLBaseDocument() : FImpl(std::make_unique<TImpl>()) {}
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
    std::string Content;
    pugi::xml_parse_result Result;
    if (!ReadWholeFile(AFileName, Content, Result.status))
        return FImpl->CheckLoaded(Result, AFileName);
    FImpl->Load(std::move(Content), AFileName, false);
}

void TnuvXMLBaseDocument::LoadFromStream(std::istream& AStream, std::string_view ASourceName)
{
    FImpl->Load(ReadXMLText(AStream), ASourceName, false);
}

void TnuvXMLBaseDocument::LoadFromText(std::string AText, std::string_view ASourceName)
{
    FImpl->Load(std::move(AText), ASourceName, false);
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
    FImpl->Load(std::string(AText), "xmlText", true);
}

// ---- TnuvXMLReader

TnuvXMLReader::TnuvXMLReader(const std::string& AText)
    : FStart(AText.data()), FPos(AText.data()), FEnd(AText.data() + AText.size())
{
    // Every byte read is checked as FindForbiddenCharacter checks it, so that the reader stops wherever a
    // loaded document would refuse the text. The scans stop at the terminating zero of the string.
    const std::string_view Text(AText);
    if (IsWideText(Text) || Text.starts_with("\xEF\xBB\xBF") || !IsUtf8EncodingName(DeclaredEncoding(Text)))
        return;
    FStopped = !ReadDeclaration();
}

TnuvXMLReader::TToken TnuvXMLReader::Next()
{
    if (FStopped)
        return FCurrent;
    if (FEmptyElement)
    {
        FEmptyElement = false;
        FName = FOpen.back();
        FOpen.pop_back();
        return FCurrent = TToken::EndElement;
    }
    for (;;)
    {
        FPos = SkipSpace(FPos);
        if (*FPos != '<')
            return Stop(FPos == FEnd && FOpen.empty() && FRootRead ? TToken::EndOfDocument : TToken::Unsupported);
        if (FPos[1] == '/')
            return ReadEndTag();
        if (FPos[1] != '!')
            return ReadStartTag();
        if (!SkipComment())
            return Stop(TToken::Unsupported);
    }
}

TnuvXMLReader::TToken TnuvXMLReader::Stop(TToken AToken) noexcept
{
    FStopped = true;
    return FCurrent = AToken;
}

/// Reads "<?xml" and its pseudo-attributes up to "?>" when the text starts with them.
bool TnuvXMLReader::ReadDeclaration()
{
    if (!std::string_view(FPos, static_cast<std::size_t>(FEnd - FPos)).starts_with("<?xml"))
        return true;
    FPos += 5;
    if (!IsXMLSpace(*FPos) || !ReadAttributeList() || FPos[0] != '?' || FPos[1] != '>')
        return false;
    FPos += 2;
    for (const TnuvXMLAttributeView& Attribute : FAttributes)
    {
        const bool Known = Attribute.Name == "version" || Attribute.Name == "standalone" ||
                           (Attribute.Name == "encoding" && IsUtf8EncodingName(Attribute.Value));
        if (!Known || Attribute.Value.find('&') != std::string_view::npos)
            return false;
    }
    return true;
}

std::string_view TnuvXMLReader::ReadName() noexcept
{
    const char* Start = FPos;
    FPos = NameEnd(Start, FEnd);
    return {Start, static_cast<std::size_t>(FPos - Start)};
}

TnuvXMLReader::TToken TnuvXMLReader::ReadStartTag()
{
    ++FPos;
    FName = ReadName();
    // A second top-level element is left to the document, as is every malformed tag.
    if (FName.empty() || (FOpen.empty() && FRootRead) || !ReadAttributeList() || !DecodeValues())
        return Stop(TToken::Unsupported);
    if (FPos[0] == '/' && FPos[1] == '>')
    {
        FEmptyElement = true;
        FPos += 2;
    }
    else if (FPos[0] == '>')
        ++FPos;
    else
        return Stop(TToken::Unsupported);
    FOpen.push_back(FName);
    FRootRead = true;
    return FCurrent = TToken::StartElement;
}

TnuvXMLReader::TToken TnuvXMLReader::ReadEndTag()
{
    FPos += 2;
    const std::string_view Name = ReadName();
    FPos = SkipSpace(FPos);
    if (FOpen.empty() || Name != FOpen.back() || *FPos != '>')
        return Stop(TToken::Unsupported);
    ++FPos;
    FName = Name;
    FOpen.pop_back();
    return FCurrent = TToken::EndElement;
}

/// Skips "<!--" up to "-->"; false for other markup ("<!DOCTYPE", CDATA sections) and for a "--" inside.
bool TnuvXMLReader::SkipComment() noexcept
{
    const std::string_view Rest(FPos, static_cast<std::size_t>(FEnd - FPos));
    if (!Rest.starts_with("<!--"))
        return false;
    const std::size_t Dashes = Rest.find("--", 4);
    if (Dashes == std::string_view::npos || Rest.substr(Dashes).size() < 3 || Rest[Dashes + 2] != '>' ||
        FindForbiddenCharacter(Rest.substr(4, Dashes - 4), true))
        return false;
    FPos += Dashes + 3;
    return true;
}

/// Reads the attributes of a tag up to the first byte after them that is no blank and starts no name (the
/// tag's end, for the caller to check). Values are taken raw here; false for malformed attributes.
bool TnuvXMLReader::ReadAttributeList()
{
    FAttributes.clear();
    FToDecode.clear();
    std::uint64_t NamesSeen = 0; // the NameBitOf of the names read: most names need no comparing
    const char* Pos = FPos;
    for (;;)
    {
        const char* Name = SkipSpace(Pos);
        Pos = NameEnd(Name, FEnd);
        if (Pos == Name)
            break;
        if (!IsXMLSpace(Name[-1])) // no blank between the attributes
            return false;
        const std::string_view NameView(Name, static_cast<std::size_t>(Pos - Name));
        const std::uint64_t NameBit = NameBitOf(NameView);
        if ((NamesSeen & NameBit) != 0 && RepeatsName(NameView))
            return false;
        NamesSeen |= NameBit;
        Pos = SkipSpace(Pos);
        if (*Pos != '=')
            return false;
        Pos = SkipSpace(Pos + 1);
        const char Quote = *Pos;
        if (Quote != '"' && Quote != '\'')
            return false;
        const char* Value = ++Pos;
        bool Decode = false;
        for (;; ++Pos)
        {
            Pos = PlainValueEnd(Pos, FEnd);
            if (*Pos == Quote)
                break;
            const auto Byte = static_cast<unsigned char>(*Pos);
            if (Byte >= 0x80)
            {
                const std::size_t Length = XMLCharSequenceLength({Pos, static_cast<std::size_t>(FEnd - Pos)});
                if (Length == 0)
                    return false;
                Pos += Length - 1;
                continue;
            }
            if (Byte == '<' || (Byte < 0x20 && !IsXMLSpace(*Pos)))
                return false;
            Decode = Decode || (Byte != '"' && Byte != '\'');
        }
        if (Decode)
            FToDecode.push_back(FAttributes.size());
        FAttributes.push_back({NameView, {Value, static_cast<std::size_t>(Pos - Value)}, !Decode});
        ++Pos;
    }
    FPos = Pos;
    return true;
}

/// True when an attribute read before is named AName.
bool TnuvXMLReader::RepeatsName(std::string_view AName) const noexcept
{
    return std::any_of(FAttributes.begin(), FAttributes.end(),
                       [AName](const TnuvXMLAttributeView& AAttribute) { return AAttribute.Name == AName; });
}

/// Replaces the raw values that hold references or line breaks by their decoded form.
bool TnuvXMLReader::DecodeValues()
{
    if (FToDecode.empty())
        return true;
    FDecoded.clear();
    std::vector<std::size_t> Ends;
    Ends.reserve(FToDecode.size());
    for (const std::size_t Index : FToDecode)
    {
        if (!DecodeAttributeValue(FAttributes[Index].Value, FDecoded))
            return false;
        Ends.push_back(FDecoded.size());
    }
    // The views are taken once FDecoded has its final size, so that none points into a replaced buffer.
    std::size_t Start = 0;
    for (std::size_t I = 0; I < FToDecode.size(); ++I)
    {
        FAttributes[FToDecode[I]].Value = std::string_view(FDecoded).substr(Start, Ends[I] - Start);
        Start = Ends[I];
    }
    return true;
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

} // namespace nuv
