// The current bank's view with its extents (each array's capacity, cut to the elements that lie
// in committed guest memory), the check of one animation against them, and the packed rotation
// routines.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/objects/objects_pool_records.h"
#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/clips/clips_records.h"

namespace tavo::motion::animation {

namespace objects = engine::objects;
using engine::transform::Matrix3;
using engine::transform::Quaternion;

namespace {

// The scale of a packed rotation's components (the image calls the same float its random scale).
inline constexpr auto& kPackedQuatScale = image::kRandomScale;

// k is the numeric value of a BankArray, since the size table is indexed in the same order as the
// view's arrays.
uint32_t ElementSize(uint32_t k) {
  return objects::kElementSizes[k];
}

// The elements of an array of count that lie whole in committed guest memory from its base: the
// bank's words and counts come from the level's files, which may name memory that holds nothing.
uint32_t CommittedElements(uint32_t base, uint32_t size, uint32_t count) {
  // The full extent is tried first, so the search below runs only when part of the array is not
  // backed. The byte length is formed in 64 bits because count times size can exceed 32. A count
  // of 0 returns here, so the search starts with at least one element.
  if (count == 0 || vdk::guest::HoldsBytes(base, uint64_t{count} * size)) return count;
  uint32_t held = 0;  // held elements lie in committed memory, count + 1 do not
  uint32_t beyond = count;
  // Halves the gap between a length known to fit and one known not to, relying on any shorter run
  // from base fitting when a longer one does. With count 8 and 5 elements committed: n = 4 fits, 6
  // does not, 5 does, the gap is 1 and the result is 5.
  while (beyond - held > 1) {
    const uint32_t n = held + (beyond - held) / 2;
    if (vdk::guest::HoldsBytes(base, uint64_t{n} * size)) {
      held = n;
    } else {
      beyond = n;
    }
  }
  return held;
}

}  // namespace

// All four indices must be real elements: kNoBankIndex gets no exemption here, unlike in a frame
// record.
bool IsKeySound(const BankView& bank, vdk::GuestPtr<ChannelKey> key) {
  return bank.Holds(kBankPackedQuats, key->rotation) &&
         bank.Holds(kBankPackedQuats, key->scale_orientation) &&
         bank.Holds(kBankVectors, key->scale) &&
         bank.Holds(kBankVectors, key->translation);
}

bool IsFrameSound(const BankView& bank, vdk::GuestPtr<FrameRecord> r) {
  // kNoBankIndex marks a frame without a root rotation or translation, so it passes without a
  // lookup; any other value must be an element.
  if (r->root_rotation != kNoBankIndex && !bank.Holds(kBankPackedQuats, r->root_rotation))
    return false;
  if (r->root_translation != kNoBankIndex && !bank.Holds(kBankVectors, r->root_translation))
    return false;
  // An empty run passes as long as its first index is not beyond the array's count.
  return bank.Holds(kBankParentPairs, r->first_parent_pair, r->parent_pair_count) &&
         bank.Holds(kBankFrameExtras, r->first_frame_extra, r->frame_extra_count);
}

namespace {

// Expects the descriptor's frame record run to have been checked already, because the records
// bank.Frame returns are read here without a null test.
bool IsChannelSound(const BankView& bank, vdk::GuestPtr<AnimationDesc> desc,
                    vdk::GuestPtr<ChannelRecord> c, uint32_t frames) {
  if (!bank.Holds(kBankVectors, c->rest_offset)) return false;
  // This run and the key run are tested as a whole before the loops, which then read their
  // elements unchecked.
  if (!bank.Holds(kBankFrameKeyIndices, c->first_frame_key_index, frames)) return false;
  if (!bank.Holds(kBankChannelKeys, c->first_key, c->key_count)) return false;
  for (uint32_t k = 0; k < c->key_count; ++k)
    if (!IsKeySound(bank, bank.Element<ChannelKey>(kBankChannelKeys, c->first_key + k)))
      return false;
  for (uint32_t n = 0; n < frames; ++n) {
    const uint32_t key_index = *bank.Element<vdk::be_u32>(kBankFrameKeyIndices,
                                                          c->first_frame_key_index + n);
    // The unsigned subtraction tests both ends at once. For a run starting at 10 with 4 keys,
    // index 13 gives 3 and passes, 14 gives 4 and fails, and 9 wraps to a huge value and fails.
    if (key_index - c->first_key >= c->key_count) return false;
    const auto key = bank.Element<ChannelKey>(kBankChannelKeys, key_index);
    // A key without the hold flag is blended with the element after it, so the last key of the
    // array is accepted only when it holds.
    if ((key->flags & kKeyHolds) == 0 && !bank.Holds(kBankChannelKeys, key_index + 1))
      return false;
    const auto r = bank.Frame(desc, n);
    // The channel gives the start and the frame the offset: start 100 and offset 7 read entry 107.
    const uint32_t state = uint32_t{c->first_channel_state_index} + r->channel_state_offset;
    if (!bank.Holds(kBankChannelStateIndices, state)) return false;
    const uint16_t v = *bank.Element<vdk::be_u16>(kBankChannelStateIndices, state);
    if (v != kNoBankIndex && !bank.Holds(kBankChannelStateKeys, v)) return false;
  }
  return true;
}

}  // namespace

BankView BankView::Current() {
  BankView view;
  const uint32_t table = *objects::kCurrentElementTable;
  // The view is still zeroed here, so each count is 0 and Holds refuses every element; animations
  // then fail the check instead of reading through a bad table number.
  if (table >= objects::kElementTables) return view;
  for (uint32_t k = 0; k < kBankArrayCount; ++k) {
    // The base words are stored in reverse: array 0 takes word 12 and array 12 takes word 0.
    const uint32_t base = vdk::guest::At<vdk::be_u32>(objects::kElementArrayBases + 4 * (12 - k));
    const uint32_t capacity =
        objects::kElementPoolTable[static_cast<int32_t>(table * objects::kElementKinds + k)]
            .capacity;
    // An array that would run past the end of the address space ends there.
    const uint32_t room = base == 0 ? 0 : (0xFFFFFFFFu - base) / ElementSize(k);
    view.base_[k] = base;
    // The smaller of capacity and room is then cut to committed memory. A base of 0 makes room 0,
    // so a missing array ends up with no elements.
    view.count_[k] = CommittedElements(base, ElementSize(k), capacity < room ? capacity : room);
  }
  return view;
}

uint32_t BankView::Address(BankArray array, uint32_t index) const {
  const uint32_t k = Index(array);
  return base_[k] + index * ElementSize(k);
}

vdk::GuestPtr<AnimationDesc> BankView::Desc(uint16_t animation) const {
  if (!Holds(kBankDescs, animation)) return vdk::GuestPtr<AnimationDesc>(0);
  const uint32_t desc = kGetAnimationDesc(animation);
  // The descriptor address the engine gives must be the one this view computes; otherwise the
  // extents held here would not describe the bank the descriptor belongs to.
  if (desc != Address(kBankDescs, animation)) return vdk::GuestPtr<AnimationDesc>(0);
  return vdk::GuestPtr<AnimationDesc>(desc);
}

vdk::GuestPtr<FrameRecord> BankView::Frame(vdk::GuestPtr<AnimationDesc> desc, uint32_t n) const {
  // The difference wraps when the end lies below the base, but the next line rejects that case
  // before the value matters. A base of 20 and an end of 50 allow n from 0 to 29.
  const uint32_t frames = desc->frame_end - desc->frame_base;
  if (desc->frame_end < desc->frame_base || n >= frames) return vdk::GuestPtr<FrameRecord>(0);
  return Checked<FrameRecord>(kBankFrameRecords, desc->first_frame_record + n);
}

vdk::GuestPtr<ChannelRecord> BankView::Channel(vdk::GuestPtr<AnimationDesc> desc,
                                               uint32_t i) const {
  if (i >= desc->channel_count) return vdk::GuestPtr<ChannelRecord>(0);
  return Checked<ChannelRecord>(kBankChannelRecords, desc->first_channel_record + i);
}

vdk::GuestPtr<ChannelKey> BankView::KeyAt(vdk::GuestPtr<ChannelRecord> channel,
                                          uint32_t n) const {
  const uint32_t entry = channel->first_frame_key_index + n;
  // A sum that wraps past 32 bits comes out smaller than n, so it is refused instead of landing on
  // a low, valid entry.
  if (entry < n || !Holds(kBankFrameKeyIndices, entry)) return vdk::GuestPtr<ChannelKey>(0);
  return Checked<ChannelKey>(kBankChannelKeys, *Element<vdk::be_u32>(kBankFrameKeyIndices, entry));
}

vdk::GuestPtr<ChannelKey> BankView::NextKey(vdk::GuestPtr<ChannelKey> key) const {
  // Recovers the key's index from its address, so the key must come from this view's key array.
  // The key at index 3 leads to 4.
  const uint32_t next = (key.address() - base_[Index(kBankChannelKeys)]) / sizeof(ChannelKey) + 1;
  return Checked<ChannelKey>(kBankChannelKeys, next);
}

vdk::GuestPtr<ChannelStateKey> BankView::StateKey(vdk::GuestPtr<ChannelRecord> channel,
                                                  vdk::GuestPtr<FrameRecord> frame) const {
  const uint32_t entry = uint32_t{channel->first_channel_state_index} + frame->channel_state_offset;
  if (!Holds(kBankChannelStateIndices, entry)) return vdk::GuestPtr<ChannelStateKey>(0);
  const uint16_t v = *Element<vdk::be_u16>(kBankChannelStateIndices, entry);
  // Tested before the array lookup, so the marker is never taken for an index, however large the
  // array is.
  if (v == kNoBankIndex) return vdk::GuestPtr<ChannelStateKey>(0);
  return Checked<ChannelStateKey>(kBankChannelStateKeys, v);
}

bool IsAnimationSound(const BankView& bank, uint16_t animation) {
  const auto desc = bank.Desc(animation);
  if (desc.address() == 0) return false;
  if (desc->channel_count > 0xFF || desc->frame_end < desc->frame_base) return false;
  const uint32_t frames = desc->frame_end - desc->frame_base;
  // These tests come before the loops below, which dereference the frame and channel records they
  // cover. Zero frames or channels leave the loops with nothing to do.
  const bool runs = bank.Holds(kBankFrameRecords, desc->first_frame_record, frames) &&
                    bank.Holds(kBankChannelRecords, desc->first_channel_record, desc->channel_count) &&
                    bank.Holds(kBankVectors, desc->first_vector, desc->vector_count) &&
                    bank.Holds(kBankPackedQuats, desc->first_packed_quat, desc->packed_quat_count) &&
                    bank.Holds(kBankParentPairs, desc->first_parent_pair,
                               desc->parent_pair_count) &&
                    bank.Holds(kBankChannelStateKeys, desc->first_channel_state_key,
                               desc->channel_state_key_count) &&
                    bank.Holds(kBankFrameExtras, desc->first_frame_extra, desc->frame_extra_count) &&
                    bank.Holds(kBankClipEvents, desc->first_clip_event, desc->clip_event_count) &&
                    bank.Holds(kBankClipPairs, desc->first_clip_pair,
                               desc->clip_pair_count);
  if (!runs) return false;
  for (uint32_t n = 0; n < frames; ++n)
    if (!IsFrameSound(bank, bank.Frame(desc, n))) return false;
  for (uint32_t i = 0; i < desc->channel_count; ++i)
    if (!IsChannelSound(bank, desc, bank.Channel(desc, i), frames)) return false;
  return true;
}

// Builds a fresh view on every call, probing memory for each array; a caller with several
// animations to check can build one view and pass it in.
bool IsAnimationSound(uint16_t animation) {
  return IsAnimationSound(BankView::Current(), animation);
}

void DecodePackedQuat(vdk::GuestPtr<Quaternion> destination, vdk::GuestPtr<PackedQuat> source) {
  vdk::guest::Enter(kDecodePackedQuat);
  const vdk::GuestPtr<vdk::be_s16> from(source.address());
  const vdk::GuestPtr<vdk::be_f32> to(destination.address());
  const float scale = *kPackedQuatScale;
  // Each float is stored before the next s16 is read, so the destination must not overlap the
  // source: the first store would cover the second component.
  for (int32_t k = 0; k < 4; ++k)
    to[k] = static_cast<float>(from[k]) * scale;
}
VDK_GUEST_FUNCTION(kDecodePackedQuat, DecodePackedQuat);

void QuatToMatrix3(vdk::GuestPtr<Matrix3> destination, vdk::GuestPtr<Quaternion> quaternion) {
  vdk::guest::Enter(kQuatToMatrix3);
  // All components are read before anything is written. Doubling them first puts the factor 2 into
  // every product. For (0, 0, 0.7071, 0.7071), zz and wz are both about 1, so m[0] and m[4] become
  // 0, m[1] becomes -1, m[3] and m[8] become 1: a quarter turn about z.
  const float x = quaternion->x, y = quaternion->y, z = quaternion->z, w = quaternion->w;
  const float two = *image::kTwo, one = *image::kOne;
  const float x2 = x * two, y2 = y * two, z2 = z * two;
  const float xx = x * x2, yy = y * y2, zz = z * z2;
  const float xy = x * y2, xz = x * z2, yz = y * z2;
  const float wx = w * x2, wy = w * y2, wz = w * z2;
  vdk::be_f32* m = destination->m;
  m[0] = one - (yy + zz);
  m[1] = xy - wz;
  m[2] = xz + wy;
  m[3] = xy + wz;
  m[4] = one - (xx + zz);
  m[5] = yz - wx;
  m[6] = xz - wy;
  m[7] = yz + wx;
  m[8] = one - (xx + yy);
}
VDK_GUEST_FUNCTION(kQuatToMatrix3, QuatToMatrix3);

// Each component moved as its word, so that a NaN's payload survives.
void CopyQuat(vdk::GuestPtr<Quaternion> destination, vdk::GuestPtr<Quaternion> source) {
  vdk::guest::Enter(kCopyQuat);
  const vdk::GuestPtr<vdk::be_u32> from(source.address());
  const vdk::GuestPtr<vdk::be_u32> to(destination.address());
  for (int32_t k = 0; k < 4; ++k)
    to[k] = uint32_t{from[k]};
}
VDK_GUEST_FUNCTION(kCopyQuat, CopyQuat);

}  // namespace tavo::motion::animation
