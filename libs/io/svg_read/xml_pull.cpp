#include "io/svg_read/xml_pull.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace plandrix::io::svg_read {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool ends_name(char c) { return is_space(c) || c == '/' || c == '>' || c == '=' || c == '<'; }

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::optional<std::string> resolve_references(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        const std::size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos) return std::nullopt;
        const std::string_view name = raw.substr(i + 1, semi - i - 1);
        i = semi + 1;
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || code == 0 ||
                code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return std::nullopt;
            append_utf8(out, code);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string XmlPullReader::error_at(std::string_view what, std::size_t at) const {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return fmt::format("{} at line {} column {}", what, line, column);
}

std::expected<void, std::string> XmlPullReader::skip_past(std::string_view end, std::string_view what) {
    const std::size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) return std::unexpected(error_at(fmt::format("unterminated {}", what), at_));
    at_ = found + end.size();
    return {};
}

std::expected<void, std::string> XmlPullReader::skip_doctype() {
    // Brackets hold the internal subset; its declarations are never read.
    const std::size_t start = at_;
    int brackets = 0;
    while (at_ < text_.size()) {
        const char c = text_[at_++];
        if (c == '"' || c == '\'') {
            const std::size_t close = text_.find(c, at_);
            if (close == std::string_view::npos) break;
            at_ = close + 1;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return {};
        }
    }
    return std::unexpected(error_at("unterminated document type declaration", start));
}

std::expected<XmlEvent, std::string> XmlPullReader::tag() {
    const std::size_t start = at_;
    ++at_;  // '<'
    const bool closing = at_ < text_.size() && text_[at_] == '/';
    if (closing) ++at_;
    const std::size_t name_start = at_;
    while (at_ < text_.size() && !ends_name(text_[at_])) ++at_;
    XmlEvent event;
    event.name = std::string(text_.substr(name_start, at_ - name_start));
    if (event.name.empty()) return std::unexpected(error_at("a tag without a name", start));
    if (closing) {
        while (at_ < text_.size() && is_space(text_[at_])) ++at_;
        if (at_ >= text_.size() || text_[at_] != '>') return std::unexpected(error_at("a malformed end tag", start));
        ++at_;
        if (open_.empty() || open_.back() != event.name)
            return std::unexpected(error_at(
                open_.empty() ? fmt::format("an end tag </{}> without a start tag", event.name)
                              : fmt::format("the end tag </{}> does not close <{}>", event.name, open_.back()),
                start));
        open_.pop_back();
        event.kind = XmlEvent::Kind::End;
        return event;
    }
    if (open_.empty() && seen_root_) return std::unexpected(error_at("a second root element", start));
    for (;;) {
        while (at_ < text_.size() && is_space(text_[at_])) ++at_;
        if (at_ >= text_.size()) return std::unexpected(error_at(fmt::format("the tag <{}> is not closed", event.name), start));
        const char c = text_[at_];
        if (c == '>') {
            ++at_;
            event.kind = XmlEvent::Kind::Start;
            open_.push_back(event.name);
            break;
        }
        if (c == '/') {
            if (at_ + 1 >= text_.size() || text_[at_ + 1] != '>')
                return std::unexpected(error_at(fmt::format("the tag <{}> is not closed", event.name), start));
            at_ += 2;
            event.kind = XmlEvent::Kind::Empty;
            break;
        }
        if (c == '<') return std::unexpected(error_at(fmt::format("the tag <{}> is not closed", event.name), start));
        // An attribute. A malformed one (no "=", no quotes) is passed over.
        const std::size_t attr_start = at_;
        while (at_ < text_.size() && !ends_name(text_[at_])) ++at_;
        std::string name(text_.substr(attr_start, at_ - attr_start));
        if (name.empty()) {
            ++at_;  // a stray '='
            continue;
        }
        std::size_t look = at_;
        while (look < text_.size() && is_space(text_[look])) ++look;
        if (look >= text_.size() || text_[look] != '=') continue;
        ++look;
        while (look < text_.size() && is_space(text_[look])) ++look;
        at_ = look;
        if (at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\'')) {
            const char quote = text_[at_];
            const std::size_t close = text_.find(quote, at_ + 1);
            if (close == std::string_view::npos)
                return std::unexpected(error_at(fmt::format("an attribute value of <{}> is not closed", event.name), attr_start));
            const std::string_view raw = text_.substr(at_ + 1, close - at_ - 1);
            at_ = close + 1;
            if (raw.find('<') != std::string_view::npos) continue;  // not allowed in a value: passed over
            event.attributes.push_back({std::move(name), resolve_references(raw)});
        } else {
            while (at_ < text_.size() && !is_space(text_[at_]) && text_[at_] != '>' && text_[at_] != '/') ++at_;
        }
    }
    seen_root_ = true;
    return event;
}

std::expected<XmlEvent, std::string> XmlPullReader::next() {
    for (;;) {
        const std::size_t lt = text_.find('<', at_);
        if (lt == std::string_view::npos) {
            at_ = text_.size();
            if (!open_.empty())
                return std::unexpected(error_at(fmt::format("the element <{}> is not closed", open_.back()), at_));
            if (!seen_root_) return std::unexpected(error_at("no root element", at_));
            return XmlEvent{};
        }
        at_ = lt;
        const std::string_view rest = text_.substr(at_);
        if (rest.starts_with("<!--")) {
            at_ += 4;
            if (auto skipped = skip_past("-->", "comment"); !skipped) return std::unexpected(skipped.error());
        } else if (rest.starts_with("<![CDATA[")) {
            at_ += 9;
            if (auto skipped = skip_past("]]>", "CDATA section"); !skipped) return std::unexpected(skipped.error());
        } else if (rest.starts_with("<!")) {
            at_ += 2;
            if (auto skipped = skip_doctype(); !skipped) return std::unexpected(skipped.error());
        } else if (rest.starts_with("<?")) {
            at_ += 2;
            if (auto skipped = skip_past("?>", "processing instruction"); !skipped) return std::unexpected(skipped.error());
        } else {
            return tag();
        }
    }
}

}  // namespace plandrix::io::svg_read
