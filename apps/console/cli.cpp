#include "cli.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#ifndef PLANDRIX_BUILD_ID
#define PLANDRIX_BUILD_ID "0000000000000000000000000000000000000000"
#endif

namespace plandrix::console {

namespace {

constexpr const char* kConnectError = "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)";
constexpr const char* kCmdIdError = "expected a command id, then optionally its JSON parameters";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

void add_settings(CLI::App& sub, Settings& settings) {
    sub.add_option("--config-dir", settings.config_dir, "Settings folder (logs, autosave, plotters); empty for none")
        ->envname("VESKO_CONFIG_DIR");
    sub.add_option("--fontalt", settings.fontalt, "The font that replaces a missing one")
        ->envname("PLANDRIX_FONTALT")
        ->expected(0, 1);
    sub.add_option("--fontfallback", settings.fontfallback, "The fonts tried, in order, for characters a font lacks")
        ->envname("PLANDRIX_FONTFALLBACK")
        ->expected(0, 1);
}

// A variable that is set but blank counts as unset for the font options.
void drop_blank(std::optional<std::string>& value) {
    if (value && trim(*value).empty() && !value->empty()) value.reset();
}

CLI::Validator host_port_validator() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            std::string error;
            auto ok = parse_host_port(value, &error);
            if (!ok) return error;
            value = *ok;
            return {};
        },
        "HOST:PORT");
}

CLI::Validator window_validator() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            std::string error;
            if (!parse_window(value, &error)) return error;
            return {};
        },
        "");
}

// A decimal number in the usual notation, "inf", "infinity" and "nan" in any
// case included; no blanks around it.
std::optional<double> read_number(std::string_view text) {
    if (text.empty() || text.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
    std::string body(text);
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(body, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (used != body.size()) return std::nullopt;
    const std::string lower = [&] {
        std::string l = body;
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return l;
    }();
    // std::stod also takes hexadecimal forms, which are not decimal numbers.
    if (lower.find('x') != std::string::npos || lower.find('p') != std::string::npos) return std::nullopt;
    return value;
}

CLI::Validator command_call_validator() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            std::string error;
            if (!parse_command_call(value, &error)) return error;
            return {};
        },
        "");
}

// The help of a subcommand names the program in its usage line, as the
// top-level help does.
std::string help_of(CLI::App& app) {
    std::string text = app.help();
    if (app.get_parent() != nullptr) {
        const std::string usage = "Usage: " + app.get_name();
        if (auto at = text.find(usage); at != std::string::npos)
            text.replace(at, usage.size(), "Usage: plandrix-cli " + app.get_name());
    }
    return text;
}

// Framing applies to these outputs only.
bool is_image_path(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg" || ext == ".png" || ext == ".pdf";
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

std::string version_text() { return std::string("1.0.2 (Plandrix 0.17.0, ") + PLANDRIX_BUILD_ID + ")"; }

std::optional<std::string> parse_host_port(std::string_view text, std::string* error) {
    const std::string_view t = trim(text);
    const auto fail = [&] {
        *error = kConnectError;
        return std::nullopt;
    };
    if (t.empty() || t.front() == '-') return fail();
    const std::size_t colon = t.rfind(':');
    if (colon == std::string_view::npos) return fail();
    const std::string_view host = t.substr(0, colon);
    std::string_view port = t.substr(colon + 1);
    if (host.empty() || host == "[]") return fail();
    if (!port.empty() && port.front() == '+') port.remove_prefix(1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fail();
    if (std::stoul(std::string(port)) > 65535) return fail();
    return std::string(t);
}

std::optional<CommandCall> parse_command_call(std::string_view text, std::string* error) {
    const std::size_t blank = text.find(' ');
    CommandCall call;
    call.id = std::string(text.substr(0, blank));
    if (call.id.empty()) {
        *error = kCmdIdError;
        return std::nullopt;
    }
    if (blank == std::string_view::npos) {
        call.params = nlohmann::json::object();
        return call;
    }
    try {
        call.params = nlohmann::json::parse(text.substr(blank + 1));
    } catch (const nlohmann::json::parse_error& e) {
        *error = e.what();
        return std::nullopt;
    }
    return call;
}

std::optional<std::array<double, 4>> parse_window(std::string_view text, std::string* error) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (pieces.size() != 4) {
        *error = "expected four numbers x0,y0,x1,y1";
        return std::nullopt;
    }
    static constexpr const char* kNames[] = {"x0", "y0", "x1", "y1"};
    std::array<double, 4> w{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto v = read_number(pieces[i]);
        if (!v || !std::isfinite(*v)) {
            *error = std::string(kNames[i]) + " must be a finite number, got `" + std::string(pieces[i]) + "`";
            return std::nullopt;
        }
        w[i] = *v;
    }
    if (!(w[0] < w[2] && w[1] < w[3])) {
        *error = "need x0 < x1 and y0 < y1 (lower-left corner first)";
        return std::nullopt;
    }
    // The limits of an export window: coordinates within 1e12, and a width
    // and height that stay measurable at that magnitude.
    double largest = 0;
    for (double v : w) largest = std::max(largest, std::fabs(v));
    if (largest > 1e12) {
        *error = "export window: coordinates must lie within ±1000000000000";
        return std::nullopt;
    }
    const double width = w[2] - w[0], height = w[3] - w[1];
    const double least = 1e-9 * std::max(1.0, largest);
    if (!(width > least) || !(height > least)) {
        *error = fmt::format("export window: width and height must be positive (got {} x {})", width, height);
        return std::nullopt;
    }
    return w;
}

std::optional<PerfTarget> parse_perf_target(std::string_view text) {
    if (text.empty()) return std::nullopt;
    constexpr std::uint64_t kMostEntities = 20000000;
    std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    std::uint64_t value = 0;
    bool count = !digits.empty();
    for (char c : digits) {
        if (c < '0' || c > '9') {
            count = false;
            break;
        }
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - d) / 10) {  // too large for 64 bits: a file name
            count = false;
            break;
        }
        value = value * 10 + d;
    }
    if (!count) return PerfTarget{PerfTarget::Kind::File, 0, std::string(text)};
    return PerfTarget{PerfTarget::Kind::Count, std::clamp<std::uint64_t>(value, 1, kMostEntities), {}};
}

