#include "engine/cmd/compare/compare.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/compare/export.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/read_file.hpp"
#include "engine/cmd/rows.hpp"
#include "engine/file_hooks.hpp"
#include "engine/interactive.hpp"
#include "engine/session.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::cmd::compare {

namespace {

constexpr double kMaxFinite = std::numeric_limits<double>::max();

CommandError invalid(std::string message) { return CommandError::invalid_params("compare", std::move(message)); }

// The entity of a handle in model space, the layouts' paper spaces or any
// block definition.
const doc::Entity* find_anywhere(const doc::Document& drawing, doc::Handle h) {
    if (const doc::Entity* e = drawing.entity(h)) return e;
    for (const auto& [name, block] : drawing.blocks)
        if (const auto* record = block->entities.get(h)) return record->get();
    return nullptr;
}

nlohmann::json listed(const doc::Document& drawing, const std::vector<doc::Handle>& handles) {
    nlohmann::json out = nlohmann::json::array();
    const std::size_t n = std::min(handles.size(), kListedLimit);
    for (std::size_t i = 0; i < n; ++i) {
        const doc::Entity* e = find_anywhere(drawing, handles[i]);
        if (e == nullptr) continue;
        out.push_back({{"handle", handles[i].to_hex()}, {"type", std::string(e->kind.display_name())}});
    }
    return out;
}

nlohmann::json number_or_null(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

// The difference of two finite ends that overflowed counts as the largest
// finite value.
double span(double lo, double hi) {
    const double d = hi - lo;
    if (std::isinf(d) && std::isfinite(lo) && std::isfinite(hi)) return kMaxFinite;
    return d;
}

double midpoint(double lo, double hi) {
    if ((lo < 0.0) != (hi < 0.0)) return lo / 2.0 + hi / 2.0;
    return lo + (hi - lo) / 2.0;
}

struct OtherDrawing {
    doc::Shared<doc::Document> model;
    std::string label;
};

std::expected<OtherDrawing, CommandError> decode_other(const file_hooks::FileHooks& hooks,
                                                       std::span<const std::uint8_t> bytes, std::string label,
                                                       std::string_view name) {
    auto drawing = hooks.open(bytes, name);
    if (!drawing) return std::unexpected(invalid(fmt::format("{}: {}", label, drawing.error())));
    return OtherDrawing{doc::make_shared_record<doc::Document>(std::move(*drawing)), std::move(label)};
}

std::expected<OtherDrawing, CommandError> choose_other(Session& session, const nlohmann::json& params) {
    const auto hooks = file_hooks::installed();
    const std::string required = "`path`, `data` (base64) or `document` is required";
    if (!params.is_object()) {
        if (!hooks) return std::unexpected(invalid(std::string(file_hooks::kNotAvailable)));
        return std::unexpected(invalid(required));
    }
    if (const auto it = params.find("document"); it != params.end() && !it->is_null()) {
        std::optional<std::size_t> index;
        if (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
            const auto n = it->get<std::uint64_t>();
            if (n < session.documents.size()) index = static_cast<std::size_t>(n);
        } else if (it->is_string()) {
            const std::string wanted(doc::text::trim(it->get<std::string>()));
            for (std::size_t i = 0; i < session.documents.size() && !index; ++i)
                if (doc::text::iequals(session.documents[i].title, wanted)) index = i;
        }
        if (!index) return std::unexpected(invalid("no open drawing " + it->dump()));
        return OtherDrawing{session.documents[*index].model, session.documents[*index].title};
    }
    if (!hooks) return std::unexpected(invalid(std::string(file_hooks::kNotAvailable)));
    if (const auto it = params.find("path"); it != params.end() && it->is_string()) {
        const std::string path = it->get<std::string>();
        auto bytes = file::read_regular_file(path, std::numeric_limits<std::uint64_t>::max());
        if (!bytes) return std::unexpected(invalid(fmt::format("{}: {}", path, bytes.error())));
        const std::size_t cut = path.find_last_of("/\\");
        std::string label = cut == std::string::npos ? path : path.substr(cut + 1);
        return decode_other(*hooks, *bytes, std::move(label), path);
    }
    if (const auto it = params.find("data"); it != params.end() && it->is_string()) {
        auto bytes = file::base64_decode(it->get<std::string>());
        if (!bytes) return std::unexpected(invalid("invalid base64"));
        const auto name = params.find("name");
        std::string label = name != params.end() && name->is_string() ? name->get<std::string>() : "Drawing.dxf";
        const std::string file_name = label;
        return decode_other(*hooks, *bytes, std::move(label), file_name);
    }
    return std::unexpected(invalid(required));
}

// Fits the window into the current view: through the zoom command when the
// engine has one, else by setting the view directly.
std::expected<void, CommandError> zoom_window(Session& session, double x0, double y0, double x1, double y1) {
    if (find_command("zoom") != nullptr) {
        const nlohmann::json params{{"mode", "window"},
                                    {"p1", {number_or_null(x0), number_or_null(y0)}},
                                    {"p2", {number_or_null(x1), number_or_null(y1)}}};
        auto zoomed = session.run_command_json("zoom", params);
        if (!zoomed) return std::unexpected(zoomed.error());
        return {};
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    View view = effective_view(*entry);
    const double w = span(x0, x1);
    const double h = span(y0, y1);
    const double aspect = session.viewport_height / std::max(session.viewport_width, 1.0);
    view.centre = doc::Vec2{midpoint(x0, x1), midpoint(y0, y1)};
    view.height = std::max(h, w * aspect);
    if (view.is_valid()) {
        apply_view(*entry, view);
        ++entry->revision;
    }
    return {};
}

class CompareCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "COMPARE"; }
    Prompt prompt(const Session&) const override {
        PromptAccept accept;
        accept.text = true;
        return Prompt("Enter the drawing to compare with (an open drawing's name or a file path)", accept);
    }
    StepResult step(Session& session, const Input& input) override {
        const std::string* typed = input.typed_text();
        if (typed == nullptr) return StepOutcome::Done;
        std::string_view text = doc::text::trim(*typed);
        while (!text.empty() && text.front() == '"') text.remove_prefix(1);
        while (!text.empty() && text.back() == '"') text.remove_suffix(1);
        if (text.empty()) return StepOutcome::Done;
        const std::string answer(text);
        bool names_open_drawing = false;
        for (std::size_t i = 0; i < session.documents.size(); ++i)
            if (i != session.current && doc::text::iequals(session.documents[i].title, answer)) names_open_drawing = true;
        const nlohmann::json params =
            names_open_drawing ? nlohmann::json{{"document", answer}} : nlohmann::json{{"path", answer}};
        auto result = run(session, params);
        if (!result) {
            // The command ends with the error rather than asking again.
            session.history(result.error().message());
            return StepOutcome::Done;
        }
        if (const auto it = result->find("message"); it != result->end() && it->is_string())
            session.history(it->get<std::string>());
        return StepOutcome::Done;
    }
};

}  // namespace

