#pragma once
// Work spread over the processor's cores: large project trees are built, checked, written
// and freed a room at a time on a few worker threads beside the calling one.

#include <cstddef>
#include <functional>

namespace parallel {

// Threads a call of For runs on at most, the calling one included (at least 1).
int Threads();

// Calls task(i) for every i in [0, n) on the workers and the calling thread and returns once
// every call has returned. Each thread takes a run of indices of its own first; the calling
// thread always takes the lowest index left, so a task may wait for one of a lower index but
// never for a higher one. Called from inside a task, or while another thread's For holds the
// workers, the calls run one after another on the calling thread.
// A task's exception is rethrown here once all calls are done: of several, the lowest index's.
void For(std::size_t n, const std::function<void(std::size_t)>& task);

// Moves n bytes from `from` to `to` as memmove does. A large move towards the front (the
// picture store to the start of its plaintext) goes a stretch per thread, in rounds of at most
// the distance moved, so that no byte is written before it has been read.
void Move(void* to, const void* from, std::size_t n);

}  // namespace parallel
