// Destructor bodies and destructors of the classes without members of their own, and the puff
// cluster pool and debris burst, whose member records are built and destroyed with the C
// runtime's array routines.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/arrays.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/puff_pools/puff_pools_api.h"
#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/behaviours/teardown/teardown_api.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::be_u32;

// Stores the base table when its scope ends, also when a member's routine raised a guest
// exception (the base part is destroyed whatever happened to the members).
class BaseTableOnExit {
 public:
  explicit BaseTableOnExit(uint32_t object) : object_(object) {}
  BaseTableOnExit(const BaseTableOnExit&) = delete;
  BaseTableOnExit& operator=(const BaseTableOnExit&) = delete;
  ~BaseTableOnExit() {
    if (armed_) StoreTable(object_, kEffectBehaviourVtable);
  }
  void Disarm() { armed_ = false; }

 private:
  uint32_t object_;
  bool armed_ = true;
};

}  // namespace

void ResetPuffContainerHeader(uint32_t container) {
  vdk::guest::At<be_u32>(container + 0x20) =
      vdk::guest::At<be_u32>(image::kImageFloatFD18.address());
  for (uint32_t offset = 0x28; offset <= 0x3C; offset += 4)
    vdk::guest::At<be_u32>(container + offset) = 0;
}

void EndPlainBehaviour(uint32_t object) {
  vdk::guest::Enter(kPlainDestructorBodies);
  StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kPlainDestructorBodies, EndPlainBehaviour);

uint32_t ConstructPuffClusterPool(uint32_t pool) {
  vdk::guest::Enter(kConstructPuffClusterPool);
  StoreTable(pool, kPuffClusterPoolVtable);
  BaseTableOnExit on_failure(pool);
  vdk::crt::ConstructArray(pool + kPuffClustersOffset, kPuffClusterSize, kPuffClusterCount,
                           kConstructPuffCluster.kAddress, kDestroyPuffClusterElement.kAddress);
  on_failure.Disarm();
  ResetPuffContainerHeader(pool);
  return pool;
}
VDK_GUEST_FUNCTION(kConstructPuffClusterPool, ConstructPuffClusterPool);

void EndPuffClusterPool(uint32_t pool) {
  vdk::guest::Enter(kEndPuffClusterPool);
  const BaseTableOnExit base(pool);
  vdk::crt::DestroyArray(pool + kPuffClustersOffset, kPuffClusterSize, kPuffClusterCount,
                         kDestroyPuffClusterElement.kAddress);
}
VDK_GUEST_FUNCTION(kEndPuffClusterPool, EndPuffClusterPool);

uint32_t DestroyPuffClusterPool(uint32_t pool) {
  vdk::guest::Enter(kDestroyPuffClusterPool);
  EndPuffClusterPool(pool);
  return pool;
}
VDK_GUEST_FUNCTION(kDestroyPuffClusterPool, DestroyPuffClusterPool);

uint32_t DestroyBlendedPuffClusterPool(uint32_t pool) {
  vdk::guest::Enter(kDestroyBlendedPuffClusterPool);
  kDestroyPuffTrail(pool);
  return pool;
}
VDK_GUEST_FUNCTION(kDestroyBlendedPuffClusterPool, DestroyBlendedPuffClusterPool);

void EndDebrisBurst(uint32_t object) {
  vdk::guest::Enter(kEndDebrisBurst);
  StoreTable(object, kShardClusterVtable);
  const BaseTableOnExit base(object);
  vdk::crt::DestroyArray(object + kDebrisShardsOffset, kDebrisShardSize, kDebrisShardCount,
                         kDestroyDebrisShard.kAddress);
}
VDK_GUEST_FUNCTION(kEndDebrisBurst, EndDebrisBurst);

}  // namespace tavo::effects::behaviours
