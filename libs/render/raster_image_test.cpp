#include "render/raster_image.hpp"

#include <gtest/gtest.h>

#include "render/build.hpp"

namespace plandrix::render {
namespace {

doc::Image image_of(std::string path) {
    doc::Image im;
    im.insert = {0, 0, 0};
    im.u = {0.5, 0, 0};
    im.v = {0, 0.5, 0};
    im.size = {2, 1};
    im.display = 7;
    im.path = std::move(path);
    return im;
}

// A drawing whose cache holds a 2 × 1 picture for "pic.png" and which has
// one image of that file and one of a file it holds nothing for.
doc::Document drawing_with_images(doc::Shared<doc::DecodedImage> picture) {
    doc::Document d;
    doc::make_mut(d.image_cache)["pic.png"] = std::move(picture);
    EXPECT_TRUE(d.add_entity(doc::Space::model(), doc::Common{}, image_of("pic.png")));
    EXPECT_TRUE(d.add_entity(doc::Space::model(), doc::Common{}, image_of("missing.png")));
    return d;
}

TEST(RasterImage, TheDisplayListCarriesTheCachedPictureWithoutCopyingIt) {
    const auto picture = doc::make_shared_record<doc::DecodedImage>(
        doc::DecodedImage{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}, false});
    const doc::Document d = drawing_with_images(picture);

    const std::optional<RasterPicture> found = raster_image(d, "pic.png");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->width, 2u);
    EXPECT_EQ(found->height, 1u);
    EXPECT_EQ(found->picture.get(), picture.get());
    // The key is the path text exactly as stored.
    EXPECT_FALSE(raster_image(d, "PIC.png"));
    EXPECT_FALSE(raster_image(d, "missing.png"));

    const DisplayList list = build_display_list(d, doc::Space::model(), RenderSettings{}, false);
    // Only the image whose file is cached is painted; the other is drawn as
    // its crossed-out frame.
    ASSERT_EQ(list.images.size(), 1u);
    EXPECT_EQ(list.images[0].picture.get(), picture.get());
}

}  // namespace
}  // namespace plandrix::render
