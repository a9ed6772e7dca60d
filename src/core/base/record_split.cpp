#include "core/base/record_split.h"

namespace record_split {
namespace {

bool IsContainer(const Ordered& value) { return value.is_object() || value.is_array(); }

// Deeper than this, what is left is freed by the records' own destructor.
constexpr int kEmptyDepth = 64;

// Empties a container bottom-up. The records' own destructor moves every value of a map or
// list into a stack of its own before freeing it, which costs more than the freeing itself
// on a tree of many small maps; a map that is already empty skips all of that.
void Empty(Ordered& value, int depth) {
  if (value.is_object()) {
    auto& map = *value.get_ptr<Ordered::object_t*>();
    if (depth < kEmptyDepth)
      for (auto& member : map)
        if (IsContainer(member.second)) Empty(member.second, depth + 1);
    map.clear();
  } else if (value.is_array()) {
    auto& items = *value.get_ptr<Ordered::array_t*>();
    if (depth < kEmptyDepth)
      for (Ordered& item : items)
        if (IsContainer(item)) Empty(item, depth + 1);
    items.clear();
  }
}

}  // namespace

void Release(Ordered& record) {
  Empty(record, 0);
  record = nullptr;
}

}  // namespace record_split
