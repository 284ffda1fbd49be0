// DRAFT (removed when the shared records land).
#pragma once
#include <cstdint>
#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
namespace tavo::motion::animation {
// Lays big-endian records over fixed guest memory, so field order, widths and padding are the
// layout itself. The track's state is one 64-byte block in which the 16-bit words are padded to
// keep each following word on a four-byte boundary; the offset checks catch a shift before the
// countdown or the skippable word.
struct EventTrackState {
  vdk::be_u32 free_run;
  vdk::be_u32 stream_start;
  vdk::be_u32 cursor;
  vdk::be_u32 end_position;
  vdk::be_u32 position;
  vdk::be_u32 track_time;
  vdk::be_u32 node_list;
  vdk::be_u32 node_base;
  vdk::be_u32 deferred_count;
  vdk::be_u16 state;
  vdk::Pad<2> pad_26;
  vdk::be_u32 countdown;
  vdk::Pad<8> pad_2c;
  vdk::be_u16 quit_on_end;
  vdk::Pad<2> pad_36;
  vdk::be_u16 name_set;
  vdk::Pad<2> pad_3a;
  vdk::be_u32 skippable;
};
VDK_RECORD_OFFSET(EventTrackState, countdown, 0x28);
VDK_RECORD_OFFSET(EventTrackState, skippable, 0x3C);
inline constexpr vdk::GuestPtr<EventTrackState> kEventTrackState{0x828762FC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeferredRecords{0x82BF7320};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStartClock{0x82BF737C};
inline constexpr uint32_t kPendingLevelNameAddress = 0x82BF7300;
struct TrackNodeList { vdk::be_u32 first; vdk::be_u32 last; vdk::be_u32 count; };
struct TrackNodeEntry { vdk::be_u32 next; vdk::be_u32 node; vdk::Pad<64> rest; };
// One kind word and twenty halves give 2 + 40 = 42 bytes, the size that copies and comparisons of
// a compact transform rely on.
struct HalfTransform { vdk::be_u16 kind; vdk::be_u16 halves[20]; };
VDK_RECORD_SIZE(HalfTransform, 42);
struct ChannelNode { vdk::be_u32 node; vdk::Pad<136> rest; };
VDK_RECORD_SIZE(ChannelNode, 140);
struct AnimationState { vdk::Pad<148> a; vdk::be_u32 channel_nodes; vdk::be_u32 channel_count; };
}
