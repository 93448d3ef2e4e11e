#include "engine/autosave.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace plandrix::engine::autosave {
namespace {

namespace fs = std::filesystem;

TEST(RecoveryName, ReadsBackOnlyWellFormedNames) {
    EXPECT_EQ(parse_recovery_name("plan_123-abc_7.sv$"), (RecoveryName{"plan", "123-abc", 7}));
    EXPECT_EQ(parse_recovery_name("my_plan_1-0_+18446744073709551615.sv$"),
              (RecoveryName{"my_plan", "1-0", 18446744073709551615ull}));
    for (const char* bad : {"plan_123-abc_7x.sv$", "_123-abc_7.sv$", "plan_12345678901-a_7.sv$",
                            "plan_123-ABC_7.sv$", "plan_123-abc_7.dxf", "plan_123-abc_18446744073709551616.sv$",
                            "plan_123_7.sv$", "plan_123-abc_.sv$"})
        EXPECT_EQ(parse_recovery_name(bad), std::nullopt) << bad;
    EXPECT_TRUE(is_session_id(new_session_id()));
    const std::pair<const char*, const char*> names[] = {
        {"plan:r2.dxf", "plan-r2.dxf_4120-18c2f1e6a3b_3.sv$"},
        {" ..Grundri\u00df (alt).dxf.. ", "Grundri\u00df (alt).dxf_4120-18c2f1e6a3b_3.sv$"},
        {"/?*", "---_4120-18c2f1e6a3b_3.sv$"},
        {"...", "Drawing_4120-18c2f1e6a3b_3.sv$"}};
    for (const auto& [name, file] : names) {
        EXPECT_EQ(recovery_file_name(name, "4120-18c2f1e6a3b", 3), file) << name;
        EXPECT_TRUE(parse_recovery_name(file)) << file;
    }
    EXPECT_EQ(recovery_file_name(std::string(200, 'a'), "1-1", 1), std::string(80, 'a') + "_1-1_1.sv$");
    EXPECT_EQ(lock_file_session("4120-18c2f1e6a3b.lock"), "4120-18c2f1e6a3b");
    EXPECT_EQ(lock_file_session("plan.lock"), std::nullopt);
}

class LockFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plandrix-autosave-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path write(std::string_view name, std::string_view content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
        return dir_ / name;
    }
    void age(const fs::path& p, int seconds) {
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
    }
    std::vector<std::string> listed(std::string_view own = "") {
        std::vector<std::string> names;
        for (const auto& e : list_recoverable(dir_, own)) names.push_back(fs::path(e.path).filename().string());
        return names;
    }
    fs::path dir_;
};

TEST_F(LockFileTest, HeldLockMarksARunningSessionAndACrashEndsItAtOnce) {
    {
        SessionLocks locks("4120-aa");
        locks.heartbeat(dir_, 0.0);
        write("plan_4120-aa_1.sv$", "0\nEOF\n");
        std::ifstream in(lock_path(dir_, "4120-aa"));
        std::string content;
        std::getline(in, content);
        EXPECT_EQ(content, std::to_string(::getpid()) + " held");
        // Another open of the lock file is refused the lock: alive.
        EXPECT_TRUE(session_alive(dir_, "4120-aa"));
        EXPECT_TRUE(listed().empty());
        // Its own copies are never offered to itself.
        EXPECT_TRUE(listed("4120-aa").empty());
    }
    // A normal end deletes the lock file; the copy (left by hand here) is
    // then recoverable.
    EXPECT_FALSE(fs::exists(lock_path(dir_, "4120-aa")));
    EXPECT_EQ(listed(), std::vector<std::string>{"plan_4120-aa_1.sv$"});

    // A crashed holder leaves a fresh " held" file that nobody locks.
    write("4121-bb.lock", "4121 held");
    write("door_4121-bb_2.sv$", "x");
    EXPECT_FALSE(session_alive(dir_, "4121-bb"));
}

TEST_F(LockFileTest, PlainLocksLiveForFiveMinutesAfterTheirLastRefresh) {
    const fs::path lock = write("4122-cc.lock", "4122");
    write("a_4122-cc_1.sv$", "x");
    age(lock, 100);
    EXPECT_TRUE(session_alive(dir_, "4122-cc"));
    EXPECT_TRUE(listed().empty());
    age(lock, 301);
    EXPECT_FALSE(session_alive(dir_, "4122-cc"));
    EXPECT_EQ(listed(), std::vector<std::string>{"a_4122-cc_1.sv$"});
    // No lock at all: ended.
    EXPECT_FALSE(session_alive(dir_, "4123-dd"));
}

TEST_F(LockFileTest, ListingIsOldestFirstThenByPath) {
    const auto b = write("b_1-1_1.sv$", "bb"), a = write("a_1-1_2.sv$", "a"), c = write("c_2-2_3.sv$", "c");
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(a, when);
    fs::last_write_time(b, when);
    fs::last_write_time(c, when - std::chrono::seconds(10));
    write("notes.txt", "not a copy");
    fs::create_directory(dir_ / "d_3-3_4.sv$");
    EXPECT_EQ(listed(), (std::vector<std::string>{"c_2-2_3.sv$", "a_1-1_2.sv$", "b_1-1_1.sv$"}));
    const auto entries = list_recoverable(dir_, "");
    EXPECT_EQ(entries[2].drawing, "b");
    EXPECT_EQ(entries[2].bytes, 2u);
}

TEST_F(LockFileTest, StaleLocksGoWithTheirLastCopy) {
    write("4124-ee.lock", "4124 held");
    write("4125-ff.lock", "4125 held");
    const fs::path copy = write("plan_4125-ff_1.sv$", "x");
    const fs::path other = write("plan.dxf", "keep");
    remove_stale_locks(dir_);
    EXPECT_FALSE(fs::exists(dir_ / "4124-ee.lock"));
    EXPECT_TRUE(fs::exists(dir_ / "4125-ff.lock"));

    delete_copy(other);  // refused: not a recovery copy
    EXPECT_TRUE(fs::exists(other));
    delete_copy(copy);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(dir_ / "4125-ff.lock"));
}

TEST_F(LockFileTest, HeartbeatRefreshesAtMostOnceAMinuteAndRefusesFolders) {
    SessionLocks locks("4126-aa");
    fs::create_directory(lock_path(dir_, "4126-aa"));
    locks.heartbeat(dir_, 0.0);  // a folder in the way: no lock, logged
    fs::remove(lock_path(dir_, "4126-aa"));
    locks.heartbeat(dir_, 30.0);
    EXPECT_FALSE(fs::exists(lock_path(dir_, "4126-aa")));
    locks.heartbeat(dir_, 61.0);
    EXPECT_TRUE(fs::is_regular_file(lock_path(dir_, "4126-aa")));
    age(lock_path(dir_, "4126-aa"), 200);
    locks.heartbeat(dir_, 62.0, true);
    EXPECT_LT(*lock_age(dir_, "4126-aa"), 5.0);
}

}  // namespace
}  // namespace plandrix::engine::autosave
