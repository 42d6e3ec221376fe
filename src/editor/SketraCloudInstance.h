#pragma once

class TSketraCloud;

// The program's one cloud client, made on first use; the first use must be on the user-interface
// thread, where its events are then delivered. It lives until the program ends.
TSketraCloud& SketraCloud();
