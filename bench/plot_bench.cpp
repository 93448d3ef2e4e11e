// Plot and export writers on large display lists: the SVG export of five
// million stroke points (target: at most 1.0 s) and a compressed PDF sheet
// of one million two-point strokes on 50 layers with 10,000 glyphs (target:
// at most 3 s), and a PNG plot of about 40 million pixels (target: encoding
// at most 2.5 s, peak memory at most 350 MB).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <random>

#include "doc/document.hpp"
#include "fonts/outline.hpp"
#include "io/pdf/writer.hpp"
#include "io/plot/pdf_sheet.hpp"
#include "io/plot/plot.hpp"
#include "io/export_png.hpp"
#include "render/build.hpp"
#include "render/raster.hpp"
#include "io/svg/svg_export.hpp"

namespace {

using namespace plandrix;
using render::Primitive;
using render::PrimitiveKind;
using render::Vec2;

// 1,000,000 polylines of five points each over a 1000 × 700 drawing.
render::DisplayList svg_list() {
    render::DisplayList list;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> x(0.0, 1000.0), y(0.0, 700.0), step(-3.0, 3.0);
    constexpr std::uint32_t kLines = 1'000'000;
    list.stroke_points.reserve(std::size_t{kLines} * 5);
    list.primitives.reserve(kLines);
    for (std::uint32_t i = 0; i < kLines; ++i) {
        Primitive p;
        p.kind = PrimitiveKind::Stroke;
        p.first = static_cast<std::uint32_t>(list.stroke_points.size());
        p.count = 5;
        p.r = static_cast<std::uint8_t>(i * 37);
        p.g = static_cast<std::uint8_t>(i * 11);
        Vec2 at{x(rng), y(rng)};
        for (int k = 0; k < 5; ++k) {
            list.stroke_points.push_back(at);
            list.extents.add(at);
            at = at + Vec2{step(rng), step(rng)};
        }
        list.primitives.push_back(p);
    }
    return list;
}

void BM_SvgExportFiveMillionPoints(benchmark::State& state) {
    const auto list = svg_list();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = io::svg::export_svg(list);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SvgExportFiveMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

fonts::FaceHandle dejavu() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return {std::make_shared<const fonts::FontData>(std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}}),
            0};
}

// A landscape A1 sheet: 1,000,000 strokes in runs of 1000 per layer over 50
// layers, and 10,000 glyphs of an embedded font (their triangles stand by).
io::plot::SheetPage pdf_page_fixture() {
    const auto face = dejavu();
    io::plot::SheetPage page;
    page.name = "Model";
    page.page_width = 841.0 * 72.0 / 25.4;
    page.page_height = 594.0 * 72.0 / 25.4;
    page.clip_box = {0.0, 0.0, page.page_width, page.page_height};
    auto& list = page.display_list;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> x(0.0, 830.0), y(0.0, 580.0), step(-5.0, 5.0);
    constexpr std::uint32_t kStrokes = 1'000'000;
    constexpr std::uint32_t kGlyphs = 10'000;
    list.stroke_points.reserve(std::size_t{kStrokes} * 2);
    for (std::uint32_t i = 0; i < kStrokes; ++i) {
        const std::uint32_t layer = (i / 1000) % 50;
        Primitive p;
        p.kind = PrimitiveKind::Stroke;
        p.first = static_cast<std::uint32_t>(list.stroke_points.size());
        p.count = 2;
        p.width = 0.25f;
        p.r = static_cast<std::uint8_t>(layer * 5);
        const Vec2 a{x(rng), y(rng)};
        list.stroke_points.push_back(a);
        list.stroke_points.push_back(a + Vec2{step(rng), step(rng)});
        list.primitives.push_back(p);
        list.layer_indices.push_back(layer);
    }
    for (std::uint32_t i = 0; i < kGlyphs; ++i) {
        Primitive p;
        p.kind = PrimitiveKind::Triangles;
        p.first = static_cast<std::uint32_t>(list.fill_points.size());
        p.count = 24;
        const Vec2 at{x(rng), y(rng)};
        for (int t = 0; t < 8; ++t) {
            list.fill_points.push_back(at + Vec2{0.3 * t, 0.0});
            list.fill_points.push_back(at + Vec2{0.3 * t + 0.3, 0.0});
            list.fill_points.push_back(at + Vec2{0.3 * t, 2.5});
        }
        render::TextRun run;
        run.glyph.face = face;
        run.glyph.origin = at;
        run.glyph.x_axis = {2.5, 0.0};
        run.glyph.y_axis = {0.0, 2.5};
        run.glyph.character = U'A' + i % 26;
        run.glyph.glyph_id = static_cast<std::uint16_t>(fonts::face_glyph(face, run.glyph.character).value_or(0));
        run.glyph.primitive = static_cast<std::uint32_t>(list.primitives.size());
        list.text_runs.push_back(run);
        list.primitives.push_back(p);
        list.layer_indices.push_back(49);
    }
    return page;
}

