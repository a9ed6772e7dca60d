#include "core/base/record_split.h"

#include "core/base/parallel.h"

namespace record_split {
namespace {

// Containers per thread, so that uneven ones even out.
constexpr std::size_t kContainersPerThread = 8;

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

void Free(Ordered& value) {
  Empty(value, 0);
  value = nullptr;
}

template <typename Record>
std::vector<Record*> Containers(Record& record, std::size_t enough) {
  if (!IsContainer(record)) return {};
  std::vector<Record*> level{&record};
  for (int depth = 2; depth <= kDeepest; ++depth) {
    std::vector<Record*> next;
    for (Record* container : level)
      for (Record& child : *container)
        if (IsContainer(child)) next.push_back(&child);
    if (next.size() >= enough) return next;
    if (next.empty()) return {};
    level = std::move(next);
  }
  return {};
}

}  // namespace

std::size_t Enough() { return kContainersPerThread * static_cast<std::size_t>(parallel::Threads()); }

std::vector<const Ordered*> Split(const Ordered& record, std::size_t enough) { return Containers(record, enough); }

void Release(Ordered& record) {
  if (parallel::Threads() > 1) {
    const std::vector<Ordered*> containers = Containers(record, Enough());
    // Each task empties a container of its own; none of the maps that hold them changes.
    parallel::For(containers.size(), [&](std::size_t i) { Free(*containers[i]); });
  }
  Free(record);
}

}  // namespace record_split
