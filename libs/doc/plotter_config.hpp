#pragma once

// A plotter configuration: one output device for plotting, the kind of file
// it produces, its raster resolution and default orientation, and the papers
// it offers with their printable margins (millimetres).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plandrix::doc {

enum class PlotOutput : std::uint8_t { Pdf, Png, Svg };
enum class Orientation : std::uint8_t { Portrait, Landscape };

struct DevicePaper {
    std::string name;
    double width = 210.0;
    double height = 297.0;
    // Left, bottom, right, top.
    std::array<double, 4> margins{0.0, 0.0, 0.0, 0.0};
    friend bool operator==(const DevicePaper&, const DevicePaper&) = default;
};

struct PlotterConfig {
    std::string name;
    std::string description;
    PlotOutput output = PlotOutput::Pdf;
    // Dots per inch.
    std::uint32_t resolution = 300;
    Orientation orientation = Orientation::Landscape;
    // The name of one of the papers; empty when there are none.
    std::string default_paper;
    std::vector<DevicePaper> papers;
    friend bool operator==(const PlotterConfig&, const PlotterConfig&) = default;
};

}  // namespace plandrix::doc
