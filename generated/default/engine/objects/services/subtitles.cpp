// Subtitles of voices (captions): the name table that maps sound names to localized text ids, the
// start when a voice plays, the display in the UI's overlay slot, the per-frame update with its
// two-second hold after the voice, and the timed cues of the long speeches, whose subtitles
// change at fixed times after the voice started.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_sound_api.h"
#include "frontend/ui/ui_api.h"
#include "script/parser/parser_api.h"

namespace tavo::engine::objects {

uint32_t ShowSubtitle(uint32_t name, uint32_t entry);
void UpdateSubtitles();

namespace {

namespace parser = script::parser;
namespace ui = frontend::ui;

constexpr int32_t kNoCue = -1;
constexpr uint8_t kFullColour = 255;
constexpr int32_t kHideProperty = 0;

// Texts of the console image.
constexpr uint32_t kLaunchOption = 0x8200986C;
constexpr uint32_t kCaptionPrefix = 0x82009864;
constexpr uint32_t kCaptionPrefixLength = 7;
constexpr uint32_t kSubtitleFormat = 0x82009858;
constexpr uint32_t kEndingName = 0x82009670;
constexpr uint32_t kNameStride = 24;
constexpr uint32_t kStickyFirst = 0x82009658;
constexpr uint32_t kStickyNames = 20;
// The cue names, 24 bytes apart downwards: N0 to N4, N5a to N5f, N7.
constexpr uint32_t kCueName0 = 0x82009790;
constexpr uint32_t CueName(uint32_t k) { return kCueName0 - kNameStride * k; }
constexpr uint32_t kCueN3 = CueName(3);
constexpr uint32_t kCueN5First = CueName(5);
constexpr uint32_t kCueN7 = CueName(11);

// The names of the timed entries of categories 0, 1 and 2.
constexpr uint32_t kCue0Names[] = {0x820097DC, 0x820097C4};
constexpr uint32_t kCue1Names[] = {0x82009840, 0x82009828, 0x82009810};
constexpr uint32_t kCue2Names[] = {0x820097F4};

// A name lives in the console image or a caller's buffer; no comparison reads past this.
constexpr uint32_t kNameBound = kSubtitleNameSize;

bool SameText(uint32_t a, uint32_t b) {
  return vdk::crt::Strncmp(a, b, kNameBound) == 0;
}

uint32_t Now() {
  return game::kGetTimeMilliseconds();
}

uint32_t LanguageSlot() {
  switch (game::kGetGameLanguage()) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 4;
    case 3: return 3;
    case 4: return 2;
    default: return 0;
  }
}

uint32_t FindSubtitle(uint32_t name) {
  return parser::kFindNamedEntry(kSubtitleNameTable, name).address();
}

// Shows the table's entry of that name (nothing when there is none).
void ShowNamed(uint32_t name) {
  const uint32_t entry = FindSubtitle(name);
  if (entry != 0) ShowSubtitle(parser::NamedEntryPtr(entry)->name, entry);
}

// One timed entry: at or after its time, and when the stage has reached it, the stage passes it
// and its subtitle shows.
struct TimedEntry {
  uint32_t time;
  uint32_t name;
};
void RunTimedEntries(uint32_t elapsed, const TimedEntry* entries, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    if (elapsed < entries[k].time || *kSubtitleCueStage != k) continue;
    *kSubtitleCueStage = k + 1;
    ShowNamed(entries[k].name);
  }
}

}  // namespace

// ---- The name table ----------------------------------------------------------------------------

void RegisterSubtitleEntry(uint32_t name, uint32_t id) {
  vdk::guest::Enter(kRegisterSubtitleEntry);
  if (*kSubtitleTableReady == 0) {
    parser::kInitNamedEntryTable(kSubtitleNameTable);
    *kSubtitleTableReady = 1;
  }
  parser::kAddNamedEntry(kSubtitleNameTable, name, id);
}
VDK_GUEST_FUNCTION(kRegisterSubtitleEntry, RegisterSubtitleEntry);

uint32_t IsStickySubtitleName(uint32_t name) {
  vdk::guest::Enter(kIsStickySubtitleName);
  for (uint32_t k = 0; k < kStickyNames; ++k)
    if (SameText(name, kStickyFirst - kNameStride * k)) return 1;
  return 0;
}
VDK_GUEST_FUNCTION(kIsStickySubtitleName, IsStickySubtitleName);

