#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/objectstore/Predicate.h"

namespace peregra::platform::objectstore {

struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

// What to fetch: the objects of one entity, narrowed by an optional predicate, in the order of an
// optional sort descriptor (without one: the order in which they were stored, then the unsaved
// inserts in insertion order).
//
// Sort order: texts by Unicode code point, doubles numerically (NaN below every number); an
// absent value comes before every present one ascending, after them descending. Objects that
// compare equal keep the order above, so a fetch is deterministic. SQLite sorts and filters the
// saved rows in this order (on an index where the model asks for one); the context merges its
// unsaved inserts, changes and deletes into the result.
//
// A result list with a batch size builds only the objects of the rows it is asked for, a batch
// at a time; 0 builds every object at once.
struct FetchRequest {
    std::string entityName;
    std::optional<SortDescriptor> sortDescriptor;
    std::optional<Predicate> predicate;
    std::size_t fetchBatchSize = 0;
};

}  // namespace peregra::platform::objectstore
