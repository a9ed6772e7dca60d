#include "core/base/record_split.h"

#include "core/base/parallel.h"

namespace record_split {
namespace {

constexpr int kDeepest = 4;
// Containers per thread, so that uneven ones even out.
constexpr std::size_t kContainersPerThread = 8;

bool IsContainer(const Ordered& value) { return value.is_object() || value.is_array(); }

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
    parallel::For(containers.size(), [&](std::size_t i) { *containers[i] = nullptr; });
  }
  record = nullptr;
}

}  // namespace record_split
