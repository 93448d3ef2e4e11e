#pragma once

// Payload texts that reading refused, kept in the drawing and written back
// on saving while the member they describe is unchanged.
//
// The reader hands every refused text to `keep_refused`, which adds a
// warning line and keeps the text. When the read is complete,
// `settle_kept` records what the writer makes of each member at that
// moment. The writer asks `text_for_save` for each payload: while the
// member still gives the text it gave after the read, no command has
// changed it and the kept text goes out in its place; once it differs, the
// member's own text does.

#include <optional>
#include <string>
#include <string_view>

#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "doc/kept_payloads.hpp"

namespace plandrix::io::payload {

// The keys of the payloads kept in extended data; dictionary payloads are
// kept under their entry name (PLANDRIX_LAYERSTATES and so on).
std::string kept_table_key(doc::Handle table);
std::string kept_cell_styles_key(std::string_view table_style);
std::string kept_array_key(std::string_view block);

// The warning line for a payload that was dropped.
std::string dropped_payload_warning(std::string_view what, std::string_view reason);

// Adds the warning line "<what> was not read (<reason>); it is kept as it
// was and written back unchanged" and keeps the text under the key. A text
// over the payload limit (64 MiB) was cut off on reading: it is not kept,
// and its warning line says so.
void keep_refused(doc::Document& document, std::string key, std::string text, std::string_view what,
                  std::string_view reason);

// After a read: records, for each kept text, the member's text as the writer
// would make it now. A kept text whose member no longer exists is let go.
void settle_kept(doc::Document& document);

// The text to save under the key: the kept text while `own` is what the
// member gave after the read, else `own`.
std::optional<std::string> text_for_save(const doc::Shared<doc::KeptPayloads>& kept, std::string_view key,
                                         std::optional<std::string> own);

}  // namespace plandrix::io::payload
