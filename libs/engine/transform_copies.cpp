#include "engine/transform_copies.hpp"

#include <cmath>

#include "doc/transform.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

constexpr std::size_t kPreviewCap = 2000;

// Copying a selection under one transform belongs to the second family of
// modify commands, which is not part of this tree yet: this is its seam. It
// answers the handles of the copies it made, and makes none until then.
std::expected<std::vector<doc::Handle>, CommandError> transform_entities_copying(Session&,
                                                                                std::span<const doc::Handle>,
                                                                                const geom::Affine2&) {
    return std::vector<doc::Handle>{};
}

}  // namespace

bool is_uniform_transform(const geom::Affine2& m) {
    const double t = std::fabs(m.a) * 1e-12;
    return m.a > 0 && std::fabs(m.b) < t && std::fabs(m.c) < t && std::fabs(m.a - m.d) <= t;
}

std::expected<std::uint64_t, CommandError> check_ole_transform(Session& session, std::span<const doc::Handle> selection,
                                                               std::span<const geom::Affine2> transforms) {
    bool all_uniform = true;
    for (const geom::Affine2& m : transforms) all_uniform = all_uniform && is_uniform_transform(m);
    if (!all_uniform) {
        const DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        for (doc::Handle h : selection) {
            const doc::Entity* e = entry->model->entity(h);
            const auto* unknown = e ? doc::get_if<doc::Unknown>(&e->kind) : nullptr;
            if (unknown != nullptr && unknown->is_ole2frame())
                return std::unexpected(CommandError::plain(
                    "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, "
                    "mirroring, non-uniform scale, alignment) are not supported."));
        }
    }
    std::uint64_t total = 0;
    for (const geom::Affine2& m : transforms) {
        auto made = transform_entities_copying(session, selection, m);
        if (!made) return std::unexpected(made.error());
        total += made->size();
    }
    return total;
}

std::vector<doc::EntityKind> collect_entity_geometry(const doc::Document& doc, std::span<const doc::Handle> handles,
                                                     std::size_t n) {
    std::vector<doc::EntityKind> out;
    for (std::size_t i = 0; i < handles.size() && i < n; ++i)
        if (const doc::Entity* e = doc.entity(handles[i])) out.push_back(e->kind);
    return out;
}

std::vector<doc::EntityKind> array_preview_copies(const Session& session, std::span<const doc::Handle> selection,
                                                  std::span<const geom::Affine2> transforms) {
    std::vector<doc::EntityKind> out;
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return out;
    const std::vector<doc::EntityKind> taken = collect_entity_geometry(*entry->model, selection, kPreviewCap);
    for (const geom::Affine2& m : transforms) {
        for (const doc::EntityKind& kind : taken) {
            if (out.size() >= kPreviewCap) return out;
            doc::EntityKind copy = kind;
            doc::transform(copy, m);
            out.push_back(std::move(copy));
        }
    }
    return out;
}

}  // namespace plandrix::engine
