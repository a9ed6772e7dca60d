// The worker pool: every index once, the lowest index's exception, nested and concurrent loops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/base/parallel.h"

TEST(Parallel, EveryIndexRunsOnce) {
  for (const std::size_t n : {0u, 1u, 2u, 7u, 64u, 1000u}) {
    SCOPED_TRACE(n);
    std::vector<std::atomic<int>> runs(n);
    parallel::For(n, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
  }
  EXPECT_GE(parallel::Threads(), 1);
}

TEST(Parallel, TheLowestFailingIndexIsThrownAfterAllHaveReturned) {
  std::atomic<int> running{0};
  try {
    parallel::For(200, [&](std::size_t i) {
      running.fetch_add(1);
      if (i % 50 == 13) {
        running.fetch_sub(1);
        throw std::runtime_error("task " + std::to_string(i));
      }
      running.fetch_sub(1);
    });
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 13");
  }
  EXPECT_EQ(running.load(), 0);
}

// A loop inside a task runs in place; a loop of a second thread while the first holds the
// workers runs on that thread. Either way every index runs, and a task may wait for a lower one.
TEST(Parallel, NestedAndConcurrentLoopsFinish) {
  std::atomic<int> inner{0};
  parallel::For(16, [&](std::size_t) { parallel::For(16, [&](std::size_t) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 256);

  std::atomic<int> total{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 50; ++k) parallel::For(32, [&](std::size_t) { total.fetch_add(1); });
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(total.load(), 4 * 50 * 32);

  std::atomic<bool> first{false};
  parallel::For(2, [&](std::size_t i) {
    if (i == 0) first.store(true);
    else
      while (!first.load()) std::this_thread::yield();
  });
  EXPECT_TRUE(first.load());
}

// Moves of every kind against memmove: short ones, towards the back, overlapping by a little
// and by a lot (in many rounds), and not overlapping at all.
TEST(Parallel, MovesAsMemmoveDoes) {
  const std::size_t size = 3 << 20;
  std::vector<unsigned char> pattern(size);
  for (std::size_t i = 0; i < size; ++i) pattern[i] = static_cast<unsigned char>(i * 131 + i / 251);
  struct Case {
    std::size_t to, from, n;
  };
  const Case cases[] = {{0, 10, 100},           {0, 200000, 2000000}, {0, 1 << 20, (2 << 20) - 1},
                        {0, 300000, 2700000},  {5, 131072, 1 << 20}, {131073, 0, 1 << 20},
                        {0, 1500000, 1500000}, {7, 7, 1 << 20},      {0, 2 << 20, 1 << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to << " <- " << c.from << " x " << c.n);
    std::vector<unsigned char> ours = pattern, theirs = pattern;
    parallel::Move(ours.data() + c.to, ours.data() + c.from, c.n);
    std::memmove(theirs.data() + c.to, theirs.data() + c.from, c.n);
    EXPECT_TRUE(ours == theirs);
  }
}
