// A drawing made from a template loads the picture files its image entities
// name, as an opened drawing does. RECOVER reads only the damaged file: it
// touches no other file, pictures included.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/session.hpp"
#include "render/raster.hpp"

namespace plandrix::engine::cmd::file {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class RecoverImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_io_file_hooks();
        dir_ = fs::temp_directory_path() / ("plandrix-recover-images-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A 3 × 2 picture and a drawing that places it twice and names one
        // file that is gone by the time the drawing comes back.
        render::RasterImage image;
        image.width = 3;
        image.height = 2;
        image.pixels.assign(3 * 2 * 4, 255);
        const auto png = render::encode_png(image).value();
        std::ofstream(dir_ / "logo.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::ofstream(dir_ / "gone.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        Session maker;
        maker.new_document(false);
        for (const char* name : {"logo.png", "gone.png"}) {
            auto attached = maker.run_command_json("imageattach", json{{"path", (dir_ / name).string()}});
            ASSERT_TRUE(attached) << attached.error().message();
        }
        ASSERT_TRUE(maker.run_command_json("saveas", json{{"path", drawing().string()}}));
        fs::remove(dir_ / "gone.png");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path drawing() const { return dir_ / "plan.dxf"; }
    std::string logo() const { return (dir_ / "logo.png").string(); }

    // The current drawing holds the logo's pixels, and the history says the
    // other file is missing.
    void expect_logo_loaded() {
        const DocumentEntry* entry = session_.current_document();
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->model->image_cache);
        ASSERT_TRUE(entry->model->image_cache->contains(logo()));
        EXPECT_EQ(entry->model->image_cache->at(logo())->width, 3u);
        ASSERT_FALSE(session_.history_lines.empty());
        EXPECT_EQ(session_.history_lines.back(), "Image " + (dir_ / "gone.png").string() + ": file not found");
    }
    bool modified() const {
        const DocumentEntry* entry = session_.current_document();
        return entry->model.get() != entry->saved_model.get();
    }

    fs::path dir_;
    Session session_;
};

TEST_F(RecoverImagesTest, RecoveredDrawingsLeaveTheirPicturesUnloaded) {
    for (const bool copy : {false, true}) {
        auto recovered = session_.run_command_json("recover", json{{"path", drawing().string()}, {"copy", copy}});
        ASSERT_TRUE(recovered) << recovered.error().message();
        const DocumentEntry* entry = session_.current_document();
        EXPECT_FALSE(entry->model->image_cache && entry->model->image_cache->contains(logo()));
        // A copy counts as changed; a clean drawing recovered in place does not.
        EXPECT_EQ(modified(), copy);
        EXPECT_EQ(entry->path.has_value(), !copy);
    }
}

TEST_F(RecoverImagesTest, DrawingFromATemplateLoadsItsImages) {
    auto made = session_.run_command_json("new", json{{"template", drawing().string()}});
    ASSERT_TRUE(made) << made.error().message();
    expect_logo_loaded();
    EXPECT_FALSE(modified());
}

}  // namespace
}  // namespace plandrix::engine::cmd::file
