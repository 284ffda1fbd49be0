// Save contents and save names: what saves the active user has on the chosen device, the lowest
// numbered name not yet in use for a new save, a short name made from a given text, and the texts
// shown when a named save exists.
//
// A content's file name counts as one of the game's saves when it does not start with a space
// and is shorter than six characters. Names are built in buffers of their own and copied out
// bounded: a formatted name never runs past the seven characters a save name has.
#include <array>
#include <optional>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/text_conversion.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/enumerator.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "frontend/menus/storage_api.h"
#include "frontend/services/save_content_api.h"

namespace tavo::frontend::menus {
namespace {

using vdk::GuestPtr;
using vdk::be_u32;
using vdk::system::XContentData;

// The enumerator's item limit and the list buffer both come from this count; the assertion below
// pins a record at 308 bytes (100 * 308 = 30800).
constexpr uint32_t kListedMost = 100;
constexpr uint32_t kListBytes = kListedMost * sizeof(XContentData);
static_assert(kListBytes == 30800);
constexpr uint32_t kFileNameBytes = vdk::system::kContentFileNameBytes;
constexpr size_t kAcceptedNameLimit = 6;
// Numbers 0 to 100 are tried against at most 100 taken names, so distinct candidates cannot all be
// in use.
constexpr uint32_t kNameCandidates = 101;
constexpr uint32_t kSaveNameBytes = 8;  // seven characters and the terminator
constexpr uint32_t kSaveNameLength = 7;
constexpr uint32_t kFormatBytes = 256;
constexpr uint32_t kPathBytes = 260;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kNewSaveTightUnits = 2;   // at most this many: 3 units are asked
constexpr uint32_t kNewSaveLeastUnits = 15;  // fewer: 15 units are asked
constexpr uint32_t kNamedSaveLeastUnits = 12;

// Lists the active user's saved-game contents into list; the count, or nothing when the
// enumerator could not be made or the enumeration failed.
std::optional<uint32_t> ListContents(uint32_t list) {
  const GuestPtr<StorageState> st = kStorageState;
  vdk::guest::StackLocal<be_u32> handle;
  vdk::guest::StackLocal<be_u32> buffer_size;
  vdk::guest::StackLocal<be_u32> items;
  if (vdk::system::XamContentCreateEnumerator(st->active_user, st->device_id,
                                              kContentTypeSavedGame, 0, kListedMost,
                                              buffer_size.ptr(), handle.ptr()) != 0) {
    return std::nullopt;
  }
  const uint32_t result = vdk::system::XamEnumerate(*handle, 0, list, kListBytes, items.ptr(),
                                                    GuestPtr<vdk::files::XOverlapped>{0});
  // The handle is closed before the result is looked at, so a failed enumeration leaves no handle
  // open.
  vdk::kernel::CloseHandle(*handle);
  if (result != 0) return std::nullopt;
  const uint32_t count = *items;
  // Callers index a buffer of exactly kListedMost records with this count, so it is capped there
  // whatever the enumerator reports.
  return count < kListedMost ? count : kListedMost;
}

std::string ListedName(uint32_t list, uint32_t index) {
  return vdk::guest::ReadString(
      list + index * uint32_t{sizeof(XContentData)} + offsetof(XContentData, file_name),
      kFileNameBytes - 1);
}

bool IsAcceptedName(const std::string& name) {
  return !(name.starts_with(' ')) && name.size() < kAcceptedNameLimit;
}

// The pair lives in this frame. That is enough, because for the codes passed here ReportSaveError
// copies both words into the dialog state before it returns.
void ReportUnits(uint32_t code, uint32_t missing, uint32_t required) {
  vdk::guest::StackLocal<be_u32[2]> value;
  (*value)[0] = missing;
  (*value)[1] = required;
  ReportSaveError(code, value.address());
}

}  // namespace

uint32_t SaveLanguageText(SaveTextTable table) {
  // A text table is an array of four-byte text addresses indexed by language, so language 2 reads
  // the word at offset 8. A language outside the table falls back to entry 0.
  uint32_t language = *engine::game::kTextLanguage;
  if (language >= kLanguageCount) language = 0;
  return vdk::guest::At<be_u32>(SaveTextTableAddress(table) + 4 * language);
}

// The seen flag works as a latch: a listing with at least one item sets it, and an empty or failed
// listing returns whatever it held before. Names are not filtered here.
uint8_t HasAnySaveContent() {
  vdk::guest::Enter<"HasAnySaveContent">();
  if (IsSaveUnavailable() != 0) return 0;
  const GuestPtr<StorageState> st = kStorageState;
  vdk::guest::StackFrame frame(kListBytes);
  const std::optional<uint32_t> count = ListContents(frame.locals());
  if (count && *count >= 1) st->save_content_seen = 1;
  return st->save_content_seen;
}

// Counts the saves that really open, not just those listed: the name must pass the filter and the
// content must open. No device or a failed listing gives 0. RefreshSaveList starts filling its
// list at this count minus one.
uint16_t CountSaveContents() {
  vdk::guest::Enter<"CountSaveContents">();
  const GuestPtr<StorageState> st = kStorageState;
  if (st->device_id == 0) return 0;
  vdk::guest::StackFrame frame(kListBytes);
  const uint32_t list = frame.locals();
  const std::optional<uint32_t> count = ListContents(list);
  if (!count) return 0;
  uint16_t opened = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    if (!IsAcceptedName(ListedName(list, i))) continue;
    const GuestPtr<XContentData> record{list + i * uint32_t{sizeof(XContentData)}};
    if (vdk::system::XamContentCreateEx(st->active_user, services::SaveContentRootName(), record,
                                        kOpenExisting, GuestPtr<be_u32>{0}, GuestPtr<be_u32>{0}, 0,
                                        0, GuestPtr<vdk::files::XOverlapped>{0}) == 0) {
      ++opened;
      // Every content is opened under the same root name, so this one is closed before the loop
      // opens the next.
      vdk::system::XamContentClose(services::SaveContentRootName(),
                                   GuestPtr<vdk::files::XOverlapped>{0});
    }
  }
  return opened;
}

