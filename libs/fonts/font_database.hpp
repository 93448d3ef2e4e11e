#pragma once
// Installed TrueType/OpenType fonts: the font folders scanned once per
// process, the built-in faces beside them, the bytes of loaded files, lookup
// by family or file name, and the per-character fallback search.
//
// The database's lock guards its caches only: font files are read with the
// lock released, so a slow disk or a large collection never stalls the other
// threads that lay text out.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fonts/glyph_geometry.hpp"
#include "fonts/outline.hpp"

namespace plandrix::fonts {

// Match normalisation: blanks, hyphens and underscores removed, Unicode lower case.
std::string normalise_for_match(std::string_view name);
// Trim, ASCII lower case, trailing .ttf/.otf/.ttc/.otc removed.
std::string normalise_request(std::string_view name);
// Penalty: style words in the key that the wanted text does not ask for.
int weight_words(std::string_view key, std::string_view wanted);

std::vector<FaceHandle> load_font_file(const std::shared_ptr<const FontData>& data);
std::vector<std::string> face_names(const FaceHandle& face);
std::optional<FaceHandle> find_face_by_name(const std::vector<FaceHandle>& faces, std::string_view name);

// The folders scanned on this system, user folders last (they are visited first).
std::vector<std::filesystem::path> default_font_folders();

struct FontSource {
    std::filesystem::path path;
    bool embedded = false;  // one of the built-in faces
};

class FontDatabase {
public:
    static constexpr std::size_t kMaxScanEntries = 20000;
    static constexpr std::uint64_t kBytesBudget = 268435455;
    static constexpr std::uint64_t kMaxFileBytes = 100663296;
    static constexpr std::size_t kLookupCacheMax = 4096;
    static constexpr std::size_t kMaxFallbackFaces = 256;
    static constexpr std::size_t kCharCacheMax = 50000;

    explicit FontDatabase(const std::vector<std::filesystem::path>& folders, bool with_builtin = true);

    std::optional<FaceHandle> find_installed_font(std::string_view name);
    std::shared_ptr<const FontData> font_bytes(const std::string& key);
    std::optional<FaceHandle> fallback_face_for_char(char32_t c);

    // Database key -> source; fixed once built.
    const std::map<std::string, FontSource>& sources() const { return sources_; }
    std::size_t lookup_cache_size() const;
    std::size_t fallback_files_loaded() const;

private:
    std::optional<FaceHandle> lookup_uncached(const std::string& request);
    std::optional<FaceHandle> script_pass(char32_t c, const std::vector<std::string_view>& families);
    std::optional<std::size_t> general_pass(char32_t c);
    std::size_t fallback_position(const FaceHandle& face, bool& full);
    void build_candidates();

    std::map<std::string, FontSource> sources_;
    std::vector<std::pair<std::string, std::string>> match_keys_;  // (key, match normalisation)

    mutable std::mutex mutex_;
    std::condition_variable loaded_;  // a fallback file finished loading
    std::size_t loading_ = 0;         // fallback files being read right now
    std::unordered_map<std::string, std::shared_ptr<const FontData>> bytes_;
    std::uint64_t bytes_total_ = 0;
    std::unordered_map<std::string, std::optional<FaceHandle>> lookups_;
    std::vector<FaceHandle> fallback_faces_;
    std::vector<std::string> candidates_;
    bool candidates_built_ = false;
    std::size_t next_candidate_ = 0;
    std::size_t fallback_files_ = 0;
    std::uint64_t fallback_bytes_ = 0;
    std::unordered_map<char32_t, std::optional<std::size_t>> char_cache_;
};

// Sets the folders the process-wide database scans; only before its first use.
void set_font_folders_for_testing(std::vector<std::filesystem::path> folders);
// The process-wide database, built on the first call.
FontDatabase& font_database();

std::optional<FaceHandle> find_installed_font(std::string_view name);
std::optional<FaceHandle> fallback_face_for_char(char32_t c);

}  // namespace plandrix::fonts
