// Records and globals of the effect kinds, instances and object heap: the effect heap (its region,
// block registry, free-range list, counts and next handle), the effect instance table and the kind
// table, the cosine table, the drawing pass's globals, the record-copy list, and the element
// records the kinds keep in heap arrays (the renderer reads some of them).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/dispatch/dispatch_records.h"
#include "effects/particles/particles_records.h"
#include "engine/transform/transform_records.h"
#include "render/geometry/sprites/sprite_batch_records.h"

namespace tavo::effects::classes {

using Vector3 = engine::transform::Vector3;
using Vector4 = engine::transform::Vector4;

// ---- The effect heap ---------------------------------------------------------------------------

// A 32-bit name of one heap object; 0 names none. Handles are issued from 1 upward after a reset.
using EffectHandle = uint32_t;
inline constexpr EffectHandle kNoEffectHandle = 0;

// The 1 MiB region the heap places its blocks in. A block is a 16-byte header followed by the
// object's data; block sizes and block positions (from the region start) are multiples of 16.
inline constexpr uint32_t kEffectHeapStart = 0x828A3E18;
inline constexpr uint32_t kEffectHeapSize = 0x100000;
inline constexpr uint32_t kEffectHeapEnd = kEffectHeapStart + kEffectHeapSize;  // first byte after
inline constexpr uint32_t kEffectBlockAlign = 16;
// The largest data size the heap accepts; anything above is refused before rounding.
inline constexpr uint32_t kEffectObjectMaxSize = kEffectHeapSize - 16;  // 0xFFFF0

// A block's header. The registry, not the header, is what the heap reads; the header moves with
// the block when the heap compacts.
struct EffectBlockHeader {
  vdk::be_u32 handle;  // +0
  vdk::be_u32 size;    // +4 block size in bytes, header included
  vdk::be_u32 zero[2];  // +8 zero
};
VDK_RECORD_SIZE(EffectBlockHeader, 16);
VDK_RECORD_OFFSET(EffectBlockHeader, size, 4);
VDK_RECORD_OFFSET(EffectBlockHeader, zero, 8);
inline constexpr uint32_t kEffectBlockHeaderSize = sizeof(EffectBlockHeader);

// One registered object. Entries 0 .. count-1 are in use, oldest first; the host's combo hook
// reads handle (+0) and block (+8) at this stride, so the layout is fixed.
struct EffectBlockEntry {
  vdk::be_u32 handle;  // +0
  vdk::be_u32 size;    // +4 block size in bytes, header included
  vdk::be_u32 block;   // +8 guest address of the block's header
  vdk::be_u32 placed;  // +12 compaction's placement mark: 0 not yet placed, 1 placed
};
VDK_RECORD_SIZE(EffectBlockEntry, 16);
VDK_RECORD_OFFSET(EffectBlockEntry, size, 4);
VDK_RECORD_OFFSET(EffectBlockEntry, block, 8);
VDK_RECORD_OFFSET(EffectBlockEntry, placed, 12);

// One free range of the heap, [start, end). Unsorted; an entry may have size 0.
struct EffectFreeRange {
  vdk::be_u32 start;  // +0
  vdk::be_u32 end;    // +4 first byte after the range
  vdk::be_u32 size;   // +8 end - start
};
VDK_RECORD_SIZE(EffectFreeRange, 12);
VDK_RECORD_OFFSET(EffectFreeRange, end, 4);
VDK_RECORD_OFFSET(EffectFreeRange, size, 8);

inline constexpr uint32_t kEffectBlockCapacity = 5000;
inline constexpr uint32_t kEffectFreeRangeCapacity = 1000;

// The four areas lie back to back: free list, registry, region, registry count.
inline constexpr uint32_t kEffectFreeRangesAddress = 0x8288D6B8;
inline constexpr vdk::GuestPtr<EffectFreeRange> kEffectFreeRanges{kEffectFreeRangesAddress};
inline constexpr uint32_t kEffectBlockEntriesAddress = 0x82890598;
inline constexpr vdk::GuestPtr<EffectBlockEntry> kEffectBlockEntries{kEffectBlockEntriesAddress};
static_assert(kEffectFreeRangesAddress + kEffectFreeRangeCapacity * sizeof(EffectFreeRange) ==
              kEffectBlockEntriesAddress);
static_assert(kEffectBlockEntriesAddress + kEffectBlockCapacity * sizeof(EffectBlockEntry) ==
              kEffectHeapStart);
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectBlockCount{kEffectHeapEnd};  // 0x829A3E18
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectFreeRangeCount{0x82837EE4};
// The handle the next allocation returns: 1 after a reset.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectNextHandle{0x82837EE0};

// ---- Effect kinds --------------------------------------------------------------------------------

// The seven routines of one effect kind (guest code addresses, 0 = none). Setup, Draw and Update1
// must be present for the kind to be created.
struct EffectKindEntry {
  vdk::be_u32 setup;       // +0x00
  vdk::be_u32 begin_draw;  // +0x04 r3 = the pass's view transform
  vdk::be_u32 draw;        // +0x08 r3 = the instance
  vdk::be_u32 end_draw;    // +0x0C r3 = the pass's view transform
  vdk::be_u32 update1;     // +0x10 r3 = the instance
  vdk::be_u32 update2;     // +0x14
  vdk::be_u32 update3;     // +0x18
};
VDK_RECORD_SIZE(EffectKindEntry, 28);
VDK_RECORD_OFFSET(EffectKindEntry, begin_draw, 0x04);
VDK_RECORD_OFFSET(EffectKindEntry, draw, 0x08);
VDK_RECORD_OFFSET(EffectKindEntry, end_draw, 0x0C);
VDK_RECORD_OFFSET(EffectKindEntry, update1, 0x10);
VDK_RECORD_OFFSET(EffectKindEntry, update2, 0x14);
VDK_RECORD_OFFSET(EffectKindEntry, update3, 0x18);

inline constexpr uint32_t kEffectKindCount = 50;
inline constexpr uint32_t kEffectKindTableAddress = 0x82C183C0;
inline constexpr vdk::GuestPtr<EffectKindEntry> kEffectKindTable{kEffectKindTableAddress};
inline constexpr uint32_t kEffectKindTableBytes = kEffectKindCount * sizeof(EffectKindEntry);
static_assert(kEffectKindTableBytes == 0x578);

// 0 until the first effect request, then 1 (the dispatcher runs the kinds' registration once).
inline constexpr auto kEffectKindsStarted = particles::kSpawnEffectStarted;

// ---- Effect instances ----------------------------------------------------------------------------

// Bit 0 of an instance's flags: remove it at the next update pass.
inline constexpr uint32_t kEffectInstanceRemove = 1;

// One running effect. Fields not named below are zero at creation and belong to the kind; a kind
// that names them does so in a view record of its own topic records header.
struct EffectInstance {
  vdk::be_u32 flags;           // +0x00 bit 0: remove at the next update pass; never cleared
  vdk::be_u32 kind;            // +0x04 index into the kind table
  vdk::be_u32 tag;             // +0x08 0 at creation; callers set it (tagged kill)
  vdk::be_u32 material;        // +0x0C Material pointer: the draw pass's batch key
  vdk::be_u32 word9;           // +0x10 the creation call's ninth argument
  vdk::be_u32 draw;            // +0x14 Draw routine, copied from the kind entry
  vdk::be_u32 update1;         // +0x18 copied from the kind entry
  vdk::be_u32 update2;         // +0x1C copied from the kind entry (0: none)
  vdk::be_u32 update3;         // +0x20 copied from the kind entry (0: none)
  vdk::be_u32 word14;          // +0x24 the creation call's fourteenth argument
  vdk::be_s32 creation_time;   // +0x28 the effect clock at creation, truncated
  vdk::be_u32 drawn;           // +0x2C drawn in the current draw pass (0/1)
  vdk::be_f32 particle_factor;  // +0x30 published as the particle spawn factor while it draws
  vdk::be_u32 unused_34;        // +0x34
  Vector4 position;             // +0x38 four floats from the creation call
  Vector4 direction;            // +0x48 four floats from the creation call
  vdk::be_f32 alpha;            // +0x58 the alpha ceiling (sprite alpha)
  vdk::be_f32 fade_rate;        // +0x5C
  vdk::be_f32 width;            // +0x60 kind use
  vdk::be_f32 height;           // +0x64 kind use
  vdk::be_f32 shrink_rate;      // +0x68 kind use
  vdk::be_f32 value_6c;         // +0x6C kind use (the floor level of the fountains)
  vdk::be_u32 object;           // +0x70 EffectHandle of the heap object; freed on removal
  vdk::be_u32 element_count;    // +0x74 elements in the heap object
  vdk::be_u32 kind_words[6];    // +0x78 the kind's own words
  vdk::be_f32 setup_float1;     // +0x90 kinds 16 to 18: the Setup's first float
  vdk::be_f32 setup_float2;     // +0x94 kinds 17 and 18: the Setup's second float
  vdk::be_u32 kind_words2[14];  // +0x98 the kind's own words, up to +0xCF
};
VDK_RECORD_SIZE(EffectInstance, 208);
VDK_RECORD_OFFSET(EffectInstance, kind, 0x04);
VDK_RECORD_OFFSET(EffectInstance, tag, 0x08);
VDK_RECORD_OFFSET(EffectInstance, material, 0x0C);
VDK_RECORD_OFFSET(EffectInstance, word9, 0x10);
VDK_RECORD_OFFSET(EffectInstance, draw, 0x14);
VDK_RECORD_OFFSET(EffectInstance, update1, 0x18);
VDK_RECORD_OFFSET(EffectInstance, update2, 0x1C);
VDK_RECORD_OFFSET(EffectInstance, update3, 0x20);
VDK_RECORD_OFFSET(EffectInstance, word14, 0x24);
VDK_RECORD_OFFSET(EffectInstance, creation_time, 0x28);
VDK_RECORD_OFFSET(EffectInstance, drawn, 0x2C);
VDK_RECORD_OFFSET(EffectInstance, particle_factor, 0x30);
VDK_RECORD_OFFSET(EffectInstance, position, 0x38);
VDK_RECORD_OFFSET(EffectInstance, direction, 0x48);
VDK_RECORD_OFFSET(EffectInstance, alpha, 0x58);
VDK_RECORD_OFFSET(EffectInstance, fade_rate, 0x5C);
VDK_RECORD_OFFSET(EffectInstance, width, 0x60);
VDK_RECORD_OFFSET(EffectInstance, height, 0x64);
VDK_RECORD_OFFSET(EffectInstance, shrink_rate, 0x68);
VDK_RECORD_OFFSET(EffectInstance, value_6c, 0x6C);
VDK_RECORD_OFFSET(EffectInstance, object, 0x70);
VDK_RECORD_OFFSET(EffectInstance, element_count, 0x74);
VDK_RECORD_OFFSET(EffectInstance, kind_words, 0x78);
VDK_RECORD_OFFSET(EffectInstance, setup_float1, 0x90);
VDK_RECORD_OFFSET(EffectInstance, setup_float2, 0x94);
VDK_RECORD_OFFSET(EffectInstance, kind_words2, 0x98);

inline constexpr uint32_t kEffectInstanceCapacity = 300;
inline constexpr uint32_t kEffectInstanceTableAddress = 0x82C08FC0;
inline constexpr vdk::GuestPtr<EffectInstance> kEffectInstanceTable{kEffectInstanceTableAddress};
// Live records: 0 .. count-1, packed in creation order.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectInstanceCount{0x8288D6B0};

// ---- The cosine table and the drawing pass -------------------------------------------------------

inline constexpr uint32_t kCosineTableLength = 512;
inline constexpr uint32_t kCosineTableAddress = 0x82C18940;
inline constexpr vdk::GuestPtr<vdk::be_f32> kCosineTable{kCosineTableAddress};

// The view transform pointer of the running drawing pass (kept after the pass).
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentEffectView{0x82C08FA0};
// One byte per kind: 1 = drawn in the current pass.
inline constexpr uint32_t kEffectKindDrawnFlagsAddress = 0x82C19140;
inline constexpr vdk::GuestPtr<vdk::be_u8> kEffectKindDrawnFlags{kEffectKindDrawnFlagsAddress};
// The particle spawn factor the effects core owns; the drawing pass publishes each instance's
// +0x30 there while the instance draws.
inline constexpr auto kParticleSpawnFactor = particles::kParticleAnimSpeed;

// ---- Record copies -------------------------------------------------------------------------------

inline constexpr uint32_t kEffectRecordCopyCapacity = 10;
inline constexpr uint32_t kEffectRecordCopySize = 6072;  // 0x17B8
inline constexpr uint32_t kEffectRecordCopyHandlesAddress = 0x82C19180;
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectRecordCopyHandles{
    kEffectRecordCopyHandlesAddress};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectRecordCopyCount{0x8288D6B4};

// ---- Element records of the heap arrays ----------------------------------------------------------

// A fountain particle (kinds 2 and 19): the renderer's 48-byte particle record, which its particle
// quad routines read (+0 position, +16 velocity, +32 alpha on the 0..255 scale, +36 flags: bit 0
// skipped by the update, drawn only when the whole word is 0).
using EffectParticle = render::geometry::EffectParticle;

// A spark of a spark burst (kinds 4, 5; kinds 6 and 9 use the 64-byte layout too).
struct SparkParticle {
  Vector3 position;       // +0 head position
  vdk::be_u32 unused_12;  // +12
  Vector3 velocity;       // +16
  vdk::be_u32 unused_28;  // +28
  vdk::be_f32 alpha;      // +32 0..255 scale
  vdk::be_u32 flags;      // +36 bit 0: dead (skipped by motion and fading)
  vdk::be_u32 unused_40[2];  // +40
  Vector3 tail;           // +48 tail position (written by the motion step)
  vdk::be_u32 unused_60;  // +60
};
VDK_RECORD_SIZE(SparkParticle, 64);
VDK_RECORD_OFFSET(SparkParticle, velocity, 16);
VDK_RECORD_OFFSET(SparkParticle, alpha, 32);
VDK_RECORD_OFFSET(SparkParticle, flags, 36);
VDK_RECORD_OFFSET(SparkParticle, tail, 48);

// Bit 0 of a particle's or spark's flags word: dead or skipped.
inline constexpr uint32_t kEffectElementDead = 1;

// One quad of a shell (kind 15) or shell burst (kind 14; the fields in brackets are that kind's
// meanings).
struct ShellQuad {
  Vector3 reference;      // +0x00 reference point [kind 14: the quad's centre, moved each update]
  Vector3 corners[4];     // +0x0C c0, c1, c2, c3
  vdk::be_f32 random[3];  // +0x3C three random values [kind 14: spin rates about x, y, z]
  Vector3 velocity;       // +0x48 kind 14: velocity (kind 15 leaves it zero)
  vdk::be_f32 u0;         // +0x54 texture rectangle
  vdk::be_f32 v0;         // +0x58
  vdk::be_f32 u1;         // +0x5C
  vdk::be_f32 v1;         // +0x60
  vdk::be_f32 alpha;      // +0x64 alive while above the image's zero constant
  vdk::be_f32 fade_rate;  // +0x68 alpha lost per unit of frame time
  vdk::be_u32 drawn;      // +0x6C 0 at creation; the draw sets it to 1
  vdk::be_f32 rate;       // +0x70 turn rate [kind 14: fall factor]
};
VDK_RECORD_SIZE(ShellQuad, 116);
VDK_RECORD_OFFSET(ShellQuad, corners, 0x0C);
VDK_RECORD_OFFSET(ShellQuad, random, 0x3C);
VDK_RECORD_OFFSET(ShellQuad, velocity, 0x48);
VDK_RECORD_OFFSET(ShellQuad, u0, 0x54);
VDK_RECORD_OFFSET(ShellQuad, v1, 0x60);
VDK_RECORD_OFFSET(ShellQuad, alpha, 0x64);
VDK_RECORD_OFFSET(ShellQuad, fade_rate, 0x68);
VDK_RECORD_OFFSET(ShellQuad, drawn, 0x6C);
VDK_RECORD_OFFSET(ShellQuad, rate, 0x70);

// One flat quad of the flutter fountain (kind 7).
struct FlutterQuad {
  Vector3 position;         // +0x00 drawn position
  vdk::be_u32 unused_0c;    // +0x0C
  Vector3 velocity;         // +0x10 only z changes after set-up
  vdk::be_u32 unused_1c;    // +0x1C
  Vector3 path_centre;      // +0x20 the position the quad sways around
  vdk::be_u32 unused_2c;    // +0x2C
  Vector4 rest_axis_a;      // +0x30 w never written by the kind, copied to current_axis_a.w
  Vector4 rest_axis_b;      // +0x40 w likewise
  Vector4 current_axis_a;   // +0x50 the quad's first half-extent for drawing
  Vector4 current_axis_b;   // +0x60 the second half-extent
  vdk::be_f32 sway_radius;  // +0x70
  vdk::be_f32 value_74;     // +0x74 drawn at every (re)spawn; not read
  vdk::be_f32 value_78;     // +0x78 drawn at every (re)spawn; not read
  vdk::be_f32 fall_weight;  // +0x7C scales the downward pull
  vdk::be_f32 alpha;        // +0x80 for the quad routine
  vdk::be_u32 flags;        // +0x84 bit 0: inactive; drawn only when the word is 0
  vdk::be_f32 sway_angle;   // +0x88 radians
  vdk::be_f32 value_8c;     // +0x8C drawn at every (re)spawn; not read
};
VDK_RECORD_SIZE(FlutterQuad, 144);
VDK_RECORD_OFFSET(FlutterQuad, velocity, 0x10);
VDK_RECORD_OFFSET(FlutterQuad, path_centre, 0x20);
VDK_RECORD_OFFSET(FlutterQuad, rest_axis_a, 0x30);
VDK_RECORD_OFFSET(FlutterQuad, rest_axis_b, 0x40);
VDK_RECORD_OFFSET(FlutterQuad, current_axis_a, 0x50);
VDK_RECORD_OFFSET(FlutterQuad, current_axis_b, 0x60);
VDK_RECORD_OFFSET(FlutterQuad, sway_radius, 0x70);
VDK_RECORD_OFFSET(FlutterQuad, fall_weight, 0x7C);
VDK_RECORD_OFFSET(FlutterQuad, alpha, 0x80);
VDK_RECORD_OFFSET(FlutterQuad, flags, 0x84);
VDK_RECORD_OFFSET(FlutterQuad, sway_angle, 0x88);
VDK_RECORD_OFFSET(FlutterQuad, value_8c, 0x8C);
// The renderer's oriented particle routines read the quads as their 144-byte records.
static_assert(sizeof(FlutterQuad) == sizeof(render::geometry::OrientedEffectParticle));
static_assert(offsetof(FlutterQuad, current_axis_a) ==
              offsetof(render::geometry::OrientedEffectParticle, axis_a));
static_assert(offsetof(FlutterQuad, current_axis_b) ==
              offsetof(render::geometry::OrientedEffectParticle, axis_b));
static_assert(offsetof(FlutterQuad, alpha) ==
              offsetof(render::geometry::OrientedEffectParticle, alpha));
static_assert(offsetof(FlutterQuad, flags) ==
              offsetof(render::geometry::OrientedEffectParticle, hidden));

}  // namespace tavo::effects::classes
