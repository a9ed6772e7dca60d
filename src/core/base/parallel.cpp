#include "core/base/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace parallel {
namespace {

// More threads than this gain little on the trees of a building and cost memory bandwidth.
constexpr unsigned kMaxThreads = 8;

constexpr std::size_t kNone = SIZE_MAX;

// The indices are cut into one run per thread; each thread takes its own run first, so that
// two loops over the same pieces (building a tree, then freeing it) give each piece to the
// same thread, which frees what it allocated itself. Then it helps with the rest, lowest run
// first: the caller always takes the lowest index left.
struct Job {
  const std::function<void(std::size_t)>* task = nullptr;
  std::size_t n = 0;
  unsigned runs = 1;
  struct alignas(64) Next {
    std::atomic<std::size_t> at{0};
  };
  Next next[kMaxThreads];
  // Indices above a failed one are not started: their result would be thrown away.
  std::atomic<std::size_t> failedAt{kNone};
  std::mutex failLock;
  std::exception_ptr failure;

  Job(const std::function<void(std::size_t)>& t, std::size_t count, unsigned threads) : task(&t), n(count), runs(threads) {
    for (unsigned r = 0; r < runs; ++r) next[r].at.store(Begin(r), std::memory_order_relaxed);
  }

  std::size_t Begin(unsigned run) const { return run * n / runs; }

  void Run(unsigned own) {
    Drain(own % runs);
    for (unsigned r = 0; r < runs; ++r) Drain(r);
  }

 private:
  void Drain(unsigned run) {
    const std::size_t end = Begin(run + 1);
    for (std::size_t i; (i = next[run].at.fetch_add(1, std::memory_order_relaxed)) < end;) {
      if (i > failedAt.load(std::memory_order_relaxed)) continue;
      try {
        (*task)(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(failLock);
        if (i < failedAt.load(std::memory_order_relaxed)) {
          failedAt.store(i, std::memory_order_relaxed);
          failure = std::current_exception();
        }
      }
    }
  }
};

// Set on the workers, and on a caller while its tasks run: a For from there runs in place.
thread_local bool inTask = false;

// The steps of one open or save come in quick succession: a worker that has just finished
// keeps looking for the next job for a short while before it sleeps, as waking a sleeping
// thread costs more than most of those steps take.
constexpr auto kLinger = std::chrono::microseconds(2000);

class Pool {
 public:
  explicit Pool(unsigned workers) {
    for (unsigned i = 1; i <= workers; ++i) std::thread([this, i] { Loop(i); }).detach();
  }

  // False when another thread's job holds the workers.
  bool TryRun(Job& job) {
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    job_.store(&job);
    {
      std::lock_guard<std::mutex> hold(lock_);
      generation_.fetch_add(1);
    }
    wake_.notify_all();
    inTask = true;
    job.Run(0);
    inTask = false;
    // Every index is handed out; a worker that took the job before it is withdrawn has
    // counted itself in first, and finishes only its own task.
    job_.store(nullptr);
    while (users_.load() != 0) std::this_thread::yield();
    return true;
  }

 private:
  void Loop(unsigned own) {
    inTask = true;
    std::uint64_t seen = generation_.load();
    for (;;) {
      const auto until = std::chrono::steady_clock::now() + kLinger;
      while (generation_.load() == seen && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      if (generation_.load() == seen) {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [&] { return generation_.load() != seen; });
      }
      seen = generation_.load();
      users_.fetch_add(1);
      if (Job* const job = job_.load()) job->Run(own);
      users_.fetch_sub(1);
    }
  }

  std::mutex busy_;
  std::mutex lock_;  // only for sleeping and waking
  std::condition_variable wake_;
  std::atomic<Job*> job_{nullptr};
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> users_{0};
};

unsigned ThreadCount() {
  static const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  return count;
}

Pool* Workers() {
  // Never destroyed: its threads wait until the process ends.
  static Pool* const pool = ThreadCount() > 1 ? new Pool(ThreadCount() - 1) : nullptr;
  return pool;
}

}  // namespace

int Threads() { return static_cast<int>(ThreadCount()); }

void For(std::size_t n, const std::function<void(std::size_t)>& task) {
  if (n == 0) return;
  Job job(task, n, ThreadCount());
  Pool* const pool = n > 1 && !inTask ? Workers() : nullptr;
  if (!pool || !pool->TryRun(job)) job.Run(0);
  if (job.failure) std::rethrow_exception(job.failure);
}

void Move(void* to, const void* from, std::size_t n) {
  // Below this a stretch costs more to hand out than to copy.
  constexpr std::size_t kStretch = 128 * 1024;
  auto* const out = static_cast<char*>(to);
  const auto* const in = static_cast<const char*>(from);
  const std::size_t gap = out < in ? static_cast<std::size_t>(in - out) : 0;
  if (ThreadCount() < 2 || gap < kStretch || n < 2 * kStretch) {
    std::memmove(to, from, n);
    return;
  }
  for (std::size_t done = 0; done < n;) {
    // What this round writes lies before what it reads, and what it overwrites was moved in
    // an earlier round.
    const std::size_t round = std::min(gap, n - done);
    const std::size_t parts = std::clamp<std::size_t>(round / kStretch, 1, ThreadCount());
    For(parts, [&](std::size_t i) {
      const std::size_t begin = done + i * round / parts;
      const std::size_t end = done + (i + 1) * round / parts;
      std::memcpy(out + begin, in + begin, end - begin);
    });
    done += round;
  }
}

}  // namespace parallel
