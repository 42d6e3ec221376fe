#pragma once

namespace sketra::cli {

// Every class the JSON reader knows in the program, so each is reachable from the command line.
void RegisterAllClasses();

}  // namespace sketra::cli
