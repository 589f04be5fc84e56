// The .dod file format: reading and writing a definition and its items through the XML layer.

#include "dod/nuvDataObjectDefinition.h"

#include "dod/nuvDODFileExtras.h"
#include "dod/nuvDODMessages.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"
#include "xml/nuvXMLDocument.h"
#include "xml/nuvXMLWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <set>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace nuv
{

namespace
{
constexpr const char* RootElementName = "DataObject";
constexpr const char* TablesElementName = "Tables";
constexpr const char* TableElementName = "Table";
constexpr const char* FieldsElementName = "Fields";
constexpr const char* FieldElementName = "Field";
constexpr const char* ViewsElementName = "Views";
constexpr const char* ViewElementName = "View";
constexpr const char* OrderByElementName = "OrderBy";
constexpr const char* GroupByElementName = "GroupBy";
constexpr std::int32_t DefaultStringWidth = 255;

// A load straight from the text (LoadStreamed) gives way to a parsed document when the text holds what the
// format does not know, which is kept from a parsed document only.
/// Set when the loaders did not read every attribute of an element.
thread_local bool StreamMetUnknownAttribute = false;
/// Set when the element the reader started last is one that a loader reads (see ForEachChildElement).
thread_local bool StreamElementTaken = false;

template <class TWord> TWord WordAt(const char* AData) noexcept
{
    TWord Result;
    std::memcpy(&Result, AData, sizeof Result);
    return Result;
}

/// A == B for the short names and aliases of a definition, compared a word at a time without a call: the
/// last word overlaps the one before, so that no byte beyond either text is read.
[[gnu::always_inline]] inline bool SameBytes(std::string_view A, std::string_view B) noexcept
{
    const std::size_t Size = A.size();
    if (Size != B.size())
        return false;
    const char* Left = A.data();
    const char* Right = B.data();
    if (Size >= 8)
    {
        for (std::size_t I = 0; I + 8 < Size; I += 8)
            if (WordAt<std::uint64_t>(Left + I) != WordAt<std::uint64_t>(Right + I))
                return false;
        return WordAt<std::uint64_t>(Left + Size - 8) == WordAt<std::uint64_t>(Right + Size - 8);
    }
    if (Size >= 4)
        return WordAt<std::uint32_t>(Left) == WordAt<std::uint32_t>(Right) &&
               WordAt<std::uint32_t>(Left + Size - 4) == WordAt<std::uint32_t>(Right + Size - 4);
    for (std::size_t I = 0; I < Size; ++I)
        if (Left[I] != Right[I])
            return false;
    return true;
}

/// Reads the attributes of one element as the typed conversions of the XML layer do
/// (GetAttributeTypedValue): an absent attribute yields the default; a present one is converted to the
/// default's type, and conversion errors reach the caller (an empty integer or boolean cannot be
/// converted). Values are read in place, without intermediate variants or copies: a definition file is
/// mostly attributes. The element is a node of a parsed document, or the one a TnuvXMLReader has just
/// started, whose attributes stay readable until the reader reads on.
class TAttributeReader
{
  public:
    // The parsed document is the slower way anyway; the views of its elements live in a vector of their own,
    // so that reading from the text does not pay for setting up storage it never uses.
    explicit TAttributeReader(TnuvXMLNode ANode) : FNodeViews(ANode.ReadAttributes(nullptr, 0))
    {
        ANode.ReadAttributes(FNodeViews.data(), FNodeViews.size());
        FViews = FNodeViews;
    }
    explicit TAttributeReader(const TnuvXMLReader& AReader) : FViews(AReader.Attributes()), FUniqueNames(true)
    {
        StreamElementTaken = true;
    }
    ~TAttributeReader()
    {
        if (FUniqueNames && !AllRead())
            StreamMetUnknownAttribute = true;
    }
    TAttributeReader(const TAttributeReader&) = delete;
    TAttributeReader& operator=(const TAttributeReader&) = delete;

    // The reading operations are inlined where an item reads an attribute, so that the search for its name
    // is compiled for that name (see Find).
    [[gnu::always_inline]] bool Has(std::string_view AName) const { return Find(AName) != nullptr; }
    /// The text with every bare LF turned into CR LF; empty or blank-only texts read as empty.
    [[gnu::always_inline]] std::string Text(std::string_view AName, const std::string& ADefault = {}) const
    {
        const TnuvXMLAttributeView* Attribute = Find(AName);
        return Attribute ? TextOf(*Attribute) : ADefault;
    }
    /// Text(AName), or none when the element has no such attribute.
    [[gnu::always_inline]] std::optional<std::string> TextIfPresent(std::string_view AName) const
    {
        const TnuvXMLAttributeView* Attribute = Find(AName);
        return Attribute ? std::optional<std::string>(TextOf(*Attribute)) : std::nullopt;
    }
    /// ATarget = Text(AName), written into ATarget's own room.
    [[gnu::always_inline]] void ReadText(std::string_view AName, std::string& ATarget) const
    {
        const TnuvXMLAttributeView* Attribute = Find(AName);
        if (!Attribute || Attribute->Value.empty())
            return ATarget.clear();
        if (StartsBlank(Attribute->Value) || MayHoldLineFeed(*Attribute))
            ATarget = TextOf(*Attribute);
        else
            ATarget.assign(Attribute->Value.data(), Attribute->Value.size());
    }
    /// Trim(Text(AName, ADefault)), built as one string: blanks and control characters at both ends go.
    [[gnu::always_inline]] std::string TrimmedText(std::string_view AName, std::string_view ADefault = {}) const
    {
        const TnuvXMLAttributeView* Attribute = Find(AName);
        if (!Attribute)
            return Trim(ADefault);
        const std::string_view Value = TrimBlanks(Attribute->Value);
        if (MayHoldLineFeed(*Attribute) && Value.find('\n') != std::string_view::npos)
            return LineBreaksToCrLf(Value);
        return std::string(Value);
    }
    [[gnu::always_inline]] std::int32_t Integer(std::string_view AName, std::int32_t ADefault) const
    {
        const TnuvXMLAttributeView* Attribute = Find(AName);
        if (!Attribute)
            return ADefault;
        const std::string_view Value = Attribute->Value;
        // The XML layer's conversion raises its own error for a value that is not there.
        if (StartsBlank(Value) && IsBlank(Value))
            return BlankAsVariant(Value, TVariant(ADefault)).AsInteger();
        if (const std::optional<std::int32_t> Digits = ShortDigits(Value))
            return *Digits;
        return StrToInt(Value);
    }
    [[gnu::always_inline]] bool Boolean(std::string_view AName, bool ADefault) const
    {
        const TnuvXMLAttributeView* Attribute = Find(AName);
        if (!Attribute)
            return ADefault;
        const std::string_view Value = Attribute->Value;
        if (StartsBlank(Value) && IsBlank(Value))
            return BlankAsVariant(Value, TVariant(ADefault)).AsBoolean();
        return nStrToBoolean(Value);
    }

  private:
    bool AllRead() const noexcept
    {
        const std::size_t Count = FViews.size();
        if (Count >= 64)
            return Count == 64 && FRead == ~std::uint64_t{0};
        return FRead == (std::uint64_t{1} << Count) - 1;
    }

    /// The first attribute named AName, as the XML layer finds it. Items ask for their attributes mostly
    /// in the order they are written: with unique names the search starts after the attribute found last.
    /// Inlined into each reading, where the wanted name is a literal: its length and words are then known
    /// when compiling, which leaves a few instructions for comparing a name.
    [[gnu::always_inline]] const TnuvXMLAttributeView* Find(std::string_view AName) const noexcept
    {
        const std::size_t Count = FViews.size();
        std::size_t Index = FUniqueNames ? FNext : 0;
        for (std::size_t Tried = 0; Tried < Count; ++Tried, ++Index)
        {
            if (Index == Count)
                Index = 0;
            if (SameBytes(FViews[Index].Name, AName))
            {
                FNext = Index + 1;
                FRead |= std::uint64_t{1} << (Index & 63);
                return &FViews[Index];
            }
        }
        return nullptr;
    }

    static std::string TextOf(const TnuvXMLAttributeView& AAttribute)
    {
        const std::string_view Value = AAttribute.Value;
        if (StartsBlank(Value) && IsBlank(Value))
            return {};
        if (MayHoldLineFeed(AAttribute) && Value.find('\n') != std::string_view::npos)
            return LineBreaksToCrLf(Value);
        return std::string(Value);
    }

    /// A value read from the text as written holds no LF; others may hold one from a character reference.
    static bool MayHoldLineFeed(const TnuvXMLAttributeView& AAttribute) noexcept { return !AAttribute.AsWritten; }

    /// True for a value that is empty or starts with a blank; only such a value can be blank (IsBlank).
    static bool StartsBlank(std::string_view AValue) noexcept
    {
        return AValue.empty() || static_cast<unsigned char>(AValue.front()) <= ' ';
    }

    /// A blank value converted as GetAttributeTypedValue converts it to the type of ADefault.
    static TVariant BlankAsVariant(std::string_view AValue, const TVariant& ADefault)
    {
        return XMLStringAsVariant(std::string(AValue), nuvDatatypeFromVariant(ADefault));
    }

    /// The value of one to nine decimal digits, as StrToInt reads them; none for any other text, which
    /// StrToInt reads or refuses.
    static std::optional<std::int32_t> ShortDigits(std::string_view AValue) noexcept
    {
        if (AValue.empty() || AValue.size() > 9)
            return std::nullopt;
        std::int32_t Result = 0;
        for (const char Char : AValue)
        {
            if (Char < '0' || Char > '9')
                return std::nullopt;
            Result = Result * 10 + (Char - '0');
        }
        return Result;
    }

    static std::string LineBreaksToCrLf(std::string_view AText)
    {
        std::string Result;
        Result.reserve(AText.size() + AText.size() / 8);
        for (std::size_t I = 0; I < AText.size(); ++I)
        {
            if (AText[I] == '\n' && (I == 0 || AText[I - 1] != '\r'))
                Result += '\r';
            Result += AText[I];
        }
        return Result;
    }

    std::vector<TnuvXMLAttributeView> FNodeViews;
    std::span<const TnuvXMLAttributeView> FViews;
    bool FUniqueNames = false; // a parsed document may repeat a name: the first one counts
    mutable std::size_t FNext = 0;
    mutable std::uint64_t FRead = 0; // bit I: the attribute I was read
};

/// Each CR LF as a single LF. A CR LF that follows another CR stays as it is: the reader leaves an LF after a
/// CR alone, so only then does the text read back unchanged.
std::string CrLfToLf(std::string_view AText)
{
    std::string Result;
    Result.reserve(AText.size());
    for (std::size_t I = 0; I < AText.size(); ++I)
    {
        const bool CrLf = AText[I] == '\r' && I + 1 < AText.size() && AText[I + 1] == '\n';
        if (!CrLf || (I > 0 && AText[I - 1] == '\r'))
            Result += AText[I];
    }
    return Result;
}

std::string ElementNameOf(TnuvXMLNode AElement);
std::string ElementNameOf(const TnuvXMLReader& AReader);

/// The data type of a DataType text: the empty text reads as String; none for a text that names no data type.
std::optional<TnuvDODefDataType> KnownDataType(std::string_view AText)
{
    // The editor writes the IDs as they stand: matching them byte for byte first spares the comparison
    // that ignores letter case for nearly every field.
    for (std::size_t I = 0; I < DODefDataTypeIDArray.size(); ++I)
        if (SameBytes(DODefDataTypeIDArray[I], AText))
            return static_cast<TnuvDODefDataType>(I);
    const TnuvDODefDataType Result = DODefDataTypeFromString(AText);
    if (!AText.empty() && !SameText(DODefDataTypeID(Result), AText))
        return std::nullopt;
    return Result;
}

bool IsKnownJoinType(std::string_view AText)
{
    return std::any_of(TableJoinTypeArray.begin(), TableJoinTypeArray.end(),
                       [AText](std::string_view AKnown) { return SameText(AKnown, AText); });
}

/// The text of the document being loaded, to locate the unknown texts the items keep; set for one load on the
/// loading thread, none while items are loaded from nodes on their own.
thread_local const std::string* LoadingText = nullptr;

class TLoadingTextScope
{
  public:
    explicit TLoadingTextScope(const std::string& AText) : FPrevious(LoadingText) { LoadingText = &AText; }
    ~TLoadingTextScope() { LoadingText = FPrevious; }
    TLoadingTextScope(const TLoadingTextScope&) = delete;
    TLoadingTextScope& operator=(const TLoadingTextScope&) = delete;

  private:
    const std::string* FPrevious;
};

std::optional<std::size_t> ElementOffsetOf(TnuvXMLNode AElement)
{
    return AElement.SourceOffset();
}

std::optional<std::size_t> ElementOffsetOf(const TnuvXMLReader& AReader)
{
    return AReader.ElementOffset();
}

bool IsXMLBlank(char AChar) noexcept
{
    return AChar == ' ' || AChar == '\t' || AChar == '\n' || AChar == '\r';
}

/// The offset of the attribute AName in the tag whose element name starts at AOffset; the element's own
/// offset when the tag has no such attribute.
std::size_t AttributeOffset(std::string_view AText, std::size_t AOffset, std::string_view AName)
{
    std::size_t Pos = AOffset;
    while (Pos < AText.size() && !IsXMLBlank(AText[Pos]) && AText[Pos] != '/' && AText[Pos] != '>')
        ++Pos;
    for (;;)
    {
        while (Pos < AText.size() && IsXMLBlank(AText[Pos]))
            ++Pos;
        if (Pos >= AText.size() || AText[Pos] == '/' || AText[Pos] == '>')
            return AOffset;
        const std::size_t NameStart = Pos;
        while (Pos < AText.size() && !IsXMLBlank(AText[Pos]) && AText[Pos] != '=')
            ++Pos;
        if (AText.substr(NameStart, Pos - NameStart) == AName)
            return NameStart;
        Pos = AText.find_first_of("\"'", Pos);
        if (Pos == std::string_view::npos)
            return AOffset;
        Pos = AText.find(AText[Pos], Pos + 1);
        if (Pos == std::string_view::npos)
            return AOffset;
        ++Pos;
    }
}

/// Line and column (characters, both from 1) of the byte at AOffset.
TnuvDODefTextPosition PositionAt(std::string_view AText, std::size_t AOffset)
{
    TnuvDODefTextPosition Result{1, 1};
    for (std::size_t I = 0; I < AOffset; ++I)
    {
        if (AText[I] == '\n')
            Result = {Result.Line + 1, 1};
        else if ((static_cast<unsigned char>(AText[I]) & 0xC0) != 0x80) // not a UTF-8 continuation byte
            ++Result.Column;
    }
    return Result;
}

/// ATextRead kept as the unknown text of the attribute AName of AElement, with its place in the text being
/// loaded. The place stays unknown where the element's offset does not lead to its name in that text (a
/// document read from UTF-16 is parsed in another form).
template <class TElement>
TnuvDODefUnknownText UnknownText(const TElement& AElement, std::string_view AName, std::string ATextRead)
{
    TnuvDODefUnknownText Result{std::move(ATextRead), {}};
    const std::optional<std::size_t> Offset = ElementOffsetOf(AElement);
    if (!LoadingText || !Offset || !std::string_view(*LoadingText).substr(*Offset).starts_with(ElementNameOf(AElement)))
        return Result;
    Result.Position = PositionAt(*LoadingText, AttributeOffset(*LoadingText, *Offset, AName));
    return Result;
}

// The items are written through one of two writers with the same operations, so that each item's
// attributes are listed once: into a node of a document (SaveToXMLNode), or straight into the text of a
// whole definition (SaveToFile, SaveToStream), which builds no document. Texts store each CR LF as a
// single LF, which the XML writer keeps as a character reference and the reader turns back into CR LF.
// Element(AName, AWrite) writes a child element whose attributes and children AWrite writes.

/// Writes the attributes and child elements of one element of a document.
class TAttributeWriter
{
  public:
    explicit TAttributeWriter(TnuvXMLNode ANode) : FNode(ANode) {}
    void Text(std::string_view AName, std::string_view AValue) const
    {
        FElement.CreateAttribute(AName, TVariant(CrLfToLf(AValue)), FNode);
    }
    void Integer(std::string_view AName, std::int32_t AValue) const
    {
        FElement.CreateAttribute(AName, TVariant(AValue), FNode);
    }
    void Boolean(std::string_view AName, bool AValue) const
    {
        FElement.CreateAttribute(AName, TVariant(AValue), FNode);
    }
    template <class TWrite> void Element(std::string_view AName, TWrite AWrite) const
    {
        AWrite(TAttributeWriter(FElement.CreateElement(AName, FNode)));
    }
    template <class TWrite> void Item(std::string_view AName, std::string_view /*AIdentity*/, TWrite AWrite) const
    {
        Element(AName, AWrite);
    }
    TnuvXMLNode Node() const noexcept { return FNode; }

  private:
    TnuvXMLElement FElement;
    TnuvXMLNode FNode;
};

/// Writes what a loaded file held beyond the definition (TnuvDODefFileExtras) back in its places, each node
/// once: before the element of its anchor, or at the end of that element. A comment whose element is no
/// longer written goes at the end of the nearest element that is; an unknown element at the end of the
/// element it sat in, and not at all when that is gone. Unknown attributes follow the known attribute that
/// they followed in the file.
class TKeptPlacer
{
  public:
    TKeptPlacer(TnuvXMLWriter& AWriter, const TnuvDODefFileExtras& AExtras)
        : FWriter(AWriter), FNodes(AExtras.Nodes), FAttributes(AExtras.Attributes), FWritten(FNodes.size(), false)
    {
        for (std::size_t I = 0; I < FNodes.size(); ++I)
        {
            FByAnchor.emplace(FNodes[I].Anchor, I);
            if (FNodes[I].Element)
                FByParent.emplace(FNodes[I].Parent, I);
        }
        for (std::size_t I = 0; I < FAttributes.size(); ++I)
        {
            // Items sharing an alias share a key; an element takes each attribute name once.
            std::vector<std::size_t>& Of = FAttributesOf[FAttributes[I].Element];
            if (std::none_of(Of.begin(), Of.end(),
                             [&](std::size_t J) { return FAttributes[J].Name == FAttributes[I].Name; }))
                Of.push_back(I);
        }
    }
    void WriteBefore(std::string_view AKey)
    {
        if (FNodes.empty())
            return;
        std::vector<std::size_t> Found;
        for (auto [It, End] = FByAnchor.equal_range(AKey); It != End; ++It)
            if (!FNodes[It->second].AtEnd)
                Found.push_back(It->second);
        WriteAll(Found);
    }
    /// The nodes at the end of the element AKey, then those that lost their places inside it, in file order.
    void WriteAtEnd(std::string_view AKey)
    {
        if (FNodes.empty())
            return;
        std::vector<std::size_t> Found;
        for (auto [It, End] = FByAnchor.equal_range(AKey); It != End; ++It)
            if (FNodes[It->second].AtEnd)
                Found.push_back(It->second);
        for (auto [It, End] = FByParent.equal_range(AKey); It != End; ++It)
            Found.push_back(It->second);
        // Comments anchored inside: the root holds everything but what follows it.
        const std::string Inside = AKey.empty() ? std::string() : std::string(AKey) + '/';
        for (auto It = FByAnchor.lower_bound(Inside); It != FByAnchor.end() && It->first.starts_with(Inside); ++It)
            if (!FNodes[It->second].Element && It->first != DocumentKey)
                Found.push_back(It->second);
        WriteAll(Found);
    }
    /// The unknown attributes of the element AKey, or nullptr. They go to the first element written with the
    /// key: items with the same alias in one file share a key, and each must not write them again.
    const std::vector<std::size_t>* TakeAttributesOf(std::string_view AKey)
    {
        if (FAttributesOf.empty())
            return nullptr;
        const auto It = FAttributesOf.find(AKey);
        if (It == FAttributesOf.end() || !FAttributesTaken.insert(It->first).second)
            return nullptr;
        return &It->second;
    }
    /// Writes those of AOf (from AttributesOf) that followed the known attribute AAfter.
    void WriteAttributes(const std::vector<std::size_t>& AOf, std::string_view AAfter)
    {
        for (const std::size_t I : AOf)
            if (FAttributes[I].After == AAfter)
                FWriter.Attribute(FAttributes[I].Name, FAttributes[I].Value);
    }
    static constexpr std::string_view DocumentKey = "#document";

  private:
    void WriteAll(std::vector<std::size_t>& AFound)
    {
        std::sort(AFound.begin(), AFound.end());
        for (const std::size_t I : AFound)
            if (!FWritten[I])
                Write(I);
    }
    void Write(std::size_t AIndex)
    {
        FWritten[AIndex] = true;
        const TnuvDODefKeptNode& Node = FNodes[AIndex];
        if (!Node.Element)
            return FWriter.Comment(Node.Text);
        WriteBefore(Node.Key);
        Node.Element->WriteTo(FWriter);
    }

    TnuvXMLWriter& FWriter;
    const std::vector<TnuvDODefKeptNode>& FNodes;
    const std::vector<TnuvDODefKeptAttribute>& FAttributes;
    std::vector<bool> FWritten;
    std::multimap<std::string, std::size_t, std::less<>> FByAnchor; // equal keys in file order
    std::multimap<std::string, std::size_t, std::less<>> FByParent; // unknown elements only
    std::map<std::string, std::vector<std::size_t>, std::less<>> FAttributesOf;
    std::set<std::string, std::less<>> FAttributesTaken;
};

/// Writes the attributes and child elements of the element opened last in a text writer, with the value
/// texts a document's attributes get, and what the file held beyond the definition in its places.
class TTextAttributeWriter
{
  public:
    TTextAttributeWriter(TnuvXMLWriter& AWriter, TKeptPlacer& AKept, std::string AKey)
        : FWriter(AWriter), FKept(AKept), FKey(std::move(AKey)), FKeptAttributes(AKept.TakeAttributesOf(FKey))
    {
        Written({});
    }
    void Text(std::string_view AName, std::string_view AValue) const
    {
        if (AValue.find('\r') == std::string_view::npos)
            FWriter.Attribute(AName, AValue);
        else
            FWriter.Attribute(AName, CrLfToLf(AValue));
        Written(AName);
    }
    void Integer(std::string_view AName, std::int32_t AValue) const
    {
        FWriter.Attribute(AName, VarAsXMLString(TVariant(AValue)));
        Written(AName);
    }
    void Boolean(std::string_view AName, bool AValue) const
    {
        FWriter.Attribute(AName, VarAsXMLString(TVariant(AValue)));
        Written(AName);
    }
    template <class TWrite> void Element(std::string_view AName, TWrite AWrite) const
    {
        Write(AName, DODFileChildKey(FKey, AName, std::nullopt), AWrite);
    }
    /// An element that stands for an item with that identity (alias or name).
    template <class TWrite> void Item(std::string_view AName, std::string_view AIdentity, TWrite AWrite) const
    {
        Write(AName, DODFileChildKey(FKey, AName, AIdentity), AWrite);
    }

  private:
    template <class TWrite> void Write(std::string_view AName, std::string AKey, TWrite AWrite) const
    {
        FKept.WriteBefore(AKey);
        FWriter.StartElement(AName);
        const TTextAttributeWriter Child(FWriter, FKept, std::move(AKey));
        AWrite(Child);
        FKept.WriteAtEnd(Child.FKey);
        FWriter.EndElement();
    }
    /// The unknown attributes that followed the attribute AName (the first ones for none).
    void Written(std::string_view AName) const
    {
        if (FKeptAttributes)
            FKept.WriteAttributes(*FKeptAttributes, AName);
    }

    TnuvXMLWriter& FWriter;
    TKeptPlacer& FKept;
    std::string FKey;
    const std::vector<std::size_t>* FKeptAttributes;
};

/// The hash of an alias ignoring ASCII letter case, taken eight bytes at a time. Every byte counts with its
/// bit 0x20 set, which is all that LowerCase changes: texts that SameText finds equal hash alike, and the
/// few others that then hash alike are told apart by the comparison after the hash.
std::size_t FoldedHash(std::string_view AText) noexcept
{
    constexpr std::uint64_t Fold = 0x2020202020202020ULL;
    std::uint64_t Hash = AText.size();
    // Both halves of a 128-bit product: every bit of the word reaches the low bits, which choose the slot.
    __extension__ using TProduct = unsigned __int128; // GCC and Clang on 64-bit targets
    const auto Mix = [&Hash](std::uint64_t AWord) {
        const TProduct Product = static_cast<TProduct>(Hash ^ (AWord | Fold)) * 0x9E3779B97F4A7C15ULL;
        Hash = static_cast<std::uint64_t>(Product) ^ static_cast<std::uint64_t>(Product >> 64);
    };
    const std::size_t Size = AText.size();
    std::uint64_t Word = 0;
    if (Size < 8)
    {
        for (std::size_t I = 0; I < Size; ++I)
            Word |= std::uint64_t{static_cast<unsigned char>(AText[I])} << (8 * I);
        Mix(Word);
        return Hash;
    }
    // The last word overlaps the one before unless the size is a multiple of eight.
    for (std::size_t I = 0; I + 8 < Size; I += 8)
    {
        std::memcpy(&Word, AText.data() + I, sizeof Word);
        Mix(Word);
    }
    std::memcpy(&Word, AText.data() + Size - 8, sizeof Word);
    Mix(Word);
    return Hash;
}

/// Finds the items of a list (tables or table fields) by alias as the list's own look-up does (the first
/// item whose alias matches ASCII case-insensitively), in constant time. A definition's table fields name
/// their tables, and its view fields their table fields, thousands of times while loading; a linear search
/// each time made loading quadratic. The aliases must not change while the index is in use. A look-up
/// touches neither the items, which lie spread over the heap, nor more than a few cache lines: an open
/// table of small slots (part of the hash and the number of an entry) leads to the entry with the item
/// and the place of a copy of its alias.
template <class TList, class TItem> class TAliasIndex
{
  public:
    explicit TAliasIndex(TList& AList) : FList(AList)
    {
        std::size_t Capacity = 16;
        while (Capacity < 2 * static_cast<std::size_t>(AList.GetCount()))
            Capacity *= 2;
        FSlots.resize(Capacity);
        FEntries.reserve(static_cast<std::size_t>(AList.GetCount()));
        for (const auto& Item : AList)
        {
            const std::string_view Alias = Item->GetAlias();
            const std::size_t Hash = FoldedHash(Alias);
            TSlot& Slot = FSlots[SlotOf(Alias, Hash)];
            if (Slot.Entry == 0) // keeps the first of equal aliases
            {
                FEntries.push_back({Item.get(), FAliases.size(), Alias.size()});
                FAliases += Alias;
                Slot = {HashCheck(Hash), static_cast<std::uint32_t>(FEntries.size())};
            }
        }
    }
    bool IsFor(const TList& AList) const noexcept { return &AList == &FList; }
    TItem* Find(std::string_view AAlias) const
    {
        const TSlot& Slot = FSlots[SlotOf(AAlias, FoldedHash(AAlias))];
        return Slot.Entry == 0 ? nullptr : FEntries[Slot.Entry - 1].Item;
    }

    /// The index the loading operations of TList use while a document is read; their signatures have no
    /// room for it. Set only for the duration of one load, on the loading thread.
    static inline thread_local const TAliasIndex* Active = nullptr;

    /// Makes an index the active one for its lifetime.
    class TScope
    {
      public:
        explicit TScope(const TAliasIndex& AIndex) : FPrevious(Active) { Active = &AIndex; }
        ~TScope() { Active = FPrevious; }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

      private:
        const TAliasIndex* FPrevious;
    };

    /// The active index when it is one of AList, else nullptr.
    static const TAliasIndex* ActiveFor(const TList& AList) noexcept
    {
        return Active && Active->IsFor(AList) ? Active : nullptr;
    }

  private:
    struct TSlot
    {
        std::uint32_t Check = 0; // HashCheck of the alias
        std::uint32_t Entry = 0; // 1 + the index of the entry in FEntries; 0: the slot is free
    };
    struct TEntry
    {
        TItem* Item;
        std::size_t AliasStart; // the copy of the item's alias in FAliases
        std::size_t AliasSize;
    };

    /// The bits of a hash that the slot's position does not use.
    static std::uint32_t HashCheck(std::size_t AHash) noexcept { return static_cast<std::uint32_t>(AHash >> 32); }

    /// Mostly the items are named with the same letter case; the exact comparison is the cheaper one.
    static bool Matches(std::string_view AItemAlias, std::string_view AAlias) noexcept
    {
        return SameBytes(AItemAlias, AAlias) || SameText(AItemAlias, AAlias);
    }

    /// The index of the slot of the item with alias AAlias, or of the free slot where it belongs.
    std::size_t SlotOf(std::string_view AAlias, std::size_t AHash) const noexcept
    {
        const std::size_t Mask = FSlots.size() - 1;
        const std::uint32_t Check = HashCheck(AHash);
        for (std::size_t Index = AHash & Mask;; Index = (Index + 1) & Mask)
        {
            const TSlot& Slot = FSlots[Index];
            if (Slot.Entry == 0 || (Slot.Check == Check && Matches(AliasOf(FEntries[Slot.Entry - 1]), AAlias)))
                return Index;
        }
    }

    std::string_view AliasOf(const TEntry& AEntry) const noexcept
    {
        return std::string_view(FAliases).substr(AEntry.AliasStart, AEntry.AliasSize);
    }

    const TList& FList;
    std::vector<TSlot> FSlots; // at most half full, so a probe always ends at a free slot
    std::vector<TEntry> FEntries;
    std::string FAliases;
};

using TTableAliasIndex = TAliasIndex<TnuvDODefTableList, TnuvDODefTable>;
using TFieldAliasIndex = TAliasIndex<TnuvDODefTableFieldList, TnuvDODefTableField>;

// The loading code reads either a parsed document or the text itself through a TnuvXMLReader; each item
// and list is loaded by one template over the element type, with the functions below for each of them.

/// Calls AVisit(child, name) for every child element of AParent, in document order.
template <class TVisit> void ForEachChildElement(TnuvXMLNode AParent, TVisit AVisit)
{
    for (TnuvXMLNode Child = AParent.FirstChild(); Child; Child = Child.NextSibling())
        if (Child.IsElement())
            AVisit(Child, Child.ElementName());
}

/// Raised inside a streamed load when the text is not of the reader's plain form; the load then starts
/// over from a parsed document.
struct TStreamUnsupported
{
};

using TToken = TnuvXMLReader::TToken;

/// The reader's next start or end of an element; the document cannot end inside an element.
TToken ReadNext(TnuvXMLReader& AReader)
{
    const TToken Token = AReader.Next();
    if (Token != TToken::StartElement && Token != TToken::EndElement)
        throw TStreamUnsupported();
    return Token;
}

/// Reads on to the end of the element at depth ADepth that started last, unless it ended already. An element
/// inside it is one that no loader reads.
void SkipToEndOf(TnuvXMLReader& AReader, std::size_t ADepth)
{
    while (AReader.Current() != TToken::EndElement || AReader.Depth() != ADepth - 1)
        if (ReadNext(AReader) == TToken::StartElement)
            throw TStreamUnsupported();
}

/// Calls AVisit(reader, name) for every child element of the element AReader has just started, in
/// document order; afterwards the reader is at that element's end. A child that AVisit does not read
/// (neither its attributes nor its children) is one the format does not know.
template <class TVisit> void ForEachChildElement(TnuvXMLReader& AReader, TVisit AVisit)
{
    // An element of lists only (Tables, a view's Fields) has no attributes that the format knows.
    if (!StreamElementTaken && !AReader.Attributes().empty())
        StreamMetUnknownAttribute = true;
    StreamElementTaken = true;
    const std::size_t Depth = AReader.Depth();
    while (ReadNext(AReader) == TToken::StartElement)
    {
        StreamElementTaken = false;
        AVisit(AReader, AReader.ElementName());
        if (!StreamElementTaken)
            throw TStreamUnsupported();
        SkipToEndOf(AReader, Depth + 1);
    }
}

/// The first child element named exactly AName, or none.
TnuvXMLNode FirstChildElement(TnuvXMLNode AParent, std::string_view AName)
{
    for (TnuvXMLNode Child = AParent.FirstChild(); Child; Child = Child.NextSibling())
        if (Child.IsElement() && Child.ElementName() == AName)
            return Child;
    return {};
}

/// The root's sections, in the order they are loaded: table fields link tables, view fields table fields.
constexpr std::array<std::string_view, 3> SectionNames = {TablesElementName, FieldsElementName, ViewsElementName};

[[noreturn]] void RaiseSectionMissing(const TnuvDataObjectDefinition& ADefinition, std::string_view ADOClassName,
                                      std::size_t ASection, std::string_view ARootName)
{
    throw EnuvDataObjectDefinition(
        &ADefinition, nuvFormat(SDODDefinitionSectionMissing, {ADOClassName, SectionNames[ASection], ARootName}));
}

/// The root's first child element named SectionNames[ASection]; a definition without it is refused.
TnuvXMLNode RequireSection(const TnuvDataObjectDefinition& ADefinition, TnuvXMLNode ARoot, std::size_t ASection,
                           std::string_view ADOClassName, std::string_view ARootName)
{
    const TnuvXMLNode Result = FirstChildElement(ARoot, SectionNames[ASection]);
    if (!Result)
        RaiseSectionMissing(ADefinition, ADOClassName, ASection, ARootName);
    return Result;
}

/// As for a document, reading on among the root's children. A section that is to be loaded later cannot be
/// passed over: a text with the sections in another order is read from a parsed document.
TnuvXMLReader& RequireSection(const TnuvDataObjectDefinition& ADefinition, TnuvXMLReader& ARoot, std::size_t ASection,
                              std::string_view ADOClassName, std::string_view ARootName)
{
    if (ReadNext(ARoot) != TToken::StartElement)
        RaiseSectionMissing(ADefinition, ADOClassName, ASection, ARootName);
    // A section to be loaded later, or an element no loader reads.
    if (ARoot.ElementName() != SectionNames[ASection])
        throw TStreamUnsupported();
    StreamElementTaken = false; // its attributes are read by no one
    return ARoot;
}

std::string ElementNameOf(TnuvXMLNode AElement)
{
    return AElement.NodeName();
}

std::string ElementNameOf(const TnuvXMLReader& AReader)
{
    return std::string(AReader.ElementName());
}

/// A definition's content as read from a document, taken over only when the document was read completely,
/// so that a failed load leaves the definition as it was.
struct TReadDefinition
{
    std::string MainTableAlias;
    std::string MainTablePKName;
    TnuvDOPKValueMode PKValueMode = TnuvDOPKValueMode::pkmCustom;
    std::string PKSequenceName;
    std::string MainViewName;
    std::string SQLText;
    TnuvDODefTableList Tables;
    TnuvDODefTableFieldList Fields;
    TnuvDODefViewList Views; // last, so that it goes first: its fields refer to the table fields
    TnuvDODefFileExtras Extras;
};

/// Reads a whole document from its root element into ARead.
template <class TElement>
void ReadDefinition(const TnuvDataObjectDefinition& ADefinition, const std::string& ADOClassName, TElement& ARoot,
                    TReadDefinition& ARead)
{
    const std::string RootName = ElementNameOf(ARoot);
    {
        // All root attributes are read first: a reader's are gone once it reads on.
        const TAttributeReader Attributes(ARoot);
        ARead.MainTableAlias = Attributes.Text("MainTableAlias");
        ARead.MainTablePKName = Attributes.Text("MainTablePKName");
        if (Attributes.Has("MainTablePKValueMode"))
            ARead.PKValueMode = PKValueModeTypeFromString(Attributes.Text("MainTablePKValueMode"));
        ARead.PKSequenceName = Attributes.Text("MainTablePKSequenceName");
        ARead.MainViewName = Attributes.Text("MainViewName", ADefinition.GetMainViewName());
        ARead.SQLText = Attributes.Text("SQL");
    }
    auto&& Tables = RequireSection(ADefinition, ARoot, 0, ADOClassName, RootName);
    ARead.Tables.LoadFromElement(Tables);
    {
        const TTableAliasIndex Index(ARead.Tables);
        const TTableAliasIndex::TScope Scope(Index);
        auto&& Fields = RequireSection(ADefinition, ARoot, 1, ADOClassName, RootName);
        ARead.Fields.LoadFromElement(Fields, ARead.Tables);
    }
    {
        const TFieldAliasIndex Index(ARead.Fields);
        const TFieldAliasIndex::TScope Scope(Index);
        auto&& Views = RequireSection(ADefinition, ARoot, 2, ADOClassName, RootName);
        ARead.Views.LoadFromElement(Views, ARead.Fields);
    }
    if (!ARead.Views.GetByName(ARead.MainViewName))
        throw EnuvDataObjectDefinition(&ADefinition,
                                       nuvFormat(SDODActiveViewNotFound, {ARead.MainViewName, ADOClassName}));
}

/// Replaces the content of ADefinition by what was read. Nothing here raises: the old lists go (views
/// first, so that nothing refers to freed fields or tables; post parameters of freed fields go with them)
/// and the new ones come in.
void TakeOver(TnuvDataObjectDefinition& ADefinition, const std::string& ADOClassName, TReadDefinition& ARead)
{
    ADefinition.SetDOClassName(ADOClassName);
    ADefinition.SetMainTableAlias(ARead.MainTableAlias);
    ADefinition.SetMainTablePKName(ARead.MainTablePKName);
    ADefinition.SetMainTablePKValueMode(ARead.PKValueMode);
    ADefinition.SetMainTablePKSequenceName(ARead.PKSequenceName);
    ADefinition.SetMainViewName(ARead.MainViewName);
    ADefinition.GetViewList().Clear();
    ADefinition.GetFieldList().Clear();
    ADefinition.GetTableList().Clear();
    ADefinition.GetTableList().TakeAllFrom(ARead.Tables);
    ADefinition.GetFieldList().TakeAllFrom(ARead.Fields);
    ADefinition.GetViewList().TakeAllFrom(ARead.Views);
    ADefinition.SelectActiveView(ARead.MainViewName);
    ADefinition.SetSQLText(ARead.SQLText);
    ADefinition.SetFileExtras(std::move(ARead.Extras));
}

/// True when the reader gets to the end of the text without meeting anything it does not read.
bool ReadsToEnd(TnuvXMLReader& AReader)
{
    for (;;)
    {
        const TToken Token = AReader.Next();
        if (Token == TToken::EndOfDocument)
            return true;
        if (Token == TToken::Unsupported)
            return false;
    }
}

/// True when AText holds "<!--". Searched by its '!', which is rare in a definition, where a search by
/// its '<' stops at every tag.
bool HoldsCommentStart(std::string_view AText) noexcept
{
    for (std::size_t Pos = AText.find('!', 1); Pos != std::string_view::npos; Pos = AText.find('!', Pos + 1))
        if (AText[Pos - 1] == '<' && AText.substr(Pos + 1).starts_with("--"))
            return true;
    return false;
}

/// Loads ADefinition straight from AText through a TnuvXMLReader; false, with the definition unchanged,
/// when the text is not of the reader's plain form. An error of the content is raised only once the rest
/// of the text proved readable too: a text that is not well-formed has to report that first, as when it
/// is parsed.
bool LoadStreamed(TnuvDataObjectDefinition& ADefinition, const std::string& ADOClassName, const std::string& AText)
{
    // Comments are kept from a parsed document, where they have their places.
    if (HoldsCommentStart(AText))
        return false;
    TnuvXMLReader Reader(AText);
    TReadDefinition Read;
    StreamMetUnknownAttribute = false;
    try
    {
        if (Reader.Next() != TToken::StartElement)
            return false;
        ReadDefinition(ADefinition, ADOClassName, Reader, Read);
        if (ReadNext(Reader) != TToken::EndElement) // an element after the views
            return false;
    }
    catch (const TStreamUnsupported&)
    {
        return false;
    }
    catch (...)
    {
        if (!ReadsToEnd(Reader))
            return false;
        throw;
    }
    if (!ReadsToEnd(Reader) || StreamMetUnknownAttribute)
        return false;
    TakeOver(ADefinition, ADOClassName, Read);
    return true;
}

/// The anchor key of AChild, an element under the element with the key AParentKey, as the writer forms it.
std::string ChildKeyOf(std::string_view AParentKey, TnuvXMLNode AChild)
{
    if (AParentKey == TKeptPlacer::DocumentKey)
        return {};
    std::string_view Name = AChild.ElementName();
    const auto Attribute = [AChild](std::string_view AName) { return AChild.FindAttributeValue(AName).value_or(""); };
    if (Name == TableElementName)
        return DODFileChildKey(AParentKey, Name, Attribute("Alias"));
    if (Name == ViewElementName)
        return DODFileChildKey(AParentKey, Name, Attribute("Name"));
    if (!SameText(Name, FieldElementName))
        return DODFileChildKey(AParentKey, Name, std::nullopt);
    Name = FieldElementName;
    if (AParentKey == FieldsElementName)
        return DODFileChildKey(AParentKey, Name, Attribute("FieldAlias"));
    if (AParentKey.ends_with("/Fields")) // a view field is named by its alias and aggregate
        return DODFileChildKey(
            AParentKey, Name,
            Trim(Attribute("TblFieldAlias")) +
                std::string(DODefAggFuncFieldSuffix(DODefAggFuncTypeFromString(Trim(Attribute("Aggregat"))))));
    return DODFileChildKey(AParentKey, Name, Attribute("TblFieldAlias"));
}

/// The kinds of elements of the format, and Unknown for those that no loader reads.
enum class TElementKind : std::uint8_t
{
    Document,
    Root,
    Tables,
    Table,
    TableFields,
    TableField,
    Views,
    View,
    ViewFields,
    ViewField,
    OrderBy,
    OrderByField,
    GroupBy,
    GroupByField,
    Unknown
};

/// The kind of a child element named AName of an element of kind AParent, as the loaders read it. Of the
/// root's sections only the first of each name is read: ASectionsMet tells those met so far.
TElementKind ChildKind(TElementKind AParent, std::string_view AName, std::array<bool, 3>& ASectionsMet)
{
    using enum TElementKind;
    const auto Is = [AName](std::string_view AKnown, TElementKind AKind) { return AName == AKnown ? AKind : Unknown; };
    switch (AParent)
    {
    case Document:
        return Root;
    case Root:
        for (std::size_t I = 0; I < SectionNames.size(); ++I)
            if (AName == SectionNames[I] && !std::exchange(ASectionsMet[I], true))
                return std::array{Tables, TableFields, Views}[I];
        return Unknown;
    case Tables:
        return Is(TableElementName, Table);
    case TableFields:
        return Is(FieldElementName, TableField);
    case Views:
        return Is(ViewElementName, View);
    case View:
        if (AName == OrderByElementName)
            return OrderBy;
        return AName == GroupByElementName ? GroupBy : Is(FieldsElementName, ViewFields);
    case ViewFields:
        return Is(FieldElementName, ViewField);
    case OrderBy:
    case GroupBy:
        if (!SameText(AName, FieldElementName))
            return Unknown;
        return AParent == OrderBy ? OrderByField : GroupByField;
    default:
        return Unknown;
    }
}

const std::vector<std::string_view>& KnownAttributes(TElementKind AKind);

/// Appends the attributes of AElement (of kind AKind, with the key AKey) that the format does not know. The
/// root's SQL is read but not written, and so neither kept nor a place for others.
void CollectUnknownAttributes(TnuvXMLNode AElement, TElementKind AKind, const std::string& AKey,
                              std::vector<TnuvDODefKeptAttribute>& AAttributes)
{
    std::vector<TnuvXMLAttributeView> Attributes(AElement.ReadAttributes(nullptr, 0));
    AElement.ReadAttributes(Attributes.data(), Attributes.size());
    const std::vector<std::string_view>& Known = KnownAttributes(AKind);
    std::string_view After;
    for (const TnuvXMLAttributeView& Attribute : Attributes)
        if (std::find(Known.begin(), Known.end(), Attribute.Name) != Known.end())
            After = Attribute.Name;
        else if (AKind != TElementKind::Root || Attribute.Name != "SQL")
            AAttributes.push_back(
                {AKey, std::string(After), std::string(Attribute.Name), std::string(Attribute.Value)});
}

/// Anchors the nodes of APending to the element with the key AKey (before it, or at its end) and moves them
/// to ANodes.
void AnchorPending(std::vector<TnuvDODefKeptNode>& APending, const std::string& AKey, bool AAtEnd,
                   std::vector<TnuvDODefKeptNode>& ANodes)
{
    for (TnuvDODefKeptNode& Node : APending)
    {
        Node.Anchor = AKey;
        Node.AtEnd = AAtEnd;
        ANodes.push_back(std::move(Node));
    }
    APending.clear();
}

/// Appends what AParent (of kind AKind, with the key AKey) holds beyond the definition, in document order:
/// its unknown attributes, and the comments and unknown elements inside it, each anchored to the element
/// that follows it or to the end of AParent. An unknown element is kept whole, its comments with it.
void CollectExtras(TnuvXMLNode AParent, TElementKind AKind, const std::string& AKey, TnuvDODefFileExtras& AExtras)
{
    if (AKind != TElementKind::Document)
        CollectUnknownAttributes(AParent, AKind, AKey, AExtras.Attributes);
    std::vector<TnuvDODefKeptNode> Pending;
    std::array<bool, 3> SectionsMet{};
    for (TnuvXMLNode Child = AParent.FirstChild(); Child; Child = Child.NextSibling())
    {
        if (Child.NodeName() == "#comment")
        {
            TnuvDODefKeptNode Comment;
            Comment.Text = Child.NodeValue();
            Pending.push_back(std::move(Comment));
        }
        else if (Child.IsElement())
        {
            const TElementKind Kind = ChildKind(AKind, Child.ElementName(), SectionsMet);
            const bool Unknown = Kind == TElementKind::Unknown;
            std::string Key = Unknown ? DODFileChildKey(AKey, Child.ElementName(),
                                                        "#" + std::to_string(AExtras.Nodes.size() + Pending.size()))
                                      : ChildKeyOf(AKey, Child);
            AnchorPending(Pending, Key, false, AExtras.Nodes);
            if (Unknown)
            {
                TnuvDODefKeptNode Element;
                Element.Element = TnuvXMLElementCopy(Child);
                Element.Key = std::move(Key);
                Element.Parent = AKey;
                Pending.push_back(std::move(Element));
            }
            else
                CollectExtras(Child, Kind, Key, AExtras);
        }
    }
    AnchorPending(Pending, AKey, true, AExtras.Nodes);
}

/// Loads ADefinition from the text of a document, read from ASource; streamed when the text allows,
/// otherwise from the parsed document.
void LoadDefinition(TnuvDataObjectDefinition& ADefinition, const std::string& ADOClassName, std::string AText,
                    std::string_view ASource)
{
    const TLoadingTextScope Scope(AText);
    if (LoadStreamed(ADefinition, ADOClassName, AText))
        return;
    TnuvXMLDocument Document;
    // A copy: the document is parsed in place, and the unknown texts are located in the text as it stands.
    Document.LoadFromText(AText, ASource);
    TnuvXMLNode Root = Document.GetDocumentElement();
    TReadDefinition Read;
    ReadDefinition(ADefinition, ADOClassName, Root, Read);
    CollectExtras(Root.ParentNode(), TElementKind::Document, std::string(TKeptPlacer::DocumentKey), Read.Extras);
    TakeOver(ADefinition, ADOClassName, Read);
}

template <class TWriter> void WriteTable(const TnuvDODefTable& ATable, const TWriter& AWriter)
{
    AWriter.Text("Name", ATable.GetName());
    AWriter.Text("Alias", ATable.GetAlias());
    AWriter.Text("FieldPrefix", ATable.GetFieldPrefix());
    AWriter.Text("JoinType", ATable.GetJoinType());
    AWriter.Text("JoinCondition", ATable.GetJoinCondition());
    AWriter.Text("Description", ATable.GetDescription());
}

template <class TWriter> void WriteTableField(const TnuvDODefTableField& AField, const TWriter& AWriter)
{
    AWriter.Text("FieldAlias", AField.GetAlias());
    AWriter.Text("TblAlias", AField.GetTblAlias());
    AWriter.Text("Name", AField.GetName());
    AWriter.Text("Caption", AField.GetCaption());
    AWriter.Text("Expression", AField.GetExpression());
    AWriter.Text("DataType", AField.GetDataTypeText());
    AWriter.Integer("Width", AField.GetWidth());
    AWriter.Text("DisplayOption", AField.GetDisplayOption());
}

template <class TWriter> void WriteViewField(const TnuvDODefViewField& AField, const TWriter& AWriter)
{
    AWriter.Text("TblFieldAlias", AField.GetTblFieldAlias());
    AWriter.Text("Aggregat", DODefAggFuncID(AField.GetAggFunc()));
    AWriter.Text("DataType", AField.GetTblDataTypeText());
    AWriter.Integer("ColumnWidth", AField.GetColumnWidth());
    AWriter.Boolean("VisibleInList", AField.GetVisibleInList());
    AWriter.Text("Caption", AField.GetCaption());
}

template <class TWriter> void WriteOrderByField(const TnuvDODefViewOrderByField& AField, const TWriter& AWriter)
{
    AWriter.Text("TblFieldAlias", AField.GetTblFieldAlias());
    AWriter.Text("Direction", DODefOrderByID(AField.GetDirection()));
}

template <class TWriter> void WriteGroupByField(const TnuvDODefViewGroupByField& AField, const TWriter& AWriter)
{
    AWriter.Text("TblFieldAlias", AField.GetTblFieldAlias());
}

/// The identity of an item in the anchor keys of comments.
std::string_view ItemIdentity(const TnuvDODefTable& AItem)
{
    return AItem.GetAlias();
}
std::string_view ItemIdentity(const TnuvDODefTableField& AItem)
{
    return AItem.GetAlias();
}
std::string_view ItemIdentity(const TnuvDODefView& AItem)
{
    return AItem.GetName();
}
std::string_view ItemIdentity(const TnuvDODefViewField& AItem)
{
    return AItem.GetFieldName();
}
template <class TItem> std::string_view ItemIdentity(const TItem& AItem)
{
    return AItem.GetTblFieldAlias(); // order-by and group-by items
}

/// One Field child element of AWriter's element per item, in list order.
template <class TList, class TWriter, class TWriteItem>
void WriteFieldElements(const TList& AList, const TWriter& AWriter, TWriteItem AWriteItem)
{
    for (const auto& Item : AList)
        AWriter.Item(FieldElementName, ItemIdentity(*Item),
                     [&Item, &AWriteItem](const TWriter& AChild) { AWriteItem(*Item, AChild); });
}

template <class TWriter> void WriteView(const TnuvDODefView& AView, const TWriter& AWriter)
{
    AWriter.Text("Name", AView.GetName());
    AWriter.Text("Description", AView.GetDescription());
    AWriter.Text("ViewPKName", AView.GetViewPKName());
    const auto WriteList = [&AWriter](std::string_view AName, const auto& AList, auto AWriteItem) {
        if (AList.GetCount() > 0)
            AWriter.Element(AName, [&](const TWriter& AChild) { WriteFieldElements(AList, AChild, AWriteItem); });
    };
    WriteList(FieldsElementName, AView.GetFieldList(), WriteViewField<TWriter>);
    WriteList(OrderByElementName, AView.GetOrderByFieldList(), WriteOrderByField<TWriter>);
    WriteList(GroupByElementName, AView.GetGroupByFieldList(), WriteGroupByField<TWriter>);
}

/// One child element AItemName of a section element ASectionName per item of AList.
template <class TList, class TWriter, class TWriteItem>
void WriteSection(std::string_view ASectionName, std::string_view AItemName, const TList& AList, const TWriter& AWriter,
                  TWriteItem AWriteItem)
{
    AWriter.Element(ASectionName, [&](const TWriter& ASection) {
        for (const auto& Item : AList)
            ASection.Item(AItemName, ItemIdentity(*Item), [&](const TWriter& AChild) { AWriteItem(*Item, AChild); });
    });
}

template <class TWriter> void WriteRootAttributes(const TnuvDataObjectDefinition& ADefinition, const TWriter& AWriter)
{
    AWriter.Text("MainTableAlias", ADefinition.GetMainTableAlias());
    AWriter.Text("MainTablePKName", ADefinition.GetMainTablePKName());
    AWriter.Text("MainTablePKValueMode", PKValueModeID(ADefinition.GetMainTablePKValueMode()));
    AWriter.Text("MainTablePKSequenceName", ADefinition.GetMainTablePKSequenceName());
    AWriter.Text("MainViewName", ADefinition.GetMainViewName());
}

/// The text of ADefinition's document, written in one pass; ATarget names the destination in errors.
TnuvXMLWriter WriteDefinition(const TnuvDataObjectDefinition& ADefinition, std::string_view ATarget)
{
    TnuvXMLWriter Writer(ATarget);
    TKeptPlacer Kept(Writer, ADefinition.GetFileExtras());
    Kept.WriteBefore("");
    Writer.StartElement(RootElementName);
    const TTextAttributeWriter Root(Writer, Kept, "");
    WriteRootAttributes(ADefinition, Root);
    WriteSection(TablesElementName, TableElementName, ADefinition.GetTableList(), Root,
                 WriteTable<TTextAttributeWriter>);
    WriteSection(FieldsElementName, FieldElementName, ADefinition.GetFieldList(), Root,
                 WriteTableField<TTextAttributeWriter>);
    WriteSection(ViewsElementName, ViewElementName, ADefinition.GetViewList(), Root, WriteView<TTextAttributeWriter>);
    Kept.WriteAtEnd("");
    Writer.EndElement();
    Kept.WriteAtEnd(TKeptPlacer::DocumentKey);
    return Writer;
}

/// Takes the names of the attributes that a writer function writes, so that they are listed once.
class TAttributeNames
{
  public:
    explicit TAttributeNames(std::vector<std::string_view>& ANames) : FNames(ANames) {}
    void Text(std::string_view AName, std::string_view /*AValue*/) const { FNames.push_back(AName); }
    void Integer(std::string_view AName, std::int32_t /*AValue*/) const { FNames.push_back(AName); }
    void Boolean(std::string_view AName, bool /*AValue*/) const { FNames.push_back(AName); }
    template <class TWrite> void Element(std::string_view /*AName*/, TWrite /*AWrite*/) const {}
    template <class TWrite>
    void Item(std::string_view /*AName*/, std::string_view /*AIdentity*/, TWrite /*AWrite*/) const
    {
    }

  private:
    std::vector<std::string_view>& FNames;
};

template <class TItem, class TWrite> std::vector<std::string_view> AttributesWritten(TWrite AWrite)
{
    std::vector<std::string_view> Names;
    const TItem Item;
    AWrite(Item, TAttributeNames(Names));
    return Names;
}

/// The names of the attributes that the format knows on an element of kind AKind; none for the lists.
const std::vector<std::string_view>& KnownAttributes(TElementKind AKind)
{
    static const std::vector<std::string_view> None;
    static const auto OfRoot = AttributesWritten<TnuvDataObjectDefinition>(WriteRootAttributes<TAttributeNames>);
    static const auto OfTable = AttributesWritten<TnuvDODefTable>(WriteTable<TAttributeNames>);
    static const auto OfTableField = AttributesWritten<TnuvDODefTableField>(WriteTableField<TAttributeNames>);
    static const auto OfView = AttributesWritten<TnuvDODefView>(WriteView<TAttributeNames>);
    static const auto OfViewField = AttributesWritten<TnuvDODefViewField>(WriteViewField<TAttributeNames>);
    static const auto OfOrderByField = AttributesWritten<TnuvDODefViewOrderByField>(WriteOrderByField<TAttributeNames>);
    static const auto OfGroupByField = AttributesWritten<TnuvDODefViewGroupByField>(WriteGroupByField<TAttributeNames>);
    switch (AKind)
    {
    case TElementKind::Root:
        return OfRoot;
    case TElementKind::Table:
        return OfTable;
    case TElementKind::TableField:
        return OfTableField;
    case TElementKind::View:
        return OfView;
    case TElementKind::ViewField:
        return OfViewField;
    case TElementKind::OrderByField:
        return OfOrderByField;
    case TElementKind::GroupByField:
        return OfGroupByField;
    default:
        return None;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Tables

void TnuvDODefTable::LoadFromXMLNode(TnuvXMLNode ANode)
{
    LoadFromElement(ANode);
}

template <class TElement> void TnuvDODefTable::LoadFromElement(TElement& AElement)
{
    const TAttributeReader Attributes(AElement);
    FName = Attributes.Text("Name");
    FAlias = Attributes.Text("Alias");
    FFieldPrefix = Attributes.Text("FieldPrefix");
    std::string JoinType = Attributes.Text("JoinType");
    if (IsKnownJoinType(JoinType))
        SetJoinType(std::move(JoinType));
    else
        SetUnknownJoinType(UnknownText(AElement, "JoinType", std::move(JoinType)));
    FJoinCondition = Attributes.Text("JoinCondition");
    FDescription = Attributes.Text("Description");
}

void TnuvDODefTable::SaveToXMLNode(TnuvXMLNode ANode) const
{
    WriteTable(*this, TAttributeWriter(ANode));
}

void TnuvDODefTableList::LoadFromXMLNode(TnuvXMLNode ANode)
{
    LoadFromElement(ANode);
}

template <class TElement> void TnuvDODefTableList::LoadFromElement(TElement& AElement)
{
    Clear();
    ForEachChildElement(AElement, [this](auto& AChild, std::string_view AName) {
        if (AName == TableElementName)
            AddTable().LoadFromElement(AChild);
    });
}

// ---------------------------------------------------------------------------------------------------------
// Table fields

void TnuvDODefTableField::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableList& ATableList)
{
    LoadFromElement(ANode, ATableList);
}

template <class TElement> void TnuvDODefTableField::LoadFromElement(TElement& AElement, TnuvDODefTableList& ATableList)
{
    // Read in the order the attributes are written, which is the order the reader finds them fastest.
    const TAttributeReader Attributes(AElement);
    Attributes.ReadText("FieldAlias", FAlias);
    Attributes.ReadText("TblAlias", FTblAlias);
    Attributes.ReadText("Name", FName);
    const TTableAliasIndex* Index = TTableAliasIndex::ActiveFor(ATableList);
    FTable = Index ? Index->Find(FTblAlias) : ATableList.GetByAlias(FTblAlias);
    if (!FTable)
        throw EnuvDataObjectDefinition(this, nuvFormat(SDODLoadTableFieldNoTable, {FTblAlias, FName, FTblAlias}));
    Attributes.ReadText("Caption", FCaption);
    Attributes.ReadText("Expression", FExpression);
    if (FAlias.empty())
        FAlias = FTable->GetFieldPrefix() + (GetIsExpression() ? "_Expression" : "_" + FName);
    std::string DataTypeText = Attributes.Text("DataType");
    if (const std::optional<TnuvDODefDataType> DataType = KnownDataType(DataTypeText))
        SetDataType(*DataType);
    else
        SetUnknownDataType(UnknownText(AElement, "DataType", std::move(DataTypeText)));
    FWidth = Attributes.Integer("Width", FDataType == TnuvDODefDataType::dodtString ? DefaultStringWidth : 0);
    Attributes.ReadText("DisplayOption", FDisplayOption);
}

void TnuvDODefTableField::SaveToXMLNode(TnuvXMLNode ANode) const
{
    WriteTableField(*this, TAttributeWriter(ANode));
}

void TnuvDODefTableFieldList::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableList& ATableList)
{
    LoadFromElement(ANode, ATableList);
}

template <class TElement>
void TnuvDODefTableFieldList::LoadFromElement(TElement& AElement, TnuvDODefTableList& ATableList)
{
    Clear();
    ForEachChildElement(AElement, [this, &ATableList](auto& AChild, std::string_view AName) {
        if (AName == FieldElementName)
            AddField().LoadFromElement(AChild, ATableList);
    });
}

// ---------------------------------------------------------------------------------------------------------
// View fields

void TnuvDODefViewField::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableFieldList& ATblFieldList)
{
    LoadFromElement(ANode, ATblFieldList);
}

template <class TElement>
void TnuvDODefViewField::LoadFromElement(TElement& AElement, TnuvDODefTableFieldList& ATblFieldList)
{
    // Read in the order the attributes are written, which is the order the reader finds them fastest.
    const TAttributeReader Attributes(AElement);
    std::string Alias = Attributes.TrimmedText("TblFieldAlias");
    const std::string AggFuncText = Attributes.TrimmedText("Aggregat");
    const std::optional<std::string> DataTypeText = Attributes.TextIfPresent("DataType");
    // Read before the initialisation, so that a stored width survives and a zero width gets the default.
    FColumnWidth = Attributes.Integer("ColumnWidth", 0);
    const TnuvDODefAggFunc AggFunc = DODefAggFuncTypeFromString(AggFuncText);
    const TFieldAliasIndex* Index = TFieldAliasIndex::ActiveFor(ATblFieldList);
    if (Index && !Alias.empty())
    {
        // As InitFieldAttributes, with the table field found through the index.
        TnuvDODefTableField* TblField = Index->Find(Alias);
        if (!TblField && AggFunc != TnuvDODefAggFunc::doafCount)
            throw EnuvDataObjectDefinition(nuvFormat(SDODViewFieldNoTblField, {Alias}));
        InitFieldAttributesFromTblField(TblField);
        FAggFunc = AggFunc;
        FFieldName = Alias;
        FFieldName += DODefAggFuncFieldSuffix(AggFunc);
        FTblFieldAlias = std::move(Alias);
    }
    else
        InitFieldAttributes(Alias, AggFunc, ATblFieldList);
    const std::optional<TnuvDODefDataType> DataType = DataTypeText ? KnownDataType(*DataTypeText) : GetTblDataType();
    if (DataType)
        SetDataType(*DataType);
    else
        SetUnknownDataType(UnknownText(AElement, "DataType", *DataTypeText));
    FVisibleInList = Attributes.Boolean("VisibleInList", true);
    FCaption = Attributes.TrimmedText("Caption", FCaption);
}

void TnuvDODefViewField::SaveToXMLNode(TnuvXMLNode ANode) const
{
    WriteViewField(*this, TAttributeWriter(ANode));
}

void TnuvDODefViewFieldList::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableFieldList& ATblFieldList)
{
    LoadFromElement(ANode, ATblFieldList);
}

