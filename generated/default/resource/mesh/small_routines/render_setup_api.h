// Device set-up entries: sampler settings kept as {state, value, sampler} entries and moved
// between them and the device (with a fixed default table), and the re-application of the
// current render set-up for the named render parameters.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::resource::mesh {

// ---- Sampler-state entries

// State 0 marks an empty entry. A state is the byte offset of its setter and getter in the
// device's sampler-state tables; an entry whose state is no such offset (not a multiple of 4, or
// past the tables) is left alone like an empty one: nothing is called through a word that is no
// table entry.
struct SamplerStateEntry {
  vdk::be_u32 state;
  vdk::be_u32 value;
  vdk::be_u32 sampler;
};
VDK_RECORD_SIZE(SamplerStateEntry, 12);

// The default table's guard (bit 0: built) and the address of its entries, taken from the C
// runtime's allocator when it is first built (0 until then) and kept for the run.
inline constexpr uint32_t kDefaultSamplerEntries = 24;
struct SamplerTableWords {
  vdk::be_u32 guard;
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(SamplerTableWords, 8);
static_assert(sizeof(SamplerTableWords) <= placed::kSamplerTableWords.size);
inline constexpr vdk::GuestPtr<SamplerTableWords> kSamplerTable{placed::kSamplerTableWords.first};

// The entry's value given to the device's setter of its state on its sampler.
void ApplySamplerEntry(vdk::GuestPtr<SamplerStateEntry> entry);
// The device's value of the entry's state on its sampler read into the entry's value.
void ReadSamplerEntry(vdk::GuestPtr<SamplerStateEntry> entry);
// Builds the 24-entry default table once and applies its entries in order (nothing when its block
// could not be had).
void ApplyDefaultSamplerTable();

// ---- The current render set-up

// Applies the device set-up of the render object the split pass draws into (the renderer's
// shadow map, kept in the frame surface globals): the depth-only pass begun on it. Also called
// BeginSplitRendering; the set-up it applies is BeginShadowDepthPass, and it is the same as
// BeginShadowDepthPassOnInstance (mesh_api.h).
void ApplyCurrentRenderSetup();

}  // namespace tavo::resource::mesh
