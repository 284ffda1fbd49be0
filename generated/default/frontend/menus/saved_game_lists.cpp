// The two lists of the player's saves: the saved-games list (names, dates and two body words of
// the saves) and the save-slot ring the save-slot page steps through.
#include <vdk/guest/atomic.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/enumerator.h>

#include "engine/memory/memory_api.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/save_content_records.h"
#include "frontend/services/signin_api.h"

namespace tavo::frontend::menus {

using vdk::GuestPtr;
using vdk::be_u32;
using vdk::system::XContentData;

namespace {

inline constexpr uint32_t kContentBatch = 100;
inline constexpr uint32_t kContentListBytes = kContentBatch * sizeof(XContentData);
static_assert(kContentListBytes == 30800);
inline constexpr uint32_t kSaveBodyBytes = 4096;
inline constexpr uint32_t kShownSavedGames = 3;
inline constexpr uint32_t kSavedGameNameLimit = 6;  // names of 6 characters or more are not listed
inline constexpr uint32_t kCorruptContent = 1392;
inline constexpr uint32_t kSecondChannel = 1;
// Entries of the corrupt-save message box.
inline constexpr uint32_t kTextCorruptTitle = 178;
inline constexpr uint32_t kTextCorruptText = 179;
inline constexpr uint32_t kTextCorruptButton = 180;
inline constexpr uint32_t kMessageBoxUnits = 256;
inline constexpr uint32_t kAnyUserIndex = 255;
inline constexpr uint32_t kCorruptBoxIcon = 2;
// The save errors a failed list read leaves.
inline constexpr uint32_t kErrorReadFailed = 1;
inline constexpr uint32_t kErrorUnreadable = 4;

std::string FileNameOf(uint32_t content) {
  return vdk::guest::ReadString(content + offsetof(XContentData, file_name),
                                vdk::system::kContentFileNameBytes - 1);
}

// The saved-games list's date format: day, month, year, hour, minute.
uint32_t DateFormat() {
  // An empty first byte means the format has not been stored yet, so it is written on the first
  // use and reused after that.
  if (*vdk::guest::HostOf(kSaveDateFormat) == 0) {
    vdk::guest::WriteString(kSaveDateFormat, "%02d/%02d/%04d %02d:%02d", kSaveDateFormatBytes);
  }
  return kSaveDateFormat;
}

// The last write of the file at path, in local time, formatted into the entry's date text; the
// text is left empty when the file cannot be opened.
void WriteDateText(uint32_t path, GuestPtr<SaveListEntry> entry) {
  const uint32_t date = entry.Field(&SaveListEntry::date_text).address();
  // The text is emptied first so that an early return below leaves no date from an earlier save in
  // the entry.
  vdk::guest::WriteString(date, "", sizeof(SaveListEntry::date_text));
  const uint32_t file = vdk::files::CreateFileA(path, vdk::files::kGenericRead,
                                                vdk::files::kFileShareRead, 0,
                                                vdk::files::kOpenExisting, 0, 0);
  if (file == vdk::kernel::kInvalidHandleValue) return;
  const vdk::guest::StackLocal<vdk::files::IoStatusBlock> status;
  const vdk::guest::StackLocal<vdk::files::FileBasicInformation> basic;
  const uint32_t queried = vdk::files::NtQueryInformationFile(
      file, status.ptr(), basic.address(), sizeof(vdk::files::FileBasicInformation),
      vdk::files::kFileBasicInformationClass);
  vdk::kernel::CloseHandle(file);
  if (queried != 0) return;
  // The file time is UTC and the bias is UTC minus local time in minutes, so it is subtracted: a
  // zone one hour ahead has a bias of -60, which adds 60 minutes.
  const vdk::guest::StackLocal<vdk::be_u64> local;
  *local = static_cast<uint64_t>(static_cast<int64_t>(basic->last_write_time) -
                                 static_cast<int64_t>(vdk::kernel::TimeZoneBias()) *
                                     static_cast<int64_t>(vdk::kernel::kIntervalsPerMinute));
  const vdk::guest::StackLocal<vdk::kernel::TimeFieldsRecord> fields;
  vdk::kernel::RtlTimeToTimeFields(local.ptr(), fields.ptr());
  // With the format stored by DateFormat, 5 March 2010 at 14:07 gives 05/03/2010 14:07.
  vdk::crt::Snprintf(date, sizeof(SaveListEntry::date_text), DateFormat(),
                     {static_cast<uint32_t>(static_cast<int32_t>(fields->day)),
                      static_cast<uint32_t>(static_cast<int32_t>(fields->month)),
                      static_cast<uint32_t>(static_cast<int32_t>(fields->year)),
                      static_cast<uint32_t>(static_cast<int32_t>(fields->hour)),
                      static_cast<uint32_t>(static_cast<int32_t>(fields->minute))});
}

// The system's message box about a corrupt save, in the game's language. Its texts live in this
// frame, so the call waits for the answer rather than completing later through a block.
void ShowCorruptSaveBox() {
  // The frame holds three texts of 256 two-byte units at offsets 0, 512 and 1024, the button's
  // text address at 1536 and the answer at 1540, 1544 bytes in all. A second button would need its
  // own text and another address word before result.
  vdk::guest::StackFrame frame(3 * kMessageBoxUnits * 2 + 8);
  const uint32_t title = frame.locals();
  const uint32_t text = title + kMessageBoxUnits * 2;
  const uint32_t button = text + kMessageBoxUnits * 2;
  const uint32_t buttons = button + kMessageBoxUnits * 2;  // the one button's text address
  const uint32_t result = buttons + 4;
  const auto widen = [](uint32_t out, uint32_t entry) {
    vdk::guest::WriteWideStringUtf8(
        out, vdk::guest::ReadString(navigation::FrontEndText(entry), kMessageBoxUnits - 1),
        kMessageBoxUnits);
  };
  widen(title, kTextCorruptTitle);
  widen(text, kTextCorruptText);
  widen(button, kTextCorruptButton);
  vdk::guest::At<be_u32>(buttons) = button;
  vdk::system::XamShowMessageBoxUI(kAnyUserIndex, GuestPtr<vdk::be_u16>{title},
                                   GuestPtr<vdk::be_u16>{text}, 1, GuestPtr<be_u32>{buttons}, 0,
                                   kCorruptBoxIcon, GuestPtr<be_u32>{result},
                                   GuestPtr<vdk::files::XOverlapped>{0});
}

// The enumerated contents of the active user on the chosen device into list: their count, 0
// when the enumerator could not be made or read.
uint32_t EnumerateContents(uint32_t list) {
  const vdk::guest::StackLocal<be_u32> handle;
  const vdk::guest::StackLocal<be_u32> buffer_size;
  const vdk::guest::StackLocal<be_u32> items;
  if (vdk::system::XamContentCreateEnumerator(
          kStorageState->active_user, kStorageState->device_id, vdk::system::kContentTypeSavedGame, 0,
          kContentBatch, buffer_size.ptr(), handle.ptr()) != 0) {
    return 0;
  }
  // Starting at 0 lets a failed read fall through to the close and give the same answer as an
  // empty device; callers cannot tell the two apart.
  uint32_t count = 0;
  if (vdk::system::XamEnumerate(*handle, 0, list, kContentListBytes, items.ptr(),
                                GuestPtr<vdk::files::XOverlapped>{0}) == 0) {
    count = std::min<uint32_t>(*items, kContentBatch);
  }
  vdk::kernel::CloseHandle(*handle);
  return count;
}

GuestPtr<FrontEndPage> SaveListPage() { return navigation::PageOrNull(*kSaveListSlot); }

}  // namespace

// There are three outcomes. kSaveListRejected leaves the entry untouched, so the caller can reuse
// it for the next content; 1 means the body was read; 0 means the save is listed by name but both
// body values are -1. Once the content has been opened, every later exit has to close it, since
// the next one is opened under the same root name.
uint32_t ReadSaveListEntry(uint32_t content, GuestPtr<SaveListEntry> entry) {
  vdk::guest::Enter<"ReadSaveListEntry">();
  const uint32_t user = kStorageState->active_user;
  const vdk::guest::StackLocal<be_u32> is_creator;
  if (vdk::system::XamContentGetCreator(user, GuestPtr<XContentData>{content}, is_creator.ptr(),
                                        GuestPtr<vdk::be_u64>{0},
                                        GuestPtr<vdk::files::XOverlapped>{0}) != 0 ||
      *is_creator == 0) {
    return kSaveListRejected;
  }
  // The content path, for the body's read below.
  vdk::guest::StackFrame path_frame(services::kSavePathCapacity);
  const uint32_t path = path_frame.locals();
  services::FormatSaveContentPath(path, content + offsetof(XContentData, file_name));
  const uint32_t opened = vdk::system::XamContentCreate(
      user, services::SaveContentRootName(), GuestPtr<XContentData>{content},
      vdk::files::kOpenExisting, GuestPtr<be_u32>{0}, GuestPtr<be_u32>{0},
      GuestPtr<vdk::files::XOverlapped>{0});
  // The opening failed, so there is nothing to close. The box holds up the listing until the
  // player answers it.
  if (opened == kCorruptContent) {
    ShowCorruptSaveBox();
    return kSaveListRejected;
  }
  if (opened != 0) return kSaveListRejected;
  const std::string name = FileNameOf(content);
  // Names with a leading space are left to BuildSaveSlotList, which takes just those. As this test
  // comes after the opening, a corrupt content gets its message box whatever its name.
  if (name.empty() || name[0] == ' ' || name.size() >= kSavedGameNameLimit) {
    vdk::system::XamContentClose(services::SaveContentRootName(),
                                 GuestPtr<vdk::files::XOverlapped>{0});
    return kSaveListRejected;
  }
  vdk::guest::WriteString(entry.Field(&SaveListEntry::name).address(), name,
                          sizeof(SaveListEntry::name));
  // The block's address is kept in guest memory because kEngineFree is given the address of the
  // word that holds it.
  vdk::guest::StackLocal<be_u32> body;
  *body = engine::memory::kEngineAlloc(kSaveBodyBytes, kSecondChannel);
  // The second channel does not clear its blocks: a body shorter than the two words read here
  // gives 0 for the missing bytes rather than what the block held before.
  if (*body != 0) vdk::crt::Memset(*body, 0, kSaveBodyBytes);
  // A failed allocation counts as a failed read. Body and date are both read by path while the
  // content is still open, ahead of the close below.
  const bool read = *body != 0 && services::LoadSaveGameContent(*body, kSaveBodyBytes, path, 0);
  WriteDateText(path, entry);
  uint32_t result = 0;
  if (read) {
    // The first word of the body is the progress word and the second the score. A stored
    // 0xFFFFFFFF also reads as -1, so only the result tells a read body from a failed one.
    entry->score = static_cast<int32_t>(uint32_t{vdk::guest::At<be_u32>(*body + 4)});
    entry->progress_word = static_cast<int32_t>(uint32_t{vdk::guest::At<be_u32>(*body)});
    result = 1;
  } else {
    entry->score = -1;
    entry->progress_word = -1;
    // A failed read while listing shows no message.
    const uint32_t pending = vdk::guest::LoadAcquire(kStorageState->save_error_bits);
    // The unreadable bit goes first when both are pending: with bits 0x5, 0x4 is acknowledged and
    // 0x1 stays. Acknowledging also resumes the game if no bit is left and a save error had paused
    // it.
    const uint32_t bit = (pending & kErrorUnreadable) != 0 ? kErrorUnreadable : kErrorReadFailed;
    if ((pending & bit) != 0) {
      kStorageDialog->new_save_error_latch = 0;
      AcknowledgeSaveErrors(bit);
    }
  }
  vdk::system::XamContentClose(services::SaveContentRootName(),
                               GuestPtr<vdk::files::XOverlapped>{0});
  if (*body != 0) engine::memory::kEngineFree(body.ptr(), kSecondChannel);
  return result;
}

// Filling from the highest index down reverses the enumeration order: with three saves counted,
// the first accepted goes to entry 2, the next to 1 and the last to 0. A rejected content does not
// use up an index. With none counted the index starts at -1 and the loop ends at once.
void RefreshSaveList() {
  vdk::guest::Enter<"RefreshSaveList">();
  services::GetSaveDeviceFreeBlocks();
  int32_t index = static_cast<int32_t>(CountSaveContents()) - 1;
  const GuestPtr<FrontEndPage> page = SaveListPage();
  if (page.address() == 0) return;
  // The page is emptied before the availability test, so a return there leaves it with no rows
  // instead of the previous list.
  page->visibleRows = 0;
  page->itemCount = 0;
  page->firstVisible = 0;
  kStartStorageDeviceSelection(0);
  if (IsSaveUnavailable() != 0) return;
  vdk::guest::StackFrame frame(kContentListBytes);
  const uint32_t list = frame.locals();
  const uint32_t count = EnumerateContents(list);
  uint32_t accepted = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Entries fill from index n down; a list that grew since it was counted stops at entry 0.
    if (index < 0 || static_cast<uint32_t>(index) >= kSaveListCapacity) break;
    const uint32_t result = ReadSaveListEntry(list + i * sizeof(XContentData), kSaveList + index);
    if (result == kSaveListRejected) continue;
    ++accepted;
    --index;
  }
  page->visibleRows = std::min(accepted, kShownSavedGames);
  page->itemCount = accepted;
  page->firstVisible = 0;
}

