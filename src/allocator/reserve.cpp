// Linked into the program and its benchmarks with mimalloc. Blocks of many megabytes (tokens,
// plaintexts, picture stores) would otherwise go back to the system when freed and be faulted
// in anew, page by page, by the next open or save; from a range reserved at start they are
// reused while they are still mapped.
#include <mimalloc.h>

namespace {

// Room for the token, plaintext and pictures of a large project; past it mimalloc maps more as
// usual. Pages are backed only as they are first written.
constexpr size_t kReserved = size_t{256} << 20;

// A failed reservation leaves mimalloc on its own mappings, as without this file.
[[maybe_unused]] const int reserved = mi_reserve_os_memory(kReserved, true, true);

}  // namespace
