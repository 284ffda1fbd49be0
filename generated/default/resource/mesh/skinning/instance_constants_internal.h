// Helpers the instance constant steps share.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/helper_math.h>

#include "resource/mesh/skinning/instance_constants_records.h"

namespace tavo::resource::mesh {

// The block whose steps' base (kInstanceConstantBase into it) is base.
vdk::GuestPtr<InstanceConstantBlock> BlockOfBase(uint32_t base);
// The inverse of m; a matrix without one (determinant zero) counts as the identity, so that no
// step reads a result that was never written.
vdk::graphics::Matrix4 InverseOrIdentity(const vdk::graphics::Matrix4& m);
// Moves four words from source into the register.
void CopyRegisterWords(vdk::GuestPtr<ConstantRegister> destination, uint32_t source);

}  // namespace tavo::resource::mesh
