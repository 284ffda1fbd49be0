// Small services of the animation data model: a new action and its refuse list, the descriptor of
// an animation id, the pair record of a clip by its two keys, a pose buffer's set-up and the
// exchange of two of its elements, and the kind-13 entry of a mesh.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/sort.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "motion/animation/actions/action_control_api.h"
#include "motion/animation/animation_state_access.h"
#include "motion/animation/clips/clips_records.h"
#include "render/spatial/spatial_records.h"

namespace tavo::motion::animation {
namespace {

// A key of the pair search: the two u16 keys as a pair record starts.
struct PairKey {
  vdk::be_u16 first;
  vdk::be_u16 second;
};
VDK_RECORD_SIZE(PairKey, 4);

inline constexpr uint16_t kUnsetPoseElement = 0xFFFF;
inline constexpr uint16_t kMeshKeyedKind = 13;

// Walk bound of a refuse list whose node count (from level data) is larger than any real list.
inline constexpr int32_t kMaxRefuseListWalk = 0x10000;

// The elements the current bank holds in one of its arrays: those taken of the current element
// table's pool of that kind (a table index beyond the tables holds none).
uint32_t BankElements(BankArray array) {
  const uint32_t table = *engine::objects::kCurrentElementTable;
  if (table >= engine::objects::kElementTables) return 0;
  return engine::objects::kElementPoolTable[table * engine::objects::kElementKinds + array].next;
}

// True when count pair records from the address lie inside the bank's pair record array.
bool IsPairRunInBank(uint32_t run, uint32_t count) {
  const uint32_t offset = run - uint32_t{*BankArrayWord(kBankClipPairs)};
  if (offset % sizeof(ClipPairRecord) != 0) return false;
  const uint32_t first = offset / sizeof(ClipPairRecord);
  const uint32_t held = BankElements(kBankClipPairs);
  return first <= held && count <= held - first;
}

}  // namespace

uint32_t AllocAnimationAction() {
  vdk::guest::Enter(kAllocAnimationAction);
  const uint32_t size = GetAnimationActionSize();
  const ActionPtr action(engine::memory::kEngineAlloc(size, 1));
  if (action.address() == 0) return 0;
  // Zero-filled, so the list heads and counts (+88 to +108) start empty.
  vdk::crt::Memset(action.address(), 0, size);
  action->refuses_replace = 0;
  action->frame_rate = 1;
  return action.address();
}
VDK_GUEST_FUNCTION(kAllocAnimationAction, AllocAnimationAction);

uint32_t IsInActionRefuseList(uint32_t action, uint32_t value) {
  vdk::guest::Enter(kIsInActionRefuseList);
  // An action or list node that does not lie whole in guest memory ends the search (scripts name
  // actions).
  if (!vdk::guest::Holds<AnimationAction>(action)) return 0;
  const ActionPtr a(action);
  const int32_t limit = static_cast<int32_t>(uint32_t{a->refuse_count});
  uint32_t node = a->refuse_list;
  for (int32_t n = 0; vdk::guest::Holds<ActionListNode>(node) && n < limit &&
                      n < kMaxRefuseListWalk;
       ++n) {
    const auto& entry = vdk::guest::At<ActionListNode>(node);
    if (uint32_t{entry.value} == value) return 1;
    node = entry.next;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIsInActionRefuseList, IsInActionRefuseList);

uint32_t GetAnimationDesc(uint32_t id) {
  vdk::guest::Enter(kGetAnimationDesc);
  return uint32_t{*BankArrayWord(kBankDescs)} + sizeof(AnimationDesc) * (id & 0xFFFF);
}
VDK_GUEST_FUNCTION(kGetAnimationDesc, GetAnimationDesc);

int32_t ComparePairKeys(uint32_t p, uint32_t q) {
  vdk::guest::Enter(kComparePairKeys);
  const auto& a = vdk::guest::At<PairKey>(p);
  const auto& b = vdk::guest::At<PairKey>(q);
  if (a.first != b.first) return uint16_t{a.first} < uint16_t{b.first} ? -1 : 1;
  if (a.second == b.second) return 0;
  return uint16_t{a.second} < uint16_t{b.second} ? -1 : 1;
}
VDK_GUEST_FUNCTION(kComparePairKeys, ComparePairKeys);

// A transition clip's run is scanned over its slot's count; a plain clip's sorted run is searched
// over its descriptor's count. A slot or animation id outside the bank, a transition clip whose
// record block was never had (its run 0, its slot's count kept), or a plain clip's run that does
// not lie in the bank's pair records, finds nothing.
uint32_t FindClipPairRecord(uint32_t clip, uint16_t first, uint16_t second) {
  vdk::guest::Enter(kFindClipPairRecord);
  const ClipPtr c(clip);
  const uint32_t run = c->first_clip_pair;
  if (c->kind != 0) {
    const uint16_t slot = c->id;
    if (slot >= kTransitionSlotCount || run == 0) return 0;
    const uint16_t count =
        vdk::guest::At<TransitionSlot>(engine::objects::kGetPoolRecord16(slot)).clip_pair_count;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t record = run + sizeof(ClipPairRecord) * i;
      const auto& key = vdk::guest::At<PairKey>(record);
      if (key.first == first && key.second == second) return record;
    }
    return 0;
  }
  if (c->id >= BankElements(kBankDescs)) return 0;
  const uint16_t count = vdk::guest::At<AnimationDesc>(GetAnimationDesc(c->id)).clip_pair_count;
  if (!IsPairRunInBank(run, count)) return 0;
  vdk::guest::StackLocal<PairKey> key;
  key->first = first;
  key->second = second;
  return vdk::crt::Bsearch(key.address(), run, count, sizeof(ClipPairRecord),
                           kComparePairKeys.kAddress);
}
VDK_GUEST_FUNCTION(kFindClipPairRecord, FindClipPairRecord);

// The elements are marked only when the block was had: a failed allocation leaves the count and
// a null element array. A script may name the buffer (the pose procedures): it is a live pose
// record from here on, until the channel it was made in is released.
void InitPoseBuffer(uint32_t pose, uint16_t count) {
  vdk::guest::Enter(kInitPoseBuffer);
  const vdk::GuestPtr<PoseBuffer> p(pose);
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kPose, pose, sizeof(PoseBuffer),
                                 engine::memory::kGetFirstChannel());
  p->channel_count = count;
  const uint32_t elements = engine::memory::kEngineAlloc(kPoseElementSize * count, 0);
  p->current_elements = elements;
  p->rest_elements = 0;
  if (elements == 0) return;
  for (uint32_t i = 0; i < count; ++i)
    vdk::guest::At<PoseElement>(elements + kPoseElementSize * i).channel = kUnsetPoseElement;
}
VDK_GUEST_FUNCTION(kInitPoseBuffer, InitPoseBuffer);

