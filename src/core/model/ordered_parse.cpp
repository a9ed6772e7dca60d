#include "core/model/ordered_parse.h"

#include <QString>
#include <simdjson.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/parallel.h"
#include "core/base/trace.h"

namespace ordered_parse {
namespace {

static_assert(kSlack >= simdjson::SIMDJSON_PADDING, "the slack must cover the parser's padding");

[[noreturn]] void TooDeep(int maxDepth) {
  throw Error(QStringLiteral("not a JSON text: nested deeper than %1 levels").arg(maxDepth));
}

// Texts this long are built on the workers when their shape allows.
constexpr std::size_t kParallelText = 256 * 1024;
// Containers at the depth that is split off, per thread, so that uneven ones even out.
constexpr std::size_t kPiecesPerThread = 8;

// Containers whose building is left to the workers: one at the split depth each, with the
// place it goes to. Pieces are listed in the order they are met, so those inside one value
// are a run of the list; a value that a later duplicate key replaces drops its run.
struct Pieces {
  int depth = 0;  // 0: nothing is split off
  struct Piece {
    simdjson::dom::element element;
    Ordered* slot;
    bool dropped;
  };
  std::vector<Piece> list;
  // The run of pieces inside the value each member slot holds.
  std::unordered_map<Ordered*, std::pair<std::size_t, std::size_t>> runs;

