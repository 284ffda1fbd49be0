// The homing swarm's element (kind 8) and the point every swarm steers toward.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::effects::classes {

// One element of a swarm's heap array (element i at data + 80 * i).
struct HomingSwarmElement {
  engine::transform::Vector3 position;   // +0x00
  vdk::Pad<4> unused_0c;                 // +0x0C
  engine::transform::Vector3 heading;    // +0x10 unit length after every update
  vdk::Pad<4> unused_1c;                 // +0x1C
  vdk::be_f32 z_offset;                  // +0x20 z jitter offset
  vdk::be_u32 flags;                     // +0x24 bit 0: inactive; drawn only when 0
  vdk::be_s32 x_offset;                  // +0x28 x jitter offset (an integer)
  vdk::be_s32 y_offset;                  // +0x2C y jitter offset (an integer)
  engine::transform::Vector3 to_target;  // +0x30 unit direction toward the target before the move
  vdk::Pad<4> unused_3c;                 // +0x3C
  vdk::be_f32 speed;                     // +0x40
  vdk::Pad<12> unused_44;                // +0x44
};
VDK_RECORD_SIZE(HomingSwarmElement, 80);
VDK_RECORD_OFFSET(HomingSwarmElement, heading, 0x10);
VDK_RECORD_OFFSET(HomingSwarmElement, z_offset, 0x20);
VDK_RECORD_OFFSET(HomingSwarmElement, flags, 0x24);
VDK_RECORD_OFFSET(HomingSwarmElement, x_offset, 0x28);
VDK_RECORD_OFFSET(HomingSwarmElement, y_offset, 0x2C);
VDK_RECORD_OFFSET(HomingSwarmElement, to_target, 0x30);
VDK_RECORD_OFFSET(HomingSwarmElement, speed, 0x40);

// The point all kind-8 elements steer toward (x, y, z; w copied, not read). Only the swarm's
// set-up writes it, also when it refuses the request, so a repeated request retargets the swarm.
inline constexpr vdk::GuestPtr<engine::transform::Vector4> kSwarmTarget{0x82C183A0};

}  // namespace tavo::effects::classes
