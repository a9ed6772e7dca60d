// Linked into every program of ours that runs on mimalloc.
#include <mimalloc.h>

#include <cstddef>

namespace {

// A token of a project with room pictures runs to megabytes. Without address space of its own
// to reuse, mimalloc hands every block that large fresh pages from the system and gives them
// back on free: a 16 MiB token took 60 ms against glibc's 37. The reserve is only address
// space until it is used.
const int kReserved = mi_reserve_os_memory(std::size_t{256} << 20, true, false);

}  // namespace
