#include "core/model/ordered_parse.h"

#include <simdjson.h>
#include <QString>

#include <cstdint>
#include <string_view>

#include "core/base/trace.h"

namespace ordered_parse {
namespace {

static_assert(kSlack >= simdjson::SIMDJSON_PADDING, "the slack must cover the parser's padding");

[[noreturn]] void TooDeep(int maxDepth) {
  throw Error(QStringLiteral("not a JSON text: nested deeper than %1 levels").arg(maxDepth));
}

bool IsContainer(simdjson::dom::element_type type) {
  return type == simdjson::dom::element_type::OBJECT || type == simdjson::dom::element_type::ARRAY;
}

// `depth` is the nesting of `element` itself; the recursion is bounded by the depth check.
Ordered Build(simdjson::dom::element element, int depth, int maxDepth) {
  using simdjson::dom::element_type;
  const element_type type = element.type();
  if (IsContainer(type) && depth > maxDepth) TooDeep(maxDepth);
  switch (type) {
    case element_type::OBJECT: {
      const simdjson::dom::object object = element.get_object().value_unsafe();
      Ordered out = Ordered::object();
      auto& map = *out.get_ptr<Ordered::object_t*>();
      map.reserve(object.size());
      // A key met again keeps its place and takes the later value.
      for (const simdjson::dom::key_value_pair field : object)
        map.insert_or_assign(field.key, Build(field.value, depth + 1, maxDepth));
      return out;
    }
    case element_type::ARRAY: {
      const simdjson::dom::array array = element.get_array().value_unsafe();
      Ordered out = Ordered::array();
      auto& items = *out.get_ptr<Ordered::array_t*>();
      items.reserve(array.size());
      for (const simdjson::dom::element item : array) items.push_back(Build(item, depth + 1, maxDepth));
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

// The fast parser holds every number a record can hold exactly; what it refuses is an integer
// past 64 bits or a decimal past a double's range. Read as anything else it would be saved as
// another number, so the text is refused, naming the number.
[[noreturn]] void RefuseNumber(const char* data, std::size_t size) {
  struct Numbers : nlohmann::json_sax<Ordered> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t& token) override {
      if (token.find_first_of(".eE") == string_t::npos)
        throw Error(QStringLiteral("not a JSON text we can keep: the integer %1 is past 64 bits")
                        .arg(QString::fromStdString(token)));
      return true;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
      throw Error(QStringLiteral("not a JSON text: %1").arg(QString::fromUtf8(e.what())));
    }
  } numbers;
  Ordered::sax_parse(data, data + size, &numbers);
  throw Error(QStringLiteral("not a JSON text: a number out of range"));
}

}  // namespace

Ordered Parse(const char* data, std::size_t size, std::size_t readable, int maxDepth) {
  if (size >= 3 && std::string_view(data, 3) == "\xEF\xBB\xBF") {
    data += 3;
    size -= 3;
    readable -= 3;
  }
  // One parser, reused: its buffers grow to the largest text read and stay.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  const simdjson::error_code error = parser.parse(data, size, readable < size + kSlack).get(root);
  if (error == simdjson::NUMBER_ERROR) RefuseNumber(data, size);
  if (error) throw Error(QStringLiteral("not a JSON text: %1").arg(QLatin1String(simdjson::error_message(error))));
  return Build(root, 1, maxDepth);
}

}  // namespace ordered_parse
