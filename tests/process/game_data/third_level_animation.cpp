#include "game_data/third_level_animation.h"

#include <array>
#include <bit>

#include "game_data/level_data_set.h"
#include "game_data/third_level_sectors.h"

namespace tavo::test::game_data {

namespace {

// The bank's arrays in element-kind order and their element sizes.
enum Array : size_t {
  kDescs, kVectors, kQuats, kParentPairs, kStateKeys, kFrames, kChannels, kStateIndices,
  kFrameKeys, kKeys, kEvents, kPairs, kExtras, kArrays
};
constexpr std::array<size_t, kArrays> kElementSize = {60, 12, 8, 4, 6, 14, 16, 2, 4, 14, 12, 38, 8};
constexpr size_t kElementRecordBytes = 20;
constexpr size_t kEventDescBytes = 12;
constexpr uint8_t kMarkEvent = 3;
// The first of the mark actions (6 to 13): it sets the component's first placement flag and copies
// the channel's node's world transform into the component's second placement.
constexpr uint32_t kMarkAction = 6;

// Animation component words: the first action, the animation set, the near distance (the view
// slot objects' distance below which the channels are interpolated) and the second placement.
constexpr size_t kAnimationFirstActionWord = 0x00;
constexpr size_t kAnimationSetWord = 0x14;
constexpr size_t kAnimationNearDistance = 0x17C;
constexpr size_t kAnimationMarkPlacement = 0x100;
constexpr size_t kAnimationDrawCategories = 0xF4;
constexpr float kAnimatedNearDistance = 1.0e6f;
constexpr size_t kNodeLocalWord = 32;

constexpr uint16_t kNone = 0xFFFF;
constexpr uint16_t kKeyHolds = 0x0080;  // the last key: no interpolation past it
constexpr int16_t kPackedOne = 32767;   // a packed rotation's 1 (its scale is 1 / 32767)

// The vectors: the rest offset (zero), the unit scale, then each animation's two translations.
constexpr uint16_t kZeroVector = 0;
constexpr uint16_t kUnitScale = 1;
constexpr uint16_t FirstTranslation(uint16_t animation) { return 2 + 2 * animation; }
constexpr uint16_t kVectorCount = 6;

struct Animation {
  const float* from;
  const float* to;
};
constexpr Animation kAnimations[] = {{kSwayFrom, kSwayTo}, {kLiftFrom, kLiftTo}};
constexpr uint16_t kAnimationCount = 2;

// Element counts of each array.
constexpr std::array<uint32_t, kArrays> Counts() {
  std::array<uint32_t, kArrays> n{};
  n[kDescs] = kAnimationCount;
  n[kVectors] = kVectorCount;
  n[kQuats] = 1;
  n[kStateKeys] = 1;
  n[kFrames] = kAnimationCount * kClipFrames;
  n[kChannels] = kAnimationCount;
  n[kStateIndices] = kAnimationCount * kClipFrames;
  n[kFrameKeys] = kAnimationCount * kClipFrames;
  n[kKeys] = 2 * kAnimationCount;
  n[kEvents] = kAnimationCount * kClipFrames;
  return n;
}


// One animation's descriptor: one channel, frames [0, kClipFrames), its runs.
void AppendDesc(Bytes& b, uint16_t a) {
  const size_t at = b.size();
  b.Fill(kElementSize[kDescs], 0);
  Bytes d;
  d.U16(kClipFrameRate);      // +0
  d.U16(kVectorCount);        // +2 (the bank's vectors are shared)
  d.U16(1);                   // +4 packed rotations
  d.U16(0);                   // +6 parent pairs
  d.U16(1);                   // +8 state keys
  d.U16(kClipFrames);         // +10 state indices per channel
  d.U16(0);                   // +12 frame extras
  d.U16(1);                   // +14 channels
  d.U16(kClipFrames);         // +16 frames
  d.Fill(6, 0);               // +18 .. +23
  d.U16(kClipFrames);         // +24 events: one a frame
  d.U16(0);                   // +26
  d.U16(0);                   // +28 frame base
  d.U16(kClipFrames);         // +30 frame end
  d.Fill(8, 0);               // +32 .. +39
  d.U16(0);                   // +40 clip pairs
  d.U16(0);                   // +42 first vector
  d.U16(0);                   // +44 first packed rotation
  d.U16(0);                   // +46 first parent pair
  d.U16(0);                   // +48 first state key
  d.U16(0);                   // +50 first frame extra
  d.U16(static_cast<uint16_t>(a * kClipFrames));  // +52 first frame record
  d.U16(a);                   // +54 first channel
  d.U16(static_cast<uint16_t>(a * kClipFrames));  // +56 first event
  d.U16(0);                   // +58 first clip pair
  for (size_t i = 0; i < d.size(); ++i) b.PatchByte(at + i, d.data()[i]);
}

// The bank file; event_offset: where its clip events begin.
Bytes BuildBank(size_t* event_offset) {
  const std::array<uint32_t, kArrays> counts = Counts();
  Bytes b;
  b.Fill(kSectorFileHeaderBytes, 0);
  // The thirteen elements: in use (word +8) with their counts, all taken (+4).
  for (size_t k = 0; k < kArrays; ++k) {
    b.U32(0).U32(counts[k]).U32(counts[k]).U32(0).U32(0);
  }
  static_assert(kElementRecordBytes == 20);
  const size_t words = b.size();
  size_t used = 0;
  for (size_t k = 0; k < kArrays; ++k) used += counts[k] != 0 ? 1 : 0;
  b.Fill(4 * used, 0);
  const auto at = [](size_t offset) { return kAnimationBankBase + static_cast<uint32_t>(offset); };

  std::array<size_t, kArrays> start{};
  const auto begin = [&](Array k) {
    b.AlignTo(16);
    start[k] = b.size();
  };
  begin(kDescs);
  for (uint16_t a = 0; a < kAnimationCount; ++a) AppendDesc(b, a);
  begin(kVectors);
  b.F32(0).F32(0).F32(0).F32(1).F32(1).F32(1);
  for (const Animation& a : kAnimations) {
    for (int i = 0; i < 3; ++i) b.F32(a.from[i]);
    for (int i = 0; i < 3; ++i) b.F32(a.to[i]);
  }
  begin(kQuats);  // the identity rotation
  b.U16(0), b.U16(0), b.U16(0), b.U16(static_cast<uint16_t>(kPackedOne));
  begin(kStateKeys);  // one key of mode 0 that every frame of each channel names
  b.Fill(kElementSize[kStateKeys], 0);
  begin(kFrames);  // no root motion, parent pairs or extras; frame f's state index offset f
  for (uint16_t a = 0; a < kAnimationCount; ++a) {
    for (uint16_t f = 0; f < kClipFrames; ++f) {
      b.U16(kNone), b.U16(kNone), b.U16(0), b.U16(0), b.U16(0), b.U16(0), b.U16(f);
    }
  }
  begin(kChannels);  // two keys, channel node 0, the zero rest offset, its runs
  for (uint16_t a = 0; a < kAnimationCount; ++a) {
    b.U16(2), b.U16(0), b.U16(kZeroVector), b.U16(static_cast<uint16_t>(a * kClipFrames));
    b.U32(a * kClipFrames).U32(2u * a);
  }
  begin(kStateIndices);
  for (uint32_t i = 0; i < counts[kStateIndices]; ++i) b.U16(0);
  begin(kFrameKeys);  // the first key in force up to the last frame, the second on it
  for (uint16_t a = 0; a < kAnimationCount; ++a) {
    for (uint16_t f = 0; f < kClipFrames; ++f) b.U32(2u * a + (f + 1 < kClipFrames ? 0 : 1));
  }
  begin(kKeys);
  for (uint16_t a = 0; a < kAnimationCount; ++a) {
    for (uint16_t k = 0; k < 2; ++k) {
      b.U16(k == 0 ? 0 : static_cast<uint16_t>(kClipFrames - 1));
      b.U16(k == 0 ? 0 : kKeyHolds);
      b.U16(0), b.U16(0), b.U16(kUnitScale);
      b.U16(static_cast<uint16_t>(FirstTranslation(a) + k));
      b.U16(0);
    }
  }
  // The events: one a frame, each marking the channel's place (kind 3, the first mark action),
  // all with one description just after the array.
  begin(kEvents);
  const size_t events = b.size();
  if (event_offset != nullptr) *event_offset = events;
  for (uint16_t a = 0; a < kAnimationCount; ++a) {
    for (uint16_t f = 0; f < kClipFrames; ++f) {
      b.U32(0);
      b.U16(0), b.U16(f), b.U16(0), b.U16(0);
    }
  }
  b.AlignTo(4);
  const size_t desc = b.size();
  for (uint32_t i = 0; i < counts[kEvents]; ++i)
    b.Patch(events + kElementSize[kEvents] * i, at(desc));
  // Mark action kMarkAction, fired at every pass (no skips, none reloaded), no sound key.
  b.U32(kMarkAction).U8(kMarkEvent).U8(0).U8(0).U8(0).U32(0);
  static_assert(kEventDescBytes == 12);

  size_t w = words;
  for (size_t k = 0; k < kArrays; ++k) {
    if (counts[k] == 0) continue;
    b.Patch(w, at(start[k]));
    w += 4;
  }
  return b;
}

}  // namespace

Bytes AnimationBankFile() { return BuildBank(nullptr); }

size_t AnimationBankElementOffset(uint32_t kind) {
  return kSectorFileHeaderBytes + kElementRecordBytes * kind;
}

size_t AnimationBankArrayWordOffset(uint32_t kind) {
  const std::array<uint32_t, kArrays> counts = Counts();
  size_t at = kSectorFileHeaderBytes + kElementRecordBytes * kArrays;
  for (uint32_t k = 0; k < kind && k < kArrays; ++k) at += counts[k] != 0 ? 4 : 0;
  return at;
}

std::array<size_t, 2> AppendAnimatedMeshes(Bytes& b, uint32_t base, size_t volume_node,
                                           const ThirdLevelAnimationRecords& objects) {
  const std::vector<MeshAsset> meshes = AnimatedObjectMeshes();
  std::array<size_t, 2> nodes{};
  for (size_t k = 0; k < 2; ++k) {
    const ObjectRecords& o = k == 0 ? objects.swaying : objects.lifting;
    const MeshRecords mesh = AppendMeshNode(b, base, volume_node, meshes[k], {});
    b.Patch(mesh.node + kNodeLocalWord,
            base + static_cast<uint32_t>(o.animation + kAnimationMarkPlacement));
    nodes[k] = mesh.node;
  }
  return nodes;
}

std::vector<MeshAsset> AnimatedObjectMeshes() {
  // A small triangle each, about the channel's node, with vertices of their own.
  return {BuildMeshAsset({{-0.5f, -0.5f, 0, 0, 1}, {0.5f, -0.5f, 0, 1, 1}, {0, 0.5f, 0, 0.5f, 0}},
                         {0, 1, 2}),
          BuildMeshAsset({{-0.25f, -0.25f, 0, 0, 1}, {0.25f, -0.25f, 0, 1, 1},
                          {0.25f, 0.25f, 0, 1, 0}, {-0.25f, 0.25f, 0, 0, 0}},
                         {0, 1, 2, 0, 2, 3})};
}

ThirdLevelAnimationRecords AppendAnimatedObjects(Snapshot& s, uint32_t base) {
  size_t event = 0;
  BuildBank(&event);
  Bytes& b = s.bytes;
  const auto at = [base](size_t offset) { return base + static_cast<uint32_t>(offset); };
  ThirdLevelAnimationRecords r;
  r.swaying = AppendLevelObject(b, {base, kGlobalRootNode, 0, false});
  r.lifting = AppendLevelObject(b, {base, kGlobalRootNode, 0, false});

  // The animation set: its action list (+0x10, the actions linked by their +80), no events of
  // its own, no default channel, one channel node (+0x48, the count the level start's reset gives
  // the component).
  b.AlignTo(16);
  r.set = b.size();
  b.Fill(0x4C, 0);
  b.Patch(r.set + 0x44, 0xFFFFFFFF);
  b.Patch(r.set + 0x48, 1);

  // The clips (96 bytes): sway and lift, bound to their descriptors.
  b.AlignTo(16);
  r.clips = b.size();
  for (uint16_t a = 0; a < kAnimationCount; ++a) {
    const size_t clip = b.size();
    b.Fill(96, 0);
    b.Patch(clip + 80, uint32_t{kClipFrames} << 16 | uint32_t{kClipFrameRate} << 8 | 1);
    b.Patch(clip + 84, kAnimationBankBase + static_cast<uint32_t>(event + 12 * kClipFrames * a));
    b.Patch(clip + 92, uint32_t{a} << 16 | uint32_t{kClipFrames} << 8);
  }
  // The actions (132 bytes): sway repeats itself, lift goes on with sway.
  b.AlignTo(16);
  r.actions = b.size();
  const size_t sway = r.actions, lift = r.actions + 132;
  for (uint16_t a = 0; a < kAnimationCount; ++a) {
    const size_t action = b.size();
    b.Fill(132, 0);
    if (a + 1 < kAnimationCount) b.Patch(action + 80, at(action + 132));
    b.Patch(action + 84, at(r.clips + 96 * a));
    b.Patch(action + 112, at(sway));
    b.PatchByte(action + 129, kClipFrameRate);
  }
  b.Patch(r.set + 0x10, at(r.actions));
  // Each object's volume component (no volume yet: the level start's reset files the object in
  // the volume that holds its place, sector A, so the sector pass keeps it awake with the walker)
  // with its list node after it.
  for (const ObjectRecords* o : {&r.swaying, &r.lifting}) AppendVolumeComponent(b, base, *o);
  // Each object: its first action and the set, the view distance within which it animates in
  // full, the draw categories, and its second placement (where the mark events put the channel's
  // node), the identity until the first mark.
  for (ObjectRecords* o : {&r.swaying, &r.lifting}) {
    b.Patch(o->animation + kAnimationFirstActionWord, at(o == &r.swaying ? sway : lift));
    b.Patch(o->animation + kAnimationSetWord, at(r.set));
    b.Patch(o->animation + kAnimationNearDistance, std::bit_cast<uint32_t>(kAnimatedNearDistance));
    // The draw categories the reset gives the node (+0xF4, copied to +0xF8 and the node's +0x2C):
    // every one, as a constructed component has them.
    b.Patch(o->animation + kAnimationDrawCategories, 0xFFFFFFFF);
    b.Patch(o->animation + kAnimationDrawCategories + 4, 0xFFFFFFFF);
    Bytes identity;
    AppendIdentityTransform(identity);
    for (size_t i = 0; i < identity.size(); ++i)
      b.PatchByte(o->animation + kAnimationMarkPlacement + i, identity.data()[i]);
  }

  // The bank's model entry (its attribute the bank's sector number) and object list item (slot
  // kAnimationBankTable), after the lists' last ones.
  const size_t entries = b.WordAt(s.model_list) - base;
  size_t last_entry = entries;
  uint32_t index = 0;
  for (; b.WordAt(last_entry) != 0 && index < 64; ++index) last_entry = b.WordAt(last_entry) - base;
  b.AlignTo(4);
  r.model_entry = b.size();
  b.Fill(kModelEntryBytes, 0);
  b.Patch(r.model_entry + kModelEntryNameWord, b.WordAt(last_entry + kModelEntryNameWord));
  b.Patch(r.model_entry + kModelEntryCellWord, kAnimationBankSector << 16);
  b.Patch(last_entry, at(r.model_entry));

  const size_t last_item = b.WordAt(s.object_list + 4) - base;
  r.object_item = b.size();
  b.Fill(kObjectItemBytes, 0);
  b.Patch(r.object_item + 4, at(last_item));
  b.Patch(r.object_item + 8, b.WordAt(last_item + 8));
  b.Patch(r.object_item + kObjectItemModelIndex, index + 1);
  b.PatchByte(r.object_item + kObjectItemTagByte, b.data()[last_item + kObjectItemTagByte]);
  b.PatchByte(r.object_item + kObjectItemSectorByte, kAnimationBankTable);
  b.PatchByte(r.object_item + kObjectItemFlagsByte, kObjectItemCameWithSector);
  b.Patch(last_item, at(r.object_item));
  b.Patch(s.object_list + 4, at(r.object_item));
  b.Patch(s.object_list + 8, b.WordAt(s.object_list + 8) + 1);
  return r;
}

}  // namespace tavo::test::game_data
