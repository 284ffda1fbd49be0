// The current animation bank: its thirteen arrays read in place with their extents, the check of
// one animation's runs and record indices against them, packed rotations, and the frame data
// queries and frame decoding of plain clips.
//
// A bank comes from game files and mods. Every index, count and run read from it is checked
// against the extent of its array (the current element table's capacity of that kind) before it
// is used; a routine that meets one outside gives its failure result and reads nothing there.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

// ---- The bank's arrays -----------------------------------------------------------------------

// The current bank as one view: each array's element 0 and its element count.
class BankView {
 public:
  static BankView Current();

  uint32_t Count(BankArray array) const { return count_[Index(array)]; }
  // Elements first .. first + n - 1 all lie inside the array.
  bool Holds(BankArray array, uint32_t first, uint32_t n = 1) const {
    const uint32_t count = Count(array);
    return first <= count && n <= count - first;
  }
  // The guest address of an element (unchecked: test with Holds first).
  uint32_t Address(BankArray array, uint32_t index) const;
  template <typename T>
  vdk::GuestPtr<T> Element(BankArray array, uint32_t index) const {
    return vdk::GuestPtr<T>(Address(array, index));
  }
  // The element, or a null pointer when the index lies outside the array.
  template <typename T>
  vdk::GuestPtr<T> Checked(BankArray array, uint32_t index) const {
    return Holds(array, index) ? Element<T>(array, index) : vdk::GuestPtr<T>(0);
  }

  // The descriptor of the animation, or null when the id lies outside the descriptors.
  vdk::GuestPtr<AnimationDesc> Desc(uint16_t animation) const;
  // The frame record n of the descriptor's run (n counted from the run's start, no frame base),
  // or null outside the run or the array.
  vdk::GuestPtr<FrameRecord> Frame(vdk::GuestPtr<AnimationDesc> desc, uint32_t n) const;
  // Channel i of the descriptor's run, or null.
  vdk::GuestPtr<ChannelRecord> Channel(vdk::GuestPtr<AnimationDesc> desc, uint32_t i) const;
  // The key in force for the channel at frame n of its frame key run (no frame base), or null
  // when the run entry or the key lies outside the arrays.
  vdk::GuestPtr<ChannelKey> KeyAt(vdk::GuestPtr<ChannelRecord> channel, uint32_t n) const;
  // The key that follows the key (the next A9 element), or null past the array.
  vdk::GuestPtr<ChannelKey> NextKey(vdk::GuestPtr<ChannelKey> key) const;
  // The channel state key of the channel at the frame, or null for none (index 0xFFFF) and for
  // an index entry or key outside the arrays.
  vdk::GuestPtr<ChannelStateKey> StateKey(vdk::GuestPtr<ChannelRecord> channel,
                                          vdk::GuestPtr<FrameRecord> frame) const;

 private:
  static constexpr uint32_t Index(BankArray array) { return static_cast<uint32_t>(array); }
  uint32_t base_[kBankArrayCount] = {};
  uint32_t count_[kBankArrayCount] = {};
};

// The check of one animation: its descriptor, every run the descriptor names, and every index
// its frame records, channel records, frame key entries and keys hold (including each key's
// successor where interpolation reads it) lie inside the bank's arrays, and its channel count
// fits a clip's channel byte. An animation that fails is refused by the routines that take it.
bool IsAnimationSound(const BankView& bank, uint16_t animation);
bool IsAnimationSound(uint16_t animation);
// The frame record's root rotation and translation indices and its ParentPair and
// FrameExtraEntry runs lie inside the bank.
bool IsFrameSound(const BankView& bank, vdk::GuestPtr<FrameRecord> frame);
// The key's rotation, second rotation, scale and translation indices lie inside the bank.
bool IsKeySound(const BankView& bank, vdk::GuestPtr<ChannelKey> key);

// ---- Packed rotations ------------------------------------------------------------------------

// destination[k] = (float)source s16 k times the image's packed-rotation scale, k = 0 .. 3.
inline constexpr vdk::guest::Entry<0x8213F958, void(vdk::GuestPtr<engine::transform::Quaternion>
                                                        destination,
                                                    vdk::GuestPtr<PackedQuat> source)>
    kDecodePackedQuat;
// The row-major 3 x 3 rotation of (x, y, z, w), not normalised.
inline constexpr vdk::guest::Entry<0x8213FFC8,
                                   void(vdk::GuestPtr<engine::transform::Matrix3> destination,
                                        vdk::GuestPtr<engine::transform::Quaternion> quaternion)>
    kQuatToMatrix3;
// Four floats moved component by component.
inline constexpr vdk::guest::Entry<0x8213F9E8,
                                   void(vdk::GuestPtr<engine::transform::Quaternion> destination,
                                        vdk::GuestPtr<engine::transform::Quaternion> source)>
    kCopyQuat;
