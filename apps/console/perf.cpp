#include "perf.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "doc/header.hpp"
#include "engine/picking.hpp"
#include "engine/select_geometry.hpp"
#include "engine/session.hpp"
#include "engine/snap.hpp"
#include "engine/snap_modes.hpp"
#include "io/open.hpp"
#include "render/build.hpp"

namespace plandrix::console {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct PerfRow {
    std::string name;
    double ms = 0;
    std::string note;
};

// The options the canvas asks a build with at pixel size p: curves to half
// a pixel, detail below two pixels simplified, text, linetypes and fills on,
// lineweights and transparency off.
render::RenderSettings canvas_settings(double p, std::optional<std::array<double, 4>> window) {
    render::RenderSettings r;
    r.window = window;
    r.curve_tolerance = p * 0.5;
    r.detail_size = p * 2.0;
    r.text = true;
    r.linetypes = true;
    r.fills = true;
    r.lineweights = false;
    r.transparency = false;
    return r;
}

// Model space plus every block definition.
std::uint64_t entity_count(const doc::Document& drawing) {
    std::uint64_t n = drawing.model.len();
    for (const auto& [name, block] : drawing.blocks) n += block->entities.len();
    return n;
}

std::optional<doc::Handle> last_in_drawing_order(const doc::Store& store) {
    const doc::Store::GroupList groups = store.groups();
    if (groups.empty() || groups.back()->entities.empty()) return std::nullopt;
    return groups.back()->entities.back()->handle;
}

// The difference of two finite numbers, the largest finite number where it
// overflows.
double span(double lo, double hi) {
    const double d = hi - lo;
    return std::isinf(d) ? std::numeric_limits<double>::max() : d;
}

RunResult run_synthetic(std::uint64_t n, Output& out) {
    std::vector<PerfRow> rows;
    const double s = std::sqrt(static_cast<double>(n)) * 10.0;
    const doc::Space model = doc::Space::model();

    auto start = Clock::now();
    auto generated = synthetic_drawing(n);
    if (!generated) return std::unexpected(generated.error());
    const doc::Document& drawing = *generated;
    rows.push_back({"build synthetic drawing", ms_since(start), fmt::format("{} entities", n)});

    {
        const render::RenderSettings settings = canvas_settings(s / 1600.0, std::nullopt);
        start = Clock::now();
        const render::DisplayList list = render::build_display_list(drawing, model, settings, false);
        const double ms = ms_since(start);
        std::uint64_t segments = 0;
        for (const render::Primitive& p : list.primitives) {
            if (p.kind == render::PrimitiveKind::Stroke && p.count > 0) segments += p.count - 1;
        }
        rows.push_back({"display list build", ms, fmt::format("{} prims, {} segments", list.primitives.size(), segments)});
    }

    PerfRandom random(42);
    std::vector<doc::Vec2> queries;
    queries.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        const double x = random.next() * s;
        const double y = random.next() * s;
        queries.push_back({x, y});
    }
    const doc::Vec2 first = queries.empty() ? doc::Vec2{0, 0} : queries.front();

    start = Clock::now();
    const std::optional<doc::Handle> picked = engine::pick_entity_near(drawing, model, first.x, first.y, 0.1);
    rows.push_back({"first pick (incl. index build)", ms_since(start),
                    picked ? fmt::format("Some(Handle({}))", picked->value) : std::string("None")});

    std::uint64_t hits = 0;
    start = Clock::now();
    for (const doc::Vec2& q : queries) {
        if (engine::pick_entity_near(drawing, model, q.x, q.y, 0.1)) ++hits;
    }
    double ms = ms_since(start);
    rows.push_back({"pick x1000", ms, fmt::format("{} hits, {:.3f} ms/pick", hits, ms / 1000.0)});

    {
        // A copy shares the entity groups; changing one entity in it copies
        // only that entity's group and record, and the copy's index must see
        // the change while the generated drawing stays as it was.
        doc::Document edited = drawing;
        if (const auto last = last_in_drawing_order(edited.model))
            edited.model.update(*last, [](doc::Entity& e) { e.common.layer = "0"; });
        start = Clock::now();
        (void)engine::pick_entity_near(edited, model, first.x, first.y, 0.1);
        rows.push_back({"pick after one edit (incremental re-index)", ms_since(start), ""});
    }

