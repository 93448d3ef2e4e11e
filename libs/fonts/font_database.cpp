#include "fonts/font_database.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>

#include <hb.h>
#include <hb-ot.h>

#include "fonts/builtin_faces.hpp"
#include "fonts/fallback.hpp"
#include "fonts/settings.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace fs = std::filesystem;

std::string normalise_for_match(std::string_view name) {
    std::string kept;
    kept.reserve(name.size());
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_') kept.push_back(c);
    return unicode_lower(kept);
}

std::string normalise_request(std::string_view name) {
    std::string r = ascii_lower(trim(name));
    for (std::string_view ext : {".ttf", ".otf", ".ttc", ".otc"})
        while (r.size() >= ext.size() && r.compare(r.size() - ext.size(), ext.size(), ext) == 0)
            r.resize(r.size() - ext.size());
    return r;
}

int weight_words(std::string_view key, std::string_view wanted) {
    static constexpr std::string_view kWords[] = {"thin",  "light", "medium", "semibold", "bold",     "black",
                                                  "heavy", "italic", "oblique", "mono",   "condensed"};
    const std::string k = normalise_for_match(key);
    int n = 0;
    for (auto w : kWords)
        if (k.find(w) != std::string::npos && wanted.find(w) == std::string_view::npos) ++n;
    return n;
}

std::vector<FaceHandle> load_font_file(const std::shared_ptr<const FontData>& data) {
    std::vector<FaceHandle> faces;
    if (!data) return faces;
    const auto b = data->bytes();
    if (b.size() <= 11) return faces;
    const std::uint32_t tag = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    if (tag == 0x00010000u || tag == 0x4F54544Fu /*OTTO*/ || tag == 0x74727565u /*true*/) {
        faces.push_back({data, 0});
        return faces;
    }
    if (tag != 0x74746366u /*ttcf*/) return faces;
    const std::uint64_t n = std::uint32_t(b[8]) << 24 | std::uint32_t(b[9]) << 16 | std::uint32_t(b[10]) << 8 | b[11];
    if (b.size() < 12 + 4 * n) return faces;
    for (std::uint32_t i = 0; i < std::min<std::uint64_t>(n, 32); ++i) {
        FaceHandle f{data, i};
        if (face_opens(f)) faces.push_back(f);
    }
    return faces;
}

std::vector<std::string> face_names(const FaceHandle& face) {
    std::vector<std::string> names;
    hb_font_t* font = face.data ? face.data->font(face.index) : nullptr;
    if (!font) return names;
    hb_face_t* hf = hb_font_get_face(font);
    unsigned count = 0;
    const hb_ot_name_entry_t* entries = hb_ot_name_list_names(hf, &count);
    for (hb_ot_name_id_t id : {HB_OT_NAME_ID_FONT_FAMILY, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY, HB_OT_NAME_ID_FULL_NAME}) {
        for (unsigned i = 0; i < count; ++i) {
            if (entries[i].name_id != id) continue;
            unsigned len = 0;
            len = hb_ot_name_get_utf8(hf, id, entries[i].language, &len, nullptr);
            std::string text(len + 1, '\0');
            unsigned size = len + 1;
            hb_ot_name_get_utf8(hf, id, entries[i].language, &size, text.data());
            text.resize(size);
            names.push_back(normalise_for_match(text));
        }
    }
    return names;
}

std::optional<FaceHandle> find_face_by_name(const std::vector<FaceHandle>& faces, std::string_view name) {
    for (const auto& f : faces)
        for (const auto& n : face_names(f))
            if (n == name || (name.size() == n.size() + 7 && name.substr(0, n.size()) == n &&
                              name.substr(n.size()) == "regular"))
                return f;
    return std::nullopt;
}

std::vector<fs::path> default_font_folders() {
    std::vector<fs::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.push_back(fs::path(home) / ".fonts");
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            folders.push_back(fs::path(xdg) / "fonts");
        else
            folders.push_back(fs::path(home) / ".local/share/fonts");
    }
    return folders;
}

