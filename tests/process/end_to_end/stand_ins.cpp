// Test-only stand-ins at the guest entries the game calls that have no body in the tree. Each
// does only what its callers rely on: most are empty steps, a few answer with a value or store
// one word. docs/e2e-run.md lists them with the subsystem each waits for; a stand-in whose
// address has a function is not added, so a real body always wins.
#include "end_to_end/stand_ins.h"

#include <cstdio>
#include <type_traits>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>

#include "engine/objects/objects_kinds_records.h"
#include "frontend/menus/menus_api.h"
#include "motion/animation/animation_api.h"
#include "motion/animation/small_routines_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "resource/level/level_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::test {
namespace {

namespace animation = motion::animation;
namespace context = render::context;
namespace core = render::core;

// ---- Level data loader (resource/level) -------------------------------------------------------

// Boot step: registers no resource handler (the loaders the run reaches are called directly).
void RegisterResourceHandlers() {
  vdk::guest::Enter(resource::level::kRegisterResourceHandlers);
}

// Mode 1 (level load) answers with the level's name, a valid text the renderer takes as its data
// path; every other mode answers 0, which callers treat as no path.
uint32_t ResetLevelDataLoader(uint32_t mode, uint32_t name) {
  vdk::guest::Enter(resource::level::kResetLevelDataLoader);
  return mode == 1 ? name : 0;
}

// ---- Front end (frontend/menus) ---------------------------------------------------------------

void UnloadFrontEndLevel() {
  vdk::guest::Enter(frontend::menus::kUnloadFrontEndLevel);
}

// ---- Animation layer (motion/animation) -------------------------------------------------------

void AnimationTeardownA() {
  vdk::guest::Enter(animation::kAnimationTeardownA);
}

// The per-frame word the next frame's readers expect cleared.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameWordB{0x8287632C};
void ResetFrameWordsB() {
  vdk::guest::Enter(animation::kResetFrameWordsB);
  *kFrameWordB = 0;
}

void StartAnimationLayer() {
  vdk::guest::Enter(animation::kStartAnimationLayer);
}
void SetUpAnimationTables() {
  vdk::guest::Enter(animation::kSetUpAnimationTables);
}
void AnimationPostLoad() {
  vdk::guest::Enter(animation::kAnimationPostLoad);
}

// 1: nothing to advance (the object update then leaves the node's animation alone).
uint32_t AdvanceObjectAnimation(uint32_t /*node*/) {
  vdk::guest::Enter(animation::kAdvanceObjectAnimation);
  return 1;
}

// No current record: 0, and applying a pair to no record does nothing.
uint32_t GetCurrentAnimationRecord() {
  vdk::guest::Enter(animation::kGetCurrentAnimationRecord);
  return 0;
}
void ApplyPairToRecord(uint32_t /*record*/, uint32_t /*pair*/) {
  vdk::guest::Enter(animation::kApplyPairToRecord);
}

// ---- Renderer (render/core, render/context, render/scene_driver) ------------------------------

void PrepareFrameB() {
  vdk::guest::Enter(core::kPrepareFrameB);
}
void RendererLevelStep(uint32_t /*renderer_word*/) {
  vdk::guest::Enter(core::kRendererLevelStep);
}
void SetUpViewGroup(int16_t /*group*/) {
  vdk::guest::Enter(core::kSetUpViewGroup);
}
void CloseRenderViewB() {
  vdk::guest::Enter(core::kCloseRenderViewB);
}

void CloseViewStepA(uint32_t /*view*/) {
  vdk::guest::Enter(context::kCloseViewStepA);
}
// The closing step that flushes the view's draw lists.
void CloseViewStepB(uint32_t /*view*/) {
  vdk::guest::Enter(context::kCloseViewStepB);
  context::kFlushDrawLists();
}
void CloseViewStepC(uint32_t /*view*/) {
  vdk::guest::Enter(context::kCloseViewStepC);
}
void CloseViewStepD(uint32_t /*view*/) {
  vdk::guest::Enter(context::kCloseViewStepD);
}
void FinishViewStepA() {
  vdk::guest::Enter(context::kFinishViewStepA);
}
void FinishViewStepB() {
  vdk::guest::Enter(context::kFinishViewStepB);
}
void DrawDynamicMesh(uint32_t /*context*/, uint32_t /*mesh*/, uint32_t /*word*/,
                     uint32_t /*flags*/) {
  vdk::guest::Enter(context::kDrawDynamicMesh);
}

// The frame step ignores the answer (the driver's per-frame word): 0.
uint32_t ResetScenePerFrame() {
  vdk::guest::Enter(render::scene_driver::kResetScenePerFrame);
  return 0;
}
void DrawFullScreenTint(uint32_t /*scene_view*/) {
  vdk::guest::Enter(render::scene_driver::kDrawFullScreenTint);
}

// ---- Script objects (script) ------------------------------------------------------------------

namespace typed_values = script::typed_values;

void ScriptObjectStepA(uint32_t /*item_word*/) {
  vdk::guest::Enter(typed_values::kScriptObjectStepA);
}
void ScriptObjectStepB(uint32_t /*item_word*/) {
  vdk::guest::Enter(typed_values::kScriptObjectStepB);
}

// Adds fn at an address of the title's own (a function of the game reached only through a table
// the image fills) unless the address already has a function.
template <auto Fn>
bool AddAt(uint32_t address, const char* name) {
  vdk::guest::Registry& registry = vdk::guest::Registry::Global();
  if (registry.Find(address) != nullptr) {
    std::fprintf(stderr, "TAVO stand_in skipped address=%08X name=%s: the address has a function\n",
                 address, name);
    return false;
  }
  return registry.Add({address, vdk::guest::HostFunction<Fn>(), name, __FILE__, __LINE__,
                       vdk::guest::TypedHostFunction<Fn>()});
}

// Adds fn at the entry's address unless the address already has a function.
template <auto kEntry, auto Fn>
bool AddStandIn(const char* name) {
  using Given = std::remove_cv_t<decltype(kEntry)>;
  static_assert(std::is_same_v<typename Given::Signature*, decltype(Fn)>,
                "a stand-in has its entry's declared signature");
  return AddAt<Fn>(Given::kAddress, name);
}

}  // namespace

