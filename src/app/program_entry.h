// The program entry of the game executable, shared by the real program and the test titles.
#pragma once

#include "app/tavo_app.h"

namespace tavo {

// Parses the flags, starts logging, creates the UI context and the application, runs it and
// tears it down; returns the process exit code.
int RunProgram(int argc, char** argv, AppFactory factory);

}  // namespace tavo
