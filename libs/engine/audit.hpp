#pragma once

// The drawing audit: finds what is inconsistent in a document (missing table
// entries, references to things that do not exist, broken geometry, clashing
// handles, cycles of block definitions), repairs each finding where it finds
// it, and reports the findings.
//
// `check_drawing` always repairs the document it is given; a caller that only
// wants the list audits a copy and throws it away.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace plandrix::engine {

// One finding.
struct AuditIssue {
    std::string kind;      // "missingLayer", "invalidGeometry", …
    std::string location;  // "tables", "header", "groups", "constraints", "Model", "layout A", "block B"
    std::optional<std::string> handle;  // upper-case hexadecimal, no leading zeros
    std::string message;
    std::string fix;

    friend bool operator==(const AuditIssue&, const AuditIssue&) = default;

    static AuditIssue make(std::string kind, std::string location, std::optional<std::uint64_t> handle,
                           std::string message, std::string fix);
    static AuditIssue for_object(std::string kind, std::string location, doc::Handle handle, std::string message,
                                 std::string fix);

    // {kind, location, handle (only when present), message, fix}
    nlohmann::json to_json() const;
};

// What the report is made of: the findings and whether the repairs were kept.
struct AuditOutcome {
    std::vector<AuditIssue> issues;
    bool fixed = false;
};

// The report text: a line per finding (the first 100), a count of the rest,
// the summary and, when nothing was fixed, the hint to fix.
std::string report_audit_findings(const AuditOutcome& outcome);

namespace audit {

// Runs the fourteen check families in order on `doc`, repairing as it goes;
// the findings in the order made.
std::vector<AuditIssue> check_drawing(doc::Document& doc);

// One space of a document as the audit visits it.
struct AuditSpace {
    struct Model {
        friend bool operator==(Model, Model) = default;
    };
    struct Layout {
        std::size_t position = 0;
        friend bool operator==(Layout, Layout) = default;
    };
    struct Block {
        std::string name;
        friend bool operator==(const Block&, const Block&) = default;
    };
    std::variant<Model, Layout, Block> value;
    friend bool operator==(const AuditSpace&, const AuditSpace&) = default;
};

// Model space, the layouts in list order, the block definitions in name order.
std::vector<AuditSpace> spaces(const doc::Document& doc);
// "Model", "layout {name}", "block {name}".
std::string space_location(const doc::Document& doc, const AuditSpace& space);

// One repair queued for a space. Each names the very record it was made for,
// so that it never touches another record that happens to carry the same
// handle.
struct SpaceEdit {
    enum class Kind : std::uint8_t { Remove, Replace, Renumber };
    Kind kind = Kind::Remove;
    doc::Shared<doc::Entity> record;  // the record as it was visited
    std::optional<doc::Entity> copy;  // Replace: the changed copy, same handle
};

// Applies the edits of one space. Renumbered records get fresh handles from
// the seed, taken in list order before any edit is applied; when the seed is
// exhausted the record keeps its handle and its place. A space that no
// longer exists is left alone. Answers, per edit, whether it was applied.
std::vector<bool> apply_space_edits(doc::Document& doc, const AuditSpace& space, const std::vector<SpaceEdit>& edits);

// The JSON array of the findings.
nlohmann::json issues_json(const std::vector<AuditIssue>& issues);
// {errors, fixed, issues, message}
nlohmann::json report(const AuditOutcome& outcome);
// "{location}: [object {handle}: ]{message}[ ({fix})]"
std::string issue_line(const AuditIssue& issue, bool fixed);

}  // namespace audit
}  // namespace plandrix::engine
