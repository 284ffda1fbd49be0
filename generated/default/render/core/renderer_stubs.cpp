// The renderer's interface stubs: fixed answers and empty operations that other subsystems (and
// tables of the console image) reach, and the few that store one value.
#include "render/core/core_api.h"
#include "render/core/renderer_stubs_records.h"

namespace tavo::render::core {

namespace {

// The depth every full clear writes, the viewport's maximum depth.
inline constexpr auto kUnitDepth = image::kOne;

}  // namespace

uint32_t RendererStubA(uint32_t /*word*/) {
  vdk::guest::Enter(kRendererStubA);
  return 1;
}
VDK_GUEST_FUNCTION(kRendererStubA, RendererStubA);

void RendererStubB(uint32_t /*word*/) {
  vdk::guest::Enter(kRendererStubB);
}
VDK_GUEST_FUNCTION(kRendererStubB, RendererStubB);

float QueryRendererUnit() {
  vdk::guest::Enter<"QueryRendererUnit">();
  return *kUnitDepth;
}

uint32_t QueryRendererWidth() {
  vdk::guest::Enter<"QueryRendererWidth">();
  return 1280;
}

uint32_t QueryRendererHeight() {
  vdk::guest::Enter<"QueryRendererHeight">();
  return 720;
}

uint32_t QueryRendererColourDepth() {
  vdk::guest::Enter<"QueryRendererColourDepth">();
  return 32;
}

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

uint32_t GroupSecondHandleQuery(uint32_t /*handle*/) {
  vdk::guest::Enter<"GroupSecondHandleQuery">();
  return 1;
}

uint32_t GroupRebuildQuery(uint32_t /*flag*/) {
  vdk::guest::Enter<"GroupRebuildQuery">();
  return 0;
}

uint32_t RenderContextQuery() {
  vdk::guest::Enter<"RenderContextQuery">();
  return 1;
}

void SetDisplayOwned(uint32_t /*unused*/, uint32_t value) {
  vdk::guest::Enter<"SetDisplayOwned">();
  kRendererStubWords->display_owned = value;
}

void ResetStubWords() {
  vdk::guest::Enter<"ResetStubWords">();
  RendererStubWords& words = *kRendererStubWords;
  words.reset_words[0] = 0;
  words.reset_words[1] = 0;
  words.reset_flag = 1;
}

}  // namespace tavo::render::core
