// The contract between the GPU plugin loader and a plugin shared object. A plugin exports one C
// function, kGpuPluginEntryName, returning its descriptor; the loader checks the version first.
// Bump kGpuPluginAbiVersion on any change to this file or to the interfaces in
// graphics_system.h, presenter.h and immediate_drawer.h.
#pragma once

#include <cstdint>

#include "vdkruntime/gpu/graphics_system.h"

namespace vdk::gpu {

inline constexpr uint32_t kGpuPluginAbiVersion = 2;
inline constexpr const char* kGpuPluginEntryName = "vdk_gpu_plugin_descriptor";

// Log levels of the host's log function (spdlog's numbering).
enum class PluginLogLevel : int { kTrace = 0, kDebug, kInfo, kWarn, kError, kCritical };

// What the loader gives a plugin.
struct GpuPluginHost {
  uint32_t abi_version;
  void (*log)(PluginLogLevel level, const char* message);
};

struct GpuPluginDescriptor {
  uint32_t abi_version;
  const char* name;
  // Back-ends the plugin offers, preferred first, ended by null; the selector "any" takes the
  // first that Create accepts.
  const char* const* backends;
  // A new graphics system on the back-end, or null when it cannot be made here.
  GraphicsSystem* (*create)(const GpuPluginHost* host, const char* backend);
};

using GpuPluginEntry = const GpuPluginDescriptor* (*)();

}  // namespace vdk::gpu

#define VDK_GPU_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
