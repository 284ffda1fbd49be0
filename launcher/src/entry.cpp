// Process entry of tavo_launcher.exe (a GUI-subsystem program with a wide-character entry).
#include <windows.h>

#include "command_line.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous_instance, PWSTR command_line,
                    int show_command) {
  return tavo::launcher::LauncherWinMain(instance, previous_instance, command_line, show_command);
}