inline constexpr auto& kDecodePackedQuaternion = kDecodePackedQuat;
inline constexpr auto& kQuaternionToMatrix3x3 = kQuatToMatrix3;

void DecodePackedQuat(vdk::GuestPtr<engine::transform::Quaternion> destination,
                      vdk::GuestPtr<PackedQuat> source);
void QuatToMatrix3(vdk::GuestPtr<engine::transform::Matrix3> destination,
                   vdk::GuestPtr<engine::transform::Quaternion> quaternion);


// ---- Frame data queries ----------------------------------------------------------------------

// The frame's root rotation written as a 3 x 3 matrix into destination (returned), or 0 when the
// frame is at or past the clip's frame count, has none, or lies outside the bank.
inline constexpr vdk::guest::Entry<0x8213C228, uint32_t(vdk::GuestPtr<AnimationClip> clip,
                                                        uint32_t frame, uint32_t destination)>
    kGetFrameRootRotation;
// The frame's first ParentPair (the frame clamped to the last), its count written to the cell;
// 0 (count 0) for none or a frame outside the bank.
inline constexpr vdk::guest::Entry<0x8213CA48,
                                   uint32_t(vdk::GuestPtr<AnimationClip> clip, uint32_t frame,
                                            vdk::GuestPtr<vdk::be_u32> count)>
    kGetFrameParentPairs;
// Decodes the frame of the clip into the frame sample; transition clips go to the transition
// decoder. Nothing for a frame at or past the frame count, or one already decoded.
inline constexpr vdk::guest::Entry<0x8213D858,
                                   void(uint32_t object_node, vdk::GuestPtr<FrameSample> sample,
                                        vdk::GuestPtr<AnimationClip> clip, uint32_t frame)>
    kDecodeFrameSample;
// The names the secondary-track code gives the frame decoding.
inline constexpr auto& kApplyFrameAttributes = kDecodeFrameSample;
// 1 when every channel's key values (vectors and packed rotations, by content) of the first clip
// at its frame equal those of the second at its frame, else 0 (also for data outside the bank).
inline constexpr vdk::guest::Entry<0x8213CE38,
                                   uint32_t(vdk::GuestPtr<AnimationClip> a,
                                            vdk::GuestPtr<AnimationClip> b, uint32_t frame_a,
                                            uint32_t frame_b)>
    kArePosesEqual;
inline constexpr auto& kComparePoses = kArePosesEqual;

uint32_t GetFrameRootRotation(vdk::GuestPtr<AnimationClip> clip, uint32_t frame,
                              uint32_t destination);
void DecodeFrameSample(uint32_t object_node, vdk::GuestPtr<FrameSample> sample,
                       vdk::GuestPtr<AnimationClip> clip, uint32_t frame);

// Fills a plain clip's descriptor fields (frame count, rate, channel count, events, clip pairs,
// event count) from the descriptor of its +92 id; false, and nothing written, for an animation
// that fails the bank check.
bool BindClipData(vdk::GuestPtr<AnimationClip> clip);
// The frame's root translation (an AnimVector address), or 0: for a transition clip the blended
// one of GetTransitionRootTranslation; for a plain clip the frame record of frame - frame base.
uint32_t GetFrameRootMotion(vdk::GuestPtr<AnimationClip> clip, uint16_t frame);
// Applies a secondary track's frame record (no frame base) to the decoded frame's channel
// entries: for each of the clip's channels, the first of the main clip's entries with that node
// index takes the channel's state entry with the source ordinal.
void ApplyTrackFrameAttributes(vdk::GuestPtr<FrameSample> sample,
                               vdk::GuestPtr<AnimationClip> clip, uint16_t frame,
                               uint32_t source);

// The decoding of a frame record into the sample that both clip kinds share: refused (the sample
// untouched) when the descriptor, the frame record, a run it names or the channel run lies
// outside the bank, or the descriptor has more channels than the clip's channel byte (the size
// of the entry array). no_root_motion drops the root rotation and translation; the matrix is
// allocated in the memory phase of phase_owner's object when one is given.
void WriteFrameSample(const BankView& bank, vdk::GuestPtr<FrameSample> sample,
                      vdk::GuestPtr<AnimationClip> clip, uint16_t frame,
                      vdk::GuestPtr<AnimationDesc> desc, vdk::GuestPtr<FrameRecord> frame_record,
                      bool no_root_motion, const uint32_t* phase_owner);
// Writes a channel entry from a channel state key (null: none).
void WriteChannelEntry(vdk::GuestPtr<ChannelEntry> entry, vdk::GuestPtr<ChannelRecord> channel,
                       vdk::GuestPtr<ChannelStateKey> key, uint8_t source);

}  // namespace tavo::motion::animation