// out needs eight bytes. Zero gives the first three characters of the base name, 1 to 99 use one
// format and 100 to 999 the other. From 1000 on out is left as it was, so a caller that may pass
// such a number has to fill it beforehand.
void FormatSaveName(uint32_t out, uint16_t n) {
  vdk::guest::Enter<"FormatSaveName">();
  if (n == 0) {
    vdk::guest::WriteString(out, vdk::guest::ReadString(kBaseSaveName, 3), 4);
    return;
  }
  uint32_t format = 0;
  if (n <= 99) {
    format = kSaveNumberFormatA;
  } else if (n <= 999) {
    format = kSaveNumberFormatB;
  } else {
    return;
  }
  vdk::crt::Snprintf(out, kSaveNameLength, format, {uint32_t{n}});
  vdk::guest::At<vdk::be_u8>(out + kSaveNameLength) = 0;
}

// The free space is read first, but a shortage is reported after the name is in out, so the caller
// gets a name along with the error. When saves are unavailable or no accepted name is listed, out
// gets the base name and the space check is not reached.
void MakeNewSaveName(uint32_t out) {
  vdk::guest::Enter<"MakeNewSaveName">();
  const uint32_t free_units = services::GetSaveDeviceFreeBlocks();
  std::array<std::string, kListedMost> taken;
  uint32_t taken_count = 0;
  if (IsSaveUnavailable() == 0) {
    StartStorageDeviceSelection(0);
    vdk::guest::StackFrame frame(kListBytes);
    const uint32_t list = frame.locals();
    if (const std::optional<uint32_t> count = ListContents(list)) {
      for (uint32_t i = 0; i < *count && taken_count < kListedMost; ++i) {
        std::string name = ListedName(list, i);
        if (IsAcceptedName(name)) taken[taken_count++] = std::move(name);
      }
    }
  }
  vdk::guest::StackFrame candidate_frame(kSaveNameBytes);
  const uint32_t candidate = candidate_frame.locals();
  if (taken_count == 0) {
    FormatSaveName(out, 0);
    return;
  }
  // The lowest free number wins: with the names for 0, 1 and 3 taken, the loop stops at 2.
  for (uint32_t n = 0; n < kNameCandidates; ++n) {
    vdk::guest::WriteString(candidate, "", kSaveNameBytes);
    FormatSaveName(candidate, static_cast<uint16_t>(n));
    const std::string name = vdk::guest::ReadString(candidate, kSaveNameLength);
    bool in_use = false;
    for (uint32_t k = 0; k < taken_count && !in_use; ++k) in_use = taken[k] == name;
    if (!in_use) {
      vdk::guest::WriteString(out, name, kSaveNameBytes);
      break;
    }
  }
  if (IsSaveUnavailable() != 0) return;
  // With 1 unit free, 2 of 3 are reported missing; with 10 free, 5 of 15; from 15 on nothing is
  // reported. The tests keep both subtractions above zero.
  if (free_units <= kNewSaveTightUnits) {
    ReportUnits(kSaveErrorNewSaveSpace, kNewSaveTightUnits + 1 - free_units, kNewSaveTightUnits + 1);
  } else if (free_units < kNewSaveLeastUnits) {
    ReportUnits(kSaveErrorNewSaveSpace, kNewSaveLeastUnits - free_units, kNewSaveLeastUnits);
  }
}

