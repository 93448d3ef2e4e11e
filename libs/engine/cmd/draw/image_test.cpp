#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/cmd/draw/image_attach.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/load_images.hpp"
#include "engine/session.hpp"
#include "render/raster.hpp"

namespace plandrix::engine::cmd::draw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A PNG of w × h opaque pixels, each red = its column, green = its row.
std::vector<std::uint8_t> png_bytes(std::uint32_t w, std::uint32_t h) {
    render::RasterImage image;
    image.width = w;
    image.height = h;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
        }
    }
    return render::encode_png(image).value();
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        file::install_io_file_hooks();
        dir_ = fs::temp_directory_path() / ("plandrix-images-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        session_.new_document(false);
    }
    void TearDown() override {
        file::install_io_file_hooks();
        fs::remove_all(dir_);
    }

    std::string write_png(const std::string& name, std::uint32_t w, std::uint32_t h) {
        const fs::path p = dir_ / name;
        const auto bytes = png_bytes(w, h);
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return p.string();
    }
    std::expected<json, CommandError> run(std::string_view name, const json& params) {
        return session_.run_command_json(name, params);
    }
    const doc::Document& model() { return *session_.current_document()->model; }
    const doc::Image& image(const json& reply) {
        const doc::Entity* e = model().entity(doc::Handle{doc::Handle::parse_hex(reply.at("handle").get<std::string>()).value()});
        EXPECT_NE(e, nullptr);
        return *doc::get_if<doc::Image>(&e->kind);
    }
    std::string error_of(const json& params) {
        auto r = run("imageattach", params);
        return r ? std::string("ok") : r.error().message();
    }

    fs::path dir_;
    Session session_;
};

TEST_F(ImageTest, AttachPlacesOneDrawingUnitWideImageAndCachesItsPixels) {
    const std::string path = write_png("site plan.png", 200, 100);
    auto reply = run("imageattach", json{{"path", "  " + path + "\t"}});
    ASSERT_TRUE(reply) << reply.error().message();
    EXPECT_EQ(reply->at("path"), path);
    EXPECT_EQ(reply->at("name"), "site plan");
    EXPECT_EQ(reply->at("pixels"), json::array({200.0, 100.0}));
    EXPECT_EQ(reply->at("size"), json::array({1.0, 0.5}));
    const std::string handle = reply->at("handle");
    EXPECT_EQ(handle, doc::Handle{doc::Handle::parse_hex(handle).value()}.to_hex());
    EXPECT_EQ(handle.find_first_of("abcdef"), std::string::npos);

    const doc::Image& im = image(*reply);
    EXPECT_EQ(im.path, path);
    EXPECT_EQ(im.insert, (doc::Vec3{0, 0, 0}));
    EXPECT_EQ(im.u, (doc::Vec3{0.005, 0, 0}));
    EXPECT_EQ(im.v, (doc::Vec3{0, 0.005, 0}));
    EXPECT_EQ(im.size, (doc::Vec2{200, 100}));
    EXPECT_EQ(im.pixel_size, (doc::Vec2{1, 1}));
    EXPECT_EQ(im.display, 7);
    EXPECT_TRUE(im.clip.empty());

    const auto cached = model().image_cache->find(path);
    ASSERT_NE(cached, model().image_cache->end());
    EXPECT_EQ(cached->second->width, 200u);
    EXPECT_EQ(cached->second->height, 100u);
    ASSERT_EQ(cached->second->pixels.size(), 200u * 100u * 4u);
    // Pixel (7, 3): rows from the top, RGBA.
    const std::size_t at = (3 * 200 + 7) * 4;
    EXPECT_EQ(cached->second->pixels[at], 7);
    EXPECT_EQ(cached->second->pixels[at + 1], 3);

    // One undo step takes back both the entity and the cache entry.
    ASSERT_TRUE(session_.undo());
    EXPECT_EQ(model().model.len(), 0u);
    EXPECT_FALSE(model().image_cache->contains(path));
}

