#pragma once

#include "xml/nuvXMLDocument.h"

#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

class TnuvXMLWriter;

/// An element and everything inside it (attributes, elements, text, comments), copied out of its document so
/// that it outlives the document and can be written into another one as it was. CDATA sections are kept as
/// text; processing instructions inside the element are not kept.
class TnuvXMLElementCopy
{
  public:
    /// A copy of AElement; an empty copy for a handle that is no element.
    explicit TnuvXMLElementCopy(TnuvXMLNode AElement);

    /// The element's name.
    const std::string& GetName() const noexcept;
    /// Writes the element as the last child of the element AWriter opened last. Raises EnuvXMLDocument as the
    /// writer does for a text it cannot write.
    void WriteTo(TnuvXMLWriter& AWriter) const;

    friend bool operator==(const TnuvXMLElementCopy&, const TnuvXMLElementCopy&) = default;

  private:
    enum class TKind : unsigned char
    {
        Start,     // an element of elements and comments only
        TextStart, // an element whose content holds text
        Attribute,
        Text,
        Comment,
        End
    };
    struct TToken
    {
        TKind Kind;
        std::string Name;
        std::string Value;
        friend bool operator==(const TToken&, const TToken&) = default;
    };

    void Copy(TnuvXMLNode AElement);

    std::vector<TToken> FTokens; // the element in document order, as a writer is told it
};

} // namespace nuv
