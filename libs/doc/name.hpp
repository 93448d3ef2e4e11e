#pragma once

// The names that many entities repeat (layer, linetype, plot style), held
// once each.
//
// A `Name` is one pointer to a text kept in a process-wide table: every
// entity on layer "Walls" points at the same "Walls", so an entity costs
// eight bytes per name instead of a string, and two names are equal exactly
// when they point at the same text. Texts are never taken out of the table:
// a drawing names few distinct layers and linetypes, and a name must stay
// valid however long a copy of an entity lives.
//
// A name reads as text wherever a `std::string_view` or `const std::string&`
// is expected, compares with text as a string would (byte by byte, case
// sensitive), and takes text by assignment.

#include <compare>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace plandrix::doc {

class Name {
public:
    // The empty name.
    Name();
    Name(std::string_view text);  // NOLINT: a name is its text
    Name(const std::string& text) : Name(std::string_view(text)) {}
    Name(const char* text) : Name(std::string_view(text)) {}

    const std::string& str() const { return *text_; }
    std::string_view view() const { return *text_; }
    const char* c_str() const { return text_->c_str(); }
    const char* data() const { return text_->data(); }
    std::size_t size() const { return text_->size(); }
    bool empty() const { return text_->empty(); }
    operator std::string_view() const { return *text_; }
    operator const std::string&() const { return *text_; }

    friend bool operator==(const Name& a, const Name& b) { return a.text_ == b.text_; }
    friend bool operator==(const Name& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const Name& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const Name& a, const char* b) { return a.view() == b; }
    friend std::strong_ordering operator<=>(const Name& a, const Name& b) { return a.view() <=> b.view(); }
    friend std::strong_ordering operator<=>(const Name& a, std::string_view b) { return a.view() <=> b; }
    friend std::strong_ordering operator<=>(const Name& a, const std::string& b) {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const Name& a, const char* b) {
        return a.view() <=> std::string_view(b);
    }

private:
    const std::string* text_;  // in the table, never null
};

std::ostream& operator<<(std::ostream& os, const Name& name);

void to_json(nlohmann::json& j, const Name& name);
void from_json(const nlohmann::json& j, Name& name);

}  // namespace plandrix::doc

template <>
struct std::hash<plandrix::doc::Name> {
    std::size_t operator()(const plandrix::doc::Name& n) const noexcept {
        return std::hash<std::string_view>{}(n.view());
    }
};