uint32_t IsEndingSubtitleName() {
  vdk::guest::Enter(kIsEndingSubtitleName);
  return SameText(kSubtitleName, kEndingName) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsEndingSubtitleName, IsEndingSubtitleName);

// ---- Cues ----------------------------------------------------------------------------------------

int32_t ClassifySubtitleCue(uint32_t name) {
  vdk::guest::Enter(kClassifySubtitleCue);
  for (uint32_t k = 0; k <= 4; ++k)
    if (SameText(name, CueName(k))) return static_cast<int32_t>(k);
  for (uint32_t k = 0; k < kCueStages; ++k)
    if (SameText(name, CueName(5 + k))) return 5;
  if (SameText(name, kCueN7)) return 7;
  return kNoCue;
}
VDK_GUEST_FUNCTION(kClassifySubtitleCue, ClassifySubtitleCue);

uint32_t StartSubtitleCue(int32_t category) {
  vdk::guest::Enter(kStartSubtitleCue);
  *kSubtitleCueStage = 0;
  *kSubtitleCueStart = Now();
  return category == 3 || category == 5 || category == 7 ? 0 : 1;
}
VDK_GUEST_FUNCTION(kStartSubtitleCue, StartSubtitleCue);

void HandleSubtitleCue0(uint32_t elapsed) {
  vdk::guest::Enter(kHandleSubtitleCue0);
  static constexpr TimedEntry kEntries[] = {{10988, kCue0Names[0]}, {20528, kCue0Names[1]}};
  RunTimedEntries(elapsed, kEntries, 2);
}
VDK_GUEST_FUNCTION(kHandleSubtitleCue0, HandleSubtitleCue0);

void HandleSubtitleCue1(uint32_t elapsed) {
  vdk::guest::Enter(kHandleSubtitleCue1);
  static constexpr TimedEntry kEntries[] = {
      {5744, kCue1Names[0]}, {12505, kCue1Names[1]}, {24084, kCue1Names[2]}};
  RunTimedEntries(elapsed, kEntries, 3);
}
VDK_GUEST_FUNCTION(kHandleSubtitleCue1, HandleSubtitleCue1);

void HandleSubtitleCue2(uint32_t elapsed) {
  vdk::guest::Enter(kHandleSubtitleCue2);
  static constexpr TimedEntry kEntries[] = {{5714, kCue2Names[0]}};
  RunTimedEntries(elapsed, kEntries, 1);
}
VDK_GUEST_FUNCTION(kHandleSubtitleCue2, HandleSubtitleCue2);

void RunCueCategory3(uint32_t elapsed) {
  vdk::guest::Enter(kRunCueCategory3);
  if (elapsed <= 3201 || *kSubtitleCueStage != 0) return;
  *kSubtitleCueStage = 1;
  ShowNamed(kCueN3);
}
VDK_GUEST_FUNCTION(kRunCueCategory3, RunCueCategory3);

void RunCueCategory4(uint32_t elapsed) {
  vdk::guest::Enter(kRunCueCategory4);
  const uint32_t row = LanguageSlot() * kCueStages;
  for (uint32_t k = 1; k <= kCueStages; ++k) {
    if (elapsed < kSubtitleStageTimes[static_cast<int32_t>(row + k - 1)] ||
        *kSubtitleCueStage != k - 1)
      continue;
    *kSubtitleCueStage = k;
    ShowNamed(kCueN5First - kNameStride * (k - 1));
  }
}
VDK_GUEST_FUNCTION(kRunCueCategory4, RunCueCategory4);

void RunCueCategory7(uint32_t elapsed) {
  vdk::guest::Enter(kRunCueCategory7);
  if (elapsed < kSubtitleLanguageDelay[static_cast<int32_t>(LanguageSlot())] ||
      *kSubtitleCueStage != 0)
    return;
  *kSubtitleCueStage = 1;
  ShowNamed(kCueN7);
}
VDK_GUEST_FUNCTION(kRunCueCategory7, RunCueCategory7);

void RunSubtitleCue(uint32_t category, uint32_t elapsed) {
  vdk::guest::Enter(kRunSubtitleCue);
  switch (category) {
    case 0: kHandleSubtitleCue0(elapsed); break;
    case 1: kHandleSubtitleCue1(elapsed); break;
    case 2: kHandleSubtitleCue2(elapsed); break;
    case 3: RunCueCategory3(elapsed); break;
    case 4: RunCueCategory4(elapsed); break;
    case 7: RunCueCategory7(elapsed); break;
    default: break;  // 5, 6 and above 7: nothing
  }
}
VDK_GUEST_FUNCTION(kRunSubtitleCue, RunSubtitleCue);

