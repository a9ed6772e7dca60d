#pragma once
// The printed text of ordered records: the form in which Python 3 writes the same
// dicts, lists, texts and whole numbers (its repr). The library digest and the
// upload's printed map text rest on it, so it has to match character for character.

#include <string>

#include "core/base/state.h"

// Maps in insertion order, lists, texts and whole numbers (UTF-8 in and out).
// Booleans, null and fractional numbers, which the library never holds and a project
// file or a download may bring, print as Python prints True, False, None and a float.
std::string Printed(const Ordered& value);
