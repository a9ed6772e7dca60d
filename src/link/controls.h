#pragma once
// Status line and connection controls of the main window; GUI thread only.

#include <QString>

// Writes `data` into the status line and lets pending events run.
void State(const QString& data);
// The disconnected state of the connection controls; throws when the main window is missing.
void Key_Disable();
// The connected state: every control of Key_Disable the other way round.
void Key_Enable();
