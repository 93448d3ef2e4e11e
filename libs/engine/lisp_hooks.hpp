#pragma once

// What the session needs of the LISP interpreter: the suspended run with the
// input it waits for, and the calls that answer, resume, end and guard runs.
// The interpreter provides these; until it is part of the engine no run is
// ever suspended and no LISP command is defined, and these answer so.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/prompt.hpp"

namespace plandrix::engine {

class Session;
struct UndoStep;

// A LISP run suspended while it waits for the user.
struct LispRun {
    enum class Waiting : std::uint8_t {
        Nothing,
        // An input request; input goes to the run before any command.
        Input,
        // The same with a base point.
        InputFrom,
        // One input to the running command; the run resumes after it.
        CommandInput,
    };
    Waiting waiting = Waiting::Nothing;
    LispInputRequest request;

    bool wants_input() const { return waiting == Waiting::Input || waiting == Waiting::InputFrom; }
};

// The settings handed to the interpreter on every run; their meaning is the
// interpreter's.
struct LispRunnerSettings {
    std::uint64_t slice_steps = 5000000;
    std::uint64_t memory_limit = 2147483648;
    std::uint64_t step_limit = 500000000;
};

// One document's LISP environment, owned by the interpreter.
struct LispEnvironment;

// What a pending input request made of one user input.
struct LispRequestAnswer {
    // The run took the answer and resumed.
    struct Answered {};
    // A message for the history; the request stays.
    struct Message {
        std::string text;
    };
    // The request stays in this updated form.
    struct AskAgain {
        LispInputRequest request;
    };
    std::variant<Answered, Message, AskAgain> value = Answered{};
};

// The prompt shown for the pending run's input request, or none.
std::optional<Prompt> lisp_input_prompt(const Session& session);

// Hands one input (not Esc) to the pending run's input request.
LispRequestAnswer lisp_answer_request(Session& session, const Input& input);

// Ends the pending run with a LISP error ("Function cancelled").
void lisp_end_run(Session& session, std::string_view error);

// Stores an empty answer in the run that waited for one command input and
// resumes it.
void lisp_resume_with_nil(Session& session);

// Whether the current document's environment defines the command function
// "C:" followed by `upper_name`.
bool lisp_has_command_function(const Session& session, std::string_view upper_name);

// Runs that command function without arguments.
std::expected<void, CommandError> lisp_run_command_function(Session& session, std::string_view upper_name);

// Hands an undo step to the running evaluation's collection.
void lisp_collect_undo_step(Session& session, UndoStep step);

// The value of a LISP expression evaluated for the command line or as the
// answer to a prompt.
struct LispTextValue {
    // The evaluation produced no value (it paused or ran a command).
    struct NoValue {};
    struct Nil {};
    // A list of two or three numbers.
    struct Point {
        doc::Vec2 point;
    };
    // Any other value, in its printed form.
    struct Other {
        std::string printed;
    };
    std::variant<NoValue, Nil, std::int64_t, double, std::string, Point, Other> value = NoValue{};
};

// Where typed LISP is evaluated: at "Command:" or as a prompt's answer.
enum class LispTextContext : std::uint8_t { CommandLine, PromptAnswer };

// Evaluates typed LISP; the error is the message to show. Until the
// interpreter is part of the engine every evaluation fails with
// "LISP is not available yet."
std::expected<LispTextValue, std::string> eval_lisp_text(Session& session, std::string_view expression,
                                                         LispTextContext context);

// Offers an undo (or, with `redo`, a redo) to a LISP evaluation working on
// the current document, which undoes its own collected steps first; answers
// the label when it handled the request. Without the interpreter no
// evaluation collects steps.
std::optional<std::string> lisp_undo_step(Session& session, bool redo);

// Lets a LISP evaluation working on the document take its model and
// selection as its new starting state after an undo or redo.
void lisp_rebase_after_undo(Session& session, std::uint64_t document_identity);

}  // namespace plandrix::engine
