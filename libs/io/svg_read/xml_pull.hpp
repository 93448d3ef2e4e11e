#pragma once

// A small pull reader for XML documents: start, end and empty-element tags
// in document order, with each tag's raw qualified name and attributes.
// Text, comments, CDATA, processing instructions and document type
// declarations are read over. Only the five predefined entities and
// character references are resolved: no DTD is read and nothing outside
// the text is ever fetched.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plandrix::io::svg_read {

struct XmlAttribute {
    std::string name;
    // None when the value holds a reference that cannot be resolved.
    std::optional<std::string> value;
};

struct XmlEvent {
    enum class Kind : std::uint8_t { Start, End, Empty, EndOfInput };
    Kind kind = Kind::EndOfInput;
    std::string name;
    std::vector<XmlAttribute> attributes;
};

class XmlPullReader {
public:
    explicit XmlPullReader(std::string_view text) : text_(text) {}
    // The next event, or the reason the text is not well-formed XML
    // ("… at line L column C").
    std::expected<XmlEvent, std::string> next();

private:
    std::string error_at(std::string_view what, std::size_t at) const;
    std::expected<void, std::string> skip_past(std::string_view end, std::string_view what);
    std::expected<void, std::string> skip_doctype();
    std::expected<XmlEvent, std::string> tag();

    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<std::string> open_;
    bool seen_root_ = false;
};

// Resolves the predefined entities and character references of a text;
// none when one cannot be resolved.
std::optional<std::string> resolve_references(std::string_view raw);

}  // namespace plandrix::io::svg_read