namespace {

std::shared_ptr<const FontData> read_font_file(const fs::path& path, std::uint64_t max_bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    const auto size = fs::file_size(path, ec);
    if (ec || size > max_bytes) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::uint64_t>(in.gcount()) != size) return nullptr;
    return std::make_shared<const FontData>(std::move(bytes));
}

void scan_folders(const std::vector<fs::path>& folders, std::map<std::string, FontSource>& out) {
    std::vector<fs::path> stack(folders.begin(), folders.end());
    std::set<fs::path> visited;
    std::size_t entries = 0;
    while (!stack.empty()) {
        fs::path folder = stack.back();
        stack.pop_back();
        std::error_code ec;
        fs::path canon = fs::canonical(folder, ec);
        if (ec) canon = folder;
        if (!visited.insert(canon).second) continue;
        fs::directory_iterator it(folder, ec), end;
        if (ec) continue;
        std::vector<fs::directory_entry> listed;
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            if (++entries > FontDatabase::kMaxScanEntries) break;
            listed.push_back(*it);
        }
        std::sort(listed.begin(), listed.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        std::vector<fs::path> subfolders;
        for (const auto& e : listed) {
            std::error_code e2;
            if (fs::is_directory(e.path(), e2)) {
                subfolders.push_back(e.path());
                continue;
            }
            const std::string name = e.path().filename().string();
            const auto dot = name.find_last_of('.');
            if (dot == std::string::npos || dot == 0) continue;
            const std::string ext = ascii_lower(name.substr(dot + 1));
            if (ext != "ttf" && ext != "otf" && ext != "ttc" && ext != "otc") continue;
            out.try_emplace(ascii_lower(name.substr(0, dot)), FontSource{e.path(), false});
        }
        // Pushed in reverse so the first listed sub-folder is visited first.
        for (auto s = subfolders.rbegin(); s != subfolders.rend(); ++s) stack.push_back(*s);
        if (entries > FontDatabase::kMaxScanEntries) break;
    }
}

std::size_t common_prefix_chars(std::string_view a, std::string_view b) {
    const std::u32string ua = utf8_to_u32(a), ub = utf8_to_u32(b);
    std::size_t n = 0;
    while (n < ua.size() && n < ub.size() && ua[n] == ub[n]) ++n;
    return n;
}

// The built-in stroke font and the common shape fonts: never an installed face.
bool never_installed(const std::string& request) {
    return request.empty() || request.ends_with(".shx") || request == "plandrix stroke" || request == "simplex" ||
           request == "romans" || request == "txt";
}

struct Ranked {
    int score;
    std::size_t second;  // ranking detail; lower sorts first
    std::string key;
};

}  // namespace

FontDatabase::FontDatabase(const std::vector<fs::path>& folders, bool with_builtin) {
    scan_folders(folders, sources_);
    if (with_builtin)
        for (const auto& face : builtin_faces()) sources_[builtin_face_key(face)] = FontSource{face.path, true};
    match_keys_.reserve(sources_.size());
    for (const auto& [key, src] : sources_) match_keys_.emplace_back(key, normalise_for_match(key));
}

std::shared_ptr<const FontData> FontDatabase::font_bytes(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = bytes_.find(key); it != bytes_.end()) return it->second;
        if (bytes_total_ > kBytesBudget) return nullptr;
    }
    const auto src = sources_.find(key);
    if (src == sources_.end()) return nullptr;
    auto data = read_font_file(src->second.path, kMaxFileBytes);
    if (!data) return nullptr;
    std::lock_guard lock(mutex_);
    auto [it, inserted] = bytes_.try_emplace(key, data);
    if (inserted) bytes_total_ += data->bytes().size();
    return it->second;
}

