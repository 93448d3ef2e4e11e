#include "doc/fcf_geometry.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "doc/document.hpp"

namespace plandrix::doc {
namespace {

TEST(DimTextMetrics, StyleScaleDrawingScaleAndFixedTextHeight) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string what;
        std::string style;      // the tolerance's style name
        double scale;           // of the document's "Frame" style
        double text_height;     // of that style
        std::optional<HeaderValue> dimscale;
        double fixed;           // height of the text style "Fixed" the style names
        DimTextMetrics want;
    };
    const Case cases[] = {
        {"found, own scale", "frame", 2.0, 0.25, HeaderValue{HeaderValue::Real{3.0}}, 0.0, {0.5, 0.18}},
        {"missing: Standard", "Nowhere", 2.0, 0.25, std::nullopt, 0.0, {0.18, 0.09}},
        {"scale 0 takes DIMSCALE", "FRAME", 0.0, 0.25, HeaderValue{HeaderValue::Real{4.0}}, 0.0, {1.0, 0.36}},
        {"DIMSCALE 0 takes 1", "Frame", 0.0, 0.25, HeaderValue{HeaderValue::Real{0.0}}, 0.0, {0.25, 0.09}},
        {"DIMSCALE text", "Frame", kNaN, 0.25, HeaderValue{HeaderValue::Text{" 2 "}}, 0.0, {0.5, 0.18}},
        {"fixed height unscaled", "Frame", 2.0, 0.25, std::nullopt, 0.7, {0.7, 0.18}},
        {"zero height", "Frame", 2.0, 0.0, std::nullopt, 0.0, {0.18, 0.18}},
    };
    for (const Case& c : cases) {
        Document doc;
        DimStyle frame;
        frame.name = "Frame";
        frame.scale = c.scale;
        frame.text_height = c.text_height;
        if (c.fixed > 0.0) {
            TextStyle fixed;
            fixed.name = "Fixed";
            fixed.height = c.fixed;
            doc.text_styles.push_back(fixed);
            frame.text_style = "FIXED";
        }
        doc.dim_styles.push_back(frame);
        if (c.dimscale) doc.header.set("DIMSCALE", *c.dimscale);
        const DimTextMetrics got = dim_text_metrics(c.style, doc);
        EXPECT_DOUBLE_EQ(got.height, c.want.height) << c.what;
        EXPECT_DOUBLE_EQ(got.gap, c.want.gap) << c.what;
    }
}

}  // namespace
}  // namespace plandrix::doc
