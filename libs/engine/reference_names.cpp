#include "engine/reference_names.hpp"

#include <algorithm>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/text.hpp"

namespace plandrix::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxFolderEntries = 10000;

// Paths written on another machine use either separator; this one reads "/".
fs::path portable_path(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), '\\', '/');
    return fs::path(s);
}

bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool path_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// The candidate rebuilt part by part, each named part missing as written
// taken in the spelling the folder holds it, ignoring letter case.
std::optional<fs::path> match_ignoring_case(const fs::path& candidate) {
    fs::path built;
    for (const fs::path& part : candidate) {
        const std::string name = part.string();
        const bool taken_as_written = name.empty() || name == "." || name == ".." || part == candidate.root_name() ||
                                      part == candidate.root_directory();
        if (taken_as_written || path_exists(built / part)) {
            built /= part;
            continue;
        }
        const std::string wanted = doc::text::ascii_lower(name);
        std::optional<fs::path> found;
        std::error_code ec;
        fs::directory_iterator it(built.empty() ? fs::path(".") : built, ec);
        if (ec) return std::nullopt;
        std::size_t read = 0;
        for (; it != fs::directory_iterator() && read < kMaxFolderEntries; it.increment(ec), ++read) {
            if (ec) return std::nullopt;
            const fs::path entry = it->path().filename();
            if (doc::text::ascii_lower(entry.string()) != wanted) continue;
            if (found) return std::nullopt;  // ambiguous on a case-sensitive file system
            found = entry;
        }
        if (ec || !found) return std::nullopt;
        built /= *found;
    }
    if (!is_file(built)) return std::nullopt;
    return built;
}

}  // namespace

std::expected<fs::path, ReferencePathMiss> resolve_reference_path(std::string_view stored_text,
                                                                  const std::optional<fs::path>& drawing_path,
                                                                  bool drawing_folder_first) {
    const std::string_view trimmed = doc::text::trim(stored_text);
    if (trimmed.empty()) return std::unexpected(ReferencePathMiss{});
    const fs::path stored = portable_path(trimmed);
    const std::optional<fs::path> folder =
        drawing_path ? std::optional<fs::path>(drawing_path->parent_path()) : std::nullopt;

    ReferencePathMiss miss;
    std::vector<fs::path> candidates;
    const auto add = [&](fs::path p) {
        if (std::find(candidates.begin(), candidates.end(), p) == candidates.end()) candidates.push_back(std::move(p));
    };
    if (drawing_folder_first) {
        if (folder && stored.is_relative()) {
            add((folder->empty() ? fs::path(".") : *folder) / stored);
        } else {
            add(stored);
        }
    } else if (stored.is_absolute()) {
        add(stored);
    } else if (folder) {
        fs::path joined = *folder / stored;
        if (joined.is_relative()) {
            std::error_code ec;
            fs::path absolute = fs::absolute(joined, ec);
            if (ec) {
                miss.io_error = ec;
            } else {
                joined = std::move(absolute);
            }
        }
        if (joined.is_absolute()) add(std::move(joined));
    }
    if (folder) {
        const fs::path last = stored.filename();
        if (!last.empty()) add((folder->empty() ? fs::path(".") : *folder) / last);
    }

    for (const fs::path& c : candidates) {
        if (is_file(c)) return c;
    }
    for (const fs::path& c : candidates) {
        if (auto found = match_ignoring_case(c)) return *found;
    }
    return std::unexpected(miss);
}

namespace {

void visit_name(std::string& name, NameRefKind kind, const NameVisitor& visitor) {
    if (auto renamed = visitor(kind, name)) name = std::move(*renamed);
}

void visit_name(doc::Name& name, NameRefKind kind, const NameVisitor& visitor) {
    if (auto renamed = visitor(kind, name.view())) name = std::move(*renamed);
}

}  // namespace

void visit_attribute_names(doc::Attrib& attrib, const NameVisitor& visitor) {
    visit_name(attrib.text.style, NameRefKind::TextStyle, visitor);
    if (attrib.props.layer) visit_name(*attrib.props.layer, NameRefKind::Layer, visitor);
    if (attrib.props.linetype) visit_name(*attrib.props.linetype, NameRefKind::Linetype, visitor);
}

void visit_entity_names(doc::Entity& entity, const NameVisitor& visitor) {
    visit_name(entity.common.layer, NameRefKind::Layer, visitor);
    visit_name(entity.common.linetype, NameRefKind::Linetype, visitor);
    // Read first, so that a kind held in a shared box is only made private
    // when one of its names actually changes.
    const doc::EntityKind& kind = entity.kind;
    const auto visit_copy = [&](auto record, auto&& body) {
        const auto before = record;
        body(record);
        if (!(record == before)) entity.kind = std::move(record);
    };
    if (const auto* t = doc::get_if<doc::Text>(&kind)) {
        visit_copy(*t, [&](doc::Text& r) { visit_name(r.style, NameRefKind::TextStyle, visitor); });
    } else if (const auto* m = doc::get_if<doc::MText>(&kind)) {
        visit_copy(*m, [&](doc::MText& r) { visit_name(r.style, NameRefKind::TextStyle, visitor); });
    } else if (const auto* a = doc::get_if<doc::AttDef>(&kind)) {
        visit_copy(*a, [&](doc::AttDef& r) { visit_attribute_names(r, visitor); });
    } else if (const auto* i = doc::get_if<doc::Insert>(&kind)) {
        visit_copy(*i, [&](doc::Insert& r) {
            visit_name(r.block, NameRefKind::Block, visitor);
            for (doc::Attrib& at : r.attribs) visit_attribute_names(at, visitor);
        });
    } else if (const auto* d = doc::get_if<doc::Dimension>(&kind)) {
        visit_copy(*d, [&](doc::Dimension& r) {
            visit_name(r.style, NameRefKind::DimStyle, visitor);
            if (r.block) visit_name(*r.block, NameRefKind::Block, visitor);
        });
    } else if (const auto* l = doc::get_if<doc::Leader>(&kind)) {
        visit_copy(*l, [&](doc::Leader& r) { visit_name(r.style, NameRefKind::DimStyle, visitor); });
    } else if (const auto* ml = doc::get_if<doc::MLeader>(&kind)) {
        visit_copy(*ml, [&](doc::MLeader& r) {
            visit_name(r.style, NameRefKind::MLeaderStyle, visitor);
            if (r.text) visit_name(r.text->style, NameRefKind::TextStyle, visitor);
            if (r.block) visit_name(r.block->block, NameRefKind::Block, visitor);
        });
    } else if (const auto* tb = doc::get_if<doc::Table>(&kind)) {
        visit_copy(*tb, [&](doc::Table& r) { visit_name(r.style, NameRefKind::TableStyle, visitor); });
    }
}

}  // namespace plandrix::engine