template <class TElement>
void TnuvDODefViewFieldList::LoadFromElement(TElement& AElement, TnuvDODefTableFieldList& ATblFieldList)
{
    ForEachChildElement(AElement, [this, &ATblFieldList](auto& AChild, std::string_view AName) {
        if (AName == FieldElementName)
            AddField().LoadFromElement(AChild, ATblFieldList);
    });
}

void TnuvDODefViewFieldList::SaveToXMLNode(TnuvXMLNode AParent) const
{
    WriteFieldElements(*this, TAttributeWriter(AParent), WriteViewField<TAttributeWriter>);
}

// ---------------------------------------------------------------------------------------------------------
// Order-by and group-by items

void TnuvDODefViewOrderByField::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefViewFieldList& AViewFieldList)
{
    LoadFromElement(ANode, AViewFieldList);
}

template <class TElement>
void TnuvDODefViewOrderByField::LoadFromElement(TElement& AElement, TnuvDODefViewFieldList& AViewFieldList)
{
    const TAttributeReader Attributes(AElement);
    const std::string Name = Attributes.Text("TblFieldAlias");
    const std::string Direction = Attributes.Text("Direction", std::string(DODefOrderByIDArray[0]));
    if (Trim(Direction).empty())
        throw EnuvDataObjectDefinition(this, nuvFormat(SDODOrderByDirectionEmpty, {Direction, Name}));
    InitFieldAttributes(Name, AViewFieldList, DODefOrderByTypeFromString(Direction));
}

