#pragma once

// The reader of hatch pattern definition (.pat) files.
//
// A file holds patterns, each a header line "*NAME, description" followed
// by line families "angle, x, y, delta-x, delta-y [, dash ...]"; ";" starts
// a comment anywhere in a line. The reader never fails as a whole: every
// fault becomes a numbered problem line ("line 7: ...") and the pattern at
// fault is dropped whole while reading goes on with the next one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/hatch_patterns.hpp"

namespace plandrix::doc {

// The result of reading one .pat file: the accepted patterns in file order
// and the problems in the order met (at most 100, then "more problems not
// listed").
struct PatternFile {
    std::vector<HatchPattern> patterns;
    std::vector<std::string> problems;
};

// Reads the whole text of a .pat file (UTF-8). Pure; cannot fail.
PatternFile parse_pat_file(std::string_view text);

// The pattern being read: its header's line number, and whether one of its
// families failed, which drops the whole pattern.
struct PatternInProgress {
    HatchPattern pattern;
    std::size_t line = 0;
    bool skipped = false;
};

// Closes the open pattern, if any: appends it to `accepted`, or drops it
// with a problem against its header line (no families, 4096 patterns
// accepted already, or a name accepted before); a skipped pattern is dropped
// silently. Leaves `open` empty.
void finish_pattern(std::optional<PatternInProgress>& open, std::vector<std::string>& problems,
                    std::vector<HatchPattern>& accepted);

// The most families a pattern and the most dashes a family may have, and
// the most patterns a file gives.
inline constexpr std::size_t kMaxPatternFamilies = 1024;
inline constexpr std::size_t kMaxFamilyDashes = 256;
inline constexpr std::size_t kMaxFilePatterns = 4096;

}  // namespace plandrix::doc