TEST_F(ImageTest, PlacementParameters) {
    const std::string path = write_png("p.png", 20, 10);
    struct Case {
        json extra;
        double width;
        doc::Vec2 at;
    };
    const Case cases[] = {
        {json::object(), 1, {0, 0}},
        {{{"width", 10}, {"scale", 3}}, 10, {0, 0}},     // width wins
        {{{"scale", 4}}, 4, {0, 0}},
        {{{"scale", "big"}}, 1, {0, 0}},                 // a scale that is no number counts as absent
        {{{"at", "nowhere"}}, 1, {0, 0}},                // so does an at that is no point
        {{{"at", {3, 4}}, {"width", 2}}, 2, {3, 4}},
        {{{"at", "5,6"}}, 1, {5, 6}},
    };
    for (const Case& c : cases) {
        json params = c.extra;
        params["path"] = path;
        auto reply = run("imageattach", params);
        ASSERT_TRUE(reply) << params.dump() << ": " << reply.error().message();
        const doc::Image& im = image(*reply);
        EXPECT_DOUBLE_EQ(im.u.x * 20, c.width) << params.dump();
        EXPECT_EQ(im.insert, (doc::Vec3{c.at.x, c.at.y, 0})) << params.dump();
        EXPECT_EQ(reply->at("size"), json::array({c.width, c.width / 2})) << params.dump();
    }

    auto turned = run("imageattach", json{{"path", path}, {"rotation", 90}, {"width", 2}});
    ASSERT_TRUE(turned);
    const doc::Image& im = image(*turned);
    EXPECT_NEAR(im.u.x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(im.u.y, 0.1);
    EXPECT_DOUBLE_EQ(im.v.x, -0.1);
    EXPECT_NEAR(im.v.y, 0, 1e-15);
}

TEST_F(ImageTest, RefusedParametersChangeNothing) {
    const std::string path = write_png("p.png", 2, 2);
    const std::string missing = (dir_ / "absent.png").string();
    const std::string prefix = "invalid parameters for `imageattach`: ";
    const std::pair<json, std::string> cases[] = {
        {json::object(), "`path` is required"},
        {{{"path", "   "}}, "`path` is required"},
        {{{"path", 5}}, "`path` is required"},
        {{{"path", std::string(4097, 'a')}}, "`path` is too long"},
        {{{"path", path}, {"width", "wide"}}, "`width` must be a number"},
        {{{"path", path}, {"width", 0}}, "`scale` and `width` must be greater than zero"},
        {{{"path", path}, {"width", -1}}, "`scale` and `width` must be greater than zero"},
        {{{"path", path}, {"scale", -2}}, "`scale` and `width` must be greater than zero"},
        {{{"path", path}, {"data", 12}}, "`data` must be base64 text"},
        {{{"path", path}, {"data", "**not base64**"}}, "`data` is not valid base64"},
        {{{"path", path}, {"data", file::base64_encode(std::string_view("hello"))}},
         path + ": not a PNG, JPEG, BMP or TIFF file"},
        {{{"path", missing}}, missing + ": file not found"},
        {{{"path", path}, {"width", 1e-320}}, "the image would be too small or too large to draw"},
    };
    for (const auto& [params, message] : cases) EXPECT_EQ(error_of(params), prefix + message) << params.dump();
    EXPECT_EQ(model().model.len(), 0u);
    EXPECT_TRUE(model().image_cache->empty());
}

TEST_F(ImageTest, ImagesOfOneFileShareANameAndTheCachedPixels) {
    const std::string a = write_png("logo.png", 4, 4);
    fs::create_directories(dir_ / "other");
    const std::string b = write_png("other/logo.png", 2, 2);
    const std::string c = write_png("LOGO.bmp.png", 2, 2);

    auto first = run("imageattach", json{{"path", a}});
    ASSERT_TRUE(first);
    // The second image of the same file neither reads nor decodes it again.
    fs::remove(a);
    auto second = run("imageattach", json{{"path", a}, {"name", "ignored"}});
    ASSERT_TRUE(second) << second.error().message();
    EXPECT_EQ(second->at("name"), "logo");
    EXPECT_EQ(second->at("pixels"), json::array({4.0, 4.0}));

    auto other = run("imageattach", json{{"path", b}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->at("name"), "logo_2");
    // "LOGO.bmp" is free; asking for "Logo" meets "logo" and "logo_2".
    auto third = run("imageattach", json{{"path", c}, {"name", " Logo "}});
    ASSERT_TRUE(third);
    EXPECT_EQ(third->at("name"), "Logo_3");
}

TEST_F(ImageTest, DecoderFaultsAndAbsenceAreMessages) {
    const std::vector<std::uint8_t> bytes = png_bytes(1, 1);
    file_hooks::FileHooks hooks = *file_hooks::installed();
    hooks.decode_image = nullptr;
    file_hooks::install(hooks);
    EXPECT_EQ(decode_image(bytes).error(), "image files can't be read in this build");
    hooks.decode_image = [](std::span<const std::uint8_t>) -> std::expected<doc::DecodedImage, std::string> {
        throw std::runtime_error("boom");
    };
    file_hooks::install(hooks);
    EXPECT_EQ(decode_image(bytes).error(), "the file is damaged and can't be read");
}

TEST_F(ImageTest, ReadImageFileResolvesRelativePathsAgainstTheDrawingFolder) {
    write_png("near.png", 1, 1);
    const fs::path drawing = dir_ / "plan.dxf";
    EXPECT_TRUE(read_image_file("near.png", drawing).has_value());
    EXPECT_EQ(read_image_file("near.png", std::nullopt).error(), "file not found");
}

TEST_F(ImageTest, OpeningADrawingLoadsItsImagesAndReportsMissingFiles) {
    write_png("kept.png", 3, 2);
    write_png("gone.png", 1, 1);
    ASSERT_TRUE(session_.current_document());
    // Relative paths, as drawings moved between machines carry them.
    session_.current_document()->path = (dir_ / "plan.dxf").string();
    ASSERT_TRUE(run("imageattach", json{{"path", "kept.png"}}));
    ASSERT_TRUE(run("imageattach", json{{"path", "kept.png"}, {"at", {5, 5}}}));
    ASSERT_TRUE(run("imageattach", json{{"path", "gone.png"}}));
    const fs::path saved = dir_ / "plan.dxf";
    ASSERT_TRUE(run("saveas", json{{"path", saved.string()}}));
    fs::remove(dir_ / "gone.png");

    const std::size_t lines_before = session_.history_lines.size();
    auto opened = run("open", json{{"path", saved.string()}});
    ASSERT_TRUE(opened) << opened.error().message();
    const DocumentEntry& entry = *session_.current_document();
    ASSERT_TRUE(entry.model->image_cache->contains("kept.png"));
    EXPECT_EQ(entry.model->image_cache->at("kept.png")->width, 3u);
    EXPECT_FALSE(entry.model->image_cache->contains("gone.png"));
    // Loading images leaves an unmodified drawing unmodified.
    EXPECT_EQ(entry.model, entry.saved_model);
    ASSERT_GT(session_.history_lines.size(), lines_before);
    EXPECT_EQ(session_.history_lines.back(), "Image gone.png: file not found");

    auto listed = run("image", json::object());
    ASSERT_TRUE(listed) << listed.error().message();
    const json& images = listed->at("images");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].at("path"), "kept.png");
    EXPECT_EQ(images[0].at("status"), "Loaded");
    EXPECT_EQ(images[0].at("references"), 2);
    EXPECT_EQ(images[0].at("pixels"), json::array({3, 2}));
    EXPECT_EQ(images[0].at("name"), "kept");
    EXPECT_EQ(fs::path(images[0].at("foundAt").get<std::string>()), dir_ / "kept.png");
    EXPECT_EQ(images[1].at("status"), "Not Found");
    EXPECT_TRUE(images[1].at("foundAt").is_null());
    EXPECT_TRUE(images[1].at("pixels").is_null());
}