const Comparison* owned_comparison(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || !session.comparison || session.comparison->owner != entry->identity) return nullptr;
    return session.comparison.get();
}

std::optional<std::string> other_source_path(const Session& session, const nlohmann::json& params,
                                             const doc::Shared<doc::Document>& other_model) {
    if (params.is_object()) {
        const auto path = params.find("path");
        const auto document = params.find("document");
        if (path != params.end() && path->is_string() && (document == params.end() || document->is_null()))
            return path->get<std::string>();
    }
    for (const DocumentEntry& entry : session.documents)
        if (entry.model == other_model) return entry.path;
    return std::nullopt;
}

std::vector<Region> change_regions(const doc::Document& current, const doc::Document& other, const DiffResult& diff) {
    std::vector<geom::Extents> boxes;
    const auto gather = [&boxes](const doc::Document& drawing, doc::Handle h) {
        const doc::Entity* e = drawing.entity(h);
        if (e == nullptr) return;
        const geom::Extents box = drawing.entity_extents(*e);
        if (box.is_empty() || !box.min.is_finite() || !box.max.is_finite()) return;
        boxes.push_back(box);
    };
    for (doc::Handle h : diff.added) gather(current, h);
    for (doc::Handle h : diff.removed) gather(other, h);
    for (const ChangedPair& pair : diff.changed) {
        gather(current, pair.current);
        gather(other, pair.other);
    }
    if (boxes.empty()) return {};
    geom::Extents all;
    for (const geom::Extents& b : boxes) all.add(b);
    const double ext_x = std::max(span(all.min.x, all.max.x), 1e-9);
    const double ext_y = std::max(span(all.min.y, all.max.y), 1e-9);
    const auto cell = [](double centre, double lo, double extent) {
        const double v = std::floor((centre - lo) / extent * 32.0);
        if (!(v >= 0.0)) return 0;
        return v > 31.0 ? 31 : static_cast<int>(v);
    };
    std::map<std::pair<int, int>, geom::Extents> cells;  // keyed (31 - row, column): top row first
    for (const geom::Extents& b : boxes) {
        const int cx = cell(midpoint(b.min.x, b.max.x), all.min.x, ext_x);
        const int cy = cell(midpoint(b.min.y, b.max.y), all.min.y, ext_y);
        cells[{31 - cy, cx}].add(b);
    }
    std::vector<Region> regions;
    regions.reserve(cells.size());
    for (const auto& [key, box] : cells) regions.push_back({box.min.x, box.min.y, box.max.x, box.max.y});
    return regions;
}

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params) {
    auto other = choose_other(session, params);
    if (!other) return std::unexpected(other.error());
    std::optional<std::string> source = other_source_path(session, params, other->model);
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const std::optional<std::string> space = session.current_space_name();
    const doc::Shared<doc::Document> current = entry->model;
    if (current == other->model) return std::unexpected(invalid("a drawing can't be compared with itself"));

    const DiffResult result = diff(*current, *other->model, space);
    auto comparison = std::make_shared<Comparison>();
    comparison->regions = change_regions(*current, *other->model, result);

    nlohmann::json changed = nlohmann::json::array();
    for (std::size_t i = 0; i < std::min(result.changed.size(), kListedLimit); ++i) {
        const ChangedPair& pair = result.changed[i];
        const doc::Entity* e = find_anywhere(*current, pair.current);
        if (e == nullptr) continue;
        const char* what = pair.geometry_differs && pair.properties_differ ? "geometry and properties"
                           : pair.geometry_differs                       ? "geometry"
                                                                         : "properties";
        changed.push_back({{"handle", pair.current.to_hex()},
                           {"other", pair.other.to_hex()},
                           {"type", std::string(e->kind.display_name())},
                           {"what", what}});
    }
    nlohmann::json regions = nlohmann::json::array();
    for (const Region& r : comparison->regions)
        regions.push_back({{number_or_null(r[0]), number_or_null(r[1])}, {number_or_null(r[2]), number_or_null(r[3])}});
    const std::string note =
        result.truncated ? fmt::format(" (only the first {} objects of each were compared)", kRecordLimit) : "";
    const std::string message =
        fmt::format("Compared with {}: {} only in this drawing, {} only in {}, {} changed, {} the same{}.", other->label,
                    result.added.size(), result.removed.size(), other->label, result.changed.size(), result.common,
                    note);
    nlohmann::json out{{"other", other->label},
                       {"added", listed(*current, result.added)},
                       {"removed", listed(*other->model, result.removed)},
                       {"changed", std::move(changed)},
                       {"counts",
                        {{"added", result.added.size()},
                         {"removed", result.removed.size()},
                         {"changed", result.changed.size()},
                         {"common", result.common}}},
                       {"regions", std::move(regions)},
                       {"truncated", result.truncated},
                       {"message", message}};

    comparison->other = other->label;
    comparison->added = result.added;
    comparison->removed = result.removed;
    for (const ChangedPair& pair : result.changed) comparison->changed.emplace_back(pair.current, pair.other);
    comparison->space = space;
    comparison->other_source_path = std::move(source);
    comparison->other_model = other->model;
    comparison->owner = entry->identity;
    comparison->common = result.common;
    comparison->truncated = result.truncated;
    session.comparison = std::move(comparison);
    ++entry->revision;
    return out;
}

