// The render allocation list and the texture names: what the renderer core calls directly to
// record the textures it makes, free them by channel and find a loaded texture again by name.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "render/resources/resources_records.h"

namespace tavo::render::resources {

// ---- The render allocation list ----------------------------------------------------------------

// Appends the record under CurrentRenderChannel at the fill index and moves the index to the next
// free entry (searching on to the last entry, then again from the first); with no free entry left
// every further append overwrites the last entry.
void TrackRenderAllocation(uint32_t record);
// Frees every entry whose channel word is the channel's low byte (the fill index stays).
void FreeChannelAllocations(uint32_t channel);
// The sizes a snapshot of the listed textures takes, counted over the live entries' records: their
// first levels' pixels at 32 bits each (CountSnapshotSize), or every mip level's
// (CountSnapshotSizeB). A total past 32 bits gives 0xFFFFFFFF, which no allocation meets.
uint32_t CountSnapshotSize();
uint32_t CountSnapshotSizeB();

// ---- Texture names -----------------------------------------------------------------------------

// The descriptor of a name: the text after the first occurrence of the game's data path and the
// separator after it (the whole name when the path does not occur), lower-cased, every '/' made
// '\'. Writes at most capacity bytes, terminator included (the text is cut to fit).
void BuildTextureDescriptor(uint32_t out, uint32_t name, uint32_t capacity = kTextureNameBytes);
// 1 when the name's extension is one of the three texture extensions, with its type bit added to
// *flags; 0 otherwise. A name of the alias extension is rewritten in place to the DDS extension.
uint32_t GetTextureFileType(uint32_t name, vdk::GuestPtr<vdk::be_u32> flags);
// The first record of the allocation list (in index order, free entries and the channel of memory
// phase 2 skipped) whose name is the descriptor, or the descriptor with its alias and DDS
// extensions exchanged; 0 when none.
uint32_t FindLoadedTexture(uint32_t descriptor);

}  // namespace tavo::render::resources
