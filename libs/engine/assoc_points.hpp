#pragma once

// The object points a dimension's definition points can be tied to, and
// the index that finds the best such point at a location.

#include <optional>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/space.hpp"

namespace plandrix::engine {

struct AssocPoint {
    doc::DimSnap snap;
    double x = 0.0;
    double y = 0.0;
};

// A line: start, end, mid; a point: start; a circle: center; an arc:
// start, end, center, mid of its sweep; a light polyline: each of its first
// 10000 vertices; nothing for other kinds.
std::vector<AssocPoint> association_points(const doc::EntityKind& kind);

class AssocPointIndex {
public:
    struct Record {
        double x = 0.0, y = 0.0;
        std::size_t priority = 0;  // lower wins
        std::size_t position = 0;  // order of gathering
        doc::Handle handle;
        doc::DimSnap snap;
    };
    struct Found {
        doc::Handle handle;
        doc::DimSnap snap;
    };

    // The association points of every object of model space or of the
    // layout of exactly that name (none when there is no such layout),
    // sorted by x.
    static AssocPointIndex build(const doc::Document& doc, const doc::Space& space);
    // The best point within (max(|x|, |y|) + 1) × 1e-6 of (x, y): lowest
    // priority, then earliest gathered.
    std::optional<Found> find(double x, double y) const;

    const std::vector<Record>& records() const { return records_; }

private:
    std::vector<Record> records_;
};

}  // namespace plandrix::engine
