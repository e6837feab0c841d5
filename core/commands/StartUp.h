#pragma once

#include <string>
#include <vector>

class AllEdit;

// The start-up sequence of the main window. `arguments` are the command-line
// arguments after the program's own name; only the first is looked at. Every
// step runs: a failing one shows its error and the next step still runs.
void runStartUp(AllEdit& all, const std::vector<std::string>& arguments);