    std::uint64_t selected = 0;
    start = Clock::now();
    for (int j = 0; j < 20; ++j) {
        const double cx = random.next() * s;
        const double cy = random.next() * s;
        const double h = s * 0.05;
        geom::Extents rect;
        rect.min = {std::min(cx - h, cx + h), std::min(cy - h, cy + h)};
        rect.max = {std::max(cx - h, cx + h), std::max(cy - h, cy + h)};
        selected += engine::entities_in_rect(drawing, model, rect, j % 2 == 1).size();
    }
    rows.push_back({"window/crossing select x20 (10% side)", ms_since(start), fmt::format("{} selected", selected)});

    start = Clock::now();
    std::vector<doc::Vec2> fence;
    for (int k = 0; k < 4; ++k) {
        const double x = random.next() * s;
        const double y = random.next() * s;
        fence.push_back({x, y});
    }
    const std::size_t crossed = engine::objects_crossing_fence(drawing, model, fence).size();
    rows.push_back({"fence select (3 legs)", ms_since(start), fmt::format("{} selected", crossed)});

    constexpr engine::OsnapMode kModes = engine::kOsnapEndpoint | engine::kOsnapMidpoint | engine::kOsnapCenter |
                                         engine::kOsnapQuadrant | engine::kOsnapIntersection;
    hits = 0;
    start = Clock::now();
    for (const doc::Vec2& q : queries) {
        if (engine::osnap_point(drawing, model, q, 0.2, kModes, std::nullopt, false).found()) ++hits;
    }
    ms = ms_since(start);
    rows.push_back({"osnap x1000", ms, fmt::format("{} hits, {:.3f} ms/query", hits, ms / 1000.0)});

    start = Clock::now();
    auto bytes = export_by_extension(drawing, "perf.dxf", std::nullopt);
    ms = ms_since(start);
    if (!bytes) return std::unexpected(bytes.error());
    rows.push_back({"DXF write", ms, fmt::format("{:.1f} MB", static_cast<double>(bytes->size()) / 1e6)});

    {
        const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        start = Clock::now();
        auto read = io::open(data, "perf.dxf");
        ms = ms_since(start);
        if (!read) return std::unexpected(CliError{read.error().message()});
        rows.push_back({"DXF read", ms, fmt::format("{} entities", entity_count(read->document))});
    }

    out.line(fmt::format("{:<40} {:>12}  notes", "operation", "ms"));
    out.line(std::string(80, '-'));
    for (const PerfRow& row : rows) out.line(fmt::format("{:<40} {:>12.2f}  {}", row.name, row.ms, row.note));
    return {};
}