  void Add(simdjson::dom::element element, Ordered* slot) { list.push_back({element, slot, false}); }
  // The slot took a value whose pieces are those listed from `first` on.
  void Placed(Ordered* slot, std::size_t first, bool replaced) {
    auto& run = runs[slot];
    if (replaced)
      for (std::size_t i = run.first; i < run.second; ++i) list[i].dropped = true;
    run = {first, list.size()};
  }
};

bool IsContainer(simdjson::dom::element_type type) {
  return type == simdjson::dom::element_type::OBJECT || type == simdjson::dom::element_type::ARRAY;
}

// `depth` is the nesting of `element` itself; the recursion is bounded by the depth check.
// With `pieces`, containers at its depth are left as nulls and listed instead.
Ordered Build(simdjson::dom::element element, int depth, int maxDepth, Pieces* pieces) {
  using simdjson::dom::element_type;
  const element_type type = element.type();
  if (IsContainer(type) && depth > maxDepth) TooDeep(maxDepth);
  const bool splitBelow = pieces && pieces->depth == depth + 1;
  switch (type) {
    case element_type::OBJECT: {
      const simdjson::dom::object object = element.get_object().value_unsafe();
      Ordered out = Ordered::object();
      auto& map = *out.get_ptr<Ordered::object_t*>();
      // Reserved in full, so the slots listed below stay where they are.
      map.reserve(object.size());
      for (const simdjson::dom::key_value_pair field : object) {
        const bool later = splitBelow && IsContainer(field.value.type());
        const std::size_t first = pieces ? pieces->list.size() : 0;
        auto done = map.insert_or_assign(std::string(field.key),
                                         later ? Ordered() : Build(field.value, depth + 1, maxDepth, pieces));
        Ordered* const slot = &done.first.value();
        if (later) pieces->Add(field.value, slot);
        if (pieces) pieces->Placed(slot, first, !done.second);
      }
      return out;
    }
    case element_type::ARRAY: {
      const simdjson::dom::array array = element.get_array().value_unsafe();
      Ordered out = Ordered::array();
      auto& items = *out.get_ptr<Ordered::array_t*>();
      items.reserve(array.size());
      for (const simdjson::dom::element item : array) {
        const bool later = splitBelow && IsContainer(item.type());
        items.push_back(later ? Ordered() : Build(item, depth + 1, maxDepth, pieces));
        if (later) pieces->Add(item, &items.back());
      }
      return out;
    }
    case element_type::STRING:
      return Ordered(std::string(element.get_string().value_unsafe()));
    case element_type::INT64: {
      // Kept as the records' own parser keeps numbers: non-negative integers unsigned.
      const int64_t n = element.get_int64().value_unsafe();
      if (n >= 0) return Ordered(static_cast<Ordered::number_unsigned_t>(n));
      return Ordered(static_cast<Ordered::number_integer_t>(n));
    }
    case element_type::UINT64:
      return Ordered(static_cast<Ordered::number_unsigned_t>(element.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
      return Ordered(element.get_double().value_unsafe());
    case element_type::BOOL:
      return Ordered(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      return Ordered(nullptr);
  }
  return Ordered();
}

// Calls f on each container directly inside a container.
template <typename F>
void ForEachChild(simdjson::dom::element element, const F& f) {
  if (element.type() == simdjson::dom::element_type::OBJECT) {
    const simdjson::dom::object object = element.get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair field : object)
      if (IsContainer(field.value.type())) f(field.value);
  } else if (element.type() == simdjson::dom::element_type::ARRAY) {
    const simdjson::dom::array array = element.get_array().value_unsafe();
    for (const simdjson::dom::element item : array)
      if (IsContainer(item.type())) f(item);
  }
}

// The shallowest depth below the top that holds enough containers to keep every thread busy
// (the rooms of a project tree), or 0 when the text is small or no depth does.
int SplitDepth(simdjson::dom::element root, std::size_t size, int maxDepth) {
  const int threads = parallel::Threads();
  if (threads < 2 || size < kParallelText || !IsContainer(root.type())) return 0;
  const std::size_t enough = kPiecesPerThread * static_cast<std::size_t>(threads);
  std::vector<simdjson::dom::element> level{root};
  for (int depth = 2; depth <= std::min(maxDepth, 4); ++depth) {
    std::vector<simdjson::dom::element> next;
    for (const simdjson::dom::element& e : level) ForEachChild(e, [&](simdjson::dom::element c) { next.push_back(c); });
    if (next.size() >= enough) return depth;
    if (next.empty()) return 0;
    level = std::move(next);
  }
  return 0;
}

Ordered BuildAll(simdjson::dom::element root, std::size_t size, int maxDepth) {
  Pieces pieces;
  pieces.depth = SplitDepth(root, size, maxDepth);
  if (pieces.depth == 0) return Build(root, 1, maxDepth, nullptr);
  Ordered out = Build(root, 1, maxDepth, &pieces);
  // Each piece is built into its own slot: no two share one, and no map grows meanwhile. A
  // dropped piece is built all the same and thrown away, so that it is refused as it would be
  // when read in one go.
  parallel::For(pieces.list.size(), [&](std::size_t i) {
    const Pieces::Piece& piece = pieces.list[i];
    Ordered value = Build(piece.element, pieces.depth, maxDepth, nullptr);
    if (!piece.dropped) *piece.slot = std::move(value);
  });
  return out;
}

simdjson::dom::parser& Parser() {
  // One per thread, reused: its buffers grow to the largest text read and stay.
  thread_local simdjson::dom::parser parser;
  return parser;
}

}  // namespace

Ordered Parse(const char* data, std::size_t size, std::size_t readable, int maxDepth) {
  if (size >= 3 && std::string_view(data, 3) == "\xEF\xBB\xBF") {
    data += 3;
    size -= 3;
    readable -= 3;
  }
  simdjson::dom::element root;
  const simdjson::error_code error = Parser().parse(data, size, readable < size + kSlack).get(root);
  if (error == simdjson::NUMBER_ERROR) {
    // Numbers past what the fast parser holds (huge integers, out-of-range exponents) are read
    // as the records' own parser reads them.
    // Its parser reports the depth of every value it starts, before any is built.
    bool deep = false;
    const Ordered::parser_callback_t bound = [&](int at, nlohmann::detail::parse_event_t event, Ordered&) {
      if ((event == nlohmann::detail::parse_event_t::object_start ||
           event == nlohmann::detail::parse_event_t::array_start) && at >= maxDepth) {
        deep = true;
        throw Error(QString());
      }
      return true;
    };
    try {
      return Ordered::parse(data, data + size, bound);
    } catch (const Error&) {
      if (deep) TooDeep(maxDepth);
      throw;
    } catch (const std::exception& e) {
      throw Error(QStringLiteral("not a JSON text: %1").arg(QString::fromUtf8(e.what())));
    }
  }
  if (error) throw Error(QStringLiteral("not a JSON text: %1").arg(QLatin1String(simdjson::error_message(error))));
  return BuildAll(root, size, maxDepth);
}

}  // namespace ordered_parse
