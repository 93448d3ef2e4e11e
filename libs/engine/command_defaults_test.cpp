#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/command_defaults.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;

std::string set(Session& s, std::string_view name, const json& value) {
    auto r = sysvars::set_var(s, name, value);
    return r ? "" : r.error().message();
}

TEST(CommandDefaults, DefaultsFollowMeasurement) {
    Session s;
    s.new_document(false);
    EXPECT_EQ(sysvars::get_var(s, "CENTEREXE"), json(0.12));
    EXPECT_EQ(sysvars::get_var(s, "POLYSIDES"), json(4));
    EXPECT_EQ(sysvars::get_var(s, "HPNAME"), json("ANSI31"));
    s.new_document(true);
    EXPECT_EQ(sysvars::get_var(s, "CENTEREXE"), json(3.5));
    EXPECT_EQ(set(s, "CENTEREXE", 1), "");
    EXPECT_EQ(sysvars::get_var(s, "CENTEREXE"), json(1.0));
}

TEST(CommandDefaults, ValuesAreCheckedAndStored) {
    Session s;
    s.new_document(false);
    struct Case {
        const char* name;
        json value;
        std::string refusal;  // empty: accepted
        json read_back;
    };
    const std::vector<Case> cases = {
        {"POLYSIDES", 1024, "", 1024},
        {"POLYSIDES", 1025, "invalid parameters for `setvar`: invalid value for POLYSIDES (3 to 1024)", nullptr},
        {"POLYSIDES", "12", "", 12},
        {"POLYSIDES", 4.0, "", 4},
        {"POLYSIDES", 4.5, "invalid parameters for `setvar`: invalid value for POLYSIDES (3 to 1024)", nullptr},
        {"DONUTOD", 0, "invalid parameters for `setvar`: invalid value for DONUTOD (a number above 0)", nullptr},
        {"DONUTID", 0, "", 0.0},
        {"LWDEFAULT", 24,
         "invalid parameters for `setvar`: invalid value for LWDEFAULT (0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, "
         "53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211)",
         nullptr},
        {"HPNAME", " ansi37 ", "", "ANSI37"},
        {"HPNAME", "NOSUCH", "invalid parameters for `setvar`: invalid value for HPNAME (a hatch pattern name)", nullptr},
        {"INSNAME", ".", "", ""},
        {"INSNAME", std::string(256, 'x'), "invalid parameters for `setvar`: invalid value for INSNAME (a name, or . for none)", nullptr},
        {"TRIMMODE", true, "", 1},
        {"HPANG", 360, "", 0.0},
        {"CPLOTSTYLE", "ByBlock", "invalid parameters for `setvar`: CPLOTSTYLE is read-only", nullptr},
        {"ATTREQ", 2, "invalid parameters for `setvar`: invalid value for ATTREQ (0 or 1)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.dump());
        EXPECT_EQ(set(s, c.name, c.value), c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(sysvars::get_var(s, c.name), c.read_back);
        }
    }
    EXPECT_EQ(set(s, "HPANG", -90), "");
    EXPECT_NEAR(sysvars::get_var(s, "HPANG")->get<double>(), 270.0, 1e-9);
    EXPECT_NEAR(s.current_document()->model->header.get_f64("HPANG", 0), 4.71238898038469, 1e-12);
}

TEST(CommandDefaults, WithoutADrawing) {
    Session s;
    EXPECT_FALSE(command_default_sysvar(s, "CIRCLERAD"));
    EXPECT_EQ(set(s, "CIRCLERAD", 2), "no active document");
    EXPECT_TRUE(command_default_sysvar(s, "ATTREQ"));
}

TEST(CommandDefaults, TheListingKeepsValuesAlreadyThere) {
    Session s;
    s.new_document(false);
    json out = {{"CIRCLERAD", "kept"}};
    add_listed_sysvars(s, out);
    EXPECT_EQ(out["CIRCLERAD"], "kept");
    EXPECT_EQ(out["POLYSIDES"], 4);
    EXPECT_TRUE(out.contains("DIMSCALE"));
}

}  // namespace
}  // namespace plandrix::engine