// current, last and base keep their old values; it is the zero buffer that makes GetSaveSlotEntry
// and StepSaveSlot answer that there is no entry. The free call is given the field's address, so
// it has to come before the field is cleared.
void FreeSaveSlotList() {
  vdk::guest::Enter<"FreeSaveSlotList">();
  const GuestPtr<SaveSlotList> slots = kSaveSlotList;
  if (slots->buffer != 0) {
    engine::memory::kEngineFree(slots.Field(&SaveSlotList::buffer), kSecondChannel);
  }
  slots->buffer = 0;
  slots->count = 0;
  slots->released = 0;
}

// Contents whose names start with a space go into a ring of kSaveSlotCapacity entries; past that
// number, later ones overwrite the earliest. No device, a failed allocation and no matching name
// end up alike: found stays 0 and current becomes -1.
void BuildSaveSlotList() {
  vdk::guest::Enter<"BuildSaveSlotList">();
  const GuestPtr<SaveSlotList> slots = kSaveSlotList;
  if (slots->buffer != 0) FreeSaveSlotList();
  slots->count = 0;
  slots->buffer = engine::memory::kEngineAlloc(kSaveSlotBufferBytes, kSecondChannel);
  uint32_t position = 0;
  uint32_t found = 0;
  if (kStorageState->device_id != 0 && slots->buffer != 0) {
    vdk::guest::StackFrame frame(kContentListBytes);
    const uint32_t list = frame.locals();
    const uint32_t count = EnumerateContents(list);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t content = list + i * sizeof(XContentData);
      const std::string name = FileNameOf(content);
      if (name.empty() || name[0] != ' ') continue;
      const GuestPtr<SaveSlotEntry> entry =
          GuestPtr<SaveSlotEntry>{slots->buffer} + position;
      // The label is at most nine characters from the fourth on: a space followed by 01Harbour
      // gives Harbour. A name of three characters or fewer gives an empty label.
      vdk::guest::WriteString(entry.Field(&SaveSlotEntry::label).address(),
                              name.size() > 3 ? name.substr(3, 9) : std::string(),
                              sizeof(SaveSlotEntry::label));
      services::FormatSaveContentPath(entry.Field(&SaveSlotEntry::content_path).address(),
                                      content + offsetof(XContentData, file_name));
      position = position + 1 >= kSaveSlotCapacity ? 0 : position + 1;
      ++found;
    }
  }
  const GuestPtr<FrontEndPage> page = navigation::PageOrNull(*kSaveSlotsSlot);
  if (found == 0) {
    slots->current = -1;
    if (page.address() != 0) page->itemCount = 0xFFFFFFFF;
    return;
  }
  // An exactly full ring belongs here too: position has wrapped to 0, but nothing has been
  // overwritten.
  if (found <= kSaveSlotCapacity) {
    slots->count = static_cast<int32_t>(found);
    slots->base = 0;
    slots->last = static_cast<int32_t>(found) - 1;
  } else {
    slots->count = kSaveSlotCapacity;
    slots->last = kSaveSlotCapacity - 1;
    // position is now the earliest entry kept. If the capacity were 10, 13 contents would leave
    // position at 3 and base at -3: entry 3 gets number 0, and entry 2, the latest, gets -1, which
    // GetSaveSlotNumber turns into 9.
    slots->base = -static_cast<int32_t>(position);
  }
  // A rebuilt ring shows its last entry first (the steps keep it within 0..last from there).
  slots->current = slots->last;
  if (page.address() != 0) page->itemCount = static_cast<uint32_t>(slots->count);
}

