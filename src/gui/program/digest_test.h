#pragma once
// The start-up's library check.

// Agreement with the digest file writes ">>>" and returns; a mismatch writes the computed
// digest and ends the process at once with exit code 0. An unreadable file throws Error.
void DigestTest();
