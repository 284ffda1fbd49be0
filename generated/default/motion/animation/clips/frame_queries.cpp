// Frame data of plain clips: the root rotation and parent pairs of a frame, the decoding of a
// frame into the frame sample, the comparison of two poses, and the binding of a plain clip to
// its descriptor.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/clips/transition_clips_api.h"
#include "motion/animation/state/state_records.h"

namespace tavo::motion::animation {

using engine::transform::Matrix3;
using engine::transform::Quaternion;

namespace {

// Passed to both kEngineAlloc and kEngineFree for a sample's root rotation matrix, so the two
// calls must keep using the same value.
inline constexpr uint32_t kSecondChannel = 1;
// Sizes the two key arrays in ArePosesEqual. CollectPoseKeys refuses a descriptor with more
// channels before it writes a key, so 256 channels fit and 257 fail.
inline constexpr uint32_t kMaxComparedChannels = 256;

// Frame f of the clip's descriptor with the frame base taken off (modulo 65536), or null.
vdk::GuestPtr<FrameRecord> BasedFrame(const BankView& bank, vdk::GuestPtr<AnimationDesc> desc,
                                      uint32_t frame) {
  // With a frame base of 10, frame 12 reads record 2, while frame 3 wraps to 65529. Callers test
  // the result for null before reading it.
  return bank.Frame(desc, static_cast<uint16_t>(frame - desc->frame_base));
}

// The root rotation of the frame record decoded and written as a matrix.
void WriteRootRotation(const BankView& bank, vdk::GuestPtr<FrameRecord> r, uint32_t destination) {
  vdk::guest::StackLocal<Quaternion> q;
  // The index is not tested here: callers rule out kNoBankIndex first. The destination must have
  // room for a whole Matrix3.
  DecodePackedQuat(q.ptr(), bank.Element<PackedQuat>(kBankPackedQuats, r->root_rotation));
  QuatToMatrix3(vdk::GuestPtr<Matrix3>(destination), q.ptr());
}

// The key of the channel a pose comparison takes at frame n: the one in force, or the channel's
// first key when that one loops. Null outside the bank.
vdk::GuestPtr<ChannelKey> ComparedKey(const BankView& bank, vdk::GuestPtr<ChannelRecord> c,
                                      uint32_t n) {
  const auto key = bank.KeyAt(c, n);
  // Both flags are needed: 0x0280 selects the key at frame 0, while 0x0080 alone keeps the key in
  // force. The null test comes first because the flags are read through the key.
  if (key.address() != 0 && (key->flags & kKeyHolds) != 0 && (key->flags & kKeyLoopsToFirst) != 0)
    return bank.KeyAt(c, 0);
  return key;
}

// The keys of the clip's channels at the frame (0 for a channel that drives nothing); false for
// data outside the bank.
bool CollectPoseKeys(const BankView& bank, vdk::GuestPtr<AnimationClip> clip, uint32_t frame,
                     uint32_t (&keys)[kMaxComparedChannels], uint32_t& count) {
  const auto desc = bank.Desc(clip->id);
  // The limit is tested before count is set, so the loop below cannot run past the fixed array.
  if (desc.address() == 0 || desc->channel_count > kMaxComparedChannels) return false;
  count = desc->channel_count;
  for (uint32_t i = 0; i < count; ++i) {
    const auto c = bank.Channel(desc, i);
    if (c.address() == 0) return false;
    // Zero stands for an undriven channel and is not an error; a missing key on a driven channel
    // fails the whole collection instead.
    keys[i] = 0;
    if (c->channel_node == kNoBankIndex) continue;
    const auto key = ComparedKey(bank, c, frame);
    if (key.address() == 0) return false;
    keys[i] = key.address();
  }
  return true;
}

// Compares the stored bytes, not the numbers: 0.0 and -0.0 differ, and so do a quaternion and its
// negation. An index outside the bank makes the result false even when a and b are the same. The
// size has to match the array's element size.
bool SameElements(const BankView& bank, BankArray array, uint32_t a, uint32_t b, uint32_t size) {
  if (!bank.Holds(array, a) || !bank.Holds(array, b)) return false;
  return std::memcmp(vdk::guest::HostOf(bank.Address(array, a)),
                     vdk::guest::HostOf(bank.Address(array, b)), size) == 0;
}

bool SameKeyValues(const BankView& bank, vdk::GuestPtr<ChannelKey> a, vdk::GuestPtr<ChannelKey> b) {
  // Keys are equal when the elements they refer to hold the same bytes, even under different
  // indices. Their frame, flags and ease play no part.
  return SameElements(bank, kBankVectors, a->translation, b->translation, 12) &&
         SameElements(bank, kBankPackedQuats, a->rotation, b->rotation, 8) &&
         SameElements(bank, kBankVectors, a->scale, b->scale, 12) &&
         SameElements(bank, kBankPackedQuats, a->scale_orientation, b->scale_orientation, 8);
}

}  // namespace

// Fills one entry from a channel and its state key. A null key is valid input and gives the fixed
// no-key values; a null channel is not, since it is read at once.
void WriteChannelEntry(vdk::GuestPtr<ChannelEntry> entry, vdk::GuestPtr<ChannelRecord> channel,
                       vdk::GuestPtr<ChannelStateKey> key, uint8_t source) {
  entry->channel = static_cast<uint8_t>(channel->channel_node);
  if (key.address() == 0) {
    entry->word_0 = kNoBankIndex;
    entry->mode = 2;
    entry->state_byte = 0;
    entry->updated = 0xFF;
    return;
  }
  // The value moves up one bit and the low bit is set, so 0x1234 is stored as 0x2469. Bit 15 of
  // the value is lost in the cast.
  entry->word_0 = static_cast<uint16_t>(key->state_value << 1 | 1);
  entry->mode = key->mode;
  entry->state_byte = key->entry_byte;
  // Decoding a plain frame passes 0 here and ApplyTrackFrameAttributes passes its caller's value;
  // 0xFF is what the no-key branch writes.
  entry->updated = source;
}

// Expects a plain clip, since the id is used as a descriptor index without looking at the kind. A
// result of 0 covers both a bad frame and a frame without rotation, and the destination is then
// left unwritten.
uint32_t GetFrameRootRotation(vdk::GuestPtr<AnimationClip> clip, uint32_t frame,
                              uint32_t destination) {
  vdk::guest::Enter(kGetFrameRootRotation);
  const uint16_t f = static_cast<uint16_t>(frame);
  if (f >= clip->frame_count) return 0;
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(clip->id);
  if (desc.address() == 0) return 0;
  const auto r = BasedFrame(bank, desc, f);
  if (r.address() == 0 || r->root_rotation == kNoBankIndex) return 0;
  if (!bank.Holds(kBankPackedQuats, r->root_rotation)) return 0;
  WriteRootRotation(bank, r, destination);
  return destination;
}
VDK_GUEST_FUNCTION(kGetFrameRootRotation, GetFrameRootRotation);

// This query indexes the frame records without the frame base.
uint32_t GetFrameParentPairs(vdk::GuestPtr<AnimationClip> clip, uint32_t frame,
                             vdk::GuestPtr<vdk::be_u32> count) {
  vdk::guest::Enter(kGetFrameParentPairs);
  uint16_t f = static_cast<uint16_t>(frame);
  // A frame past the end is clamped, not refused: with 30 frames, frame 45 reads frame 29.
  if (f >= clip->frame_count) f = static_cast<uint16_t>(clip->frame_count - 1);
  *count = 0;
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(clip->id);
  if (desc.address() == 0) return 0;
  const auto r = bank.Frame(desc, f);
  if (r.address() == 0) return 0;
  // The count stays 0 until the whole run of pairs is known to lie in the bank, so a failing call
  // never leaves a count without an address.
  if (!bank.Holds(kBankParentPairs, r->first_parent_pair, r->parent_pair_count)) return 0;
  *count = r->parent_pair_count;
  if (r->parent_pair_count == 0) return 0;
  return bank.Address(kBankParentPairs, r->first_parent_pair);
}
VDK_GUEST_FUNCTION(kGetFrameParentPairs, GetFrameParentPairs);

// Checks everything before the first write, so refused data leaves the sample on its previous
// frame. The root rotation is a matrix the sample owns; the translation, parent pairs and extras
// are addresses into the bank and must not be freed through the sample.
void WriteFrameSample(const BankView& bank, vdk::GuestPtr<FrameSample> sample,
                      vdk::GuestPtr<AnimationClip> clip, uint16_t frame,
                      vdk::GuestPtr<AnimationDesc> desc, vdk::GuestPtr<FrameRecord> r,
                      bool no_root_motion, const uint32_t* phase_owner) {
  if (desc.address() == 0 || desc->channel_count > clip->channel_count) return;
  if (r.address() == 0 || !IsFrameSound(bank, r)) return;
  // The whole channel range is checked here because the loop at the end uses each channel without
  // a null test.
  if (!bank.Holds(kBankChannelRecords, desc->first_channel_record, desc->channel_count)) return;

  sample->clip = clip.address();
  sample->frame = frame;
  sample->evaluated = 0;
  // A null owner leaves the current memory phase in force. The push is paired with the pop below,
  // so no return may be added between them.
  if (phase_owner != nullptr) engine::game::kPushPhaseForHandle(*phase_owner);
  if (r->root_rotation == kNoBankIndex || no_root_motion) {
    if (sample->root_rotation != 0)
      engine::memory::kEngineFree(sample.Field(&FrameSample::root_rotation), kSecondChannel);
    sample->root_rotation = 0;
  } else {
    // An existing matrix is reused and overwritten. If allocation fails the field stays 0, which
    // reads as no root rotation, and the rest of the frame is still written.
    if (sample->root_rotation == 0)
      sample->root_rotation = engine::memory::kEngineAlloc(sizeof(Matrix3), kSecondChannel);
    if (sample->root_rotation != 0) WriteRootRotation(bank, r, sample->root_rotation);
  }
  if (phase_owner != nullptr) engine::game::kPopMemoryPhase();
  sample->root_translation = r->root_translation == kNoBankIndex || no_root_motion
                                 ? 0
                                 : bank.Address(kBankVectors, r->root_translation);
  sample->parent_pair_count = r->parent_pair_count;
  sample->parent_pairs = r->parent_pair_count == 0
                             ? 0
                             : bank.Address(kBankParentPairs, r->first_parent_pair);
  sample->frame_extra_count = r->frame_extra_count;
  sample->frame_extras = r->frame_extra_count == 0 ? 0 : bank.Address(kBankFrameExtras, r->first_frame_extra);
  if (sample->channel_entries == 0) return;
  const vdk::GuestPtr<ChannelEntry> entries(sample->channel_entries);
  for (uint32_t i = 0; i < desc->channel_count; ++i) {
    const auto c = bank.Channel(desc, i);
    WriteChannelEntry(entries + static_cast<int32_t>(i), c, bank.StateKey(c, r), 0);
  }
}

// The frame record is that of the frame less the frame base; the matrix is allocated in the
// memory phase that owns the object.
void DecodeFrameSample(uint32_t object_node, vdk::GuestPtr<FrameSample> sample,
                       vdk::GuestPtr<AnimationClip> clip, uint32_t frame) {
  vdk::guest::Enter(kDecodeFrameSample);
  // This must come before the descriptor lookup, because a transition's id is a slot index and
  // would select an unrelated descriptor.
  if (clip->kind != 0) {
    DecodeTransitionFrameSample(object_node, sample, clip, frame);
    return;
  }
  const uint16_t f = static_cast<uint16_t>(frame);
  if (f >= clip->frame_count) return;
  // Decoding the same clip and frame again does nothing, so channel entries changed since by
  // ApplyTrackFrameAttributes keep their values.
  if (sample->clip == clip.address() && sample->frame == f) return;
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(clip->id);
  if (desc.address() == 0) return;
  WriteFrameSample(bank, sample, clip, f, desc, BasedFrame(bank, desc, f), false, &object_node);
}
VDK_GUEST_FUNCTION(kDecodeFrameSample, DecodeFrameSample);

// Overwrites channel entries of an already decoded sample with the state keys of another clip's
// frame. The frame indexes the frame records directly, with no frame base taken off.
void ApplyTrackFrameAttributes(vdk::GuestPtr<FrameSample> sample,
                               vdk::GuestPtr<AnimationClip> clip, uint16_t frame,
                               uint32_t source) {
  vdk::guest::Enter<"ApplyTrackFrameAttributes">();
  if (sample->clip == 0 || sample->channel_entries == 0) return;
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(clip->id);
  if (desc.address() == 0) return;
  const auto r = bank.Frame(desc, frame);
  if (r.address() == 0) return;
  // The entry count comes from the clip the sample was decoded from, not from the clip argument.
  // The two may order their channels differently, so entries are matched by channel node, not by
  // position.
  const uint32_t n = vdk::GuestPtr<AnimationClip>(sample->clip)->channel_count;
  const vdk::GuestPtr<ChannelEntry> entries(sample->channel_entries);
  for (uint32_t i = 0; i < desc->channel_count; ++i) {
    const auto c = bank.Channel(desc, i);
    if (c.address() == 0) return;
    // An entry stores its channel in one byte, so a larger node cannot match; this also skips
    // kNoBankIndex.
    if (c->channel_node > 0xFF) continue;
    for (uint32_t e = 0; e < n; ++e) {
      const auto entry = entries + static_cast<int32_t>(e);
      if (entry->channel != c->channel_node) continue;
      WriteChannelEntry(entry, c, bank.StateKey(c, r), static_cast<uint8_t>(source));
      break;
    }
  }
}

// Channels are compared up to the first clip's channel count; a channel that drives nothing in
// both clips counts as equal, in one of them as different.
uint32_t ArePosesEqual(vdk::GuestPtr<AnimationClip> a, vdk::GuestPtr<AnimationClip> b,
                       uint32_t frame_a, uint32_t frame_b) {
  vdk::guest::Enter(kArePosesEqual);
  const BankView bank = BankView::Current();
  uint32_t keys_a[kMaxComparedChannels] = {};
  uint32_t keys_b[kMaxComparedChannels] = {};
  uint32_t count_a = 0, count_b = 0;
  if (!CollectPoseKeys(bank, a, static_cast<uint16_t>(frame_a), keys_a, count_a)) return 0;
  if (!CollectPoseKeys(bank, b, static_cast<uint16_t>(frame_b), keys_b, count_b)) return 0;
  for (uint32_t c = 0; c < count_a; ++c) {
    const uint32_t ka = keys_a[c];
    // Channels beyond the second clip's count read as undriven, so the order of the clips matters.
    // With 3 channels in A and 5 in B only the first 3 are compared; swapped, the last 2 must be
    // undriven for the poses to be equal.
    const uint32_t kb = c < count_b ? keys_b[c] : 0;
    if (ka == 0 && kb == 0) continue;
    if (ka == 0 || kb == 0) return 0;
    if (!SameKeyValues(bank, vdk::GuestPtr<ChannelKey>(ka), vdk::GuestPtr<ChannelKey>(kb)))
      return 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kArePosesEqual, ArePosesEqual);

// The clip's id must be set beforehand. On failure no field of the clip is changed; on success the
// kind is still left as it was.
bool BindClipData(vdk::GuestPtr<AnimationClip> clip) {
  vdk::guest::Enter<"BindClipData">();
  const BankView bank = BankView::Current();
  if (!IsAnimationSound(bank, clip->id)) return false;
  const auto desc = bank.Desc(clip->id);
  clip->frame_count = desc->frame_count;
  clip->frame_rate = static_cast<uint8_t>(desc->frame_rate);
  clip->channel_count = static_cast<uint8_t>(desc->channel_count);
  clip->event_count = static_cast<uint8_t>(desc->clip_event_count);
  clip->first_event = desc->clip_event_count == 0 ? 0 : bank.Address(kBankClipEvents, desc->first_clip_event);
  clip->first_clip_pair = desc->clip_pair_count == 0
                         ? 0
                         : bank.Address(kBankClipPairs, desc->first_clip_pair);
  return true;
}

// Returns the address of the translation inside the bank, not a copy, so writing through it would
// change the animation itself. Zero means no translation, a frame out of range or bad data alike.
uint32_t GetFrameRootMotion(vdk::GuestPtr<AnimationClip> clip, uint16_t frame) {
  vdk::guest::Enter<"GetFrameRootMotion">();
  if (clip->kind != 0) return GetTransitionRootTranslation(clip, frame);
  if (frame >= clip->frame_count) return 0;
  const BankView bank = BankView::Current();
  const auto desc = bank.Desc(clip->id);
  if (desc.address() == 0) return 0;
  const auto r = BasedFrame(bank, desc, frame);
  if (r.address() == 0 || r->root_translation == kNoBankIndex) return 0;
  return bank.Holds(kBankVectors, r->root_translation)
             ? bank.Address(kBankVectors, r->root_translation)
             : 0;
}

}  // namespace tavo::motion::animation
