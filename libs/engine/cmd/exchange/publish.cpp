#include <algorithm>
#include <bit>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <locale.h>
#include <set>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/exchange/exchange.hpp"
#include "engine/json_params.hpp"
#include "engine/plot_hooks.hpp"
#include "engine/session.hpp"
#include "render/sheet.hpp"

namespace plandrix::engine::cmd::exchange {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxSheets = 256;
constexpr double kDefaultFrameHeight = 297.0;
constexpr double kHeightTolerance = 0.0005;
constexpr double kPaperTolerance = 0.5;
constexpr std::uint64_t kMaxScanned = 100000;
constexpr double kMaxRowKey = 9e15;

bool is_model_name(std::string_view name) { return name.size() == 5 && doc::text::iequals(name, "model"); }

// The file name made unique among the names already given out in this run
// (ASCII case ignored, as file systems may ignore it): "{base}.pdf", else
// "{base}-2.pdf", "{base}-3.pdf" and so on. Two sheets or books never share a
// file.
std::string unique_base(std::set<std::string>& taken, const std::string& base) {
    std::string candidate = base;
    for (std::uint64_t n = 2; taken.contains(doc::text::ascii_lower(candidate)); ++n)
        candidate = fmt::format("{}-{}", base, n);
    taken.insert(doc::text::ascii_lower(candidate));
    return candidate;
}

// Runs "plot"; its error is reported under the sheet or book it was for.
std::expected<nlohmann::json, CommandError> run_plot(Session& session, std::string_view command,
                                                     const std::string& what, const nlohmann::json& params) {
    auto plotted = session.run_command_json("plot", params);
    if (!plotted)
        return std::unexpected(
            CommandError::invalid_params(std::string(command), fmt::format("{}: {}", what, plotted.error().message())));
    return std::move(*plotted);
}

// The IEEE total order of doubles as an integer key.
std::int64_t total_order_key(double v) {
    auto bits = std::bit_cast<std::int64_t>(v);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

double overflow_safe_span(double lo, double hi) {
    const double d = hi - lo;
    if (std::isinf(d)) return std::numeric_limits<double>::max();
    return d;
}

struct Frame {
    std::int64_t key = 0;
    double x0 = 0.0;
    std::string paper;
    std::array<double, 4> box{};
    bool landscape = false;
};

double number_param(const nlohmann::json& params, const char* key, double fallback) {
    if (!params.is_object()) return fallback;
    const auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) && v > 0.0 ? v : fallback;
}

nlohmann::json coordinate(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

}  // namespace

OutputBase output_base(std::string_view path) {
    std::string text(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    const fs::path p(text);
    OutputBase base;
    // A bare root has no parent.
    base.folder = p.has_relative_path() ? p.parent_path().string() : std::string();
    const std::string name = text == "/" ? std::string() : p.filename().string();
    std::string stem;
    if (!name.empty() && name != ".." && name != ".") {
        const std::size_t dot = name.rfind('.');
        stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    }
    stem = doc::text::to_valid_utf8(stem);
    base.stem = stem.empty() ? "Drawing" : stem;
    return base;
}

std::string sanitize_file_name(std::string_view name) {
    // Unicode letter and digit classes, whatever the program's own locale.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const std::string text = doc::text::to_valid_utf8(name);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t len = doc::text::decode_utf8(text, i, cp);
        if (len == 0) len = 1;
        const bool kept =
            cp < 0x80 ? (std::isalnum(static_cast<unsigned char>(cp)) != 0 ||
                         std::string_view(" -._").find(static_cast<char>(cp)) != std::string_view::npos)
                      : utf8 != static_cast<locale_t>(nullptr) && ::iswalnum_l(static_cast<wint_t>(cp), utf8) != 0;
        if (kept)
            out.append(text, i, len);
        else
            out += '_';
        i += len;
    }
    return out;
}

std::string join_folder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return (fs::path(folder) / name).string();
}

