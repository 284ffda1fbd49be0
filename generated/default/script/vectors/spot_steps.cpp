// The spot steps of the behaviour update: the spot computed and, unless held, corrected once;
// the spot under the alternate settings; and the retargeting step of states 0 and 1.
//
// A context without its state record or saved block is left alone; an alternate spot asked to
// start from an initial block the context does not have starts from the saved block.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "script/vectors/behaviour_internal.h"
#include "script/vectors/spot_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;
using namespace spots;

void UpdateContextSpot(uint32_t context) {
  vdk::guest::Enter(kUpdateContextSpot);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  kComputeContextSpot(context);
  const ObjectStateRecord& record = StateOf(c);
  if ((record.flags_74 & kFlags116Held) != 0 || BlockAt(c.saved_block).target_node == 0 ||
      *kSpotHoldFlag != 0) {
    return;
  }
  if ((kTestSpotChange(context, Address(c.spot)) & 0xFF) != 0) kComputeContextSpot(context);
}
VDK_GUEST_FUNCTION(kUpdateContextSpot, UpdateContextSpot);

void ComputeAlternateSpot(uint32_t context) {
  vdk::guest::Enter(kComputeAlternateSpot);
  ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  const vdk::guest::StackLocal<ObjectMotionContext> local;
  vdk::crt::Memcpy(local.address(), context, sizeof(ObjectMotionContext));
  const uint32_t alternate = kAlternateStateBlock.address();
  const ObjectStateBlock& saved = BlockAt(c.saved_block);
  if ((StateOf(c).flags_75 & kFlags117AlternateFromInitial) != 0 && c.initial_block != 0) {
    vdk::crt::Memcpy(alternate, c.initial_block, sizeof(ObjectStateBlock));
    for (uint32_t index : {kDistanceMin, kDistanceMax}) {
      vdk::guest::At<vdk::be_u32>(ParamAddress(*kAlternateStateBlock, index)) =
          uint32_t{vdk::guest::At<vdk::be_u32>(ParamAddress(saved, index))};
    }
  } else {
    vdk::crt::Memcpy(alternate, c.saved_block, sizeof(ObjectStateBlock));
  }
  kAlternateStateBlock->half_72 = kAlternateStateBlock->half_72 | kFlagsBTrial;
  local->saved_block = alternate;
  UpdateContextSpot(local.address());
  CopyWords(Address(c.alternate_spot), Address(local->spot));
}
VDK_GUEST_FUNCTION(kComputeAlternateSpot, ComputeAlternateSpot);

void UpdateRetargeting(uint32_t context) {
  vdk::guest::Enter(kUpdateRetargeting);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateRecord& record = StateOf(c);
  const ObjectStateBlock& saved = BlockAt(c.saved_block);
  if ((record.flags_74 & kFlags116Held) != 0 || (saved.half_72 & kFlagsBFixed) != 0 ||
      saved.target_node == 0) {
    return;
  }
  if ((kCanRetargetTo(context, Address(c.spot)) & 0xFF) != 0)
    record.flags_75 = record.flags_75 & ~kFlags117MarkPending;
  if ((record.flags_75 & kFlags117MarkPending) != 0) {
    kRetargetAlongMark(context);
    return;
  }
  if (c.retarget_allowed == 0 || (BlockAt(c.saved_block).half_72 & kFlagsBNoOrbitRetarget) != 0) {
    record.byte_76 = 0;
    return;
  }
  kOrbitRetarget(context);
}
VDK_GUEST_FUNCTION(kUpdateRetargeting, UpdateRetargeting);

}  // namespace tavo::script::vectors