std::optional<FaceHandle> FontDatabase::find_installed_font(std::string_view name) {
    const std::string request = normalise_request(name);
    if (never_installed(request)) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        if (auto it = lookups_.find(request); it != lookups_.end()) return it->second;
    }
    auto answer = lookup_uncached(request);
    std::lock_guard lock(mutex_);
    if (lookups_.size() >= kLookupCacheMax) lookups_.clear();
    lookups_[request] = answer;
    return answer;
}

std::optional<FaceHandle> FontDatabase::lookup_uncached(const std::string& request) {
    std::string compact;
    for (char c : request)
        if (c != ' ') compact.push_back(c);
    for (const std::string& key : {request, compact, request + " regular", compact + "-regular"}) {
        if (!sources_.count(key)) continue;
        auto faces = load_font_file(font_bytes(key));
        if (!faces.empty()) return faces.front();
    }
    const std::string wanted = normalise_for_match(request);
    if (wanted.size() < 5) return std::nullopt;

    std::vector<Ranked> list_a;
    for (const auto& [key, norm] : match_keys_) {
        const std::size_t p = common_prefix_chars(norm, wanted);
        if (p >= 5) list_a.push_back({weight_words(key, wanted), static_cast<std::size_t>(-1) - p, key});
    }
    auto by_rank = [](const Ranked& a, const Ranked& b) {
        return std::tie(a.score, a.second, a.key) < std::tie(b.score, b.second, b.key);
    };
    std::sort(list_a.begin(), list_a.end(), by_rank);
    if (list_a.size() > 6) list_a.resize(6);

    std::vector<Ranked> list_b;
    const std::size_t sp = request.find_first_of(" \t\n\r\f\v");
    const std::string first = normalise_for_match(request.substr(0, sp));
    if (utf8_to_u32(first).size() >= 4) {
        for (const auto& [key, norm] : match_keys_) {
            if (!norm.starts_with(first)) continue;
            if (std::any_of(list_a.begin(), list_a.end(), [&](const Ranked& r) { return r.key == key; })) continue;
            list_b.push_back({weight_words(key, wanted), key.size(), key});
        }
        std::sort(list_b.begin(), list_b.end(), by_rank);
        if (list_b.size() > 24) list_b.resize(24);
    }
    for (const auto* list : {&list_a, &list_b}) {
        for (const auto& r : *list) {
            auto faces = load_font_file(font_bytes(r.key));
            if (auto f = find_face_by_name(faces, wanted)) return f;
        }
    }
    return std::nullopt;
}

std::size_t FontDatabase::lookup_cache_size() const {
    std::lock_guard lock(mutex_);
    return lookups_.size();
}

std::size_t FontDatabase::fallback_files_loaded() const {
    std::lock_guard lock(mutex_);
    return fallback_files_;
}

// ---- fallback --------------------------------------------------------------

