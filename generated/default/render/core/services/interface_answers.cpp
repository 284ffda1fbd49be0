// The renderer's interface answers: the fixed answers and empty operations that other subsystems
// (and tables of the console image) reach, and the few that store one value.
#include "render/core/core_api.h"
#include "render/core/services/services_records.h"

namespace tavo::render::core {

namespace {

// The depth every full clear writes, the viewport's maximum depth.
inline constexpr auto kUnitDepth = image::kOne;

}  // namespace

// Answers 1 whatever the word holds. The constant given to Enter is the same one that
// VDK_GUEST_FUNCTION binds below, so the two have to change together; the functions here that pass
// Enter a string have no such binding beside them.
uint32_t RendererStubA(uint32_t /*word*/) {
  vdk::guest::Enter(kRendererStubA);
  return 1;
}
VDK_GUEST_FUNCTION(kRendererStubA, RendererStubA);

// Returns nothing, unlike RendererStubA, so a caller has no answer to test.
void RendererStubB(uint32_t /*word*/) {
  vdk::guest::Enter(kRendererStubB);
}
VDK_GUEST_FUNCTION(kRendererStubB, RendererStubB);

// Before a scene view is activated; the view's group needs nothing more here.
void SetUpViewGroup(int16_t /*group*/) {
  vdk::guest::Enter(kSetUpViewGroup);
}
VDK_GUEST_FUNCTION(kSetUpViewGroup, SetUpViewGroup);

// The renderer can always run here.
uint32_t RendererRunCheck() {
  vdk::guest::Enter(kRendererRunCheck);
  return 1;
}
VDK_GUEST_FUNCTION(kRendererRunCheck, RendererRunCheck);

// Reads the 1.0 through the image's constant at each call instead of holding a literal, so the
// answer is the same value as the clear depth.
float QueryRendererUnit() {
  vdk::guest::Enter<"QueryRendererUnit">();
  return *kUnitDepth;
}

// The width is a literal, not read from the device. GetDisplayWidth in renderer_queries.cpp holds
// its own 1280, so a change to one has to be made in the other or the two answers disagree.
uint32_t QueryRendererWidth() {
  vdk::guest::Enter<"QueryRendererWidth">();
  return 1280;
}

// Pairs with the 1280 above for a 16:9 picture; GetDisplayHeight repeats the 720 separately.
uint32_t QueryRendererHeight() {
  vdk::guest::Enter<"QueryRendererHeight">();
  return 720;
}

// Bits per pixel, the same 32 that GetDisplayColourDepth answers.
uint32_t QueryRendererColourDepth() {
  vdk::guest::Enter<"QueryRendererColourDepth">();
  return 32;
}

// Both pointers are written without a test, so each must name a writable word. Passing the same
// word twice simply clears it twice.
void ClearTwoWords(vdk::GuestPtr<vdk::be_u32> a, vdk::GuestPtr<vdk::be_u32> b) {
  vdk::guest::Enter<"ClearTwoWords">();
  *a = 0;
  *b = 0;
}

uint32_t RendererStartupCheck() {
  vdk::guest::Enter<"RendererStartupCheck">();
  return 1;
}

void GroupFirstHandleHook(uint32_t /*handle*/) {
  vdk::guest::Enter<"GroupFirstHandleHook">();
}

// The handle is not looked at, so zero also gets 1.
uint32_t GroupSecondHandleQuery(uint32_t /*handle*/) {
  vdk::guest::Enter<"GroupSecondHandleQuery">();
  return 1;
}

// Answers 0 for either state of the flag, the opposite of the neighbouring group query's 1.
uint32_t GroupRebuildQuery(uint32_t /*flag*/) {
  vdk::guest::Enter<"GroupRebuildQuery">();
  return 0;
}

uint32_t RenderContextQuery() {
  vdk::guest::Enter<"RenderContextQuery">();
  return 1;
}

// Only the second argument counts. It is stored whole, not reduced to 0 or 1, so a value of 2
// stays 2 in the word.
void SetDisplayOwned(uint32_t /*unused*/, uint32_t value) {
  vdk::guest::Enter<"SetDisplayOwned">();
  kRendererStubWords->display_owned = value;
}

// Leaves display_owned alone although it lies in the same record: ownership set through
// SetDisplayOwned survives this reset. The flag goes to 1, not 0, so the cleared words can be told
// from a record that is still all zero.
void ResetStubWords() {
  vdk::guest::Enter<"ResetStubWords">();
  RendererStubWords& words = *kRendererStubWords;
  words.reset_words[0] = 0;
  words.reset_words[1] = 0;
  words.reset_flag = 1;
}

uint32_t QueryRendererOne(uint32_t /*word*/) {
  vdk::guest::Enter(kFixedAnswerOne);
  return 1;
}
VDK_GUEST_FUNCTION(kFixedAnswerOne, QueryRendererOne);

// Nothing is written to the buffer, so a caller that gets 1 still finds its old contents there.
uint32_t QueryRendererOneB(uint32_t /*word*/, uint32_t /*buffer*/) {
  vdk::guest::Enter(kFixedAnswerOneB);
  return 1;
}
VDK_GUEST_FUNCTION(kFixedAnswerOneB, QueryRendererOneB);

// Gives 100 for every owner and node; neither is read, so zero is accepted for both.
uint32_t FixedAnswerHundred(uint32_t /*owner*/, uint32_t /*node*/) {
  vdk::guest::Enter(kFixedAnswerHundred);
  return 100;
}
VDK_GUEST_FUNCTION(kFixedAnswerHundred, FixedAnswerHundred);

uint32_t QueryRendererZero() {
  vdk::guest::Enter<"QueryRendererZero">();
  return 0;
}

uint32_t QueryRendererZeroB() {
  vdk::guest::Enter<"QueryRendererZeroB">();
  return 0;
}

void MainLoopRendererHookA(uint32_t /*word*/) {
  vdk::guest::Enter(kMainLoopRendererHookA);
}
VDK_GUEST_FUNCTION(kMainLoopRendererHookA, MainLoopRendererHookA);

void MainLoopRendererHookB() {
  vdk::guest::Enter(kMainLoopRendererHookB);
}
VDK_GUEST_FUNCTION(kMainLoopRendererHookB, MainLoopRendererHookB);

void SceneDriverHookA() {
  vdk::guest::Enter<"SceneDriverHookA">();
}
void SceneDriverHookB() {
  vdk::guest::Enter<"SceneDriverHookB">();
}
void SceneDriverHookC() {
  vdk::guest::Enter<"SceneDriverHookC">();
}
void SceneDriverHookD() {
  vdk::guest::Enter<"SceneDriverHookD">();
}
void RendererInterfaceNoOp() {
  vdk::guest::Enter<"RendererInterfaceNoOp">();
}

// The four words go on unchanged and in the same order to kDrawMaterialTriangle. Nothing is
// checked here, so whatever that routine requires of them is the caller's duty.
void ForwardSceneDraw(uint32_t view, uint32_t corners, uint32_t uvs, uint32_t material) {
  vdk::guest::Enter(kForwardSceneDraw);
  kDrawMaterialTriangle(view, corners, uvs, material);
}
VDK_GUEST_FUNCTION(kForwardSceneDraw, ForwardSceneDraw);

}  // namespace tavo::render::core
