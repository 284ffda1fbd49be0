// Entry of the end-to-end test title: the game executable with the planted faults' console entry
// routines (planted_faults.cpp) beside the game's own; it registers nothing else.
#include "app/program_entry.h"
#include "m2_trace.h"

int main(int argc, char** argv) {
  tavo::InstallTraceProbes();
  return tavo::RunProgram(argc, argv, tavo::GetTavoAppFactory());
}