// ---- Display -------------------------------------------------------------------------------------

uint32_t ShowSubtitle(uint32_t name, uint32_t entry) {
  vdk::guest::Enter(kShowSubtitle);
  if (entry == 0) return 0;
  const int32_t slot = *kSubtitleSlot;
  ui::kSetOverlaySlotColour(slot, kFullColour, kFullColour, kFullColour);
  const uint32_t text = ui::kGetLocalizedText(parser::NamedEntryPtr(entry)->value);
  // At most 1023 characters and always the terminator.
  vdk::crt::Snprintf(kSubtitleText, kSubtitleTextSize - 1, kSubtitleFormat, {text});
  vdk::guest::At<vdk::be_u8>(kSubtitleText + kSubtitleTextSize - 1) = 0;
  // The short layout skips the text's first three characters, never past its end.
  uint32_t shown = kSubtitleText;
  if (*kSubtitleLayout == 0) shown += std::min<uint32_t>(3, vdk::crt::Strlen(kSubtitleText));
  ui::kSetupOverlaySlot(slot, kSubtitleLayoutRecord, *image::kOne, shown, kFullColour);
  // At most 255 characters of the name, and its terminator.
  vdk::guest::WriteString(kSubtitleName, vdk::guest::ReadString(name, kSubtitleNameSize - 1),
                          kSubtitleNameSize);
  *kSubtitleShown = 1;
  if (IsStickySubtitleName(name) != 0) {
    *kSubtitleVisible = 1;
    *kSubtitleSticky = 1;
  } else {
    *kSubtitleSticky = 0;
  }
  *kSubtitleHideStart = 0;
  UpdateSubtitles();
  return 1;
}
VDK_GUEST_FUNCTION(kShowSubtitle, ShowSubtitle);

void UpdateSubtitles() {
  vdk::guest::Enter(kUpdateSubtitles);
  const int32_t category = *kSubtitleCueCategory;
  if (category != kNoCue)
    RunSubtitleCue(static_cast<uint32_t>(category), Now() - *kSubtitleCueStart);
  if (*kSubtitleShown == 0) return;
  if (*kSubtitleHideStart == 0) {
    if (*kSubtitleGate == 0 || *kSubtitleDisplayOption != 0) *kSubtitleVisible = 1;
    else if (*kSubtitleSticky == 0) *kSubtitleVisible = 0;
    return;
  }
  if (Now() - *kSubtitleHideStart < kSubtitleHoldMs + 1) return;
  ui::kSetOverlaySlotProperty(*kSubtitleSlot, kHideProperty, *image::kZero);
  *kSubtitleShown = 0;
  *kSubtitleVisible = 0;
}
VDK_GUEST_FUNCTION(kUpdateSubtitles, UpdateSubtitles);

void EndSubtitleVoice() {
  vdk::guest::Enter(kEndSubtitleVoice);
  *kSubtitleCueCategory = kNoCue;
  *kSubtitleCueStart = 0;
  const uint32_t now = Now();
  *kSubtitleHideStart = IsEndingSubtitleName() != 0 ? now - kSubtitleHoldMs : now;
  UpdateSubtitles();
}
VDK_GUEST_FUNCTION(kEndSubtitleVoice, EndSubtitleVoice);

uint32_t StartSubtitleForSound(uint32_t name) {
  vdk::guest::Enter(kStartSubtitleForSound);
  if (*kCaptionSetting == 0 && vdk::crt::Strstr(game::kGetLaunchString(), kLaunchOption) != 0)
    return 0;
  if (vdk::crt::Strncmp(name, kCaptionPrefix, kCaptionPrefixLength) != 0) return 0;
  // At most 255 characters, padded with zeros; the last byte stays the terminator.
  vdk::crt::Strncpy(kCaptionSoundName, name, kSubtitleNameSize - 1);
  vdk::guest::At<vdk::be_u8>(kCaptionSoundName + kSubtitleNameSize - 1) = 0;
  const uint32_t entry = FindSubtitle(kCaptionSoundName);
  const int32_t category = ClassifySubtitleCue(name);
  *kSubtitleCueCategory = category;
  if (category != kNoCue && StartSubtitleCue(category) == 0) return 0;
  return ShowSubtitle(name, entry);
}
VDK_GUEST_FUNCTION(kStartSubtitleForSound, StartSubtitleForSound);

}  // namespace tavo::engine::objects
