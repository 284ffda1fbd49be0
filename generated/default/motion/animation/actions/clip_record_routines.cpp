// Small routines of the action records as the clip code names them: the redirect entry of an
// admit list and its replacement, the camera-set test of an object handle, and the routines of
// a counted list (head, tail and count words; each node's first word is its next link).
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "motion/animation/actions/action_control_api.h"
#include "motion/animation/animation_state_access.h"

namespace tavo::motion::animation {
namespace {

// Walk bound of the lists these routines follow (lists from level data can loop).
inline constexpr uint32_t kMaxListWalk = 0x10000;

// A counted list's owner words.
struct CountedList {
  vdk::be_u32 head;
  vdk::be_u32 tail;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(CountedList, 12);

// A word record's fourth word.
struct FourthWord {
  vdk::Pad<12> unused_00;
  vdk::be_u32 word;
};
VDK_RECORD_OFFSET(FourthWord, word, 12);

}  // namespace

// The walk ends at an entry (or an action) that does not lie whole in guest memory: a script may
// name any action.
uint32_t FindClipTransition(uint32_t action, uint32_t requested) {
  vdk::guest::Enter<"FindClipTransition">();
  if (!vdk::guest::Holds<AnimationAction>(action)) return 0;
  uint32_t entry = ActionPtr(action)->admit_list;
  for (uint32_t n = 0; vdk::guest::Holds<ActionRedirect>(entry) && n < kMaxListWalk; ++n) {
    const auto& e = vdk::guest::At<ActionRedirect>(entry);
    if (uint32_t{e.next} == entry) return 0;
    if (uint32_t{e.requested} == requested) return entry;
    entry = e.next;
  }
  return 0;
}

uint32_t GetTransitionReplacement(uint32_t entry) {
  vdk::guest::Enter<"GetTransitionReplacement">();
  return vdk::guest::At<ActionRedirect>(entry).replacement;
}

void AppendListNode(uint32_t owner, uint32_t node) {
  vdk::guest::Enter<"AppendListNode">();
  auto& list = vdk::guest::At<CountedList>(owner);
  vdk::guest::At<vdk::be_u32>(node) = 0;
  if (list.head == 0) {
    list.head = node;
  } else {
    vdk::guest::At<vdk::be_u32>(list.tail) = node;
  }
  list.tail = node;
  list.count = list.count + 1;
}

uint32_t GetListNodeIndex(uint32_t owner, uint32_t node) {
  vdk::guest::Enter<"GetListNodeIndex">();
  uint32_t index = 0;
  for (uint32_t at = vdk::guest::At<CountedList>(owner).head; at != 0 && at != node &&
                                                               index < kMaxListWalk;
       at = vdk::guest::At<vdk::be_u32>(at)) {
    ++index;
  }
  return index;
}

uint32_t GetRecordWord3(uint32_t record) {
  vdk::guest::Enter<"GetRecordWord3">();
  return vdk::guest::At<FourthWord>(record).word;
}

void SetRecordWord3(uint32_t record, uint32_t value) {
  vdk::guest::Enter<"SetRecordWord3">();
  vdk::guest::At<FourthWord>(record).word = value;
}

}  // namespace tavo::motion::animation
