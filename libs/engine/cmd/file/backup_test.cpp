#include "engine/cmd/file/backup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

namespace plandrix::engine::cmd::file {
namespace {

namespace fs = std::filesystem;

TEST(BackupPath, NamesTheCopyBesideTheDrawing) {
    const std::pair<const char*, const char*> cases[] = {
        {"/plans/a.dwg", "/plans/a.bak"},       {"/plans/A.DWG", "/plans/A.BAK"},
        {"/plans/a.Dwg", "/plans/a.Bak"},       {"/plans/a.dxf", "/plans/a.dxf.bak"},
        {"/plans/a.dwt", "/plans/a.dwt.bak"},   {"/plans/a", "/plans/a.bak"},
        {"/plans/.dwg", "/plans/.dwg.bak"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(backup_path(in), fs::path(out)) << in;
}

std::string pad(std::string s, std::size_t size) {
    s.resize(size, '\0');
    return s;
}

void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// An R2000 head whose two sections end at byte 5000.
std::string r2000_head() {
    std::string h = pad("AC1015", 300);
    put32(h, 21, 2);
    h[25] = 0, put32(h, 26, 400), put32(h, 30, 100);
    h[34] = 1, put32(h, 35, 1000), put32(h, 39, 4000);
    return h;
}

// An R2004-style head whose second header copy lies at `second`.
std::string r2004_head(std::uint64_t second) {
    std::string plain = pad(std::string("AcFssFcAJMB\0", 12), 108);
    for (int i = 0; i < 8; ++i) plain[0x34 + i] = static_cast<char>(second >> (8 * i));
    std::string h = pad("AC1018", 0x80 + 108);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < 108; ++i) {
        seed = seed * 0x343FD + 0x269EC3;
        h[0x80 + i] = static_cast<char>(static_cast<unsigned char>(plain[i]) ^ static_cast<unsigned char>(seed >> 16));
    }
    return pad(h, 300);
}

TEST(FileLooksWhole, TellsWholeFilesFromCutOnes) {
    const std::string text_head = "999\nmade here\n  0\nSECTION\n";
    const std::string binary_head = pad(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), 40);
    struct Case {
        const char* name;
        std::string head, tail;
        std::uint64_t size;
        bool whole;
    } cases[] = {
        {"text ends in EOF", text_head, "ENDSEC\n  0\r\neof\r\n\n\n", 900, true},
        {"text cut after ENDSEC", text_head, "  0\nENDSEC\n", 900, false},
        {"binary with EOF", binary_head, std::string("xxEOF\0", 6), 900, true},
        {"binary cut short", binary_head, "xxEO", 900, false},
        {"R2000 whole", r2000_head(), "", 5000, true},
        {"R2000 cut", r2000_head(), "", 4999, false},
        {"R2004 whole", r2004_head(6000), "", 6108, true},
        {"R2004 cut", r2004_head(6000), "", 6107, false},
        {"R2004 address too small", r2004_head(100), "", 1 << 20, false},
        {"R2004 address overflows", r2004_head(UINT64_MAX - 50), "", UINT64_MAX, false},
        {"R2007 never tested", pad("AC1021", 256), "", 256, true},
        {"short DWG head", pad("AC1015", 255), "", 255, false},
    };
    for (const auto& c : cases) EXPECT_EQ(file_looks_whole(c.head, c.tail, c.size), c.whole) << c.name;
}

TEST(LooksLikeDrawing, KnowsDrawingHeads) {
    EXPECT_TRUE(looks_like_drawing("AC1032 rest"));
    EXPECT_TRUE(looks_like_drawing(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)));
    EXPECT_TRUE(looks_like_drawing("999\ncomment\n999\nmore\n\n  0\r\nsection\n"));
    EXPECT_FALSE(looks_like_drawing("  0\nHEADER\n"));
    EXPECT_FALSE(looks_like_drawing("ACAD"));
    EXPECT_FALSE(looks_like_drawing(""));
}

class BackupRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plandrix-backup-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        backups_enabled = true;
        fs::remove_all(dir_);
    }
    void write(const fs::path& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }
    fs::path dir_;
};

TEST_F(BackupRuleTest, KeepsWholeDrawingsAndFirstCopiesOfOtherFiles) {
    const fs::path dxf = dir_ / "plan.dxf";
    write(dxf, "  0\nSECTION\n  0\nEOF\n");
    write(backup_path(dxf), "older backup");
    EXPECT_TRUE(backup_will_be_kept(dxf));  // whole drawing: replaces the old backup

    const fs::path notes = dir_ / "notes.dxf";
    write(notes, std::string(300, 'n'));
    EXPECT_TRUE(backup_will_be_kept(notes));  // no backup yet
    write(backup_path(notes), "existing");
    EXPECT_FALSE(backup_will_be_kept(notes));  // the existing backup stays

    const fs::path cut = dir_ / "cut.dxf";
    write(cut, "  0\nSECTION\n  0\nENDSEC\n");
    write(backup_path(cut), "good backup");
    EXPECT_FALSE(backup_will_be_kept(cut));

    write(dir_ / "empty.dxf", "");
    EXPECT_FALSE(backup_will_be_kept(dir_ / "empty.dxf"));
    EXPECT_FALSE(backup_will_be_kept(dir_ / "missing.dxf"));

    backups_enabled = false;
    EXPECT_FALSE(backup_will_be_kept(dxf));
}

TEST_F(BackupRuleTest, HeadAndTailLeaveThePositionAfterTheHead) {
    const fs::path big = dir_ / "big.dxf";
    std::string content(5000, 'a');
    content.replace(4990, 10, "0123456789");
    write(big, content);
    const int fd = ::open(big.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto ht = read_head_and_tail(fd);
    ASSERT_TRUE(ht);
    EXPECT_EQ(ht->head.size(), 4096u);
    EXPECT_EQ(ht->tail.size(), 256u);
    EXPECT_TRUE(ht->tail.ends_with("0123456789"));
    EXPECT_EQ(ht->size, 5000u);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 4096);
    ::close(fd);
}

}  // namespace
}  // namespace plandrix::engine::cmd::file
