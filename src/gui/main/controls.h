#pragma once
// Status line and connection controls of the main window. On the GUI thread they act at
// once; from any other thread they are queued to the main window in order, without waiting,
// and go with the window if it goes first (none yet: nothing happens).

#include <QString>

// Writes `data` into the status line (plain text) and lets pending events run once. Never
// fails towards its caller: a text that cannot be shown is dropped.
void State(const QString& data);
// The disconnected state of the connection controls; on the GUI thread it throws when the
// main window is missing.
void Key_Disable();
// The connected state: every control of Key_Disable the other way round.
void Key_Enable();
