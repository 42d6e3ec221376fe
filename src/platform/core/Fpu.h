#pragma once

// Rounds x87 arithmetic to 53 bits (double), so that builds which compute doubles on the x87 unit give
// the same results as those that compute them with SSE. Only the precision field of the control word
// changes; pending exceptions are cleared first and the new word becomes the process's default, so
// threads started later inherit it. A no-op where doubles are not computed on an x87 unit.
void SetX87DoublePrecision();

// True where SetX87DoublePrecision changes the control word.
bool X87PrecisionApplies();
