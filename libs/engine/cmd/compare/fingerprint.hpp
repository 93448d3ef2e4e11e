#pragma once

// The drawing comparison engine: every entity of one space of two drawings
// is reduced to a fingerprint of its geometry and one of its display
// properties, and the entities are paired by handle and by fingerprint. No
// geometric tolerance is involved: numbers are rounded to six decimals
// before they are hashed, so that two values compare equal exactly when they
// round alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace plandrix::engine::cmd::compare {

// At most this many entities of a space of each drawing are compared.
inline constexpr std::size_t kRecordLimit = 200000;
// Block child entities fingerprinted per drawing, over all blocks.
inline constexpr std::uint64_t kBlockVisitLimit = 1000000;
// Block contents are walked down to this nesting depth.
inline constexpr unsigned kBlockDepthLimit = 16;

// SipHash-1-3 fed incrementally.
class SipHasher {
public:
    SipHasher(std::uint64_t k0 = 0, std::uint64_t k1 = 0);
    void write(const void* data, std::size_t len);
    void write_byte(std::uint8_t b) { write(&b, 1); }
    // The UTF-8 bytes and one 0xFF byte, so that consecutive texts cannot
    // run into each other.
    void write_text(std::string_view text);
    // Eight bytes, least significant first.
    void write_u64(std::uint64_t v);
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t m);
    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;
    std::size_t tail_len_ = 0;
    std::uint64_t total_ = 0;
};

// Rounds every floating-point number of the value to six decimals (halves
// away from zero), turns negative zero into zero and a result that is not
// finite into null; integers, texts, booleans and null stay. Arrays and
// objects are walked down to 64 levels below the top.
void json_round_numbers(nlohmann::json& value, unsigned depth = 0);

// The path made usable from elsewhere: a relative, non-blank path joined to
// the base folder and made absolute ("." and ".." resolved without looking
// at the disk). Without a base folder, or for a blank or absolute path,
// nothing changes.
void absolute_path(std::string& path, const std::optional<std::string>& base);

enum class FingerprintMode : std::uint8_t { Plain, Export };

struct FingerprintContext {
    FingerprintMode mode = FingerprintMode::Plain;
    // Export mode: the folder relative file paths are taken against.
    std::optional<std::string> base_folder;
    const doc::Document* drawing = nullptr;
    // By ASCII-lower-cased block name.
    std::unordered_map<std::string, std::uint64_t> block_cache;
    std::uint64_t visits = 0;

    FingerprintContext(FingerprintMode m, const doc::Document& d, std::optional<std::string> folder = std::nullopt)
        : mode(m), base_folder(std::move(folder)), drawing(&d) {}
};

struct EntityRecord {
    doc::Shared<doc::Entity> entity;
    std::uint64_t geometry = 0;
    std::uint64_t properties = 0;
};

struct ChangedPair {
    doc::Handle current;
    doc::Handle other;
    bool geometry_differs = false;
    bool properties_differ = false;
};

struct DiffResult {
    std::vector<doc::Handle> added;
    std::vector<doc::Handle> removed;
    std::vector<ChangedPair> changed;
    std::uint64_t common = 0;
    bool truncated = false;
};

std::uint64_t geometry_fingerprint(FingerprintContext& context, const doc::EntityKind& kind, unsigned depth);
std::uint64_t property_fingerprint(const doc::Entity& entity);
std::uint64_t block_fingerprint(FingerprintContext& context, std::string_view name, unsigned depth);

// The store of the space: model space without a layout name, else the
// paper space of the layout of exactly that name; null when there is none.
const doc::Store* space_store(const doc::Document& drawing, const std::optional<std::string>& layout);

// The records of one space, at most `kRecordLimit` of them; sets `truncated`
// when more entities were left.
std::vector<EntityRecord> collect_records(const doc::Document& drawing, const std::optional<std::string>& layout,
                                          bool& truncated);

// `current` against `other` in one space (model space without a layout
// name).
DiffResult diff(const doc::Document& current, const doc::Document& other, const std::optional<std::string>& layout);

}  // namespace plandrix::engine::cmd::compare