std::expected<nlohmann::json, CommandError> publish(Session& session, const nlohmann::json& params) {
    const auto invalid = [](std::string message) { return CommandError::invalid_params("publish", std::move(message)); };
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& drawing = *entry->model;
    std::vector<std::string> sheets;
    if (params.is_object() && params.contains("layouts")) {
        const nlohmann::json& layouts = params.at("layouts");
        if (!layouts.is_array()) return std::unexpected(invalid("`layouts` must be a list of layout names"));
        for (const nlohmann::json& item : layouts) {
            if (!item.is_string()) return std::unexpected(invalid("`layouts` must be a list of layout names"));
            const std::string name = item.get<std::string>();
            if (is_model_name(name)) {
                sheets.emplace_back("Model");
                continue;
            }
            const auto found = std::find_if(drawing.layouts.begin(), drawing.layouts.end(),
                                            [&](const doc::DrawingLayout& l) { return doc::text::iequals(l.name, name); });
            if (found == drawing.layouts.end()) return std::unexpected(invalid(fmt::format("no layout `{}`", name)));
            sheets.push_back(found->name);
        }
    } else {
        if (drawing.model.len() > 0) sheets.emplace_back("Model");
        std::vector<const doc::DrawingLayout*> layouts;
        for (const doc::DrawingLayout& l : drawing.layouts) layouts.push_back(&l);
        std::stable_sort(layouts.begin(), layouts.end(),
                         [](const auto* a, const auto* b) { return a->tab_order < b->tab_order; });
        for (const auto* l : layouts) sheets.push_back(l->name);
    }
    if (sheets.empty()) return std::unexpected(invalid("there are no sheets to publish"));
    if (sheets.size() > kMaxSheets)
        return std::unexpected(invalid(fmt::format("at most {} sheets can be published at once", kMaxSheets)));

    std::optional<OutputBase> base;
    if (auto path = optional_text(str_param(params, "path"))) base = output_base(*path);
    std::set<std::string> taken;
    nlohmann::json results = nlohmann::json::array();
    std::vector<std::string> written;
    for (const std::string& sheet : sheets) {
        nlohmann::json plot{{"layout", sheet}};
        if (base) {
            const std::string file = unique_base(taken, fmt::format("{}-{}", base->stem, sanitize_file_name(sheet)));
            plot["path"] = join_folder(base->folder, file + ".pdf");
        }
        auto result = run_plot(session, "publish", sheet, plot);
        if (!result) return std::unexpected(result.error());
        if (result->is_object()) {
            (*result)["layout"] = sheet;
            if (const auto it = result->find("path"); it != result->end() && it->is_string())
                written.push_back(it->get<std::string>());
        }
        results.push_back(std::move(*result));
    }
    std::string message = fmt::format("Published {} sheet(s)", results.size());
    if (base) message += fmt::format(": {}", fmt::join(written, ", "));
    return nlohmann::json{{"sheets", std::move(results)}, {"message", message}};
}

