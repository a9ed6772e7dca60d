#include "core/base/find_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/base/parallel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Texts this long are searched a range per thread.
constexpr std::size_t kParallelText = 1 << 20;

// The first place in [from, end) where the needle starts (it may run past `end`), or npos.
std::size_t FindIn(std::string_view text, std::string_view needle, std::size_t from, std::size_t end) {
  const std::size_t n = text.size(), m = needle.size();
  const char* const data = text.data();
  const std::size_t last = std::min(n - m, end - 1);  // the last place the needle can start
  const auto here = [&](std::size_t at) { return std::memcmp(data + at, needle.data(), m) == 0; };
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen places at a time whose first two bytes are the needle's (JSON holds many "{",
  // few "{F"); each load of the second byte reads one past the sixteen.
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i second = _mm_set1_epi8(needle[1]);
  for (; i + 17 <= n && i <= last; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    while (mask) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (at > last) return std::string_view::npos;
      if (here(at)) return at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= last; ++i)
    if (data[i] == needle[0] && data[i + 1] == needle[1] && here(i)) return i;
  return std::string_view::npos;
}

}  // namespace

int IndexOf(const QByteArray& text, std::string_view needle, int from) {
  const std::size_t at = FindText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), needle,
                                  static_cast<std::size_t>(from));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from) {
  const std::size_t n = text.size(), m = needle.size();
  if (from > n || m > n - from) return std::string_view::npos;
  if (m < 2) return text.find(needle, from);
  const std::size_t starts = n - m + 1 - from;  // places the needle can start at
  const std::size_t ranges = static_cast<std::size_t>(parallel::Threads());
  if (starts < kParallelText || ranges < 2) return FindIn(text, needle, from, n - m + 1);
  // Each range looks for its first place; the answer is the first range's that found one.
  // A range gives up once a range before it has found its place.
  std::vector<std::size_t> found(ranges, std::string_view::npos);
  std::atomic<std::size_t> firstFound{ranges};
  constexpr std::size_t kStep = 64 * 1024;
  parallel::For(ranges, [&](std::size_t r) {
    const std::size_t begin = from + starts * r / ranges, end = from + starts * (r + 1) / ranges;
    for (std::size_t at = begin; at < end && firstFound.load(std::memory_order_relaxed) > r; at += kStep) {
      const std::size_t place = FindIn(text, needle, at, std::min(end, at + kStep));
      if (place != std::string_view::npos) {
        found[r] = place;
        std::size_t seen = firstFound.load(std::memory_order_relaxed);
        while (r < seen && !firstFound.compare_exchange_weak(seen, r, std::memory_order_relaxed)) {
        }
        return;
      }
    }
  });
  for (const std::size_t place : found)
    if (place != std::string_view::npos) return place;
  return std::string_view::npos;
}
