#pragma once
// What the address menu asks of the address pickers, which stand above the main window:
// carried out in files/esf.cpp and files/proj.cpp.

#include <QString>

class Main;

namespace pickers {

// Opens the ETS picker for `target`, reading an ETS export through `main` first while none is
// loaded; stays shut while none could be read. Throws Error when the picker is not made.
void FromEsf(Main& main, const QString& target);
// Opens the project picker for `target`. Throws Error when the picker is not made.
void FromProject(const QString& target);

}  // namespace pickers