void BM_PdfMillionStrokesFiftyLayers(benchmark::State& state) {
    const auto page = pdf_page_fixture();
    doc::Document document;
    document.layers.resize(50);
    for (std::size_t i = 0; i < 50; ++i) document.layers[i].name = "Layer " + std::to_string(i);
    std::vector<std::uint32_t> used(50);
    for (std::uint32_t i = 0; i < 50; ++i) used[i] = i;
    std::size_t bytes = 0;
    for (auto _ : state) {
        io::pdf::Writer writer(io::pdf::Settings{true}, io::pdf::Metadata{"Model", "Plandrix", "Plandrix"});
        io::plot::LayerGroupMap groups;
        io::plot::PdfFontCache fonts(true);
        io::plot::pdf_layer_groups(groups, writer, document, used);
        if (!io::plot::pdf_page(writer, page, groups, fonts)) state.SkipWithError("page failed");
        writer.open_layers_panel();
        auto out = writer.finish();
        if (!out) state.SkipWithError("finish failed");
        else bytes = out->size();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_PdfMillionStrokesFiftyLayers)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 40-million-pixel PNG plot: an A0 sheet (841 × 1189 mm) at 2400 dpi is
// reduced to 5319 × 7520 pixels. The drawing is a 100 × 100 grid of lines
// with circles, metric, fitted on the sheet. Counters: the whole plot, the
// PNG encoding of the painted pixels alone, and the process's peak memory
// (run this benchmark alone for a peak of its own).
void BM_PngPlotFortyMegapixels(benchmark::State& state) {
    doc::Document document;
    document.header.set("MEASUREMENT", doc::HeaderValue{doc::HeaderValue::Int{1}});
    for (int i = 0; i <= 100; ++i) {
        const double v = i * 10.0;
        (void)document.add_entity(doc::Space::model(), doc::Common{}, doc::Line{{v, 0, 0}, {v, 1000, 0}});
        (void)document.add_entity(doc::Space::model(), doc::Common{}, doc::Line{{0, v, 0}, {1000, v, 0}});
    }
    for (int i = 0; i < 2000; ++i)
        (void)document.add_entity(doc::Space::model(), doc::Common{},
                                  doc::Circle{{(i % 50) * 20.0 + 10, (i / 50) * 25.0 + 10, 0}, 4.0});
    const nlohmann::json options = {{"output", "png"}, {"width", 841}, {"height", 1189}, {"landscape", false},
                                    {"resolution", 2400}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = io::plot::plot(document, doc::Space::model(), options);
        if (!png) state.SkipWithError(png.error().message().c_str());
        else bytes = png->size();
    }
    // The encoding alone, on a painted image of the same size.
    render::RasterImage image;
    {
        const render::DisplayList list =
            render::build_display_list(document, doc::Space::model(), io::export_render_options(), false);
        if (auto painted = render::paint_raster(list, render::RasterView{500, 500, 7.0, 5319, 7520}, {}))
            image = std::move(*painted);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto encoded = render::encode_png(image);
    const double encode_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["encode_s"] = encoded ? encode_s : -1.0;
    state.counters["Mpx"] = static_cast<double>(image.width) * image.height / 1e6;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PngPlotFortyMegapixels)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
