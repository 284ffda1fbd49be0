// Entry of the end-to-end test title: the game executable with the test-only stand-ins added to
// the function registry before the program installs it.
#include "app/program_entry.h"
#include "end_to_end/stand_ins.h"
#include "m2_trace.h"

int main(int argc, char** argv) {
  tavo::InstallTraceProbes();
  tavo::test::RegisterStandIns();
  return tavo::RunProgram(argc, argv, tavo::GetTavoAppFactory());
}