ParseOutcome parse(const std::vector<std::string>& args) {
    CLI::App app("plandrix-cli: headless Plandrix", "plandrix-cli");
    app.set_version_flag("-V,--version", "plandrix-cli " + version_text());
    app.require_subcommand(1);

    InfoArgs info;
    auto* info_cmd = app.add_subcommand("info", "Print a drawing's summary as JSON");
    info_cmd->add_option("FILE", info.file, "The drawing to read (dxf, dwg, svg, svgz)")->required();
    info_cmd->add_flag("--compact", info.compact, "One line of JSON instead of pretty-printed");

    RunArgs run;
    std::vector<std::string> run_files, run_scripts, run_script_files, run_cmds;
    bool run_sample = false, run_metric = false;
    auto* run_cmd = app.add_subcommand(
        "run", "Open drawings (or start a new one), run scripts and commands in order, save or export the result");
    auto* o_files = run_cmd->add_option("FILE", run_files, "Drawings to open (dxf, dwg, svg, svgz)");
    auto* o_sample = run_cmd->add_flag("--sample", run_sample, "Open the built-in sample drawing");
    auto* o_metric = run_cmd->add_flag("--metric", run_metric, "Start a new metric drawing");
    auto* o_script = run_cmd->add_option("--script", run_scripts,
                                         "Command-line script text to run (`\\n` separates lines)");
    auto* o_script_file = run_cmd->add_option("--script-file", run_script_files, "A script file (.scr) to run");
    auto* o_cmd = run_cmd->add_option("--cmd", run_cmds,
                                      "An engine command and its JSON parameters (default {}); see \"--cmd chaining\" in --help")
                      ->check(command_call_validator());
    run_cmd->add_option("--save", run.save,
                        "Save the drawing to this file; its extension picks the format (dxf, dwg, dwt, svg, png, pdf)");
    run_cmd->add_option("--export", run.export_path,
                        "Export the drawing to this file; its extension picks the format (dxf, dwg, dwt, svg, png, pdf)");
    std::optional<std::string> run_window, run_view;
    auto* o_export = run_cmd->get_option("--export");
    auto* o_window = run_cmd->add_option("--window", run_window,
                                         "Show this rectangle (drawing units, x0<x1, y0<y1), centred and scaled to fit "
                                         "the image without distortion. A negative x0 needs the `=` form: "
                                         "--window=-10,0,10,5")
                         ->type_name("x0,y0,x1,y1")
                         ->check(window_validator())
                         ->needs(o_export);
    run_cmd->add_option("--view", run_view, "What part of model space the image shows (case-insensitive)")
        ->type_name("extents|current")
        ->transform(CLI::IsMember({"extents", "current"}, CLI::ignore_case))
        ->needs(o_export)
        ->excludes(o_window);
    run_cmd->add_flag("--in-place", run.in_place, "Allow an output that is an input file, replacing the original");
    add_settings(*run_cmd, run.settings);
    run_cmd->footer(
        "--cmd chaining:\n"
        "  A --cmd parameter value of exactly \"{last}\" is replaced with the last object handle an\n"
        "  earlier --cmd in the same run returned, so a command can act on what the previous one made:\n"
        "    --cmd 'mview {\"p1\":[20,20],\"p2\":[200,150]}'        prints {\"viewports\":[\"100\"]}\n"
        "    --cmd 'viewport.set {\"handle\":\"{last}\",\"scale\":1}' changes viewport 100\n"
        "  It works in any parameter, at any depth (e.g. \"handles\":[\"{last}\"]); every other string is\n"
        "  passed unchanged. With no earlier returned handle the run fails and says so.");

    ConvertArgs convert;
    std::optional<std::string> convert_window, convert_view;
    auto* convert_cmd =
        app.add_subcommand("convert", "Convert a drawing; OUT's extension picks the format (dxf, dwg, dwt, svg, png, pdf)");
    convert_cmd->add_option("IN", convert.input, "The drawing to read (dxf, dwg, svg, svgz)")
        ->required()
        ->type_name("IN");
    convert_cmd
        ->add_option("OUT", convert.output,
                     "The file to write; its extension picks the format (dxf, dwg, dwt, svg, png, pdf)")
        ->required()
        ->type_name("OUT");
    auto* c_window = convert_cmd
                         ->add_option("--window", convert_window,
                                      "Show this rectangle (drawing units, x0<x1, y0<y1), centred and scaled to fit "
                                      "the image without distortion. A negative x0 needs the `=` form: "
                                      "--window=-10,0,10,5")
                         ->type_name("x0,y0,x1,y1")
                         ->check(window_validator());
    convert_cmd->add_option("--view", convert_view, "What part of model space the image shows (case-insensitive)")
        ->type_name("extents|current")
        ->transform(CLI::IsMember({"extents", "current"}, CLI::ignore_case))
        ->excludes(c_window);
    convert_cmd->add_flag("--in-place", convert.in_place,
                          "Allow an output that is an input file, replacing the original");
    add_settings(*convert_cmd, convert.settings);
    convert_cmd->footer(
        "Image output (png 2400x1600, svg, pdf) shows model space, fitted to the drawing extents unless\n"
        "--window or --view says otherwise.");

    CommandsArgs commands;
    auto* commands_cmd = app.add_subcommand("commands", "Print the command catalog as JSON");
    commands_cmd->add_option("--filter", commands.filter,
                             "Only the commands whose id or label contains this text (case-insensitive)");
    commands_cmd->add_flag("--compact", commands.compact, "One line of JSON instead of pretty-printed");

    McpArgs mcp;
    auto* mcp_cmd = app.add_subcommand(
        "mcp", "Run the MCP server on stdio: a headless drawing session, or a bridge to the running app");
    auto* o_connect = mcp_cmd->add_option("--connect", mcp.connect,
                                          "Bridge to the app's control channel (its --control port, e.g. 127.0.0.1:7979)")
                          ->check(host_port_validator());
    add_settings(*mcp_cmd, mcp.settings);
    mcp_cmd->add_flag("--lazy", mcp.lazy,
                      "Reach the app at the first call instead of at startup, so the server can start before the app is open")
        ->needs(o_connect);
    mcp_cmd->add_flag("--launch", mcp.launch,
                      "Like --lazy, and a call that finds nothing at HOST:PORT opens the app with that control port first (macOS)")
        ->needs(o_connect);

    std::optional<std::string> perf_target;
    auto* perf_cmd = app.add_subcommand("perf",
                                        "Time the engine on a synthetic N-entity drawing (default 200000), or the "
                                        "canvas display-list build of a drawing, zoomed in step by step");
    perf_cmd->add_option("N|FILE", perf_target, "An entity count (clamped to 1-20000000), or a drawing to time")
        ->type_name("N|FILE")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string { return value.empty() ? "a value is required" : std::string(); },
            ""));

    SampleArgs sample;
    std::string sample_name;
    auto* sample_cmd = app.add_subcommand("sample", "Write a built-in sample drawing");
    sample_cmd->add_option("bracket|floorplan", sample_name, "Which sample")
        ->required()
        ->check(CLI::IsMember({"bracket", "floorplan", "floor"}));
    sample_cmd->add_option("OUT", sample.output,
                           "The file to write; its extension picks the format (dxf, dwg, dwt, svg, png, pdf)")
        ->required();
    add_settings(*sample_cmd, sample.settings);

    ParseOutcome outcome;
    if (args.empty()) {
        std::cerr << app.help();
        outcome.exit_code = 2;
        return outcome;
    }
    // The parser's help subcommand: "help" alone or with a subcommand name.
    if (args.front() == "help") {
        CLI::App* target = &app;
        if (args.size() > 1) {
            try {
                target = app.get_subcommand(args[1]);
            } catch (const CLI::Error&) {
                std::cerr << "error: unrecognized subcommand '" << args[1] << "'\n";
                outcome.exit_code = 2;
                return outcome;
            }
        }
        std::cout << help_of(*target);
        return outcome;
    }

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        const auto chosen = app.get_subcommands();
        std::cout << help_of(chosen.empty() ? app : *chosen.front());
        return outcome;
    } catch (const CLI::CallForAllHelp& e) {
        outcome.exit_code = app.exit(e, std::cout, std::cerr);
        return outcome;
    } catch (const CLI::CallForVersion& e) {
        outcome.exit_code = app.exit(e, std::cout, std::cerr);
        return outcome;
    } catch (const CLI::ParseError& e) {
        // A rejected line that asks a subcommand for help still shows it.
        if (CLI::App* sub = [&]() -> CLI::App* {
                try {
                    return app.get_subcommand(args.front());
                } catch (const CLI::Error&) {
                    return nullptr;
                }
            }()) {
            for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
                if (args[i] == "-h" || args[i] == "--help") {
                    std::cout << help_of(*sub);
                    return outcome;
                }
            }
        }
        std::cerr << "error: " << e.what() << "\n";
        std::cerr << "Run with --help for more information.\n";
        outcome.exit_code = 2;
        return outcome;
    }

    if (*convert_cmd) {
        if (convert_window || convert_view) {
            if (!is_image_path(convert.output)) {
                std::cerr << "error: " << (convert_window ? "--window" : "--view")
                          << " only applies to image output (png, svg, pdf), not `" << convert.output << "`\n";
                outcome.exit_code = 2;
                return outcome;
            }
            std::string error;
            if (convert_window) convert.framing.window = parse_window(*convert_window, &error);
            if (convert_view) convert.framing.view = *convert_view == "current" ? ViewChoice::Current : ViewChoice::Extents;
        }
        if (!convert.in_place && same_file(convert.output, convert.input)) {
            std::cerr << "error: " << convert.output
                      << " is an input file, so the result would replace the original: choose another output, or "
                         "pass --in-place to overwrite it\n";
            outcome.exit_code = 2;
            return outcome;
        }
        drop_blank(convert.settings.fontalt);
        drop_blank(convert.settings.fontfallback);
        outcome.cli = convert;
    } else if (*info_cmd) {
        outcome.cli = info;
    } else if (*commands_cmd) {
        outcome.cli = commands;
    } else if (*mcp_cmd) {
        drop_blank(mcp.settings.fontalt);
        drop_blank(mcp.settings.fontfallback);
        outcome.cli = mcp;
    } else if (*perf_cmd) {
        PerfArgs perf;
        if (perf_target) perf.target = parse_perf_target(*perf_target);
        outcome.cli = perf;
    } else if (*sample_cmd) {
        sample.name = sample_name == "bracket" ? SampleName::Bracket : SampleName::Floorplan;
        drop_blank(sample.settings.fontalt);
        drop_blank(sample.settings.fontfallback);
        outcome.cli = sample;
    } else if (*run_cmd) {
        // The open list and the step list keep the order of the command line.
        std::map<const CLI::Option*, std::size_t> seen;
        for (const CLI::Option* opt : run_cmd->parse_order()) {
            const std::size_t k = seen[opt]++;
            if (opt == o_files) {
                run.open_steps.push_back({OpenStep::Kind::File, run_files.at(k)});
            } else if (opt == o_sample && k == 0) {
                run.open_steps.push_back({OpenStep::Kind::Sample, {}});
            } else if (opt == o_metric && k == 0) {
                run.open_steps.push_back({OpenStep::Kind::Metric, {}});
            } else if (opt == o_script) {
                run.steps.push_back({ScriptStep::Kind::Text, run_scripts.at(k), {}});
            } else if (opt == o_script_file) {
                run.steps.push_back({ScriptStep::Kind::File, run_script_files.at(k), {}});
            } else if (opt == o_cmd) {
                std::string error;
                run.steps.push_back({ScriptStep::Kind::Command, {}, *parse_command_call(run_cmds.at(k), &error)});
            }
        }
        if (run_window || run_view) {
            if (!is_image_path(*run.export_path)) {
                std::cerr << "error: " << (run_window ? "--window" : "--view")
                          << " only applies to image output (png, svg, pdf), not `" << *run.export_path << "`\n";
                outcome.exit_code = 2;
                return outcome;
            }
            std::string error;
            if (run_window) run.framing.window = parse_window(*run_window, &error);
            if (run_view) run.framing.view = *run_view == "current" ? ViewChoice::Current : ViewChoice::Extents;
        }
        drop_blank(run.settings.fontalt);
        drop_blank(run.settings.fontfallback);
        outcome.cli = run;
    }
    return outcome;
}

}  // namespace plandrix::console
