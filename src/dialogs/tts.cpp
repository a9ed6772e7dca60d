/*
 * Creates the window's content from its form, then adjusts its frame.
 */
#include "dialogs/tts.h"

Tts::Tts() {
  setupUi(this);
  SetWindowIcon(this);
  ClearTitleButtons(this);
}
