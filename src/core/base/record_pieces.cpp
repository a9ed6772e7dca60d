#include "core/base/record_pieces.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/base/parallel.h"

namespace record_pieces {
namespace {

constexpr int kDeepest = 4;
// Containers per thread, so that uneven pieces even out.
constexpr std::size_t kPiecesPerThread = 8;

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

// Frees the records handed to it on a thread of its own, so that the thread that replaced
// them goes on at once. One record waits at most: while one does, callers free their own.
class Releaser {
 public:
  Releaser() { std::thread([this] { Loop(); }).detach(); }

  // Takes the record over (leaving it null), or false when one is waiting already.
  bool TryTake(Ordered& record) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (waiting_) return false;
      waiting_.emplace(std::move(record));
    }
    wake_.notify_one();
    return true;
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return waiting_.has_value(); });
      Ordered record = std::move(*waiting_);
      waiting_.reset();
      hold.unlock();
      record = nullptr;
      hold.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::optional<Ordered> waiting_;
};

}  // namespace

std::size_t Enough() { return kPiecesPerThread * static_cast<std::size_t>(parallel::Threads()); }

std::vector<const Ordered*> Split(const Ordered& record, std::size_t enough) { return Containers(record, enough); }

void Release(Ordered& record) {
  const std::vector<Ordered*> pieces = Containers(record, Enough());
  if (!pieces.empty()) {
    // Never destroyed: its thread waits until the process ends.
    static Releaser* const releaser = new Releaser;
    if (releaser->TryTake(record)) return;
    // Each task empties a container of its own; none of the maps that hold them changes.
    parallel::For(pieces.size(), [&](std::size_t i) { *pieces[i] = nullptr; });
  }
  record = nullptr;
}

}  // namespace record_pieces
