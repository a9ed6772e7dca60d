#pragma once
// The JSON text of project files: members in insertion order, ", " and ": " between them,
// no other white space, non-ASCII text as raw UTF-8 (the form of Python's
// json.dumps(value, ensure_ascii=False)).

#include <string>

#include "core/base/state.h"

// The section marker of project files. Its "{" is written as the escape \u007b wherever the
// marker stands inside a text, so that no JSON text we write ever holds the marker bytes.
inline constexpr char kFileMarker[] = "{FILE_VER3}";
inline constexpr int kFileMarkerSize = 11;

std::string JsonText(const Ordered& value);
