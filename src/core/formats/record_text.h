#pragma once
// The frame of the texts that write ordered records in Python's layout (the printed text,
// the JSON text of project files): a map as "{", its entries in insertion order, "}"; a list
// as "[", its items, "]"; ", " between entries and items, ": " after each key. Keys and texts
// go through `text`, every other value through `scalar`; only those two differ between forms.

#include <string>

#include "core/base/state.h"

template <typename TextWriter, typename ScalarWriter>
void WriteRecord(std::string& out, const Ordered& value, const TextWriter& text, const ScalarWriter& scalar) {
  switch (value.type()) {
    case Ordered::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        text(out, it.key());
        out += ": ";
        WriteRecord(out, it.value(), text, scalar);
      }
      out += '}';
      break;
    }
    case Ordered::value_t::array: {
      out += '[';
      bool first = true;
      for (const Ordered& item : value) {
        if (!first) out += ", ";
        first = false;
        WriteRecord(out, item, text, scalar);
      }
      out += ']';
      break;
    }
    case Ordered::value_t::string:
      text(out, value.get_ref<const std::string&>());
      break;
    default:
      scalar(out, value);
  }
}
