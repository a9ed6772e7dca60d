#include "core/model/ordered_parse.h"

#include <QString>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/parallel.h"
#include "core/base/record_split.h"
#include "core/base/trace.h"

namespace ordered_parse {
namespace {

static_assert(kSlack >= simdjson::SIMDJSON_PADDING, "the slack must cover the parser's padding");

[[noreturn]] void TooDeep(int maxDepth) {
  throw Error(QStringLiteral("not a JSON text: nested deeper than %1 levels").arg(maxDepth));
}

// Texts this long are built on the workers when their shape allows.
constexpr std::size_t kParallelText = 256 * 1024;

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
        auto done = map.insert_or_assign(field.key,
                                         later ? Ordered() : Build(field.value, depth + 1, maxDepth, pieces));
        Ordered* const slot = &done.first->second;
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
      return Ordered(element.get_string().value_unsafe());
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
  const std::size_t enough = record_split::Enough();
  std::vector<simdjson::dom::element> level{root};
  for (int depth = 2; depth <= std::min(maxDepth, record_split::kDeepest); ++depth) {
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

// A failure in a piece read apart: the whole text is then read in one go, which says what is
// wrong in the words it always has.
struct PieceRefused {};

// One container or value of a larger text, read where it lies (what follows it in the text
// serves as the parser's slack) and built at its depth.
Ordered ReadPiece(std::string_view text, int depth, int maxDepth) {
  simdjson::dom::element element;
  if (Parser().parse(text.data(), text.size(), false).get(element)) throw PieceRefused();
  return Build(element, depth, maxDepth, nullptr);
}

// Depth change by character: +1 for "{" "[", -1 for "}" "]".
const std::array<signed char, 256>& DepthDelta() {
  static const auto delta = [] {
    std::array<signed char, 256> d{};
    d['{'] = d['['] = 1;
    d['}'] = d[']'] = -1;
    return d;
  }();
  return delta;
}

// Stretches of a text shorter than this are not found apart.
constexpr std::size_t kLeastStretch = 64 * 1024;

// The structural characters of a whole text ({ } [ ] : , and the first of every other token)
// that lie in its top two levels, with the closing character of every container opened at the
// second: all that the walk over zones and rooms looks at. They are found by the fast
// parser's first stage, a stretch of the text per task. A stretch is taken to begin outside
// any string; the stretch before it proves that, by ending outside one, and when any does not
// the whole text is gone over in one stretch.
class Structure {
 public:
  bool Find(const char* data, std::size_t size) {
    data_ = data;
    size_ = size;
    std::vector<std::size_t> bounds = Bounds();
    if (bounds.size() > 2 && Scan(bounds)) return true;
    bounds = {0, size};
    return Scan(bounds);
  }

  std::uint32_t Count() const { return static_cast<std::uint32_t>(at_.size()); }
  char Char(std::uint32_t k) const { return k < Count() ? data_[at_[k]] : '\0'; }
  const char* Where(std::uint32_t k) const { return data_ + at_[k]; }
  // The token at k up to the next structural character, white space after it included.
  std::string_view Token(std::uint32_t k) const {
    const char* end = k + 1 < Count() ? Where(k + 1) : data_ + size_;
    return std::string_view(Where(k), static_cast<std::size_t>(end - Where(k)));
  }
  // The container opening at k, to its closing character; k moves past it. Brackets are only
  // counted here: the reader of the piece checks that they pair.
  bool Container(std::uint32_t& k, std::string_view& text) const {
    const std::uint32_t open = k;
    int depth = 0;
    do depth += DepthDelta()[static_cast<unsigned char>(Char(k++))];
    while (depth > 0 && k < Count());
    if (depth != 0) return false;
    text = std::string_view(Where(open), static_cast<std::size_t>(Where(k - 1) + 1 - Where(open)));
    return true;
  }

 private:
  // Where the stretches begin and the text ends: after a "}," near each thread's share, as
  // that is seldom inside a string.
  std::vector<std::size_t> Bounds() const {
    std::vector<std::size_t> bounds{0};
    const std::size_t parts = std::min<std::size_t>(static_cast<std::size_t>(parallel::Threads()), size_ / kLeastStretch);
    const std::string_view text(data_, size_);
    for (std::size_t i = 1; i < parts; ++i) {
      const std::size_t at = text.find("},", i * size_ / parts);
      if (at == std::string_view::npos) break;
      if (at + 2 < (i + 1) * size_ / parts && at + 2 > bounds.back()) bounds.push_back(at + 2);
    }
    bounds.push_back(size_);
    return bounds;
  }

  bool Scan(const std::vector<std::size_t>& bounds) {
    // One first stage per stretch, kept by the calling thread for the next text.
    thread_local std::vector<std::unique_ptr<simdjson::internal::dom_parser_implementation>> stages;
    const std::size_t n = bounds.size() - 1;
    if (stages.size() < n) stages.resize(n);
    auto* const stage = stages.data();
    std::vector<simdjson::error_code> errors(n, simdjson::SUCCESS);
    std::vector<int> change(n, 0);
    const auto& delta = DepthDelta();
    parallel::For(n, [&](std::size_t i) {
      const std::size_t length = bounds[i + 1] - bounds[i];
      if (!stage[i] || stage[i]->capacity() <= length) {
        stage[i].reset();
        errors[i] = simdjson::get_active_implementation()->create_dom_parser_implementation(length + 64, kMaxDepth, stage[i]);
        if (errors[i]) return;
      }
      errors[i] = stage[i]->stage1(reinterpret_cast<const uint8_t*>(data_ + bounds[i]), length, simdjson::stage1_mode::regular);
      if (errors[i]) return;
      const std::uint32_t* at = stage[i]->structural_indexes.get();
      const char* base = data_ + bounds[i];
      int d = 0;
      for (std::uint32_t k = 0; k < stage[i]->n_structural_indexes; ++k) d += delta[static_cast<unsigned char>(base[at[k]])];
      change[i] = d;
    });
    for (const simdjson::error_code error : errors)
      if (error) return false;
    // The depth before each stretch; then what each keeps.
    std::vector<int> depth(n, 0);
    for (std::size_t i = 1; i < n; ++i) depth[i] = depth[i - 1] + change[i - 1];
    std::vector<std::vector<std::uint32_t>> kept(n);
    parallel::For(n, [&](std::size_t i) {
      const std::uint32_t* at = stage[i]->structural_indexes.get();
      const char* base = data_ + bounds[i];
      int d = depth[i];
      for (std::uint32_t k = 0; k < stage[i]->n_structural_indexes; ++k) {
        const int step = delta[static_cast<unsigned char>(base[at[k]])];
        // A closing character counts at the depth it returns to.
        if (d + std::min(step, 0) <= 2) kept[i].push_back(static_cast<std::uint32_t>(bounds[i] + at[k]));
        d += step;
      }
    });
    at_.clear();
    for (const auto& part : kept) at_.insert(at_.end(), part.begin(), part.end());
    return true;
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::vector<std::uint32_t> at_;
};

bool StartsScalar(char c) { return c == '"' || c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n'; }

// A key's text: as it stands when it holds no escape or control character, else as read.
std::string KeyText(std::string_view token, int maxDepth) {
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
    token.remove_suffix(1);
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') throw PieceRefused();
  const std::string_view inner = token.substr(1, token.size() - 2);
  bool plain = true;
  for (const char c : inner) plain = plain && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
  if (plain) return std::string(inner);
  const Ordered key = ReadPiece(token, 1, maxDepth);
  if (!key.is_string()) throw PieceRefused();
  return key.get<std::string>();
}

// A map of maps, as a project tree is. Its two top levels are walked from the structural
// characters of the whole text, passing over every container below them, which is then read
// and built a piece per task. Nothing when the text is small, shaped otherwise, or wrong
// anywhere: it is then read in one go.
std::optional<Ordered> ReadInPieces(const char* data, std::size_t size, std::size_t readable, int maxDepth) {
  if (parallel::Threads() < 2 || size < kParallelText || readable < size + simdjson::SIMDJSON_PADDING || maxDepth < 3)
    return std::nullopt;
  Structure structure;
  if (!structure.Find(data, size) || structure.Char(0) != '{') return std::nullopt;
  // A member of a map of the top two levels: its key and its text as it stands, or, for a map
  // at the second level, its members.
  struct Member {
    std::string key;
    std::string_view text;
    bool container = false;
    bool map = false;
    std::vector<Member> members;
  };
  // Values that a key met again replaces, with their depths: they are read all the same and
  // thrown away, so that the text is refused where a reading in one go would refuse it.
  std::vector<std::pair<std::string_view, int>> replaced;
  // Python's rule for a key met again: the first position, the last value.
  const auto put = [&replaced](std::vector<Member>& list, std::unordered_map<std::string, std::size_t>& at, Member&& m,
                               int depth) {
    auto found = at.find(m.key);
    if (found == at.end()) {
      at.emplace(m.key, list.size());
      list.push_back(std::move(m));
      return;
    }
    Member& old = list[found->second];
    if (old.map) {
      for (const Member& inner : old.members) replaced.emplace_back(inner.text, depth + 1);
    } else {
      replaced.emplace_back(old.text, depth);
    }
    old = std::move(m);
  };
  try {
    std::uint32_t k = 1;
    // The members of the map whose "{" came before k, up to and past its "}"; `inner` reads
    // each value and says whether it could.
    const auto members = [&](const auto& inner) {
      if (structure.Char(k) == '}') {
        ++k;
        return;
      }
      for (;;) {
        if (structure.Char(k) != '"' || structure.Char(k + 1) != ':') throw PieceRefused();
        Member m;
        m.key = KeyText(structure.Token(k), maxDepth);
        k += 2;
        inner(m);
        const char next = structure.Char(k++);
        if (next == '}') return;
        if (next != ',') throw PieceRefused();
      }
    };
    // A value that is not a map of the second level: a container's text, or a scalar token.
    const auto value = [&](Member& m) {
      const char c = structure.Char(k);
      if (c == '{' || c == '[') {
        m.container = true;
        if (!structure.Container(k, m.text)) throw PieceRefused();
      } else if (StartsScalar(c)) {
        m.text = structure.Token(k++);
      } else {
        throw PieceRefused();
      }
    };
    std::vector<Member> zones;
    std::unordered_map<std::string, std::size_t> zoneAt;
    members([&](Member& zone) {
      if (structure.Char(k) == '{') {
        zone.map = true;
        ++k;
        std::unordered_map<std::string, std::size_t> roomAt;
        members([&](Member& room) {
          value(room);
          put(zone.members, roomAt, std::move(room), 3);
        });
      } else {
        value(zone);
      }
      put(zones, zoneAt, std::move(zone), 2);
    });
    if (k != structure.Count()) return std::nullopt;

    std::size_t pieces = 0;
    for (const Member& zone : zones)
      for (const Member& room : zone.members) pieces += room.container;
    if (pieces < record_split::Enough()) return std::nullopt;

    // Every key is met once now: the slots are made in full and stay where they are.
    struct Piece {
      std::string_view text;
      Ordered* slot;
    };
    std::vector<Piece> list;
    list.reserve(pieces);
    Ordered out = Ordered::object();
    auto& top = *out.get_ptr<Ordered::object_t*>();
    top.reserve(zones.size());
    for (Member& zone : zones) {
      if (!zone.map) {
        top.emplace(std::move(zone.key), ReadPiece(zone.text, 2, maxDepth));
        continue;
      }
      Ordered& rooms = top.emplace(std::move(zone.key), Ordered::object()).first->second;
      auto& map = *rooms.get_ptr<Ordered::object_t*>();
      map.reserve(zone.members.size());
      for (Member& room : zone.members) {
        Ordered& slot =
            map.emplace(std::move(room.key), room.container ? Ordered() : ReadPiece(room.text, 3, maxDepth)).first->second;
        if (room.container) list.push_back({room.text, &slot});
      }
    }
    parallel::For(list.size() + replaced.size(), [&](std::size_t i) {
      if (i < list.size()) *list[i].slot = ReadPiece(list[i].text, 3, maxDepth);
      else ReadPiece(replaced[i - list.size()].first, replaced[i - list.size()].second, maxDepth);
    });
    return out;
  } catch (const PieceRefused&) {
    return std::nullopt;
  }
}

}  // namespace

Ordered Parse(const char* data, std::size_t size, std::size_t readable, int maxDepth) {
  if (size >= 3 && std::string_view(data, 3) == "\xEF\xBB\xBF") {
    data += 3;
    size -= 3;
    readable -= 3;
  }
  if (size >= kParallelText && readable < size + simdjson::SIMDJSON_PADDING) {
    // Pieces are read where they lie, with the rest of the text as their slack.
    const std::string padded = std::string(data, size) + std::string(simdjson::SIMDJSON_PADDING, ' ');
    if (std::optional<Ordered> read = ReadInPieces(padded.data(), size, padded.size(), maxDepth)) return std::move(*read);
  } else if (std::optional<Ordered> read = ReadInPieces(data, size, readable, maxDepth)) {
    return std::move(*read);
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
