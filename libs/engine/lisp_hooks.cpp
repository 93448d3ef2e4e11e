#include "engine/lisp_hooks.hpp"

#include "engine/session.hpp"
#include "engine/undo.hpp"

namespace plandrix::engine {

std::optional<Prompt> lisp_input_prompt(const Session& session) {
    if (!session.lisp_run || !session.lisp_run->wants_input()) return std::nullopt;
    return input_request_prompt(session.lisp_run->request);
}

// Without the interpreter a pending run cannot take an answer; it ends.
LispRequestAnswer lisp_answer_request(Session& session, const Input& /*input*/) {
    session.lisp_run.reset();
    return {};
}

void lisp_end_run(Session& session, std::string_view /*error*/) { session.lisp_run.reset(); }

void lisp_resume_with_nil(Session& session) { session.lisp_run.reset(); }

bool lisp_has_command_function(const Session& /*session*/, std::string_view /*upper_name*/) { return false; }

std::expected<void, CommandError> lisp_run_command_function(Session& /*session*/, std::string_view upper_name) {
    return std::unexpected(CommandError::unknown_command(std::string(upper_name)));
}

void lisp_collect_undo_step(Session& /*session*/, UndoStep /*step*/) {}

std::expected<LispTextValue, std::string> eval_lisp_text(Session& /*session*/, std::string_view /*expression*/,
                                                         LispTextContext /*context*/) {
    return std::unexpected(std::string("LISP is not available yet."));
}

std::optional<std::string> lisp_undo_step(Session& /*session*/, bool /*redo*/) { return std::nullopt; }

void lisp_rebase_after_undo(Session& /*session*/, std::uint64_t /*document_identity*/) {}

}  // namespace plandrix::engine