std::expected<nlohmann::json, CommandError> pdfbook(Session& session, const nlohmann::json& params) {
    const auto invalid = [](std::string message) { return CommandError::invalid_params("pdfbook", std::move(message)); };
    const auto hooks = plot_hooks::installed();
    if (!hooks || !hooks->plot) return std::unexpected(invalid(std::string(plot_hooks::kNotAvailable)));
    const double frame_height = number_param(params, "frameHeight", kDefaultFrameHeight);
    const double unit = number_param(params, "unit", 1.0);
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Document& drawing = *entry->model;

    std::vector<Frame> frames;
    std::uint64_t skipped = 0;
    std::uint64_t visited = 0;
    for (const doc::Entity& e : drawing.model.iter()) {
        if (++visited > kMaxScanned) break;
        const auto* poly = doc::get_if<doc::LwPolyline>(&e.kind);
        if (poly == nullptr || !poly->closed) continue;
        const geom::Extents box = drawing.entity_extents(e);
        if (box.max.x < box.min.x || box.max.y < box.min.y) continue;
        if (!box.min.is_finite() || !box.max.is_finite()) continue;
        const double width = overflow_safe_span(box.min.x, box.max.x);
        const double height = overflow_safe_span(box.min.y, box.max.y);
        if (!(std::fabs(height * unit - frame_height) <= kHeightTolerance)) continue;
        const double w = width * unit;
        const double h = height * unit;
        std::optional<std::pair<std::string, bool>> paper;
        for (const render::PaperSize& row : render::paper_table()) {
            if (std::fabs(row.width_mm - w) <= kPaperTolerance && std::fabs(row.height_mm - h) <= kPaperTolerance)
                paper.emplace(std::string(row.display_name), false);
            else if (std::fabs(row.height_mm - w) <= kPaperTolerance && std::fabs(row.width_mm - h) <= kPaperTolerance)
                paper.emplace(std::string(row.display_name), true);
            if (paper) break;
        }
        if (!paper) {
            ++skipped;
            continue;
        }
        const double key = std::round(box.min.y * 1000.0);
        if (!(std::fabs(key) < kMaxRowKey)) continue;
        frames.push_back(Frame{static_cast<std::int64_t>(key), box.min.x, paper->first,
                               {box.min.x, box.min.y, box.max.x, box.max.y}, paper->second});
    }
    std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) {
        if (a.key != b.key) return a.key < b.key;
        return total_order_key(a.x0) < total_order_key(b.x0);
    });
    std::vector<std::vector<const Frame*>> rows;
    for (const Frame& f : frames) {
        if (rows.empty() || rows.back().front()->key != f.key) rows.emplace_back();
        rows.back().push_back(&f);
    }
    if (rows.empty())
        return std::unexpected(
            invalid(fmt::format("no closed polylines {} mm high (sheet frames) in model space", frame_height)));

    std::optional<std::string> path = optional_text(str_param(params, "path"));
    if (!path) path = entry->path;
    const OutputBase base = path ? output_base(*path) : OutputBase{"", "Drawing"};
    std::vector<std::string> names;
    if (params.is_object() && params.contains("names") && params.at("names").is_array()) {
        for (const nlohmann::json& n : params.at("names"))
            if (n.is_string()) names.push_back(n.get<std::string>());
    } else {
        std::size_t start = 0;
        for (;;) {
            const std::size_t cut = base.stem.find('^', start);
            names.push_back(base.stem.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
            if (cut == std::string::npos) break;
            start = cut + 1;
        }
    }

    std::set<std::string> taken;
    nlohmann::json books = nlohmann::json::array();
    std::size_t pages_total = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string book = r < names.size() ? sanitize_file_name(names[r]) : std::string();
        if (book.empty()) book = fmt::format("{}-{}", sanitize_file_name(base.stem), r + 1);
        nlohmann::json pages = nlohmann::json::array();
        for (const Frame* f : rows[r])
            pages.push_back({{"window", {{coordinate(f->box[0]), coordinate(f->box[1])},
                                         {coordinate(f->box[2]), coordinate(f->box[3])}}},
                             {"paper", f->paper},
                             {"landscape", f->landscape}});
        nlohmann::json plot{{"layout", "Model"}, {"pages", std::move(pages)}, {"margins", {0, 0, 0, 0}}};
        if (path) {
            book = unique_base(taken, book);
            plot["path"] = join_folder(base.folder, book + ".pdf");
        }
        auto result = run_plot(session, "pdfbook", book, plot);
        if (!result) return std::unexpected(result.error());
        if (result->is_object()) {
            (*result)["name"] = book;
            (*result)["pages"] = rows[r].size();
        }
        pages_total += rows[r].size();
        books.push_back(std::move(*result));
    }
    const std::string message = fmt::format("Plotted {} book(s), {} sheet(s)", books.size(), pages_total);
    return nlohmann::json{{"books", std::move(books)}, {"skipped", skipped}, {"message", message}};
}

}  // namespace plandrix::engine::cmd::exchange
