#pragma once
// The tag reader: the bytes of a DXF file (text in any code page, or binary)
// into the compact list of groups, and that list cut into sections.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "dxf/group.hpp"
#include "dxf/group_list.hpp"

namespace plandrix::dxf {

struct CodepageState;

struct DxfError {
  struct NotDxf {};
  struct BadCode {
    std::string text;    // the offending code text, at most 40 characters
    std::uint64_t line;  // 1-based
  };
  struct UnexpectedEof {};
  struct TooLarge {
    std::uint64_t count;
    std::uint64_t max;
  };
  struct OutOfMemory {
    std::uint64_t count;
  };
  std::variant<NotDxf, BadCode, UnexpectedEof, TooLarge, OutOfMemory> kind;

  std::string message() const;
};

// A section: its name (the code-2 group after SECTION) and its groups.
struct Section {
  std::string name;
  GroupSpan groups;
  std::shared_ptr<const GroupList> owner;  // keeps the groups alive
};

// The most groups one read accepts (PLANDRIX_MAX_DXF_TAGS, read at each call).
std::uint64_t max_tags();

using ParseResult = std::expected<std::shared_ptr<const GroupList>, DxfError>;

ParseResult parse(std::span<const std::uint8_t> bytes, std::uint64_t limit);
ParseResult parse_binary(std::span<const std::uint8_t> after_sentinel, std::uint64_t limit,
                         CodepageState& state);

// Expands \U+XXXX and \M+nXXXX escapes in a text value.
std::string decode_escapes(std::string_view text);
bool has_escapes(std::string_view text);

std::vector<Section> split_sections(const std::shared_ptr<const GroupList>& groups);

// The 22-byte sentinel that begins a binary DXF file.
std::span<const std::uint8_t, 22> binary_sentinel();

}  // namespace plandrix::dxf