namespace {

bool refused_for_fallback(char32_t c) {
    if (is_white_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if ((c & 0xFFFE) == 0xFFFE) return true;
    if (c >= 0xE000 && c <= 0xF8FF) return true;
    return c > 0xEFFFF;
}

bool in_arabic(char32_t c) {
    return (c >= 0x0600 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}
bool in_hebrew(char32_t c) { return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F); }

}  // namespace

const std::vector<std::string_view>& arabic_fallback_families() {
    static const std::vector<std::string_view> v = {"vazirmatn", "vazir",    "notonaskharabic", "notosansarabic",
                                                    "notokufiarabic", "amiri", "sahel",        "samim",
                                                    "geezapro",  "segoeui",  "tahoma",          "arial",
                                                    "dejavusans"};
    return v;
}
const std::vector<std::string_view>& hebrew_fallback_families() {
    static const std::vector<std::string_view> v = {"notosanshebrew", "notoserifhebrew", "arial",
                                                    "tahoma",         "segoeui",         "dejavusans"};
    return v;
}
const std::vector<std::string_view>& thai_fallback_families() {
    static const std::vector<std::string_view> v = {
        "cordia",   "angsa",     "browa",   "ibmplexsansthai", "notosansthai", "notoserifthai",
        "thonburi", "sukhumvit", "leelawui", "leelawadeeui",   "leelawad",     "tahoma",
        "kinnari",  "norasi",    "garuda",  "loma",            "waree",        "sarabun"};
    return v;
}
const std::vector<std::string_view>& cjk_fallback_families() {
    static const std::vector<std::string_view> v = {
        "notosanscjk", "sourcehansans", "notoserifcjk", "sourcehanserif", "wqyzenhei",        "wqymicrohei",
        "droidsansfallback", "pingfang", "hiraginosans", "stheiti",       "msjh",             "msyh",
        "yugoth",      "msgothic",      "malgun",       "simsun",         "mingliu",          "arialuni",
        "notosans",    "dejavusans",    "segoeui",      "arial"};
    return v;
}

bool font_has_glyph(const FaceHandle& face, char32_t c) { return face_glyph(face, c).has_value(); }

std::size_t FontDatabase::fallback_position(const FaceHandle& face, bool& full) {
    full = false;
    for (std::size_t i = 0; i < fallback_faces_.size(); ++i)
        if (fallback_faces_[i] == face) return i;
    if (fallback_faces_.size() >= kMaxFallbackFaces) {
        full = true;
        return 0;
    }
    fallback_faces_.push_back(face);
    return fallback_faces_.size() - 1;
}

std::optional<FaceHandle> FontDatabase::script_pass(char32_t c, const std::vector<std::string_view>& families) {
    std::vector<Ranked> ranked;
    for (const auto& [key, norm] : match_keys_) {
        for (std::size_t f = 0; f < families.size(); ++f) {
            if (norm.find(families[f]) != std::string::npos) {
                ranked.push_back({weight_words(key, ""), f, key});
                break;
            }
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.score, a.second, a.key) < std::tie(b.score, b.second, b.key);
    });
    if (ranked.size() > 4) ranked.resize(4);
    for (const auto& r : ranked) {
        for (const auto& face : load_font_file(font_bytes(r.key)))
            if (font_has_glyph(face, c)) return face;
    }
    return std::nullopt;
}

void FontDatabase::build_candidates() {
    if (candidates_built_) return;
    candidates_built_ = true;
    const auto& general = cjk_fallback_families();
    std::vector<Ranked> ranked;
    for (const auto& [key, norm] : match_keys_) {
        std::size_t pos = general.size();
        for (std::size_t f = 0; f < general.size(); ++f)
            if (norm.find(general[f]) != std::string::npos) { pos = f; break; }
        if (sources_.at(key).embedded) pos = std::min<std::size_t>(pos, 18);
        ranked.push_back({static_cast<int>(pos), static_cast<std::size_t>(weight_words(key, "")), key});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.score, a.second, a.key) < std::tie(b.score, b.second, b.key);
    });
    for (auto& r : ranked) candidates_.push_back(std::move(r.key));
}

std::optional<std::size_t> FontDatabase::general_pass(char32_t c) {
    std::size_t i = 0;
    while (i < kMaxFallbackFaces) {
        std::vector<FaceHandle> snapshot;
        {
            std::lock_guard lock(mutex_);
            const std::size_t end = std::min(fallback_faces_.size(), kMaxFallbackFaces);
            if (i < end) snapshot.assign(fallback_faces_.begin() + static_cast<std::ptrdiff_t>(i),
                                         fallback_faces_.begin() + static_cast<std::ptrdiff_t>(end));
        }
        for (const auto& face : snapshot) {
            if (font_has_glyph(face, c)) return i;
            ++i;
        }
        if (!snapshot.empty()) continue;  // others may have added faces meanwhile
        // Load the next candidate file; the lock is not held while it is read.
        // When the candidates are spent but other searches are still reading
        // theirs, wait for those: their faces may hold the character.
        std::string key;
        {
            std::unique_lock lock(mutex_);
            if (i < fallback_faces_.size()) continue;
            build_candidates();
            const bool spent = fallback_files_ + loading_ > 23 || fallback_bytes_ > 167772159 ||
                               next_candidate_ >= candidates_.size();
            if (spent) {
                if (loading_ == 0) return std::nullopt;
                loaded_.wait(lock, [&] { return loading_ == 0 || i < fallback_faces_.size(); });
                continue;
            }
            key = candidates_[next_candidate_++];
            ++loading_;
        }
        auto data = font_bytes(key);
        auto faces = load_font_file(data);
        {
            std::lock_guard lock(mutex_);
            --loading_;
            if (data) {
                ++fallback_files_;
                const std::uint64_t size = data->bytes().size();
                fallback_bytes_ = fallback_bytes_ + size < fallback_bytes_ ? UINT64_MAX : fallback_bytes_ + size;
                for (auto& f : faces)
                    if (std::find(fallback_faces_.begin(), fallback_faces_.end(), f) == fallback_faces_.end())
                        fallback_faces_.push_back(std::move(f));
            }
        }
        loaded_.notify_all();
    }
    return std::nullopt;
}

