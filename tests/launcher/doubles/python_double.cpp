// Stands in for python.exe: follows the scenario named by TAVO_DOUBLE_SCENARIO (see scenario.cpp).
#include "scenario.h"

int wmain() {
  return tavo::test_doubles::RunScenarioDouble();
}
