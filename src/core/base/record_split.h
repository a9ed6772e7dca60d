#pragma once
// Large records split into containers of about equal work (the rooms of a project tree), so
// that writing and freeing them can run on the workers.

#include <cstddef>
#include <vector>

#include "core/base/state.h"

namespace record_split {

// The deepest level looked at for pieces (the rooms of a project tree stand at 3).
inline constexpr int kDeepest = 4;

// The containers (maps and lists) of the record at the shallowest depth below the top that
// holds at least `enough` of them, looked for down to kDeepest, in the order a writer meets
// them; empty when no depth holds enough.
std::vector<const Ordered*> Split(const Ordered& record, std::size_t enough);

// Enough containers to keep every worker busy.
std::size_t Enough();

// Frees the record's values and leaves it null; a large record is freed a container per task.
void Release(Ordered& record);

}  // namespace record_split