void TnuvDODefViewOrderByField::SaveToXMLNode(TnuvXMLNode ANode) const
{
    WriteOrderByField(*this, TAttributeWriter(ANode));
}

void TnuvDODefViewGroupByField::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefViewFieldList& AViewFieldList)
{
    LoadFromElement(ANode, AViewFieldList);
}

template <class TElement>
void TnuvDODefViewGroupByField::LoadFromElement(TElement& AElement, TnuvDODefViewFieldList& AViewFieldList)
{
    InitFieldAttributes(TAttributeReader(AElement).Text("TblFieldAlias"), AViewFieldList);
}

void TnuvDODefViewGroupByField::SaveToXMLNode(TnuvXMLNode ANode) const
{
    WriteGroupByField(*this, TAttributeWriter(ANode));
}

template <class T>
void TnuvDODefFieldListCommon<T>::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefViewFieldList& AViewFieldList)
{
    LoadFromElement(ANode, AViewFieldList);
}

template <class T>
template <class TElement>
void TnuvDODefFieldListCommon<T>::LoadFromElement(TElement& AElement, TnuvDODefViewFieldList& AViewFieldList)
{
    // Item elements are matched ignoring letter case, unlike every other element of the format.
    ForEachChildElement(AElement, [this, &AViewFieldList](auto& AChild, std::string_view AName) {
        if (SameText(AName, FFieldNodeName))
            AddField().LoadFromElement(AChild, AViewFieldList);
    });
}

