#pragma once

// Drawings point outside themselves: external references and images store
// the path of another file, often written on another machine, and entities
// name table records that must be rewritten when a reference is bound or a
// drawing is inserted into another.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "doc/entity.hpp"

namespace plandrix::engine {

// Why a stored path found no file: absent, unless making the stored path
// absolute against the drawing's folder met an input-output error.
struct ReferencePathMiss {
    std::optional<std::error_code> io_error;
};

// The existing file that `stored` means today. With `drawing_folder_first`
// a relative stored path is tried against the drawing's folder before
// anything else. The drawing's folder is also searched for the stored
// path's last part, and when nothing matches exactly, the parts are matched
// ignoring letter case (one match per folder, at most 10000 entries read
// per folder). Both "/" and "\" separate parts, whatever machine wrote the
// path. Never touches the file system for a blank stored path.
std::expected<std::filesystem::path, ReferencePathMiss> resolve_reference_path(
    std::string_view stored, const std::optional<std::filesystem::path>& drawing_path, bool drawing_folder_first);

// What kind of table record a visited name refers to.
enum class NameRefKind : std::uint8_t {
    Layer = 0,
    Linetype = 1,
    TextStyle = 2,
    DimStyle = 3,
    Block = 4,
    MLeaderStyle = 5,
    TableStyle = 6,
};

// Answers a new name to replace the visited one, or nothing to keep it.
using NameVisitor = std::function<std::optional<std::string>(NameRefKind, std::string_view)>;

// Visits the names the entity refers to: its layer and linetype, then those
// of its kind (text style, block and the attributes' names, dimension
// style, multileader style, table style), replacing each for which the
// visitor answers a new name.
void visit_entity_names(doc::Entity& entity, const NameVisitor& visitor);
// The same for one attribute or attribute definition: its text style, then
// its own layer and linetype when it carries them.
void visit_attribute_names(doc::Attrib& attrib, const NameVisitor& visitor);

}  // namespace plandrix::engine
