// Starting another program the way the shell does it everywhere: the program path itself (no
// shell, no search of PATH), an argument vector, and the runtime's environment copy (with what the
// shell set there). The child gets none of the game's descriptors beyond the standard three, an
// empty signal mask and every signal at its default action, whatever the spawning thread had.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tavo::os {

// argv[0] is the program's name as the child sees it. With output_fd set, the child's standard
// output and error go to it and its standard input reads /dev/null; otherwise it keeps the game's
// standard descriptors. Nothing when the program could not be started.
std::optional<pid_t> SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                                  std::optional<int> output_fd = std::nullopt);

}  // namespace tavo::os
