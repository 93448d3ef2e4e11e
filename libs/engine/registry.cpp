#include "engine/registry.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include "doc/text.hpp"
#include "engine/alias_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

// Adds the families compiled into the engine (registry_families.cpp).
void add_builtin_command_families();

namespace {

struct FamilyEntry {
    CommandFamily slot;
    CommandList (*commands)();
};

// The families added so far, until the registry is built from them.
struct PendingFamilies {
    std::mutex mutex;
    std::vector<FamilyEntry> families;
    bool built = false;
};

PendingFamilies& pending_families() {
    static PendingFamilies pending;
    return pending;
}

std::vector<CommandSpec> build_command_registry() {
    add_builtin_command_families();
    std::vector<FamilyEntry> families;
    {
        PendingFamilies& pending = pending_families();
        std::lock_guard lock(pending.mutex);
        pending.built = true;
        families = std::move(pending.families);
        pending.families.clear();
    }
    std::stable_sort(families.begin(), families.end(),
                     [](const FamilyEntry& a, const FamilyEntry& b) { return a.slot < b.slot; });
    std::vector<CommandSpec> rows;
    for (const FamilyEntry& family : families) {
        CommandList list = family.commands();
        rows.insert(rows.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    return rows;
}

}  // namespace

bool add_command_family(CommandFamily slot, CommandList (*commands)()) {
    if (commands == nullptr) return false;
    PendingFamilies& pending = pending_families();
    std::lock_guard lock(pending.mutex);
    if (pending.built) return false;
    pending.families.push_back({slot, commands});
    return true;
}

const std::vector<CommandSpec>& command_registry() {
    static const std::vector<CommandSpec> registry = build_command_registry();
    return registry;
}

const CommandSpec* find_command(std::string_view name) {
    if (name.empty()) return nullptr;
    const std::string folded = doc::text::ascii_lower(name);
    for (const CommandSpec& row : command_registry()) {
        if (row.name == folded) return &row;
    }
    return nullptr;
}

std::string resolve_command(std::string_view typed) {
    std::string folded = doc::text::ascii_lower(typed);
    if (find_command(folded) != nullptr) return folded;
    if (auto target = aliases::lookup(folded)) return std::move(*target);
    for (const CommandSpec& row : command_registry()) {
        for (const std::string& alias : row.aliases) {
            if (doc::text::iequals(alias, folded)) return row.name;
        }
    }
    return folded;
}

std::optional<std::string> guard_always(const Session& /*session*/) { return std::nullopt; }

std::optional<std::string> require_document(const Session& session) {
    if (session.current_document() == nullptr) return "no drawing open";
    return std::nullopt;
}

std::optional<std::string> require_selection(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return "no drawing open";
    if (entry->selection.empty()) return "nothing selected";
    return std::nullopt;
}

namespace {

// The text "message" of a JSON result object, if it has one.
const std::string* result_message(const nlohmann::json& result) {
    if (!result.is_object()) return nullptr;
    const auto it = result.find("message");
    if (it == result.end() || !it->is_string()) return nullptr;
    return &it->get_ref<const std::string&>();
}

}  // namespace

std::expected<void, CommandError> run_command_on_handles(Session& session, std::string_view name,
                                                         std::span<const doc::Handle> handles) {
    const CommandSpec* row = find_command(name);
    if (row == nullptr) return std::unexpected(CommandError::unknown_command(std::string(name)));
    nlohmann::json list = nlohmann::json::array();
    for (const doc::Handle h : handles) list.push_back(h.to_hex());
    const nlohmann::json params = {{"handles", std::move(list)}};
    auto result = row->run(session, params);
    if (!result) return std::unexpected(std::move(result.error()));
    if (const std::string* text = result_message(*result)) session.message(*text);
    return {};
}

void report_command_result(Session& session, const std::expected<nlohmann::json, CommandError>& outcome) {
    if (!outcome) {
        session.history(outcome.error().message());
        return;
    }
    if (const std::string* text = result_message(*outcome)) session.message(*text);
}

}  // namespace plandrix::engine
