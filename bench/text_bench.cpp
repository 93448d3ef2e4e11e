// Speed of text layout and font lookup, at the sizes drawings reach:
//
// - 50,000 single-line texts of 20 characters placed in DejaVu Sans, first
//   with empty glyph caches (the first display-list build of a drawing) and
//   then again through the warm caches (a rebuild), and in the stroke font;
// - the wrapped layout of one multiline text of 100,000 words;
// - the first lookup of an installed family on a fresh font database (the
//   folder scan included) and a repeated, cached lookup.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fonts/font_database.hpp"
#include "fonts/outline.hpp"
#include "fonts/place.hpp"
#include "fonts/text_layout.hpp"

namespace {

using namespace plandrix::fonts;

constexpr int kTexts = 50000;

// Twenty characters each, varied so the texts are not all alike.
std::vector<std::string> sample_texts() {
    static const char* words[] = {"Room", "Door", "Wall", "Beam", "Axis", "Level", "Stair", "Roof", "Slab", "Grid"};
    std::vector<std::string> out;
    out.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i) {
        std::string t = std::string(words[i % 10]) + " " + std::to_string(100000 + i) + " " + words[(i / 10) % 10];
        t.resize(20, '.');
        out.push_back(std::move(t));
    }
    return out;
}

Font dejavu() {
    auto face = find_installed_font("DejaVu Sans");
    return face ? Font{Font::Face{*face}} : Font{};
}

double place_all(const Font& font, const std::vector<std::string>& texts) {
    double sum = 0.0;
    TextPlacement p;
    p.height = 2.5;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        p.insertion_point = {static_cast<double>(i % 100) * 60.0, static_cast<double>(i / 100) * 4.0};
        sum += place_text(font, texts[i], p).box.max_x;
    }
    return sum;
}

void BM_TextFirstBuildDejaVu(benchmark::State& state) {
    const auto texts = sample_texts();
    const Font font = dejavu();
    for (auto _ : state) {
        state.PauseTiming();
        clear_glyph_outline_cache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(place_all(font, texts));
    }
    state.counters["texts"] = kTexts;
}
BENCHMARK(BM_TextFirstBuildDejaVu)->Unit(benchmark::kMillisecond);

void BM_TextWarmRebuildDejaVu(benchmark::State& state) {
    const auto texts = sample_texts();
    const Font font = dejavu();
    place_all(font, texts);
    for (auto _ : state) benchmark::DoNotOptimize(place_all(font, texts));
    state.counters["texts"] = kTexts;
}
BENCHMARK(BM_TextWarmRebuildDejaVu)->Unit(benchmark::kMillisecond);

void BM_TextStrokeFont(benchmark::State& state) {
    const auto texts = sample_texts();
    const Font font{};
    for (auto _ : state) benchmark::DoNotOptimize(place_all(font, texts));
    state.counters["texts"] = kTexts;
}
BENCHMARK(BM_TextStrokeFont)->Unit(benchmark::kMillisecond);

void BM_MTextWrapped100kWords(benchmark::State& state) {
    static const char* words[] = {"the", "wall", "is", "fixed", "to", "a", "concrete", "slab", "with", "anchors"};
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += words[i % 10];
        text += i % 37 == 36 ? "\\P" : " ";
    }
    TextParams p;
    p.height = 2.5;
    p.reference_width = 200.0;
    for (auto _ : state) {
        auto layout = layout_text(text, p);
        benchmark::DoNotOptimize(layout.lines.size());
    }
}
BENCHMARK(BM_MTextWrapped100kWords)->Unit(benchmark::kMillisecond);

void BM_FontLookupFirst(benchmark::State& state) {
    for (auto _ : state) {
        FontDatabase db(default_font_folders());
        benchmark::DoNotOptimize(db.find_installed_font("Noto Sans CJK"));
        benchmark::DoNotOptimize(db.find_installed_font("Noto Sans Arabic"));
    }
}
BENCHMARK(BM_FontLookupFirst)->Unit(benchmark::kMillisecond);

void BM_FontLookupCached(benchmark::State& state) {
    find_installed_font("Noto Sans Arabic");
    for (auto _ : state) benchmark::DoNotOptimize(find_installed_font("Noto Sans Arabic"));
}
BENCHMARK(BM_FontLookupCached);

}  // namespace

BENCHMARK_MAIN();
