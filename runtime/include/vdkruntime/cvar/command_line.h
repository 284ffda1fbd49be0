// Flags from the command line and from the environment.
//
// Command line (the first argument, the program path, is skipped):
//   --name=value    the value (may be empty: "--name=" gives a text flag the empty text)
//   --name value    the next argument is the value, unless it begins with "--"; for a boolean flag
//                   only a boolean word (true/false, 1/0, yes/no, on/off) is taken as its value
//   --name          a boolean flag becomes true; any other registered flag reports a missing value
//   --              every later argument is positional
// Anything else ("-5", "file", "-x") is a positional argument. A name that no flag has yet keeps
// its value pending (a bare "--name" is pending as "true"), see registry.h. Problems (invalid
// values, missing values, invalid names) are reported as warnings in the "cvar" log category and
// leave the flag as it was.
//
// Environment: VDK_FLAG_<NAME> (the flag's name upper-cased) sets the flag <name>, read from the
// runtime's environment (platform/env.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vdk::cvar {

inline constexpr std::string_view kEnvironmentPrefix = "VDK_FLAG_";

// Applies the flags of the arguments; returns the positional arguments in order.
std::vector<std::string> Init(int argc, const char* const* argv);

// Applies every VDK_FLAG_<NAME> variable of the runtime's environment.
void ApplyEnvironment();

}  // namespace vdk::cvar
