// The engine helper routines: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/helpers/mesh_pair_api.h"
#include "engine/helpers/object_contacts_api.h"
#include "engine/helpers/segment_casts_api.h"
#include "engine/objects/objects_records.h"

namespace tavo::engine::scene {
struct SceneNode;  // engine/scene/scene_records.h
}  // namespace tavo::engine::scene

namespace tavo::engine::helpers {

// ---- Vertex light sets -------------------------------------------------------------------------
// Level and vertex indices are the low 16 bits of their argument, sign-extended, and are not
// checked against the counts.

// A new set of level_count empty levels (all from the first engine channel, zero-filled).
inline constexpr vdk::guest::Entry<0x827CC750, uint32_t(int16_t level_count)> kCreateVertexLightSet;
// The level gets vertex_count and a new colour array of that many elements (32000, 32000, 32000,
// 0).
inline constexpr vdk::guest::Entry<0x827CC638,
                                   void(uint32_t set, int16_t level, int16_t vertex_count)>
    kAllocLevelColourArray;
// The level gets a new intensity array of vertex_count default intensities; its count stays.
inline constexpr vdk::guest::Entry<0x827CC6C8,
                                   void(uint32_t set, int16_t level, int16_t vertex_count)>
    kAllocLevelIntensityArray;
// A zero-filled block of count 16-byte elements.
inline constexpr vdk::guest::Entry<0x827CC740, uint32_t(uint32_t count)> kAllocQuadFloatArray;
// Frees every level's arrays, the level array and the set (the caller clears its own pointer).
// Also known as FreeBlendedVariant.
inline constexpr vdk::guest::Entry<0x827CD428, void(uint32_t set)> kFreeVertexLightSet;
inline constexpr vdk::guest::Entry<0x827CD4F8, uint32_t(uint32_t set)> kGetVertexLightLevelCount;
// The level's vertex count.
inline constexpr vdk::guest::Entry<0x827CD500, uint32_t(uint32_t set, int16_t level)>
    kGetTableEntryShort;
inline constexpr vdk::guest::Entry<0x827CD520, uint32_t(uint32_t set, int16_t level)>
    kGetLevelColourArray;
// The level's intensity array.
inline constexpr vdk::guest::Entry<0x827CD540, uint32_t(uint32_t set, int16_t level)>
    kGetTableEntryWord;
inline constexpr vdk::guest::Entry<0x827CD560, uint32_t(uint32_t set)> kGetFirstLevelVertexCount;
// Also known as GetInnerSecondWord and GetTableEntryPointer.
inline constexpr vdk::guest::Entry<0x827CD570, uint32_t(uint32_t set)> kGetFirstLevelColourArray;
// Copies four halfwords into the level's colour element of the vertex; returns the third.
inline constexpr vdk::guest::Entry<0x827CD580, uint16_t(uint32_t set, uint32_t values,
                                                        int16_t level, int16_t vertex)>
    kSetLevelVertexColour;
// A new set whose level `level` blends that level of a and b (weight 0: a's, 1: b's).
inline constexpr vdk::guest::Entry<0x827CD1F0,
                                   uint32_t(uint32_t a, uint32_t b, int16_t level, float weight)>
    kBlendVertexLightSets;

// ---- Vertex colour conversions ----------------------------------------------------------------

// count vertices of four 16-bit channels into four floats each, scaled by the unpack factor.
inline constexpr vdk::guest::Entry<0x827CC7F0,
                                   void(uint32_t buffer, uint32_t colours, uint32_t count)>
    kUnpackVertexColours;
// count vertices of four floats into four 16-bit channels (scaled, saturated).
inline constexpr vdk::guest::Entry<0x827CC8B0,
                                   void(uint32_t colours, uint32_t buffer, uint32_t count)>
    kPackVertexColours;
// One 32-bit colour a vertex from the 16-bit channels, weighted by the intensity's square root.
inline constexpr vdk::guest::Entry<0x827CC9B8, void(uint32_t words, uint32_t colours,
                                                    uint32_t count, uint32_t intensities)>
    kPackVertexColoursArgb;
// Likewise through a square law; intensities 0: unweighted.
inline constexpr vdk::guest::Entry<0x827CCB40, void(uint32_t words, uint32_t colours,
                                                    uint32_t count, uint32_t intensities)>
    kPackVertexColoursGammaArgb;
// Likewise with bright colours scaled by a tone table read backwards from its pointer.
inline constexpr vdk::guest::Entry<0x827CCE98, void(uint32_t words, uint32_t colours,
                                                    uint32_t count, uint32_t tone_table)>
    kToneMapVertexColoursArgb;
// Keeps each vertex's lightness at or below the image's 1.0 and writes its intensity.
inline constexpr vdk::guest::Entry<0x827CE890,
                                   void(uint32_t buffer, uint32_t intensities, int16_t count)>
    kToneLimitVertexColours;

// ---- Input history readers ---------------------------------------------------------------------

// The word +0 (a pad's button mask) of the history entry `back` updates before the newest of the
// device's ring (capacity at +0x10, newest index at +0x12, entries of 12 bytes at the address at
// +0x18). Also known as GetPastButtonMask.
inline constexpr vdk::guest::Entry<0x827CE208, uint32_t(uint32_t history, int16_t back)>
    kGetPadHistoryWord;
// The u16 +4 (a pad's direction bits) of that entry. Also known as GetPastDirectionBits.
inline constexpr vdk::guest::Entry<0x827CE1B0, uint16_t(uint32_t history, int16_t back)>
    kGetPadHistoryShort;
// Counter i of the record (the s32 at +12 + 4i of the block at +8) over its divisor (the s32 at
// +16 + 12i of the block at +4), when the divisor as a float is above the image's 0.0; else
// that 0.0. Also known as GetAxisValue: an input device's axis i over the axis maximum.
inline constexpr vdk::guest::Entry<0x827CE260, float(uint32_t record, uint32_t index)>
    kGetCounterRatio;

// ---- Data modules ------------------------------------------------------------------------------

// Loads name's data and fix-up files into the slot (0 to 249) in the module channel and links
// them; the module's address, or 0 when it could not be loaded (nothing of it stays).
inline constexpr vdk::guest::Entry<0x827CE088, uint32_t(uint32_t name, uint32_t slot)>
    kLoadModuleSlot;
// Puts back what the slot's links changed in other modules and frees the slot's blocks.
inline constexpr vdk::guest::Entry<0x827CE0D8, void(uint32_t slot)> kUnloadModuleSlot;
// Loads name's module into the slot with the block callback (a guest function of a size that
// answers a block); the module's address, or 0. The slot loader's form with the engine's blocks.
inline constexpr vdk::guest::Entry<0x827CDA58,
                                   uint32_t(uint32_t name, uint32_t slot, uint32_t alloc)>
    kLoadDataModule;
// Unloads the slot with the block callback (a guest function taking a block).
inline constexpr vdk::guest::Entry<0x827CDF90, void(uint32_t slot, uint32_t free)>
    kUnloadDataModule;
// 1 with the slot and the offset in it of the first loaded module that holds the address; else 0
// and nothing written.
inline constexpr vdk::guest::Entry<0x827CE118, uint32_t(uint32_t address,
                                                        vdk::GuestPtr<vdk::be_u32> slot,
                                                        vdk::GuestPtr<vdk::be_u32> offset)>
    kFindModuleByAddress;
// The slot's base + offset (an empty slot is an engine assertion).
inline constexpr vdk::guest::Entry<0x827CE188, uint32_t(uint32_t slot, uint32_t offset)>
    kGetModuleAddress;
inline constexpr vdk::guest::Entry<0x827CD988, uint32_t()> kGetModuleChecksum;

// FindModuleByAddress for callers on the host side, with the module's end.
struct LoadedBlock {
  bool found;
  uint32_t slot;
  uint32_t offset;
  uint32_t end;
};
LoadedBlock FindLoadedBlock(uint32_t address);

// ---- Block slots of whole data files ------------------------------------------------------------

// Loads the whole file at path (a guest path) under the load lock into one block and records it
// in the slot (kModuleBaseTable, kModuleEndTable); the block's address, or 0 when the slot is past
// the table, the file is missing or cannot be read, or the slot has a fixed place (the level
// data's placement table) and the file does not fit it or the place is taken. A slot's block
// from before is released first, once the file has opened.
uint32_t LoadFileToBlockSlot(uint32_t path, uint32_t slot);
// The length of a file open for unbuffered reading (its position kept), negative when it cannot
// be had.
int32_t FileLength(int32_t handle);
// Puts back what the slot's undo log changed in other blocks, frees the slot's block and log,
// and clears the slot; an empty slot or one past the table changes nothing.
void ReleaseBlockSlot(uint32_t slot);

// ---- Animation sets ----------------------------------------------------------------------------

// Loads the little-endian animation set image at source into the current element table; its
// header's element index, or -1 with the failing section's code in *error (nothing stays taken).
inline constexpr vdk::guest::Entry<0x827CBFA0,
                                   int32_t(uint32_t source, vdk::GuestPtr<vdk::be_u32> error)>
    kLoadAnimationSet;
inline constexpr vdk::guest::Entry<0x827CB130, void(uint32_t address)> kSwapHalfwordInPlace;
inline constexpr vdk::guest::Entry<0x827CB108, void(uint32_t address)> kSwapWordInPlace;

// ---- Heap statistics ---------------------------------------------------------------------------

// Prints one line per pool of the heap (its extent and free bytes, or that it is unused) through
// the engine's debug output; the heap is not changed.
void DumpHeapStats(uint8_t heap, uint32_t pool_records, uint8_t pool_count);

// ---- Descriptor counters, script flag words, animation pause ---------------------------------

using ObjectPtr = vdk::GuestPtr<objects::GameObject>;
using NodePtr = vdk::GuestPtr<scene::SceneNode>;

// The descriptor's limited counter: value (+0x1D), maximum (+0x1E), the cap of the maximum
// (+0x1F) and the value's snapshot (+0x34). Sums and differences are taken on the bytes widened
// to 32 bits: a sum is limited before it could wrap, a difference of 0 or below stores 0.
inline constexpr vdk::guest::Entry<0x827CC100, uint8_t(ObjectPtr object)> kGetCounterValue;
// Also known as SetCounterResetValue.
inline constexpr vdk::guest::Entry<0x827CC110, void(ObjectPtr object, uint8_t value)>
    kSetCounterSnapshot;
// Also known as SetCounterValue.
inline constexpr vdk::guest::Entry<0x827CC120, void(ObjectPtr object, uint8_t value)>
    kSetObjectCounterValue;
inline constexpr vdk::guest::Entry<0x827CC130, void(ObjectPtr object)> kFillCounter;
inline constexpr vdk::guest::Entry<0x827CC140, void(ObjectPtr object, uint8_t value)>
    kAddToLimitedCounter;
inline constexpr vdk::guest::Entry<0x827CC180, uint8_t(ObjectPtr object, uint8_t value)>
    kSubtractFromCounter;
inline constexpr vdk::guest::Entry<0x827CC1C8, uint8_t(ObjectPtr object)> kGetCounterMaximum;
// Also known as SetCounterMaximum.
inline constexpr vdk::guest::Entry<0x827CC1D8, void(ObjectPtr object, uint8_t value)>
    kSetObjectCounterMaximum;
// Also known as RaiseCounterMaximumToCeiling.
inline constexpr vdk::guest::Entry<0x827CC1E8, void(ObjectPtr object)> kRaiseMaximumToCap;
inline constexpr vdk::guest::Entry<0x827CC1F8, void(ObjectPtr object, uint8_t value)>
    kAddToCounterMaximum;
// Lowers the maximum, then limits the value to it; the new maximum. Also known as
// SubtractFromCounterMaximum.
inline constexpr vdk::guest::Entry<0x827CC238, uint8_t(ObjectPtr object, uint8_t value)>
    kLowerCounterMaximum;
// The descriptor's script flag word (+0x18). Also known as SetRecordWord24, GetObjectFlagSet.
inline constexpr vdk::guest::Entry<0x827CC370, void(ObjectPtr object, uint32_t flags)>
    kSetScriptFlags;
inline constexpr vdk::guest::Entry<0x827CC380, uint32_t(ObjectPtr object)> kGetScriptFlags;
inline constexpr vdk::guest::Entry<0x827CC390, void(ObjectPtr object, uint32_t mask)>
    kSetScriptFlagBits;
inline constexpr vdk::guest::Entry<0x827CC3A8, void(ObjectPtr object, uint32_t mask)>
    kClearScriptFlagBits;
// Operation 0 or 2 sets the value's bits, 1 or 3 stores the value, 4 clears its bits, 5 stores
// 0; others change nothing. Also known as ApplyRecordWord24.
inline constexpr vdk::guest::Entry<0x827CC3C0,
                                   void(ObjectPtr object, uint32_t value, uint32_t operation)>
    kApplyScriptFlagOp;
// Rate 0 for a running animation. Also known as PauseObjectAnimation.
inline constexpr vdk::guest::Entry<0x827CC2A0, void(NodePtr node)> kPauseNodeAnimation;
// A paused animation gets its state's rate back and moves to the frame after its position. Also
// known as AdvanceObjectAnimation.
inline constexpr vdk::guest::Entry<0x827CC2C0, void(NodePtr node)> kResumeNodeAnimation;

// ---- Vertex colour owners

// The second word of the record the owner's second word designates: for a scatter mesh's colour
// owner its array of signed 16-bit red, green, blue, alpha per vertex. No checks.
uint32_t GetVertexColourArray(uint32_t owner);

// ---- Entries the script built-ins call

// Also RefreshSceneTree.
inline constexpr vdk::guest::Entry<0x827CEDD8, void(uint32_t node, uint32_t flag)>
    kRelightSceneTree;

// ---- Device call wrappers and stencil pass presets

// Calls the setter in the device's render-state table (the word at device + 0x40 + code) with
// (device, value) and returns its result; the second form returns 0.
inline constexpr vdk::guest::Entry<0x827CD5D0, uint32_t(uint32_t device, uint32_t code,
                                                        uint32_t value)>
    kDeviceSetRenderState;
inline constexpr vdk::guest::Entry<0x827CD610, uint32_t(uint32_t device, uint32_t code,
                                                        uint32_t value)>
    kDeviceSetRenderStateOk;
// The device clear with a final flag word 0; returns 0.
inline constexpr vdk::guest::Entry<0x827CD5E8,
                                   uint32_t(uint32_t device, uint32_t count, uint32_t rects,
                                            uint32_t flags, uint32_t colour, float depth,
                                            uint32_t stencil)>
    kDeviceClear;
// The stencil of the whole target cleared to 0.
inline constexpr vdk::guest::Entry<0x827CD648, void()> kClearStencilBuffer;
// The stencil pass presets: a write pass (depth writes off, colour unchanged, the stencil always
// passing with the first write operation, culling the counter-clockwise winding), its switch to
// the second write operation and the clockwise winding, its end (stencil off, depth writes on),
// and a test pass.
inline constexpr vdk::guest::Entry<0x827CD678, void()> kEndStencilWritePass;
inline constexpr vdk::guest::Entry<0x827CD6C8, void()> kBeginStencilWritePass;
inline constexpr vdk::guest::Entry<0x827CD7A8, void()> kSwitchStencilWriteOp;
inline constexpr vdk::guest::Entry<0x827CD810, void()> kBeginStencilTestPass;

}  // namespace tavo::engine::helpers