std::optional<FaceHandle> FontDatabase::fallback_face_for_char(char32_t c) {
    if (refused_for_fallback(c)) return std::nullopt;
    // The user's own choices first; never cached, so a change applies at once.
    const FontSettingsCopy user = font_settings();
    std::vector<std::string> names = user.fallback;
    if (!user.fontalt.empty()) names.push_back(user.fontalt);
    for (const auto& n : names)
        if (auto f = find_installed_font(n); f && font_has_glyph(*f, c)) return f;

    {
        std::lock_guard lock(mutex_);
        if (auto it = char_cache_.find(c); it != char_cache_.end()) {
            if (!it->second) return std::nullopt;
            return fallback_faces_[*it->second];
        }
    }
    std::optional<std::size_t> found;
    const std::vector<std::string_view>* script = in_arabic(c)   ? &arabic_fallback_families()
                                                  : in_hebrew(c) ? &hebrew_fallback_families()
                                                  : is_thai(c)   ? &thai_fallback_families()
                                                                 : nullptr;
    if (script) {
        if (auto face = script_pass(c, *script)) {
            std::lock_guard lock(mutex_);
            bool full = false;
            const std::size_t pos = fallback_position(*face, full);
            if (!full) found = pos;
        }
    }
    if (!found) found = general_pass(c);
    std::lock_guard lock(mutex_);
    if (char_cache_.size() >= kCharCacheMax) char_cache_.clear();
    char_cache_[c] = found;
    if (!found) return std::nullopt;
    return fallback_faces_[*found];
}

namespace {

std::mutex g_folders_mutex;
std::optional<std::vector<fs::path>> g_test_folders;

}  // namespace

void set_font_folders_for_testing(std::vector<fs::path> folders) {
    std::lock_guard lock(g_folders_mutex);
    g_test_folders = std::move(folders);
}

FontDatabase& font_database() {
    static FontDatabase* db = [] {
        std::vector<fs::path> folders;
        {
            std::lock_guard lock(g_folders_mutex);
            folders = g_test_folders ? *g_test_folders : default_font_folders();
        }
        return new FontDatabase(folders);
    }();
    return *db;
}

std::optional<FaceHandle> find_installed_font(std::string_view name) {
    const std::string request = normalise_request(name);
    if (never_installed(request)) return std::nullopt;
    return font_database().find_installed_font(name);
}

std::optional<FaceHandle> fallback_face_for_char(char32_t c) { return font_database().fallback_face_for_char(c); }

GlyphOutlinePtr fallback_glyph_for_char(char32_t c) {
    auto face = fallback_face_for_char(c);
    if (!face) return nullptr;
    auto g = glyph_outline(*face, false, c);
    return g->mapped ? g : nullptr;
}

GlyphOutlinePtr font_for_char(const FaceHandle& face, char32_t c) {
    auto own = glyph_outline(face, false, c);
    if (own->mapped || is_white_space(c)) return own;
    if (auto fb = fallback_glyph_for_char(c)) return fb;
    return own;
}

}  // namespace plandrix::fonts
