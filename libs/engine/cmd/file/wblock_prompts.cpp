#include "engine/cmd/file/wblock_prompts.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/blocks/wblock.hpp"
#include "engine/cmd/modify/oops.hpp"
#include "engine/select_objects.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::file {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kYes = "Yes";
constexpr std::string_view kNo = "No";
constexpr std::string_view kBinary = "Binary";
constexpr std::string_view kPreview = "Preview";
constexpr std::string_view kSameName = "= (block=output file)";
constexpr std::string_view kWhole = "* (whole drawing)";
constexpr std::string_view kMode = "mOde";

bool ends_with_ci(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && doc::text::iequals(s.substr(s.size() - suffix.size()), suffix);
}

// 0 to 16: an optional "+" and decimal digits.
bool is_accuracy(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= 16;
}

// The file's name without folders and without its last extension (a leading
// dot does not start one).
std::string block_name_of(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

class WblockPrompts final : public InteractiveCommand {
public:
    std::string_view name() const override { return "WBLOCK"; }

    Prompt prompt(const Session&) const override {
        PromptAccept accept;
        switch (state_) {
        case State::OutputFile: {
            accept.text = true;
            return Prompt("Enter name of output file", accept);
        }
        case State::Replace: {
            accept.enter = true;
            Prompt p(fmt::format("{} already exists, do you want to replace it?", file_), accept);
            p.keywords = {std::string(kYes), std::string(kNo)};
            p.default_value = "N";
            return p;
        }
        case State::Accuracy: {
            accept.number = true;
            accept.text = true;
            accept.enter = true;
            Prompt p("Enter decimal places of accuracy (0 to 16)", accept);
            p.keywords = {std::string(kBinary), std::string(kPreview)};
            p.default_value = "16";
            return p;
        }
        case State::BlockName: {
            accept.text = true;
            accept.enter = true;
            Prompt p("Enter name of existing block", accept);
            p.keywords = {std::string(kSameName), std::string(kWhole)};
            p.default_value = "define new drawing";
            return p;
        }
        case State::BasePoint: {
            accept.point = true;
            Prompt p("Specify insertion base point", accept);
            p.keywords = {std::string(kMode)};
            return p;
        }
        case State::Mode: {
            accept.enter = true;
            Prompt p("Choose mode for selected object conversion", accept);
            p.keywords = {"Convert to block", "Retain", "Delete"};
            p.default_value = "Delete";
            return p;
        }
        case State::Selecting:
            return select_->prompt();
        }
        return {};
    }

    StepResult start(Session& session) override {
        session.message("Current settings: Object conversion=Delete");
        return StepOutcome::Continue;
    }

    StepResult step(Session& session, const Input& input) override {
        switch (state_) {
        case State::OutputFile: return output_file(session, input);
        case State::Replace: return replace(session, input);
        case State::Accuracy: return accuracy(session, input);
        case State::BlockName: return block_name(session, input);
        case State::BasePoint: return base_point(session, input);
        case State::Mode: state_ = State::BasePoint; return StepOutcome::Continue;
        case State::Selecting: return selecting(session, input);
        }
        return StepOutcome::Continue;
    }

private:
    enum class State { OutputFile, Replace, Accuracy, BlockName, BasePoint, Mode, Selecting };

    // The keyword an input names: a keyword input, or text that abbreviates
    // one of the prompt's keywords.
    std::optional<std::string> keyword(const Session& session, const Input& input) const {
        if (const auto* k = std::get_if<Input::Keyword>(&input.value)) return k->text;
        if (const auto* t = std::get_if<Input::Text>(&input.value)) return prompt(session).match_keyword(t->text);
        return std::nullopt;
    }

    void after_name(Session& session) {
        if (ends_with_ci(file_, ".dxf")) {
            session.message("Current DXF settings: Precision= 16 Format= ASCII Preview= No");
            state_ = State::Accuracy;
        } else {
            state_ = State::BlockName;
        }
    }

    StepResult output_file(Session& session, const Input& input) {
        const auto* text = std::get_if<Input::Text>(&input.value);
        if (text == nullptr) return StepOutcome::Continue;
        std::string_view name = doc::text::trim(text->text);
        while (!name.empty() && name.front() == '"') name.remove_prefix(1);
        while (!name.empty() && name.back() == '"') name.remove_suffix(1);
        if (name.empty()) return StepOutcome::Continue;
        file_ = std::string(name);
        if (!ends_with_ci(file_, ".dwg") && !ends_with_ci(file_, ".dxf")) file_ += ".dwg";
        std::error_code ec;
        if (fs::exists(fs::path(file_), ec)) {
            state_ = State::Replace;
        } else {
            after_name(session);
        }
        return StepOutcome::Continue;
    }

    StepResult replace(Session& session, const Input& input) {
        const auto k = keyword(session, input);
        if (k == kYes) {
            after_name(session);
            return StepOutcome::Continue;
        }
        if (k == kNo || std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
        session.message("Invalid option keyword.");
        return StepOutcome::Continue;
    }

    StepResult accuracy(Session& session, const Input& input) {
        if (std::holds_alternative<Input::Enter>(input.value)) {
            state_ = State::BlockName;
            return StepOutcome::Continue;
        }
        const auto k = keyword(session, input);
        if (k == kBinary) {
            session.message("Binary DXF output is not available.");
            return StepOutcome::Continue;
        }
        if (k == kPreview) return StepOutcome::Continue;
        if (const auto* t = std::get_if<Input::Text>(&input.value); t != nullptr && is_accuracy(doc::text::trim(t->text))) {
            state_ = State::BlockName;
            return StepOutcome::Continue;
        }
        session.message("Requires an integer between 0 and 16.");
        return StepOutcome::Continue;
    }

    StepResult block_name(Session& session, const Input& input) {
        const auto k = keyword(session, input);
        if (k == kWhole) return write(session, blocks::WblockSource{blocks::WblockSource::WholeDrawing{}});
        std::optional<std::string> name;
        if (k == kSameName) {
            name = block_name_of(file_);
        } else if (const auto* t = std::get_if<Input::Text>(&input.value)) {
            name = std::string(doc::text::trim(t->text));
            if (name->empty()) name.reset();
        } else if (const auto* p = std::get_if<Input::Point>(&input.value)) {
            name = fmt::format("{},{}", p->point.x, p->point.y);
        }
        if (!name && std::holds_alternative<Input::Enter>(input.value)) {
            state_ = State::BasePoint;
            return StepOutcome::Continue;
        }
        if (!name) return StepOutcome::Continue;
        const DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        if (const doc::Shared<doc::Block> block = entry->model->find_block(*name))
            return write(session, blocks::WblockSource{blocks::WblockSource::Block{block->name}});
        session.history(fmt::format("Block \"{}\" not found.", *name));
        return StepOutcome::Continue;
    }

    StepResult base_point(Session& session, const Input& input) {
        if (const auto* p = std::get_if<Input::Point>(&input.value)) {
            base_ = p->point;
            select_ = SelectObjects::make(session);
            if (select_->complete) return write_selection(session, select_->selection_set);
            state_ = State::Selecting;
            return StepOutcome::Continue;
        }
        if (keyword(session, input) == kMode) {
            state_ = State::Mode;
            return StepOutcome::Continue;
        }
        if (std::holds_alternative<Input::Text>(input.value) || std::holds_alternative<Input::Enter>(input.value))
            session.message("Point or option keyword required.");
        return StepOutcome::Continue;
    }

    StepResult selecting(Session& session, const Input& input) {
        const SelectOutcome outcome = select_->step(session, input);
        if (const auto* s = std::get_if<SelectOutcome::Selected>(&outcome.value)) {
            if (s->handles.empty()) return StepOutcome::Done;
            return write_selection(session, s->handles);
        }
        if (std::holds_alternative<SelectOutcome::Nothing>(outcome.value)) return StepOutcome::Done;
        if (std::holds_alternative<Input::Cancel>(input.value)) return StepOutcome::Cancelled;
        return StepOutcome::Continue;
    }

    // Writing fails the command only in the history: the step ends either way.
    std::optional<file::LossCensus> written(Session& session, const blocks::WblockSource& source) {
        auto census = blocks::wblock_drawing(session, "-wblock", file_, source);
        if (!census) {
            session.history(census.error().message());
            return std::nullopt;
        }
        if (auto message = file::dwg_loss_message(*census)) session.history(std::move(*message));
        return std::move(*census);
    }

    StepResult write(Session& session, const blocks::WblockSource& source) {
        (void)written(session, source);
        return StepOutcome::Done;
    }

    StepResult write_selection(Session& session, std::vector<doc::Handle> handles) {
        if (!written(session, blocks::WblockSource{blocks::WblockSource::Objects{handles, base_}})) return StepOutcome::Done;
        auto erased = modify::erase_entities(session, handles);
        if (!erased) return std::unexpected(std::move(erased.error()));
        session.set_selection({});
        return StepOutcome::Done;
    }

    State state_ = State::OutputFile;
    std::string file_;
    doc::Vec2 base_{0.0, 0.0};
    std::optional<SelectObjects> select_;
};

}  // namespace

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> wblock_prompt_factory(Session&) {
    return std::make_unique<WblockPrompts>();
}

}  // namespace plandrix::engine::cmd::file
