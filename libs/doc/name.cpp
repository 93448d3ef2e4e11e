#include "doc/name.hpp"

#include <array>
#include <functional>
#include <mutex>
#include <ostream>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace plandrix::doc {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The table of texts, split by hash so that threads naming different texts
// seldom wait for each other. Elements of an unordered set stay where they
// are as it grows, so pointers to the texts stay valid.
class NameTable {
public:
    static constexpr std::size_t kShards = 32;

    const std::string* intern(std::string_view text, std::size_t hash) {
        Shard& shard = shards_[hash % kShards];
        std::lock_guard lock(shard.mutex);
        auto it = shard.texts.find(text);
        if (it == shard.texts.end()) it = shard.texts.emplace(text).first;
        return &*it;
    }

private:
    struct Shard {
        std::mutex mutex;
        std::unordered_set<std::string, TextHash, std::equal_to<>> texts;
    };
    std::array<Shard, kShards> shards_;
};

NameTable& table() {
    // Never destroyed: names held by static objects stay valid to the end.
    static NameTable* t = new NameTable;
    return *t;
}

// The texts this thread named lately, by hash, so that naming the same few
// layers over and over (what reading a drawing does) takes no lock.
const std::string* intern(std::string_view text) {
    struct Recent {
        std::size_t hash = 0;
        const std::string* text = nullptr;
    };
    thread_local std::array<Recent, 64> recent{};
    const std::size_t hash = TextHash{}(text);
    Recent& r = recent[(hash >> 7) % recent.size()];
    if (r.text != nullptr && r.hash == hash && *r.text == text) return r.text;
    r = Recent{hash, table().intern(text, hash)};
    return r.text;
}

}  // namespace

Name::Name() {
    static const std::string* const empty = intern({});
    text_ = empty;
}

Name::Name(std::string_view text) : text_(intern(text)) {}

std::ostream& operator<<(std::ostream& os, const Name& name) { return os << name.view(); }

void to_json(nlohmann::json& j, const Name& name) { j = name.str(); }

void from_json(const nlohmann::json& j, Name& name) { name = j.get<std::string>(); }

}  // namespace plandrix::doc
