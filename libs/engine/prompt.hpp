#pragma once

// What a running command asks for: the prompt record, its keyword matching and
// the one-line text the command line shows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine {

// The kinds of input a prompt takes.
struct PromptAccept {
    bool point = false;   // a point, picked or typed
    bool number = false;  // a typed distance, angle, count or factor
    bool text = false;    // free text
    bool select = false;  // object selection (windows and fences too)
    bool enter = false;   // an empty answer
    friend bool operator==(const PromptAccept&, const PromptAccept&) = default;
};

struct Prompt {
    // Start of the rubber-band line the canvas draws to the cursor.
    std::optional<doc::Vec2> base;
    // The entity and vertex that dynamic input measures from.
    std::optional<std::pair<doc::Handle, std::size_t>> vertex;
    // Usually without a trailing colon ("Specify first point").
    std::string message;
    // As shown; the capital letters and digits of each are its abbreviation.
    std::vector<std::string> keywords;
    // The answer Enter gives, shown in angle brackets.
    std::optional<std::string> default_value;
    // A second text some commands set for the interface.
    std::optional<std::string> note;
    PromptAccept accept;
    // The session hands the command the snap result with the point, and the
    // cursor snap may answer with deferred tangent and perpendicular snaps.
    bool deferred_snaps = false;
    // Ortho and polar tracking leave points at this prompt alone.
    bool no_ortho = false;
    // The message is shown exactly as given: no keywords, default or colon.
    bool verbatim = false;
    // The canvas draws a readout of distances at the cursor.
    bool input_hint = false;
    // One object is to be picked with the pick box.
    bool pick_one = false;
    // The pointer drags a rectangle from the base point rather than a line
    // (the opposite corner of a window).
    bool rectangle = false;

    Prompt() = default;
    Prompt(std::string message, PromptAccept accept) : message(std::move(message)), accept(accept) {}

    friend bool operator==(const Prompt&, const Prompt&) = default;

    // Replaces the keyword list, keeping the given order.
    Prompt with_keywords(std::vector<std::string> keywords) &&;
    Prompt with_keywords(std::vector<std::string> keywords) const&;
    // Sets or replaces the default answer.
    Prompt with_default(std::string_view text) &&;
    Prompt with_default(std::string_view text) const&;
    Prompt with_default_owned(std::string text) &&;
    Prompt with_default_owned(std::string text) const&;

    // The keyword, spelled as listed, that typed text selects: its full word,
    // its abbreviation, or a prefix of the full word that reaches at least to
    // its last capital or digit, all ignoring case ("li", "lin" and "linear"
    // select "LInear"; "l" does not). None for blank text.
    std::optional<std::string> match_keyword(std::string_view typed) const;

    // The command line's text: "Specify next point or [Undo]:",
    // "Erase source objects? [Yes/No] <No>:", or a verbatim message.
    std::string line_text() const;

    // Whether the cursor snaps at this prompt: it takes a point, neither
    // picks one object nor selects, and is verbatim, or its message is
    // shorter than 6 bytes or does not begin with "Select".
    bool is_point_prompt() const;
};

// A pending input request of a LISP program, as far as its prompt needs it.
struct LispInputRequest {
    // 0 and 1 a point; 2 and 3 a point or a typed distance or angle; 4 and 5
    // a number; 6 and 7 text; 8 one picked object.
    int kind = 0;
    std::optional<doc::Vec2> base{};
    // Set once the first of two points was given.
    std::optional<doc::Vec2> first_point{};
    std::string message{};
    std::vector<std::string> keywords{};
    // The input-control flags of the last keyword set-up.
    std::uint32_t flags = 0;
};

// The flag of `LispInputRequest::flags` that lets any typed text through.
inline constexpr std::uint32_t kLispArbitraryInput = 128;

// The prompt shown while a LISP program waits for input.
Prompt input_request_prompt(const LispInputRequest& request);

}  // namespace plandrix::engine
