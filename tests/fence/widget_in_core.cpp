// Compiled with the core's settings by the fence test: must fail, since the core knows no widgets.
#include <QtWidgets/QWidget>

int main() { return 0; }
