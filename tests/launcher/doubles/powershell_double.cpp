// Stands in for powershell.exe: follows the scenario named by TAVO_DOUBLE_SCENARIO (see
// scenario.cpp).
#include "scenario.h"

int wmain() {
  return tavo::test_doubles::RunScenarioDouble();
}
