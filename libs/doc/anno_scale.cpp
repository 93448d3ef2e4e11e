#include "doc/anno_scale.hpp"

#include <string>

#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

// A reducing scale "1:N" (1 on paper stands for N in the drawing).
AnnoScale reducing(double n) { return {"1:" + text::format_f64(n), 1.0, n}; }
// An enlarging scale "N:1".
AnnoScale enlarging(double n) { return {text::format_f64(n) + ":1", n, 1.0}; }

// An architectural scale: `paper_inches` on paper for one foot (12 inches).
AnnoScale per_foot(const char* name, double paper_inches) { return {name, paper_inches, 12.0}; }

}  // namespace

std::vector<AnnoScale> metric_annotation_scales() {
    std::vector<AnnoScale> list;
    list.reserve(17);
    for (double n : {1.0, 2.0, 4.0, 5.0, 8.0, 10.0, 16.0, 20.0, 30.0, 40.0, 50.0, 100.0})
        list.push_back(reducing(n));
    for (double n : {2.0, 4.0, 8.0, 10.0, 100.0}) list.push_back(enlarging(n));
    return list;
}

std::vector<AnnoScale> annotation_scales() {
    std::vector<AnnoScale> list = metric_annotation_scales();
    list.reserve(list.size() + 16);
    list.insert(list.end(), {
        per_foot("1/128\" = 1'-0\"", 0.0078125),
        per_foot("1/64\" = 1'-0\"", 0.015625),
        per_foot("1/32\" = 1'-0\"", 0.03125),
        per_foot("1/16\" = 1'-0\"", 0.0625),
        per_foot("3/32\" = 1'-0\"", 0.09375),
        per_foot("1/8\" = 1'-0\"", 0.125),
        per_foot("3/16\" = 1'-0\"", 0.1875),
        per_foot("1/4\" = 1'-0\"", 0.25),
        per_foot("3/8\" = 1'-0\"", 0.375),
        per_foot("1/2\" = 1'-0\"", 0.5),
        per_foot("3/4\" = 1'-0\"", 0.75),
        per_foot("1\" = 1'-0\"", 1.0),
        per_foot("1-1/2\" = 1'-0\"", 1.5),
        per_foot("3\" = 1'-0\"", 3.0),
        per_foot("6\" = 1'-0\"", 6.0),
        per_foot("1'-0\" = 1'-0\"", 12.0),
    });
    return list;
}

bool carries_annotation_scales(const EntityKind& kind) {
    return holds_alternative<Text>(kind) || holds_alternative<MText>(kind) ||
           holds_alternative<Insert>(kind) || holds_alternative<Dimension>(kind) ||
           holds_alternative<MLeader>(kind) || holds_alternative<Hatch>(kind);
}

void Entity::set_annotative(bool on, const AnnoScale& scale) {
    if (!on) {
        common.anno_scales.clear();
        return;
    }
    // An entity that already has scales keeps them; the given scale is only
    // its first one.
    if (carries_annotation_scales(kind) && common.anno_scales.empty())
        common.anno_scales.push_back(scale);
}

}  // namespace plandrix::doc
