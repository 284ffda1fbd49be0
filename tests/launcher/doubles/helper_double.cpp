// Helper programs (tavo.exe, linger.exe, hold_mutex.exe): follow the directives given as their
// own arguments (see scenario.cpp).
#include "scenario.h"

int wmain() {
  return tavo::test_doubles::RunArgumentDouble();
}