RunResult run_drawing(const std::string& path, Output& out) {
    engine::Session session;
    const auto start = Clock::now();
    if (auto opened = open_file(session, path); !opened) return opened;
    const double open_ms = ms_since(start);

    const engine::DocumentEntry* current = session.current_document();
    if (current == nullptr) return std::unexpected(CliError::command(engine::CommandError::no_document()));
    const doc::Document& drawing = *current->model;
    const doc::Space& space = current->current_space;
    const geom::Extents ext = drawing.extents(space);
    const CliError empty{"perf: the drawing is empty"};
    if (ext.min.x > ext.max.x || ext.min.y > ext.max.y) return std::unexpected(empty);
    const double w = span(ext.min.x, ext.max.x);
    const double h = span(ext.min.y, ext.max.y);
    const double size = std::max(w, h);
    if (!(size > 0.0 && std::isfinite(size))) return std::unexpected(empty);

    out.line(fmt::format("open {:.0f} ms, {} entities, extents {:.1f} x {:.1f}", open_ms, entity_count(drawing), w, h));
    out.line(fmt::format("{:>8} {:>10} {:>10}", "zoom", "build ms", "prims"));

    // The halves are added apart where the ends differ in sign, so that the
    // centre of a box spanning nearly the whole number range stays finite.
    const auto centre = [](double lo, double hi, double extent) {
        return (lo < 0) != (hi < 0) ? lo * 0.5 + hi * 0.5 : lo + extent * 0.5;
    };
    const double cx = centre(ext.min.x, ext.max.x, w);
    const double cy = centre(ext.min.y, ext.max.y, h);

    double p = 0;
    for (int i = 0; i < 5; ++i) {
        const double factor = std::pow(4.0, i);
        const double v = size / factor;
        p = std::ldexp(1.0, static_cast<int>(std::floor(std::log2(std::max(v / 1000.0, 1e-300)))));
        std::array<double, 4> window{cx - 0.8 * v, cy - 0.5 * v, cx + 0.8 * v, cy + 0.5 * v};
        // The canvas asks for a margin around what it shows.
        if (window[0] <= window[2] && window[1] <= window[3]) {
            window[0] -= 0.8 * v, window[1] -= 0.8 * v;
            window[2] += 0.8 * v, window[3] += 0.8 * v;
        }
        const render::RenderSettings settings = canvas_settings(p, window);
        const auto built_at = Clock::now();
        const render::DisplayList list = render::build_display_list(drawing, space, settings, false);
        const double ms = ms_since(built_at);
        out.line(fmt::format("{:>7}x {:>10.1f} {:>10}", static_cast<std::uint64_t>(factor), ms, list.primitives.size()));
    }
    render::RenderSettings full = canvas_settings(p, std::nullopt);
    full.detail_size = 0.0;
    const auto built_at = Clock::now();
    const render::DisplayList list = render::build_display_list(drawing, space, full, false);
    const double ms = ms_since(built_at);
    out.line(fmt::format("{:>8} {:>10.1f} {:>10}", "full", ms, list.primitives.size()));
    return {};
}

}  // namespace

double PerfRandom::next() {
    std::uint64_t x = state_;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state_ = x;
    return static_cast<double>((x * 0x2545F4914F6CDD1Dull) >> 11) * 0x1p-53;
}

std::expected<doc::Document, CliError> synthetic_drawing(std::uint64_t n) {
    doc::Document drawing;
    drawing.header = doc::Header::imperial_defaults();
    const double s = std::sqrt(static_cast<double>(n)) * 10.0;
    PerfRandom random(0x9E3779B97F4A7C15ull);
    const auto u = [&] { return random.next(); };
    for (std::uint64_t i = 0; i < n; ++i) {
        const double x = u() * s;
        const double y = u() * s;
        const double t = 0.5 + 7.5 * u();
        doc::EntityKind kind;
        switch (i % 5) {
            case 0: {
                const double bx = x + t * (2 * u() - 1);
                const double by = y + t * (2 * u() - 1);
                kind = doc::Line{{x, y, 0}, {bx, by, 0}};
                break;
            }
            case 1:
                kind = doc::Circle{{x, y, 0}, t * 0.5};
                break;
            case 2: {
                const double start = 3 * u();
                const double end = 3.2 + 3 * u();
                kind = doc::Arc{{x, y, 0}, t * 0.5, start, end};
                break;
            }
            case 3: {
                doc::LwPolyline pl;
                for (int k = 0; k < 6; ++k) {
                    const double vy = y + 0.3 * t * (2 * u() - 1);
                    pl.vertices.push_back(doc::PolyVertex{{x + 0.3 * k * t, vy}, k == 2 ? 0.4 : 0.0, 0.0, 0.0});
                }
                pl.closed = i % 2 == 0;
                kind = std::move(pl);
                break;
            }
            default: {
                doc::Text text;
                text.value = fmt::format("T{}", i);
                text.insert = {x, y, 0};
                text.height = t * 0.2;
                kind = doc::Boxed<doc::Text>(std::move(text));
                break;
            }
        }
        if (auto added = drawing.add_entity(doc::Space::model(), doc::Common{}, std::move(kind)); !added)
            return std::unexpected(CliError{added.error().message()});
    }
    return drawing;
}

RunResult run_perf(const PerfArgs& args, Output& out) {
    if (args.target && args.target->kind == PerfTarget::Kind::File) return run_drawing(args.target->path, out);
    return run_synthetic(args.target ? args.target->count : kDefaultPerfEntities, out);
}

}  // namespace plandrix::console
