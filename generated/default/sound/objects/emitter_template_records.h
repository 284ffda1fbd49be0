// SoundEmitterTemplate: the stored object emitters are made from. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/ordered_containers_records.h"
#include "sound/framework/objects/string_property_object_records.h"

namespace tavo::sound::objects {

// Far distance, near distance and the value beyond the far distance. Emitters copy it.
struct SoundDistanceCurve {
  vdk::be_f32 far_distance;
  vdk::be_f32 near_distance;
  vdk::be_f32 far_value;
};
VDK_RECORD_SIZE(SoundDistanceCurve, 12);
VDK_RECORD_OFFSET(SoundDistanceCurve, near_distance, 4);
VDK_RECORD_OFFSET(SoundDistanceCurve, far_value, 8);

// The emitter template (76 bytes). `children` is a set of SoundIdRef handles (20-byte nodes,
// ordered by the handle word unsigned, each holding one reference); `named_values` maps a
// SoundString name to the address of a typed value object the map owns (24-byte nodes).
// also: KeyedSetsObject
struct SoundEmitterTemplate {
  framework::StringPropertyObject named;  // id +4, registered byte +12, version +16, name +20
  vdk::be_u8 is_3d;                       // 1 at construction; emitters copy it
  vdk::Pad<3> unused_25;
  framework::SoundOrderedContainer children;
  framework::SoundOrderedContainer named_values;
  SoundDistanceCurve curve;
  vdk::be_u32 parameter_registry;  // the sound parameter registry, stored at construction
};
VDK_RECORD_SIZE(SoundEmitterTemplate, 76);
VDK_RECORD_OFFSET(SoundEmitterTemplate, is_3d, 24);
VDK_RECORD_OFFSET(SoundEmitterTemplate, children, 28);
VDK_RECORD_OFFSET(SoundEmitterTemplate, named_values, 44);
VDK_RECORD_OFFSET(SoundEmitterTemplate, curve, 60);
VDK_RECORD_OFFSET(SoundEmitterTemplate, parameter_registry, 72);

inline constexpr uint32_t kSoundEmitterTemplateTable = 0x8200C918;
// The class's version (its record is framework::kSoundEmitterTemplateClassEntry).
inline constexpr uint32_t kSoundEmitterTemplateVersion = 2;
// Node sizes of the two trees.
inline constexpr uint32_t kEmitterChildNodeSize = 20;
inline constexpr uint32_t kEmitterNamedValueNodeSize = 24;

// The distance curve every new template copies, filled by a start-up initialiser.
inline constexpr vdk::GuestPtr<SoundDistanceCurve> kDefaultDistanceCurve{0x82887C50};

// The emitter the template makes: 252 bytes, its route set at +172.
inline constexpr uint32_t kSoundEmitterSize = 252;
inline constexpr uint32_t kSoundEmitterRouteSetOffset = 172;

}  // namespace tavo::sound::objects
