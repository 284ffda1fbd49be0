/*
 * Finds a GPU plugin by name, opens it with dlopen, agrees on an interface version with it and
 * asks it for a graphics system. The name is checked before it becomes part of a path, and the
 * version before the rest of the descriptor is used. Back-ends are then tried in the plugin's own
 * order until one yields a system. Each failure is logged and gives a null pointer; once the
 * library is open, a failure also closes it. On success the handle is stored for the life of the
 * process.
 */
#include "vdkruntime/gpu/plugin_loader.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "vdkruntime/gpu/plugin_abi.h"
#include "vdkruntime/logging.h"
#include "vdkruntime/platform/process.h"

namespace vdk::gpu {
namespace {

// The category is registered on the first call, so logging does not depend on the order in which
// static objects are set up.
LogCategoryId GpuLog() {
  static const LogCategoryId id = RegisterLogCategory("gpu");
  return id;
}

void LogFromPlugin(PluginLogLevel level, const char* message) {
  if (message == nullptr) {
    return;
  }
  // The level is cast by number, so PluginLogLevel and spdlog's levels must keep matching values.
  // The message is passed as an argument, so braces in it are not read as format fields.
  VDK_LOG(GpuLog(), static_cast<spdlog::level::level_enum>(level), "{}", message);
}

constexpr GpuPluginHost kHost{kGpuPluginAbiVersion, &LogFromPlugin};

// Handles of plugins whose graphics systems were handed out: never closed, so that their code
// outlives every object made from them.
void KeepLoaded(void* handle) {
  // Function-local and guarded by the mutex, as plugins may be loaded from several threads.
  static std::mutex mutex;
  static std::vector<void*> handles;
  std::lock_guard lock(mutex);
  handles.push_back(handle);
}

// dlerror() clears the error it returns, so it is called once and its result kept; a second call
// would give null.
std::string DlError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}

}  // namespace

// Accepts 1 to 64 ASCII letters, digits, '_' or '-'. Dots and slashes fail, so a name such as
// "../x" cannot lead out of the plugin folder.
bool IsValidPluginName(std::string_view name) {
  if (name.empty() || name.size() > 64) {
    return false;
  }
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) {
      return false;
    }
  }
  return true;
}

std::filesystem::path PluginFolder() {
  return platform::GetExecutableFolder() / "plugins";
}

std::unique_ptr<GraphicsSystem> LoadGpuPlugin(std::string_view name, std::string_view backend) {
  return LoadGpuPluginFrom(PluginFolder(), name, backend);
}

std::unique_ptr<GraphicsSystem> LoadGpuPluginFrom(const std::filesystem::path& folder,
                                                  std::string_view name, std::string_view backend) {
  if (!IsValidPluginName(name)) {
    VDK_LOG_ERROR(GpuLog(),
                  "GPU plugin name '{}' is not valid: plugins are named by a plain word of "
                  "letters, digits, '_' and '-', never by a path",
                  name);
    return nullptr;
  }
  const std::filesystem::path path = folder / (std::string(name) + ".so");
  std::error_code error;
  // The overload with an error code does not throw; a path that cannot be examined counts as not
  // found.
  if (!std::filesystem::is_regular_file(path, error)) {
    VDK_LOG_ERROR(GpuLog(), "GPU plugin '{}' not found: no file {}", name, path.string());
    return nullptr;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL keeps
  // the plugin's symbols out of the lookup of libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    VDK_LOG_ERROR(GpuLog(), "GPU plugin '{}' could not be loaded: {}", name, DlError());
    return nullptr;
  }
  // Log before calling this: the descriptor and its strings belong to the library and are gone
  // once it is closed.
  auto fail = [handle] {
    dlclose(handle);
    return nullptr;
  };
  dlerror();
  auto entry = reinterpret_cast<GpuPluginEntry>(dlsym(handle, kGpuPluginEntryName));
  if (entry == nullptr) {
    VDK_LOG_ERROR(GpuLog(), "{} is not a GPU plugin: it has no {}", path.string(),
                  kGpuPluginEntryName);
    return fail();
  }
  const GpuPluginDescriptor* descriptor = entry();
  if (descriptor == nullptr || descriptor->abi_version != kGpuPluginAbiVersion) {
    VDK_LOG_ERROR(GpuLog(), "GPU plugin '{}' has interface version {}, this program needs {}", name,
                  descriptor != nullptr ? descriptor->abi_version : 0, kGpuPluginAbiVersion);
    return fail();
  }
  if (descriptor->create == nullptr || descriptor->backends == nullptr) {
    VDK_LOG_ERROR(GpuLog(), "GPU plugin '{}' offers no back-end", name);
    return fail();
  }
  std::unique_ptr<GraphicsSystem> system;
  bool known_backend = false;
  // The list ends with a null pointer. With kAnyBackend each entry is tried until one works;
  // otherwise only entries equal to the given name are.
  for (const char* const* it = descriptor->backends; *it != nullptr && system == nullptr; ++it) {
    if (backend != kAnyBackend && backend != *it) {
      continue;
    }
    known_backend = true;
    system.reset(descriptor->create(&kHost, *it));
    if (system == nullptr) {
      VDK_LOG_WARN(GpuLog(), "GPU plugin '{}': back-end '{}' is not available", name, *it);
    } else {
      VDK_LOG_INFO(GpuLog(), "GPU plugin '{}' loaded with back-end '{}'", name, *it);
    }
  }
  if (system == nullptr) {
    // Tells a name the plugin does not list from a listed back-end that returned null.
    if (!known_backend) {
      VDK_LOG_ERROR(GpuLog(), "GPU plugin '{}' has no back-end '{}'", name, backend);
    } else {
      VDK_LOG_ERROR(GpuLog(), "GPU plugin '{}' could not make a graphics system", name);
    }
    return fail();
  }
  KeepLoaded(handle);
  return system;
}

}  // namespace vdk::gpu
