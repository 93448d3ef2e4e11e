#pragma once

// Payload texts of the system's own records that a read refused (a newer
// version, one bad entry, a count over its limit). The drawing keeps each one
// so that saving writes it back while the member it describes is still as
// the read left it: opening and saving a newer or slightly damaged file must
// not erase what it carried.

#include <map>
#include <optional>
#include <string>

namespace plandrix::doc {

struct KeptPayload {
    // The text exactly as it was read.
    std::string text;
    // What the writer made of the member right after the read (none when it
    // wrote nothing). Once the member gives another text, a command has
    // changed it and the member's own text is written instead.
    std::optional<std::string> as_read;
};

// By the place the text came from: the dictionary entry name, or the marker
// and its owner ("TABLEX 2F", "CELLSTYLES STANDARD", "ARRAY *U3").
using KeptPayloads = std::map<std::string, KeptPayload, std::less<>>;

}  // namespace plandrix::doc
