#include "engine/cmd/file/read_file.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

namespace fs = std::filesystem;

class ReadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plandrix_read_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir;
};

TEST_F(ReadFileTest, LimitsKindsAndUtf8Repair) {
    EXPECT_EQ(read_file_capped(write("bad.lsp", "a\xFF" "b")), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(read_file_capped(write("empty.lsp", "")), "");
    EXPECT_EQ(read_file_capped(dir.string()).error(), "not a regular file");
    fs::create_symlink(dir / "empty.lsp", dir / "link.lsp");
    EXPECT_EQ(read_file_capped(dir / "link.lsp").error(), "not a regular file");
    EXPECT_FALSE(read_file_capped(dir / "missing.lsp").has_value());

    const fs::path exact = write("exact.bin", std::string(10, 'x'));
    EXPECT_TRUE(cmd::file::read_regular_file(exact, 10).has_value());
    EXPECT_EQ(cmd::file::read_regular_file(exact, 9).error(), "file is larger than the 9-byte limit");

    // A regular file whose size says nothing of its contents is read whole.
    if (fs::exists("/proc/self/status")) {
        const auto status = cmd::file::read_regular_file("/proc/self/status", 1 << 20);
        ASSERT_TRUE(status) << status.error();
        EXPECT_TRUE(std::string(status->begin(), status->end()).starts_with("Name:"));
        EXPECT_EQ(status->back(), '\n');
    }
}

TEST_F(ReadFileTest, TextFilesStopAt64MiB) {
    const fs::path big = dir / "big.lsp";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string chunk(1 << 20, 'a');
        for (int i = 0; i < 64; ++i) out << chunk;
    }
    EXPECT_EQ(read_file_capped(big)->size(), 67108864u);
    std::ofstream(big, std::ios::binary | std::ios::app) << "b";
    EXPECT_EQ(read_file_capped(big).error(), "file is larger than the 67108864-byte limit");
}

}  // namespace
}  // namespace plandrix::engine
