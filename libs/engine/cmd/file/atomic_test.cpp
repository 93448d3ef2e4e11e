#include "engine/cmd/file/atomic.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plandrix::engine::cmd::file {
namespace {

namespace fs = std::filesystem;

class AtomicWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plandrix-atomic-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Everything in the folder except the named files: leftovers of a write.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

TEST_F(AtomicWriteTest, CreatesAndReplacesLeavingNoTemporaryFile) {
    const fs::path target = dir_ / "plan.dxf";
    ASSERT_TRUE(write_file_atomic(target, "first"));
    EXPECT_EQ(read(target), "first");
    ASSERT_TRUE(write_file_atomic(target, "second, longer"));
    EXPECT_EQ(read(target), "second, longer");
    EXPECT_EQ(entries(), std::vector<std::string>{"plan.dxf"});
}

TEST_F(AtomicWriteTest, ReplacedFileKeepsItsPermissions) {
    const fs::path target = dir_ / "plan.dxf";
    ASSERT_TRUE(write_file_atomic(target, "old"));
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(write_file_atomic(target, "new"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(AtomicWriteTest, WritingThroughLinksReplacesTheFileTheyName) {
    const fs::path real = dir_ / "real.dxf";
    ASSERT_TRUE(write_file_atomic(real, "old"));
    fs::create_symlink("real.dxf", dir_ / "link.dxf");
    ASSERT_TRUE(write_file_atomic(dir_ / "link.dxf", "new"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.dxf"));
    EXPECT_EQ(read(real), "new");

    // A dangling chain: the file is created where the last link points.
    fs::create_symlink("hop2", dir_ / "hop1");
    fs::create_symlink("made.dxf", dir_ / "hop2");
    ASSERT_TRUE(write_file_atomic(dir_ / "hop1", "made"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "hop1"));
    EXPECT_EQ(read(dir_ / "made.dxf"), "made");
}

TEST_F(AtomicWriteTest, LongDanglingChainFails) {
    // 41 links ending nowhere.
    for (int i = 0; i < 41; ++i) fs::create_symlink("l" + std::to_string(i + 1), dir_ / ("l" + std::to_string(i)));
    auto r = write_file_atomic(dir_ / "l0", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "too many levels of symbolic links");
    EXPECT_FALSE(fs::exists(dir_ / "l41"));
}

TEST_F(AtomicWriteTest, RefusesSpecialFilesAndLeavesNothingBehind) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe.dxf").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.dxf");
    for (const char* name : {"pipe.dxf", "folder.dxf"}) {
        auto r = write_file_atomic(dir_ / name, "x");
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error().message(), "not a regular file") << name;
    }
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.dxf"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder.dxf", "pipe.dxf"}));
}

TEST_F(AtomicWriteTest, FailedWriteKeepsTargetUntouched) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const fs::path target = dir_ / "plan.dxf";
    ASSERT_TRUE(write_file_atomic(target, "old"));
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(write_file_atomic(target, "new"));
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"plan.dxf"});
}

TEST_F(AtomicWriteTest, OutputFolderResolution) {
    fs::create_directories(dir_ / "a" / "b" / "c");
    EXPECT_EQ(resolve_output_path(dir_ / "a" / "x" / "y" / "d.dxf"), dir_ / "a" / "x");
    EXPECT_EQ(resolve_output_path(dir_ / "a" / "b" / "c" / "d.dxf"), std::nullopt);
    ASSERT_TRUE(write_file_atomic(dir_ / "a" / "f.dxf", "x"));
    EXPECT_EQ(resolve_output_path(dir_ / "a" / "f.dxf"), std::nullopt);
    EXPECT_EQ(resolved_path_text(dir_ / "m" / "n.dxf"), (dir_ / "m").string());
}

TEST_F(AtomicWriteTest, SaveCreatesMissingFoldersOrSaysWhyNot) {
    const fs::path deep = dir_ / "x" / "y" / "z" / "plan.dxf";
    ASSERT_TRUE(save_document_to_path(deep, "drawing"));
    EXPECT_EQ(read(deep), "drawing");

    ASSERT_TRUE(write_file_atomic(dir_ / "blocker", "file, not folder"));
    auto r = save_document_to_path(dir_ / "blocker" / "sub" / "plan.dxf", "x");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("the folder " + (dir_ / "blocker" / "sub").string() +
                                                " could not be created: "))
        << r.error().message();
}

TEST(Base64, EncodesWithPadding) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="}};
    for (const auto& [in, out] : cases) EXPECT_EQ(base64_encode(in), out) << in;
}

TEST(Base64, DecodesLenientlyButRefusesStrangers) {
    const auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const std::pair<std::string_view, std::string_view> accepted[] = {
        {"Zm9vYg==", "foob"}, {"Zm9vYg", "foob"}, {"Zm9v\r\nY g=", "foob"}, {"-_8", "\xfb\xff"}, {"+/8=", "\xfb\xff"}};
    for (const auto& [in, out] : accepted) EXPECT_EQ(base64_decode(in), bytes(out)) << in;
    for (std::string_view bad : {"Zm9v\tYg", "Zm9v*", "Zm\xc3\xa9"}) EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace plandrix::engine::cmd::file
