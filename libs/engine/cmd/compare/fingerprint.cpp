#include "engine/cmd/compare/fingerprint.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/compare/support.hpp"

namespace plandrix::engine::cmd::compare {

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return std::rotl(x, b); }

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

// round(x * 1e6) / 1e6 with halves away from zero.
double round6(double x) { return std::round(x * 1000000.0) / 1000000.0; }

// x * 1e6 rounded half away from zero, as decimal text.
std::string micro_text(double x) {
    const double r = std::round(x * 1000000.0);
    if (!std::isfinite(r)) return std::isnan(r) ? "nan" : (r > 0 ? "inf" : "-inf");
    return fmt::format("{:.0f}", r == 0.0 ? 0.0 : r);
}

std::string vec3_text(const doc::Vec3& v) { return fmt::format("{},{},{}", v.x, v.y, v.z); }

// The JSON view of the geometry; null when it cannot be built.
nlohmann::json kind_view(const doc::EntityKind& kind) {
    try {
        return kind.serialize();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

SipHasher::SipHasher(std::uint64_t k0, std::uint64_t k1)
    : v0_(0x736f6d6570736575ULL ^ k0),
      v1_(0x646f72616e646f6dULL ^ k1),
      v2_(0x6c7967656e657261ULL ^ k0),
      v3_(0x7465646279746573ULL ^ k1) {}

void SipHasher::compress(std::uint64_t m) {
    v3_ ^= m;
    sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= m;
}

void SipHasher::write(const void* data, std::size_t len) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    total_ += len;
    for (std::size_t i = 0; i < len; ++i) {
        tail_ |= static_cast<std::uint64_t>(p[i]) << (8 * tail_len_);
        if (++tail_len_ == 8) {
            compress(tail_);
            tail_ = 0;
            tail_len_ = 0;
        }
    }
}

void SipHasher::write_text(std::string_view text) {
    write(text.data(), text.size());
    write_byte(0xFF);
}

void SipHasher::write_u64(std::uint64_t v) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    write(bytes, 8);
}

std::uint64_t SipHasher::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    const std::uint64_t b = (total_ << 56) | tail_;
    v3 ^= b;
    sip_round(v0, v1, v2, v3);
    v0 ^= b;
    v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

void json_round_numbers(nlohmann::json& value, unsigned depth) {
    if (depth >= 65) return;
    if (value.is_number_float()) {
        const double r = round6(value.get<double>());
        if (!std::isfinite(r))
            value = nullptr;
        else
            value = r == 0.0 ? 0.0 : r;
    } else if (value.is_array() || value.is_object()) {
        for (auto& item : value) json_round_numbers(item, depth + 1);
    }
}

void absolute_path(std::string& path, const std::optional<std::string>& base) {
    namespace fs = std::filesystem;
    if (!base) return;
    if (doc::text::trim(path).empty()) return;
    const fs::path given(path);
    if (given.is_absolute()) return;
    fs::path joined = fs::path(*base) / given;
    std::error_code ec;
    fs::path full = fs::absolute(joined, ec);
    if (ec)
        full = joined;
    else
        full = full.lexically_normal();
    path = doc::text::to_valid_utf8(full.string());
}

std::uint64_t geometry_fingerprint(FingerprintContext& context, const doc::EntityKind& kind, unsigned depth) {
    nlohmann::json view = kind_view(kind);
    const auto* dimension = doc::get_if<doc::Dimension>(&kind);
    if (dimension != nullptr && view.is_object()) {
        view.erase("block");
        view.erase("measurement");
        if (!dimension->user_text_pos) view.erase("textMid");
    }
    json_round_numbers(view);
    SipHasher h;
    h.write_text(view.dump());
    if (const auto* insert = doc::get_if<doc::Insert>(&kind))
        h.write_u64(block_fingerprint(context, insert->block, depth));
    if (context.mode == FingerprintMode::Export) {
        if (const auto* mleader = doc::get_if<doc::MLeader>(&kind); mleader != nullptr && mleader->block)
            h.write_u64(block_fingerprint(context, mleader->block->block, depth));
        if (dimension != nullptr && dimension->block)
            h.write_u64(block_fingerprint(context, *dimension->block, depth));
    }
    return h.finish();
}

std::uint64_t property_fingerprint(const doc::Entity& entity) {
    const doc::Common& c = entity.common;
    SipHasher h;
    h.write_text(doc::text::ascii_lower(c.layer.view()));
    h.write_text(fmt::format("{}|{}|{}|{}", c.color.serialize().dump(), doc::text::ascii_lower(c.linetype.view()),
                             c.lineweight.serialize().dump(), micro_text(c.ltscale)));
    return h.finish();
}

