// Loads GPU plugins by name from the program's plugin folder: <executable folder>/plugins/
// <name>.so. Nothing else is searched, and a name is a plain word, never a path. A loaded plugin
// stays loaded until the process ends (the graphics system's code lives in it).
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "vdkruntime/gpu/graphics_system.h"

namespace vdk::gpu {

inline constexpr std::string_view kAnyBackend = "any";

// Letters, digits, '_' and '-', 1 to 64 characters.
bool IsValidPluginName(std::string_view name);

// The executable's folder joined with "plugins".
std::filesystem::path PluginFolder();

// The graphics system of the named plugin on the back-end ("any": the first the plugin can make);
// null, with the reason logged to the "gpu" category, when the name is not valid, the file is
// missing or not a plugin of this version, or the back-end cannot be made.
std::unique_ptr<GraphicsSystem> LoadGpuPlugin(std::string_view name,
                                              std::string_view backend = kAnyBackend);

// The same from a given folder (for tests and tools; the program uses PluginFolder()).
std::unique_ptr<GraphicsSystem> LoadGpuPluginFrom(const std::filesystem::path& folder,
                                                  std::string_view name,
                                                  std::string_view backend = kAnyBackend);

}  // namespace vdk::gpu
