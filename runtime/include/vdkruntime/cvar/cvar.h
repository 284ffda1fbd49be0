// The flags ("cvars") of the process: typed flags, their registry, the command line, the
// environment and the configuration file.
#pragma once

#include <vdkruntime/cvar/command_line.h>
#include <vdkruntime/cvar/config.h>
#include <vdkruntime/cvar/flag.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/cvar/value_text.h>