uint32_t RegisterStandIns() {
  uint32_t added = 0;
  const auto add = [&added](bool taken) { added += taken ? 1 : 0; };
  add(AddStandIn<resource::level::kRegisterResourceHandlers, &RegisterResourceHandlers>(
      "RegisterResourceHandlers"));
  add(AddStandIn<resource::level::kResetLevelDataLoader, &ResetLevelDataLoader>(
      "ResetLevelDataLoader"));
  add(AddStandIn<frontend::menus::kUnloadFrontEndLevel, &UnloadFrontEndLevel>(
      "UnloadFrontEndLevel"));
  add(AddStandIn<animation::kAnimationTeardownA, &AnimationTeardownA>("AnimationTeardownA"));
  add(AddStandIn<animation::kResetFrameWordsB, &ResetFrameWordsB>("ResetFrameWordsB"));
  add(AddStandIn<animation::kStartAnimationLayer, &StartAnimationLayer>("StartAnimationLayer"));
  add(AddStandIn<animation::kSetUpAnimationTables, &SetUpAnimationTables>("SetUpAnimationTables"));
  add(AddStandIn<animation::kAnimationPostLoad, &AnimationPostLoad>("AnimationPostLoad"));
  add(AddStandIn<animation::kAdvanceObjectAnimation, &AdvanceObjectAnimation>(
      "AdvanceObjectAnimation"));
  add(AddStandIn<animation::kGetCurrentAnimationRecord, &GetCurrentAnimationRecord>(
      "GetCurrentAnimationRecord"));
  add(AddStandIn<animation::kApplyPairToRecord, &ApplyPairToRecord>("ApplyPairToRecord"));
  add(AddStandIn<core::kPrepareFrameB, &PrepareFrameB>("PrepareFrameB"));
  add(AddStandIn<core::kRendererLevelStep, &RendererLevelStep>("RendererLevelStep"));
  add(AddStandIn<core::kSetUpViewGroup, &SetUpViewGroup>("SetUpViewGroup"));
  add(AddStandIn<core::kCloseRenderViewB, &CloseRenderViewB>("CloseRenderViewB"));
  add(AddStandIn<context::kCloseViewStepA, &CloseViewStepA>("CloseViewStepA"));
  add(AddStandIn<context::kCloseViewStepB, &CloseViewStepB>("CloseViewStepB"));
  add(AddStandIn<context::kCloseViewStepC, &CloseViewStepC>("CloseViewStepC"));
  add(AddStandIn<context::kCloseViewStepD, &CloseViewStepD>("CloseViewStepD"));
  add(AddStandIn<context::kFinishViewStepA, &FinishViewStepA>("FinishViewStepA"));
  add(AddStandIn<context::kFinishViewStepB, &FinishViewStepB>("FinishViewStepB"));
  add(AddStandIn<context::kDrawDynamicMesh, &DrawDynamicMesh>("DrawDynamicMesh"));
  add(AddStandIn<render::scene_driver::kResetScenePerFrame, &ResetScenePerFrame>(
      "ResetScenePerFrame"));
  add(AddStandIn<render::scene_driver::kDrawFullScreenTint, &DrawFullScreenTint>(
      "DrawFullScreenTint"));
  add(AddStandIn<typed_values::kScriptObjectStepA, &ScriptObjectStepA>("ScriptObjectStepA"));
  add(AddStandIn<typed_values::kScriptObjectStepB, &ScriptObjectStepB>("ScriptObjectStepB"));
  return added;
}

}  // namespace tavo::test
