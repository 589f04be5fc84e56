/*
 * Flattens an element and its whole subtree into a list of tokens, then replays that list into a
 * TnuvXMLWriter. Copy walks the element recursively in document order. For each element it adds a
 * start token, one token per attribute, the tokens of its children, and then an end token. WriteTo
 * turns each token into exactly one writer call, so the writer gets the same sequence of calls it
 * would get from writing the element directly. Two copies are equal when their token lists are
 * equal.
 */
#include "xml/nuvXMLElementCopy.h"

#include "xml/nuvXMLWriter.h"

namespace nuv
{

namespace
{
// CDATA sections count as text too, so on write they come back as ordinary escaped character data.
bool IsText(TnuvXMLNode ANode)
{
    const std::string Name = ANode.NodeName();
    return Name == "#text" || Name == "#cdata-section";
}

// Only direct children are checked, so <a>x<b/></a> gives TextStart, while an element whose text
// lies only in grandchildren gives Start.
bool HoldsText(TnuvXMLNode AElement)
{
    for (TnuvXMLNode Child = AElement.FirstChild(); Child; Child = Child.NextSibling())
        if (IsText(Child))
            return true;
    return false;
}
} // namespace

TnuvXMLElementCopy::TnuvXMLElementCopy(TnuvXMLNode AElement)
{
    // For a non-element handle FTokens stays empty: GetName returns an empty name and WriteTo
    // writes nothing.
    if (AElement.IsElement())
        Copy(AElement);
}

const std::string& TnuvXMLElementCopy::GetName() const noexcept
{
    // A function-local static keeps the returned reference valid after the call returns.
    static const std::string None;
    return FTokens.empty() ? None : FTokens.front().Name;
}

void TnuvXMLElementCopy::Copy(TnuvXMLNode AElement)
{
    FTokens.push_back({HoldsText(AElement) ? TKind::TextStart : TKind::Start, std::string(AElement.ElementName()), {}});
    // The first call, with no buffer, returns the attribute count used to size the vector; the
    // second call fills it.
    std::vector<TnuvXMLAttributeView> Attributes(AElement.ReadAttributes(nullptr, 0));
    AElement.ReadAttributes(Attributes.data(), Attributes.size());
    for (const TnuvXMLAttributeView& Attribute : Attributes)
        FTokens.push_back({TKind::Attribute, std::string(Attribute.Name), std::string(Attribute.Value)});
    // Child kinds other than element, text, CDATA and comment add no token.
    for (TnuvXMLNode Child = AElement.FirstChild(); Child; Child = Child.NextSibling())
    {
        if (Child.IsElement())
            Copy(Child);
        else if (IsText(Child))
            FTokens.push_back({TKind::Text, {}, Child.NodeValue()});
        else if (Child.NodeName() == "#comment")
            FTokens.push_back({TKind::Comment, {}, Child.NodeValue()});
    }
    // Each start token gets exactly one End after its attributes and children, so the writer's
    // nesting balances.
    FTokens.push_back({TKind::End, {}, {}});
}

void TnuvXMLElementCopy::WriteTo(TnuvXMLWriter& AWriter) const
{
    // Token order is the order Copy pushed them, which keeps attributes directly after their start
    // token, where the writer still accepts them.
    for (const TToken& Token : FTokens)
        switch (Token.Kind)
        {
        case TKind::Start:
            AWriter.StartElement(Token.Name);
            break;
        case TKind::TextStart:
            AWriter.StartTextElement(Token.Name);
            break;
        case TKind::Attribute:
            AWriter.Attribute(Token.Name, Token.Value);
            break;
        case TKind::Text:
            AWriter.Text(Token.Value);
            break;
        case TKind::Comment:
            AWriter.Comment(Token.Value);
            break;
        case TKind::End:
            AWriter.EndElement();
            break;
        }
}

} // namespace nuv
