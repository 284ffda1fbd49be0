// Memory phases: entering phase 0, 1 or 2 makes its channel pair current in the memory manager and
// tells the renderer the pair's first channel; the phase stack saves and restores the phase around
// work done for a particular owner.
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/memory_phases/memory_phases_records.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "engine/scene/scene_records.h"
#include "render/core/core_api.h"
#include "resource/level/level_api.h"

namespace tavo::engine::game {

namespace {

vdk::LogCategoryId GameLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

std::atomic<uint32_t> g_phase_stack_overflows{0};
std::atomic<uint32_t> g_phase_stack_underflows{0};

// Stores the phase, makes the channel pair current and passes the pair's first channel to the
// renderer.
template <typename Select, typename ChannelId>
void EnterPhase(uint32_t phase, Select select, ChannelId channel_id) {
  *kCurrentMemoryPhase = phase;
  select();
  tavo::render::core::kSetRenderMemoryChannel(static_cast<uint8_t>(channel_id()));
}

}  // namespace

PhaseStackFaults GetPhaseStackFaults() {
  return {g_phase_stack_overflows.load(std::memory_order_relaxed),
          g_phase_stack_underflows.load(std::memory_order_relaxed)};
}

void ResetPhaseStackFaults() {
  g_phase_stack_overflows.store(0, std::memory_order_relaxed);
  g_phase_stack_underflows.store(0, std::memory_order_relaxed);
}

uint32_t GetMemoryPhase() {
  vdk::guest::Enter(kGetMemoryPhase);
  return *kCurrentMemoryPhase & 0xFFFFu;
}
VDK_GUEST_FUNCTION(kGetMemoryPhase, GetMemoryPhase);

uint32_t IsMemoryPhase1() {
  vdk::guest::Enter(kIsMemoryPhase1);
  return *kCurrentMemoryPhase == 1u ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsMemoryPhase1, IsMemoryPhase1);

uint32_t IsMemoryPhase2() {
  vdk::guest::Enter(kIsMemoryPhase2);
  return *kCurrentMemoryPhase == 2u ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsMemoryPhase2, IsMemoryPhase2);

void EnterMemoryPhase0() {
  vdk::guest::Enter(kEnterMemoryPhase0);
  EnterPhase(0, memory::kSelectChannelPair0, memory::kGetChannelPair0Id);
}
VDK_GUEST_FUNCTION(kEnterMemoryPhase0, EnterMemoryPhase0);

void EnterMemoryPhase1() {
  vdk::guest::Enter(kEnterMemoryPhase1);
  EnterPhase(1, memory::kSelectChannelPair1, memory::kGetChannelPair1Id);
}
VDK_GUEST_FUNCTION(kEnterMemoryPhase1, EnterMemoryPhase1);

uint32_t GetAltChannelMode() {
  vdk::guest::Enter(kGetAltChannelMode);
  return *kAltChannelMode;
}
VDK_GUEST_FUNCTION(kGetAltChannelMode, GetAltChannelMode);

// Ignored while level loading has not enabled phase 2: phase, channels and renderer channel stay.
void EnterMemoryPhase2() {
  vdk::guest::Enter(kEnterMemoryPhase2);
  if (*kPhase2Enabled == 0) return;
  if (GetAltChannelMode() == 1) {
    EnterPhase(2, memory::kSelectChannelPair3, memory::kGetChannelPair3Id);
  } else {
    EnterPhase(2, memory::kSelectChannelPair2, memory::kGetChannelPair2Id);
  }
}
VDK_GUEST_FUNCTION(kEnterMemoryPhase2, EnterMemoryPhase2);

// The current phase again reselects nothing; phases 3 and up are ignored.
void SetMemoryPhase(uint32_t phase) {
  vdk::guest::Enter(kSetMemoryPhase);
  const uint32_t p = phase & 0xFFFFu;
  if (p == *kCurrentMemoryPhase) return;
  switch (p) {
    case 0: EnterMemoryPhase0(); break;
    case 1: EnterMemoryPhase1(); break;
    case 2: EnterMemoryPhase2(); break;
    default: break;
  }
}
VDK_GUEST_FUNCTION(kSetMemoryPhase, SetMemoryPhase);

// The current phase is saved even when the switch changes nothing, so the matching pop always
// finds it. Beyond the stack's 16 entries a push is only counted in the depth (and reported); its
// pop then unwinds the count without a switch.
void PushMemoryPhase(uint32_t phase) {
  vdk::guest::Enter(kPushMemoryPhase);
  const uint32_t depth = *kPhaseStackDepth;
  if (depth < kPhaseStackEntries) {
    kPhaseStack->entries[depth] = *kCurrentMemoryPhase;
  } else {
    g_phase_stack_overflows.fetch_add(1, std::memory_order_relaxed);
    VDK_LOG_WARN(GameLog(), "memory phase push beyond the {}-entry phase stack (depth {})",
                 kPhaseStackEntries, depth);
  }
  if (depth != UINT32_MAX) *kPhaseStackDepth = depth + 1;
  SetMemoryPhase(phase);
}
VDK_GUEST_FUNCTION(kPushMemoryPhase, PushMemoryPhase);

// A pop of an empty stack is counted and reported and changes nothing.
void PopMemoryPhase() {
  vdk::guest::Enter(kPopMemoryPhase);
  uint32_t depth = *kPhaseStackDepth;
  if (depth == 0) {
    g_phase_stack_underflows.fetch_add(1, std::memory_order_relaxed);
    VDK_LOG_WARN(GameLog(), "memory phase pop of an empty phase stack");
    return;
  }
  depth -= 1;
  *kPhaseStackDepth = depth;
  if (depth >= kPhaseStackEntries) {
    VDK_LOG_WARN(GameLog(), "memory phase pop of a push that was not saved (depth {})", depth);
    return;
  }
  SetMemoryPhase(kPhaseStack->entries[depth] & 0xFFFFu);
}
VDK_GUEST_FUNCTION(kPopMemoryPhase, PopMemoryPhase);

void PushPhaseForObject(uint32_t object) {
  vdk::guest::Enter(kPushPhaseForObject);
  const uint32_t current = GetMemoryPhase();
  PushMemoryPhase(objects::kIsPersistentObject(objects::ObjectPtr(object)) != 0 ? 0 : current);
}
VDK_GUEST_FUNCTION(kPushPhaseForObject, PushPhaseForObject);

void PushPhaseForResource(uint32_t resource) {
  vdk::guest::Enter(kPushPhaseForResource);
  const uint32_t current = GetMemoryPhase();
  if (resource == 0 || tavo::resource::level::kIsSharedResource(resource) != 0) {
    PushMemoryPhase(0);
  } else {
    PushMemoryPhase(current);
  }
}
VDK_GUEST_FUNCTION(kPushPhaseForResource, PushPhaseForResource);

// Only a handle of a game object names an object; any other handle goes on as a null object.
void PushPhaseForHandle(uint32_t handle) {
  vdk::guest::Enter(kPushPhaseForHandle);
  if (handle == 0) {
    PushMemoryPhase(0);
    return;
  }
  const vdk::GuestPtr<scene::SceneNode> h{handle};
  PushPhaseForObject(h->owner_kind == scene::kOwnerGameObject ? uint32_t{h->owner} : 0u);
}
VDK_GUEST_FUNCTION(kPushPhaseForHandle, PushPhaseForHandle);

void SetAltChannelMode(uint32_t mode) {
  vdk::guest::Enter(kSetAltChannelMode);
  *kAltChannelMode = mode;
}
VDK_GUEST_FUNCTION(kSetAltChannelMode, SetAltChannelMode);

uint32_t GetLevelRenderChannel() {
  vdk::guest::Enter(kGetLevelRenderChannel);
  return *kAltChannelMode == 1u ? 6 : 4;
}
VDK_GUEST_FUNCTION(kGetLevelRenderChannel, GetLevelRenderChannel);

uint8_t IsPhase2Enabled() {
  vdk::guest::Enter(kIsPhase2Enabled);
  return *kPhase2Enabled;
}
VDK_GUEST_FUNCTION(kIsPhase2Enabled, IsPhase2Enabled);

void SetPhase2Enabled(uint32_t flag) {
  vdk::guest::Enter(kSetPhase2Enabled);
  *kPhase2Enabled = static_cast<uint8_t>(flag);
}
VDK_GUEST_FUNCTION(kSetPhase2Enabled, SetPhase2Enabled);

uint8_t WasPhase2Enabled() {
  vdk::guest::Enter(kWasPhase2Enabled);
  return *kPhase2WasEnabled;
}
VDK_GUEST_FUNCTION(kWasPhase2Enabled, WasPhase2Enabled);

void SetPhase2WasEnabled(uint32_t flag) {
  vdk::guest::Enter(kSetPhase2WasEnabled);
  *kPhase2WasEnabled = static_cast<uint8_t>(flag);
}
VDK_GUEST_FUNCTION(kSetPhase2WasEnabled, SetPhase2WasEnabled);

}  // namespace tavo::engine::game