TEST_F(ImageTest, ImageListStatuses) {
    EXPECT_EQ(*run("image", json::object()), (json{{"images", json::array()}}));

    // A file on disk that no load has put in the cache, an image from
    // base64 data whose path names no file, and a blank path.
    const std::string on_disk = write_png("later.png", 2, 2);
    doc::Image unloaded;
    unloaded.path = on_disk;
    unloaded.name = "later";
    ASSERT_TRUE(session_.add_entity(unloaded));
    doc::Image blank;
    blank.path = "  ";
    ASSERT_TRUE(session_.add_entity(blank));
    const std::string encoded = file::base64_encode(png_bytes(5, 1));
    ASSERT_TRUE(run("imageattach", json{{"path", "nowhere/pasted.png"}, {"data", encoded}}));

    const json images = run("image", json::object())->at("images");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].at("status"), "Not loaded");
    EXPECT_FALSE(images[0].at("foundAt").is_null());
    EXPECT_TRUE(images[0].at("pixels").is_null());
    EXPECT_EQ(images[0].at("references"), 1);
    EXPECT_EQ(images[1].at("path"), "nowhere/pasted.png");
    EXPECT_EQ(images[1].at("status"), "Loaded");
    EXPECT_TRUE(images[1].at("foundAt").is_null());
    EXPECT_EQ(images[1].at("pixels"), json::array({5, 1}));
}

TEST_F(ImageTest, LoadingStopsAfterTheFirstThousandFiles) {
    doc::Document drawing;
    for (int i = 0; i <= 1000; ++i) {
        doc::Image im;
        im.path = (dir_ / ("missing-" + std::to_string(i) + ".png")).string();
        ASSERT_TRUE(drawing.add_entity(doc::Space::model(), doc::Common{}, im));
    }
    // A drawing without images writes nothing.
    const std::size_t empty_index = session_.open_document(doc::Document{}, "Empty", std::nullopt);
    const std::size_t before = session_.history_lines.size();
    session_.load_images(empty_index);
    session_.load_images(99);
    EXPECT_EQ(session_.history_lines.size(), before);

    const std::size_t index = session_.open_document(std::move(drawing), "Many", std::nullopt);
    session_.load_images(index);
    ASSERT_EQ(session_.history_lines.size(), before + 1001);
    EXPECT_EQ(session_.history_lines[before], "Images: only the first 1000 image files are loaded");
    EXPECT_EQ(session_.history_lines[before + 1],
              "Image " + (dir_ / "missing-0.png").string() + ": file not found");
    EXPECT_EQ(session_.history_lines.back(),
              "Image " + (dir_ / "missing-999.png").string() + ": file not found");
}

}  // namespace
}  // namespace plandrix::engine::cmd::draw
