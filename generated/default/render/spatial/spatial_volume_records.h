// The bounding-volume objects' module state beside the module id: the default material that
// sphere meshes are given (and that collision drawing lends to its parts).
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::spatial {

// The default volume material, made anew at every engine boot.
inline constexpr vdk::GuestPtr<vdk::be_u32> kDefaultVolumeMaterial{0x82C9BE88};

}  // namespace tavo::render::spatial
