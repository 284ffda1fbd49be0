// The constructors of the two container classes the factory builds (ids 16 and 21), the puff
// trail's destructor body, and the plain plumbing members beside the factory.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/arrays.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/behaviours/teardown/teardown_api.h"

namespace tavo::effects::behaviours {
namespace {

// The elements fill the object exactly to its end: 100 * 512 is 0xC800, and from 0x40 that reaches
// 0xC840, the size in the factory's row for id 16. A change to one of the three constants needs
// that row's size changed with it.
constexpr uint32_t kPuffTrailElementCount = 100;
constexpr uint32_t kPuffTrailElementSize = 512;
constexpr uint32_t kPuffTrailElementsOffset = 0x40;

}  // namespace

// The factory goes on with the returned address as the object, so it must be the one passed in.
// The singleton word is cleared in here and the factory writes the new handle into it only after
// this returns; in the other order the handle would be lost.
uint32_t ConstructPuffTrail(uint32_t object) {
  vdk::guest::Enter(kConstructPuffTrail);
  StoreTable(object, kPuffTrailVtable);
  vdk::crt::ConstructArray(object + kPuffTrailElementsOffset, kPuffTrailElementSize,
                           kPuffTrailElementCount, kConstructPuffTrailElement.kAddress,
                           kDestroyPuffTrailElement.kAddress);
  *kPuffTrailInstance = 0;
  ResetPuffContainerHeader(object);
  return object;
}
VDK_GUEST_FUNCTION(kConstructPuffTrail, ConstructPuffTrail);

void DestroyPuffTrail(uint32_t object) {
  vdk::guest::Enter(kDestroyPuffTrail);
  // The start, size and count must be those ConstructPuffTrail used, or elements would be missed
  // or destroyed at wrong addresses.
  vdk::crt::DestroyArray(object + kPuffTrailElementsOffset, kPuffTrailElementSize,
                         kPuffTrailElementCount, kDestroyPuffTrailElement.kAddress);
  // The base table goes in last, once the elements are gone; it still counts as a behaviour's
  // table in the entry points' check.
  StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroyPuffTrail, DestroyPuffTrail);

uint32_t ConstructShardCluster(uint32_t object) {
  vdk::guest::Enter(kConstructShardCluster);
  StoreTable(object, kShardClusterVtable);
  // With the shards at +32, 8 * 56 = 448 bytes end at 480, which is 0x1E0, the row size of id 21.
  vdk::crt::ConstructArray(object + kDebrisShardsOffset, kDebrisShardSize, kDebrisShardCount,
                           kConstructDebrisShard.kAddress, kDestroyDebrisShard.kAddress);
  return object;
}
VDK_GUEST_FUNCTION(kConstructShardCluster, ConstructShardCluster);

uint32_t DeleteShardCluster(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteShardCluster);
  // The destructor body needs the shards still in place, so it runs before the step that may give
  // the block back according to flags.
  kEndDebrisBurst(object);
  FreeBehaviourByBaseRule(object, flags);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteShardCluster, DeleteShardCluster);

// For an object with nothing of its own to destroy: only the table changes, and the block is not
// freed.
void FactoryPlainDestructor(uint32_t object) {
  vdk::guest::Enter(kFactoryPlainDestructor);
  StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kFactoryPlainDestructor, FactoryPlainDestructor);

void FactoryEmptyMethod() {
  vdk::guest::Enter(kFactoryEmptyMethod);
}
VDK_GUEST_FUNCTION(kFactoryEmptyMethod, FactoryEmptyMethod);

}  // namespace tavo::effects::behaviours
