#pragma once

// The console command line: its subcommands, their options and the checks
// made right after parsing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace plandrix::console {

struct Settings {
    std::optional<std::string> config_dir;
    std::optional<std::string> fontalt;
    std::optional<std::string> fontfallback;
};

struct CommandCall {
    std::string id;
    nlohmann::json params;
};

struct InfoArgs {
    std::string file;
    bool compact = false;
};

struct CommandsArgs {
    std::optional<std::string> filter;
    bool compact = false;
};

struct OpenStep {
    enum class Kind { File, Sample, Metric } kind = Kind::File;
    std::string path;
};

struct ScriptStep {
    enum class Kind { Text, File, Command } kind = Kind::Text;
    std::string text;  // the script text or the script file's path
    CommandCall call;
};

enum class ViewChoice { Extents, Current };

// What an image output shows: a model-space rectangle or a view choice.
struct FramingArgs {
    std::optional<std::array<double, 4>> window;
    std::optional<ViewChoice> view;
};

struct ConvertArgs {
    std::string input;
    std::string output;
    FramingArgs framing;
    bool in_place = false;
    Settings settings;
};

struct RunArgs {
    std::vector<OpenStep> open_steps;
    std::vector<ScriptStep> steps;
    std::optional<std::string> save;
    std::optional<std::string> export_path;
    FramingArgs framing;
    bool in_place = false;
    Settings settings;
};

enum class SampleName { Bracket, Floorplan };

struct SampleArgs {
    SampleName name = SampleName::Bracket;
    std::string output;
    Settings settings;
};

struct McpArgs {
    std::optional<std::string> connect;
    Settings settings;
    bool lazy = false;
    bool launch = false;
};

// What perf times: a synthetic drawing of `count` entities, or a drawing file.
struct PerfTarget {
    enum class Kind { Count, File } kind = Kind::Count;
    std::uint64_t count = 0;
    std::string path;
};

struct PerfArgs {
    std::optional<PerfTarget> target;
};

using Cli = std::variant<InfoArgs, RunArgs, CommandsArgs, McpArgs, SampleArgs, ConvertArgs, PerfArgs>;

// A finished parse: the subcommand to run, or an exit code with the parser's
// text already written (help and version: 0; usage errors: 2).
struct ParseOutcome {
    std::optional<Cli> cli;
    int exit_code = 0;
};

ParseOutcome parse(const std::vector<std::string>& args);

// Value parsers; the error text is what the command line shows.
std::optional<std::string> parse_host_port(std::string_view text, std::string* error);
std::optional<CommandCall> parse_command_call(std::string_view text, std::string* error);
std::optional<std::array<double, 4>> parse_window(std::string_view text, std::string* error);
// A count (decimal digits after at most one "+", clamped to 1..20000000) or
// else a drawing path; none for an empty text.
std::optional<PerfTarget> parse_perf_target(std::string_view text);

std::string version_text();

// Whether two paths name one existing file (through links or relative
// forms alike); false when either cannot be looked at.
bool same_file(const std::string& a, const std::string& b);

}  // namespace plandrix::console