std::expected<nlohmann::json, CommandError> close(Session& session, const nlohmann::json&) {
    const bool had = session.comparison != nullptr;
    session.comparison.reset();
    if (DocumentEntry* entry = session.current_document()) ++entry->revision;
    return nlohmann::json{{"closed", had}};
}

std::expected<nlohmann::json, CommandError> step_region(Session& session, int direction) {
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    if (owned_comparison(session) == nullptr) return std::unexpected(invalid("no comparison: run COMPARE first"));
    Comparison& comparison = *session.comparison;
    const std::size_t n = comparison.regions.size();
    if (n == 0) return nlohmann::json{{"region", nullptr}, {"of", 0}, {"message", "No differences."}};
    std::size_t i = 0;
    if (comparison.current_region)
        i = direction > 0 ? (*comparison.current_region + 1) % n : (*comparison.current_region + n - 1) % n;
    else
        i = direction > 0 ? 0 : n - 1;
    comparison.current_region = i;
    const Region box = comparison.regions[i];
    double w = span(box[0], box[2]);
    double h = span(box[1], box[3]);
    if (!(box[0] <= box[2] && box[1] <= box[3])) w = h = 0.0;
    const double margin = std::max({w, h, 0.001});
    if (auto zoomed = zoom_window(session, box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin);
        !zoomed)
        return std::unexpected(zoomed.error());
    return nlohmann::json{{"region", i + 1}, {"of", n}, {"message", fmt::format("Change area {} of {}.", i + 1, n)}};
}

