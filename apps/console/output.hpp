#pragma once

// The output channels a console runner writes to, and the error it returns.

#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::console {

class Output {
public:
    Output(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // A result line on standard output.
    void line(std::string_view text);
    // Pretty JSON (two-space indent) or, compact, one line without blanks.
    void json(const nlohmann::json& value, bool compact);
    // A notice line on standard error; its failures are ignored.
    void note(std::string_view text);
    // Records a failed standard output: a broken pipe ends output silently,
    // any other failure is reported once and makes the run fail.
    void stdout_failed(std::string_view error, bool broken_pipe);
    void flush();

    bool stdout_closed() const { return stdout_closed_; }
    bool failed() const { return failed_; }
    std::ostream& err() { return err_; }

private:
    void write_out(std::string_view text);

    std::ostream& out_;
    std::ostream& err_;
    bool stdout_closed_ = false;
    bool failed_ = false;
};

// What a runner failed with; its text is printed once after "error: ".
struct CliError {
    std::string message;

    static CliError command(const engine::CommandError& e) { return {e.message()}; }
};

}  // namespace plandrix::console