std::uint64_t block_fingerprint(FingerprintContext& context, std::string_view name, unsigned depth) {
    const std::string key = doc::text::ascii_lower(name);
    if (const auto it = context.block_cache.find(key); it != context.block_cache.end()) return it->second;
    const bool exporting = context.mode == FingerprintMode::Export;
    const doc::Shared<doc::Block> block = context.drawing->find_block(name);
    SipHasher h;
    if (!(exporting && block && block->anonymous)) h.write_text(key);
    if (exporting && block) {
        h.write_text(vec3_text(block->base));
        h.write_byte(block->units);
        h.write_byte(block->annotative ? 1 : 0);
        h.write_byte(block->xref_overlay ? 1 : 0);
        h.write_u64(block->xref_path ? 1 : 0);
        if (block->xref_path) {
            std::string path = *block->xref_path;
            absolute_path(path, context.base_folder);
            h.write_text(path);
        }
    }
    if (block && depth < kBlockDepthLimit) {
        for (const doc::Entity& e : block->entities.iter()) {
            if (context.visits >= kBlockVisitLimit) break;
            ++context.visits;
            // In export mode the same file named two ways counts as the same.
            std::optional<doc::EntityKind> rebased;
            if (exporting && (doc::holds_alternative<doc::Image>(e.kind) || doc::holds_alternative<doc::Table>(e.kind))) {
                rebased = e.kind;
                rebase_entity_paths(*rebased, context.base_folder);
            }
            h.write_u64(geometry_fingerprint(context, rebased ? *rebased : e.kind, depth + 1));
            h.write_u64(property_fingerprint(e));
            if (exporting) {
                const doc::Common& c = e.common;
                h.write_text(fmt::format("{}|{}|{}|{}", c.transparency.serialize().dump(),
                                         c.visible ? "true" : "false", micro_text(c.thickness),
                                         vec3_text(c.extrusion)));
            }
        }
    }
    const std::uint64_t result = h.finish();
    context.block_cache.emplace(key, result);
    return result;
}

const doc::Store* space_store(const doc::Document& drawing, const std::optional<std::string>& layout) {
    if (!layout) return &drawing.model;
    for (const doc::DrawingLayout& l : drawing.layouts)
        if (l.name == *layout) return &l.entities;
    return nullptr;
}

std::vector<EntityRecord> collect_records(const doc::Document& drawing, const std::optional<std::string>& layout,
                                          bool& truncated) {
    std::vector<EntityRecord> records;
    const doc::Store* store = space_store(drawing, layout);
    if (store == nullptr) return records;
    FingerprintContext context(FingerprintMode::Plain, drawing);
    for (const auto& group : store->groups()) {
        for (const doc::Shared<doc::Entity>& entity : group->entities) {
            if (records.size() >= kRecordLimit) {
                truncated = true;
                return records;
            }
            records.push_back(EntityRecord{entity, geometry_fingerprint(context, entity->kind, 0),
                                           property_fingerprint(*entity)});
        }
    }
    return records;
}

namespace {

struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const noexcept {
        return static_cast<std::size_t>(p.first ^ (p.second * 0x9E3779B97F4A7C15ULL));
    }
};

}  // namespace

DiffResult diff(const doc::Document& current, const doc::Document& other, const std::optional<std::string>& layout) {
    DiffResult result;
    const std::vector<EntityRecord> c = collect_records(current, layout, result.truncated);
    const std::vector<EntityRecord> o = collect_records(other, layout, result.truncated);
    std::vector<bool> c_paired(c.size(), false);
    std::vector<bool> o_paired(o.size(), false);

    std::unordered_map<std::uint64_t, std::size_t> by_handle;
    by_handle.reserve(o.size());
    for (std::size_t j = 0; j < o.size(); ++j) by_handle[o[j].entity->handle.value] = j;

    // Unchanged objects under the same handle.
    for (std::size_t i = 0; i < c.size(); ++i) {
        const auto it = by_handle.find(c[i].entity->handle.value);
        if (it == by_handle.end()) continue;
        const std::size_t j = it->second;
        if (o_paired[j] || c[i].geometry != o[j].geometry || c[i].properties != o[j].properties) continue;
        c_paired[i] = o_paired[j] = true;
        ++result.common;
    }

    // The same content under another handle, identical copies paired in
    // drawing order on both sides.
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>, PairHash> by_print;
    for (std::size_t j = 0; j < o.size(); ++j)
        if (!o_paired[j]) by_print[{o[j].geometry, o[j].properties}].push_back(j);
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::size_t, PairHash> taken;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c_paired[i]) continue;
        const std::pair<std::uint64_t, std::uint64_t> key{c[i].geometry, c[i].properties};
        const auto it = by_print.find(key);
        if (it == by_print.end()) continue;
        std::size_t& next = taken[key];
        if (next >= it->second.size()) continue;
        const std::size_t j = it->second[next++];
        c_paired[i] = o_paired[j] = true;
        ++result.common;
    }

    // Changed objects: the same handle and kind, different fingerprints.
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c_paired[i]) continue;
        const auto it = by_handle.find(c[i].entity->handle.value);
        if (it == by_handle.end()) continue;
        const std::size_t j = it->second;
        if (o_paired[j] || c[i].entity->kind.display_name() != o[j].entity->kind.display_name()) continue;
        c_paired[i] = o_paired[j] = true;
        result.changed.push_back(ChangedPair{c[i].entity->handle, o[j].entity->handle,
                                             c[i].geometry != o[j].geometry, c[i].properties != o[j].properties});
    }

    for (std::size_t i = 0; i < c.size(); ++i)
        if (!c_paired[i]) result.added.push_back(c[i].entity->handle);
    for (std::size_t j = 0; j < o.size(); ++j)
        if (!o_paired[j]) result.removed.push_back(o[j].entity->handle);
    return result;
}

}  // namespace plandrix::engine::cmd::compare