namespace {

// A last_shown of -1 shows the current entry without moving; any other value moves by step first.
// out_text must have room for a whole content_path field, and it is left unwritten when the result
// is -1.
int32_t StepSaveSlot(int32_t last_shown, uint32_t out_text, int32_t step) {
  const GuestPtr<SaveSlotList> slots = kSaveSlotList;
  if (slots->current == -1) return -1;
  const int32_t last = slots->last;
  if (last < 0 || last >= static_cast<int32_t>(kSaveSlotCapacity)) return -1;
  if (last_shown != -1) {
    int32_t current = slots->current + step;
    // With last at 4, a step back from 0 goes to 4 and a step forward from 4 goes to 0.
    if (current < 0) current = last;
    if (current > last) current = 0;
    slots->current = current;
  }
  const int32_t current = slots->current;
  if (slots->buffer == 0 || current < 0 || current > last) return -1;
  const GuestPtr<SaveSlotEntry> entry = GuestPtr<SaveSlotEntry>{slots->buffer} + current;
  vdk::guest::WriteString(
      out_text,
      vdk::guest::ReadString(entry.Field(&SaveSlotEntry::content_path).address(),
                             sizeof(SaveSlotEntry::content_path) - 1),
      sizeof(SaveSlotEntry::content_path));
  return current;
}

}  // namespace

