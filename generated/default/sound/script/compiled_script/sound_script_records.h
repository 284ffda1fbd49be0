// SoundScript: the compiled sound script a bank carries, which makes the script instances. Guest
// records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "sound/framework/objects/sound_object_records.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/script/compiled_script/script_header_records.h"

namespace tavo::sound::script {

// The script object. The data block, child offsets and sound ids come from kSoundAlloc and
// belong to it.
struct SoundScript {
  framework::SoundObject base;  // owner: the bank object that read it
  vdk::be_u32 version;
  framework::SoundString name;
  SoundScriptHeader header;
  vdk::be_u32 flags;  // bits 0 to 2: the instances' lifetime mode
  vdk::be_u32 data;   // the loaded data block, 0 while none is loaded
  vdk::be_u32 data_size;
  vdk::be_u8 loaded;
  vdk::Pad<3> unused_277;
  vdk::be_u32 child_offsets;   // header.child_offset_count 16-bit offsets, in stored byte order
  vdk::be_u32 sound_id_count;  // 64-bit sound ids the script refers to
  vdk::be_u32 sound_ids;
  vdk::be_u32 instance_registry;  // told of every new instance (its slot 2), 0 for none
};
VDK_RECORD_OFFSET(SoundScript, version, 12);
VDK_RECORD_OFFSET(SoundScript, name, 16);
VDK_RECORD_OFFSET(SoundScript, header, 20);
VDK_RECORD_OFFSET(SoundScript, flags, 264);
VDK_RECORD_OFFSET(SoundScript, data, 268);
VDK_RECORD_OFFSET(SoundScript, data_size, 272);
VDK_RECORD_OFFSET(SoundScript, loaded, 276);
VDK_RECORD_OFFSET(SoundScript, child_offsets, 280);
VDK_RECORD_OFFSET(SoundScript, sound_ids, 288);
VDK_RECORD_OFFSET(SoundScript, instance_registry, 292);
VDK_RECORD_SIZE(SoundScript, 296);

// The lifetime mode of a script's instances (bits 0 to 2 of the flags word).
enum ScriptLifetimeMode : uint32_t {
  kLifetimeByScript = 0,
  kLifetimeAlways = 1,
  kLifetimeWhileChildren = 2,
  kLifetimeUntilDone = 3,
  kLifetimeNever = 4,
};

// Bounds the reader puts on what a stream may ask for.
inline constexpr uint32_t kMaxScriptDataSize = 16u << 20;
inline constexpr uint32_t kMaxScriptSoundIds = 1u << 16;
inline constexpr uint32_t kMaxScriptChildOffsets = 1u << 16;

}  // namespace tavo::sound::script
