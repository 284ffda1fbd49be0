// The scenario engine shared by the test doubles. See scenario.cpp for the scenario format.
#pragma once

namespace tavo::test_doubles {

// Records the command line, then follows the scenario named by the environment variable
// TAVO_DOUBLE_SCENARIO. Returns the process exit code.
int RunScenarioDouble();

// Records the command line, then follows the directives given as the program's own arguments
// (directive and value pairs; "child" takes all remaining arguments). Returns the exit code.
int RunArgumentDouble();

}  // namespace tavo::test_doubles
