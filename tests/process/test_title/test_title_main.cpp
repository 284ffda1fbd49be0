/*
 * Installs the trace probes, then runs the program with tavo's app factory.
 */
#include "app/program_entry.h"
#include "m2_trace.h"

int main(int argc, char** argv) {
  tavo::InstallTraceProbes();
  return tavo::RunProgram(argc, argv, tavo::GetTavoAppFactory());
}
