// Logging of the plugin through the host's log function.
#pragma once

#include <string>

#include "vdkruntime/gpu/plugin_abi.h"

namespace vdk::gpu::sdl_renderer {

class PluginLog {
 public:
  explicit PluginLog(const GpuPluginHost* host) : host_(host) {}
  void operator()(PluginLogLevel level, const std::string& message) const {
    if (host_ != nullptr && host_->log != nullptr) {
      host_->log(level, message.c_str());
    }
  }

 private:
  const GpuPluginHost* host_;
};

}  // namespace vdk::gpu::sdl_renderer
