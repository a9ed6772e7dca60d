#pragma once
// Large records emptied bottom-up before they are freed.

#include "core/base/state.h"

namespace record_split {

// Frees the record's values and leaves it null.
void Release(Ordered& record);

}  // namespace record_split