// The suffix is kept whole and the name gives way: a six-character name with a two-character
// suffix is cut to five, seven in all. A suffix of seven or more leaves nothing of the name and is
// not cut itself. dest has to hold the joined text and its terminator, as no size is passed in.
void FormatNameWithNumber(uint32_t source, uint32_t dest, uint16_t number) {
  vdk::guest::Enter<"FormatNameWithNumber">();
  vdk::guest::StackFrame frame(kFormatBytes);
  const uint32_t local = frame.locals();
  vdk::crt::Snprintf(local, kFormatBytes - 1, kSaveNameFormat, {source});
  vdk::guest::At<vdk::be_u8>(local + kFormatBytes - 1) = 0;
  // The name is copied out here because the suffix is formatted into the same buffer next.
  std::string name = vdk::guest::ReadString(local, kFormatBytes - 1);
  vdk::crt::Snprintf(local, kFormatBytes - 1, kSaveSuffixFormat, {uint32_t{number}});
  vdk::guest::At<vdk::be_u8>(local + kFormatBytes - 1) = 0;
  const std::string suffix = vdk::guest::ReadString(local, kFormatBytes - 1);
  const uint32_t l = static_cast<uint32_t>(name.size()) & 0xFF;
  const uint32_t s = static_cast<uint32_t>(suffix.size()) & 0xFF;
  if (l + s > kSaveNameLength) name.resize(s < kSaveNameLength ? kSaveNameLength - s : 0);
  const std::string result = name + suffix;
  vdk::guest::WriteString(dest, result, static_cast<uint32_t>(result.size()) + 1);
}

// out is written only when the device is present, saves are available and at least 12 units are
// free; otherwise it keeps its old content.
void PrepareSaveName(uint32_t source, uint32_t out) {
  vdk::guest::Enter<"PrepareSaveName">();
  const GuestPtr<StorageState> st = kStorageState;
  const uint32_t free_units = services::GetSaveDeviceFreeBlocks();
  st->save_in_progress = 1;
  if (st->device_lost != 0) return;
  st->save_in_progress = 0;
  StartStorageDeviceSelection(0);
  if (IsSaveUnavailable() != 0) return;
  if (free_units >= kNamedSaveLeastUnits) {
    vdk::guest::StackFrame frame(kFormatBytes);
    const uint32_t local = frame.locals();
    FormatNameWithNumber(source, local, 0);
    // The copy starts at the second character, so a seven-character result leaves six in out.
    vdk::guest::WriteString(out, vdk::guest::ReadString(local + 1, kSaveNameLength),
                            kSaveNameBytes);
    return;
  }
  ReportUnits(kSaveErrorNamedSaveSpace, kNamedSaveLeastUnits - free_units, kNamedSaveLeastUnits);
}

// A missing save returns 0 and raises save_content_missing, which RunExtra clears again when the
// message for code 0x100 is accepted.
uint32_t GetExistingSaveText(uint32_t name) {
  vdk::guest::Enter<"GetExistingSaveText">();
  if (services::SaveGameContentExists(name)) return SaveLanguageText(kTextExistingSave);
  kStorageState->save_content_missing = 1;
  return 0;
}

uint32_t GetNamedSaveText(uint32_t name) {
  vdk::guest::Enter<"GetNamedSaveText">();
  vdk::guest::StackFrame frame(kPathBytes);
  const uint32_t path = frame.locals();
  vdk::crt::Snprintf(path, kPathBytes - 1, kNamedSavePathFormat, {name});
  vdk::guest::At<vdk::be_u8>(path + kPathBytes - 1) = 0;
  return services::SaveGameContentExists(path) ? SaveLanguageText(kTextNamedSave) : 0;
}

uint32_t WideToMultiByte(uint32_t out, uint32_t out_size, uint32_t wide) {
  vdk::guest::Enter<"WideToMultiByte">();
  // The search for the end of the text is bounded by out_size, and the length found is passed on
  // explicitly.
  const uint32_t length = vdk::guest::WideStringLength(wide, out_size);
  return static_cast<uint32_t>(vdk::kernel::WideCharToMultiByte(
      vdk::kernel::kCodePageSystemDefault, 0, wide, static_cast<int32_t>(length), out,
      static_cast<int32_t>(out_size), 0, 0));
}

}  // namespace tavo::frontend::menus
