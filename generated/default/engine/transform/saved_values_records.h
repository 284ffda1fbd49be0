// The saved-value registry's records and globals (the registry lies with the transform library):
// a singly linked list of entries, each holding one saved engine value under its owner's address
// and a key.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::transform {

// What an entry saved, in the top 6 bits of its kind-and-key field.
enum class SavedKind : uint16_t {
  kByte = 0x1000,
  kHalfWord = 0x2000,
  kWord = 0x3000,
  kDoubleWord = 0x4000,
  kBlock = 0x5000,
  kPoolPointer = 0x7000,
  kBitField = 0x8000,
};
inline constexpr uint16_t kSavedKindMask = 0xFC00;
inline constexpr uint16_t kSavedKeyMask = 0x03FF;

struct SavedValueEntry {
  vdk::be_ptr<SavedValueEntry> next;  // 0 for the last
  vdk::be_u32 owner;                  // the saved variable
  vdk::be_u8 value[8];                // by kind: the bytes themselves or one of the views below
  vdk::be_u16 kind_and_key;
  vdk::be_u8 channel;  // the current first memory channel when the entry was made
  vdk::Pad<5> unused;
};
VDK_RECORD_SIZE(SavedValueEntry, 24);
VDK_RECORD_OFFSET(SavedValueEntry, owner, 4);
VDK_RECORD_OFFSET(SavedValueEntry, value, 8);
VDK_RECORD_OFFSET(SavedValueEntry, kind_and_key, 16);
VDK_RECORD_OFFSET(SavedValueEntry, channel, 18);

// The value field of a block entry: the registry's own copy and the block's length.
struct SavedBlock {
  vdk::be_u32 copy;
  vdk::be_u32 length;
};
VDK_RECORD_SIZE(SavedBlock, 8);

// The value field of a pool-pointer entry: the word (an offset from the pool's start when a pool
// holds it) and the heap/pool id, 0xFFFF when no pool does.
struct SavedPoolPointer {
  vdk::be_u32 word;
  vdk::be_u16 pool_id;
  vdk::Pad<2> unused;
};
VDK_RECORD_SIZE(SavedPoolPointer, 8);

// The value field of a bit-field entry: the mask's lowest set bit and the masked byte.
struct SavedBits {
  vdk::be_u8 lowest_bit;
  vdk::be_u8 bits;
  vdk::Pad<6> unused;
};
VDK_RECORD_SIZE(SavedBits, 8);

struct SavedValueRegistry {
  vdk::be_ptr<SavedValueEntry> head;
  vdk::be_ptr<SavedValueEntry> tail;
};
VDK_RECORD_SIZE(SavedValueRegistry, 8);

inline constexpr vdk::GuestPtr<SavedValueRegistry> kSavedValueRegistry{0x82C44A78};
// The registry's error-report module number, 0xFF until registered.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSavedValueModule{0x828391D8};

// The value field of an entry seen as one of the views above.
template <typename View>
inline vdk::GuestPtr<View> ValueAs(vdk::GuestPtr<SavedValueEntry> entry) {
  static_assert(sizeof(View) == sizeof(SavedValueEntry::value));
  return vdk::GuestPtr<View>(entry.address() + offsetof(SavedValueEntry, value));
}

}  // namespace tavo::engine::transform
