#pragma once
// The start-up's check of the device library against its digest file.

// Agreement writes ">>>" and returns; a mismatch writes the computed digest and ends the
// process at once with exit code 0. An unreadable file throws Error.
void CheckLibrary();