template <class T> void TnuvDODefFieldListCommon<T>::SaveToXMLNode(TnuvXMLNode AParent) const
{
    WriteFieldElements(*this, TAttributeWriter(AParent),
                       [](const T& AItem, const TAttributeWriter& AChild) { AItem.SaveToXMLNode(AChild.Node()); });
}

template class TnuvDODefFieldListCommon<TnuvDODefViewOrderByField>;
template class TnuvDODefFieldListCommon<TnuvDODefViewGroupByField>;

// ---------------------------------------------------------------------------------------------------------
// Views

void TnuvDODefView::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableFieldList& ATblFieldList)
{
    LoadFromElement(ANode, ATblFieldList);
}

template <class TElement>
void TnuvDODefView::LoadFromElement(TElement& AElement, TnuvDODefTableFieldList& ATblFieldList)
{
    const TAttributeReader Attributes(AElement);
    SetName(Attributes.Text("Name"));
    FDescription = Attributes.Text("Description");
    FViewPKName = Attributes.Text("ViewPKName");
    // The fields read get one new modify tag together, also when reading fails part-way.
    const int FieldCount = FFieldList.GetCount();
    const auto TouchOnce = [this, FieldCount] {
        FFieldsLoading = false;
        if (FFieldList.GetCount() != FieldCount)
            TouchFieldModifyTag();
    };
    FFieldsLoading = true;
    try
    {
        // Each list may occur any number of times and in any order; order-by and group-by items link the
        // view fields read so far.
        ForEachChildElement(AElement, [this, &ATblFieldList](auto& AChild, std::string_view AName) {
            if (AName == FieldsElementName)
                FFieldList.LoadFromElement(AChild, ATblFieldList);
            else if (AName == GroupByElementName)
                FGroupByFieldList.LoadFromElement(AChild, FFieldList);
            else if (AName == OrderByElementName)
                FOrderByFieldList.LoadFromElement(AChild, FFieldList);
        });
    }
    catch (...)
    {
        TouchOnce();
        throw;
    }
    TouchOnce();
}

