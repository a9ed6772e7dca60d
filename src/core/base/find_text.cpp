/*
 * Searches a byte array through a view, without copying it; a start past the end gives -1.
 */
#include "core/base/find_text.h"

#include <cstddef>

int IndexOf(const QByteArray& text, std::string_view needle, int from) {
  const std::size_t at = std::string_view(text.constData(), static_cast<std::size_t>(text.size()))
                             .find(needle, static_cast<std::size_t>(from));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}