// Indices at or past the buffer's count are refused (nothing moves).
void SwapPoseElements(uint32_t node, uint16_t i, uint16_t j) {
  vdk::guest::Enter(kSwapPoseElements);
  const vdk::GuestPtr<PoseBuffer> p(uint32_t{StateOfNode(node)->pose_buffer});
  if (p.address() == 0) return;
  if (i >= p->channel_count || j >= p->channel_count) return;
  const vdk::GuestPtr<PoseElement> elements(uint32_t{p->current_elements});
  const PoseElement held = elements[j];
  elements[j] = elements[i];
  elements[i] = held;
}
VDK_GUEST_FUNCTION(kSwapPoseElements, SwapPoseElements);

uint32_t GetMeshEntryOfKind13(uint32_t list) {
  vdk::guest::Enter(kGetMeshEntryOfKind13);
  const auto& mesh = vdk::guest::At<render::spatial::DynamicMesh>(list);
  const int16_t n = mesh.partSlotCount;
  if (n <= 0) return 0;
  const auto kinds = mesh.kinds.get();
  const auto parts = mesh.parts.get();
  for (int32_t k = 0; k < n; ++k)
    if (kinds[k] == kMeshKeyedKind) return parts[k];
  return 0;
}
VDK_GUEST_FUNCTION(kGetMeshEntryOfKind13, GetMeshEntryOfKind13);

}  // namespace tavo::motion::animation