void TnuvDODefView::SaveToXMLNode(TnuvXMLNode ANode) const
{
    WriteView(*this, TAttributeWriter(ANode));
}

void TnuvDODefViewList::LoadFromXMLNode(TnuvXMLNode ANode, TnuvDODefTableFieldList& ATblFieldList)
{
    LoadFromElement(ANode, ATblFieldList);
}

template <class TElement>
void TnuvDODefViewList::LoadFromElement(TElement& AElement, TnuvDODefTableFieldList& ATblFieldList)
{
    Clear();
    ForEachChildElement(AElement, [this, &ATblFieldList](auto& AChild, std::string_view AName) {
        if (AName == ViewElementName)
            AddView().LoadFromElement(AChild, ATblFieldList);
    });
}

// ---------------------------------------------------------------------------------------------------------
// The definition

void TnuvDataObjectDefinition::InitDefinition(const std::string& ADOClassName, const std::string& AFileName)
{
    std::error_code Error;
    if (!std::filesystem::exists(AFileName, Error) || std::filesystem::is_directory(AFileName, Error))
        throw EnuvDataObjectDefinition(this, nuvFormat(SDODDefinitionFileMissing, {ADOClassName, AFileName}));
    std::ifstream Stream(AFileName, std::ios::binary);
    if (!Stream)
        throw EOSError(nuvFormat(SDODDefinitionFileOpenFailed, {AFileName, std::strerror(errno)}));
    LoadDefinition(*this, ADOClassName, ReadXMLText(Stream), AFileName);
}

void TnuvDataObjectDefinition::InitDefinition(const std::string& ADOClassName, std::istream& AStream)
{
    LoadDefinition(*this, ADOClassName, ReadXMLText(AStream), "Stream");
}

void TnuvDataObjectDefinition::SaveToFile(const std::string& AFileName) const
{
    // The whole text is written before the file is touched, and the file is replaced in one step.
    SaveTextFileAtomically(AFileName, WriteDefinition(*this, AFileName).Text());
}

void TnuvDataObjectDefinition::SaveToStream(std::ostream& AStream) const
{
    WriteDefinition(*this, "Stream").SaveToStream(AStream);
}

} // namespace nuv
