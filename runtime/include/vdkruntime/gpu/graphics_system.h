// The graphics system a GPU plugin provides. Header-only: a plugin implements it without linking
// against vdkruntime, and must not call into vdkruntime (it gets what it needs through these
// interfaces and the plugin host record).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "vdkruntime/ui/immediate_drawer.h"
#include "vdkruntime/ui/presenter.h"

namespace vdk::ui {
class WindowedAppContext;
}

namespace vdk::gpu {

class GraphicsSystem {
 public:
  virtual ~GraphicsSystem() = default;
  virtual std::string_view name() const = 0;
  // Prepares presentation on the UI context's thread; a status (success below 0x40000000).
  virtual uint32_t Setup(ui::WindowedAppContext& app_context) = 0;
  // Null when the system does not present.
  virtual ui::Presenter* presenter() = 0;
  // Null when the system offers no immediate drawer.
  virtual std::unique_ptr<ui::ImmediateDrawer> CreateImmediateDrawer() = 0;
  // Compiled-shader storage for a title under the cache root.
  virtual void InitializeShaderStorage(const std::filesystem::path& cache_root, uint32_t title_id,
                                       bool blocking) = 0;
};

}  // namespace vdk::gpu