int32_t StepSaveSlotBack(int32_t last_shown, uint32_t out_text) {
  vdk::guest::Enter<"StepSaveSlotBack">();
  return StepSaveSlot(last_shown, out_text, -1);
}

int32_t StepSaveSlotForward(int32_t last_shown, uint32_t out_text) {
  vdk::guest::Enter<"StepSaveSlotForward">();
  return StepSaveSlot(last_shown, out_text, 1);
}

// The address points into the ring's own buffer, so it holds until the list is freed or rebuilt.
// An empty or freed list gives kNoSaveSlotText instead.
uint32_t GetSaveSlotEntry() {
  vdk::guest::Enter<"GetSaveSlotEntry">();
  const GuestPtr<SaveSlotList> slots = kSaveSlotList;
  const int32_t current = slots->current;
  if (slots->buffer == 0 || current < 0 || current > slots->last ||
      current >= static_cast<int32_t>(kSaveSlotCapacity)) {
    return kNoSaveSlotText;
  }
  return (GuestPtr<SaveSlotEntry>{slots->buffer} + current).address();
}

// Numbers count from the earliest entry kept. base is 0 while nothing has been overwritten and may
// be negative after that, so a negative sum is brought back into range by adding one full turn.
// The result has a meaning only while current is a valid index.
int32_t GetSaveSlotNumber() {
  vdk::guest::Enter<"GetSaveSlotNumber">();
  const int32_t number = kSaveSlotList->base + kSaveSlotList->current;
  return number < 0 ? number + static_cast<int32_t>(kSaveSlotCapacity) : number;
}

}  // namespace tavo::frontend::menus