CommandList commands() {
    const auto row = [](std::string name, std::string label, std::vector<std::string> menu, std::string params_doc,
                        CommandRun run) {
        return document_row(std::move(name), std::move(label), std::move(menu), {}, std::move(params_doc),
                            std::move(run), {});
    };
    CommandList list;
    list.push_back(row("compare", "Compare Drawings...", {"Tools", "Compare Drawings..."},
                       "{path} | {data: base64, name} | {document: index or title} \u2192 {other, added: [{handle, "
                       "type}], removed, changed: [{handle, other, type, what}], counts: {added, removed, changed, "
                       "common}, regions, truncated, message}",
                       &run));
    list.back().factory = [](Session&) -> std::expected<std::unique_ptr<InteractiveCommand>, CommandError> {
        return std::make_unique<CompareCommand>();
    };
    list.push_back(row("compare.next", "Next Change", {}, "\u2192 {region, of}: zoom to the next area with changes",
                       [](Session& s, const nlohmann::json&) { return step_region(s, +1); }));
    list.push_back(row("compare.previous", "Previous Change", {}, "\u2192 {region, of}",
                       [](Session& s, const nlohmann::json&) { return step_region(s, -1); }));
    list.push_back(row("compareclose", "Close Comparison", {}, "{}: end the comparison and its overlay", &close));
    list.push_back(row("compareexport", "Export Comparison", {},
                       "{} \u2192 {index, title, current, compared: group names, counts: {current, compared}, "
                       "truncated, message}: the comparison as a new drawing, opened untitled",
                       &export_comparison));
    return list;
}

}  // namespace plandrix::engine::cmd::compare
