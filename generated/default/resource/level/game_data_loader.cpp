// The game-data file: a memory image of engine globals behind a version word, loaded whole into
// block slot 0 for the run and walked front to back into its destinations. Its words are used as
// the addresses they hold, so the file must have been made for the block's place: the walk runs
// twice, first only checking (every read inside the file, every count inside its destination,
// every address it follows inside the block or guest memory the game owns), then copying. A file
// that fails the check changes no global.
#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/trap.h>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_records.h"
#include "render/scene_driver/scene_driver_api.h"
#include "resource/image/image_records.h"
#include "resource/level/level_api.h"
#include "resource/level/level_internal.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"
#include "resource/shared/shared_records.h"
#include "sound/api/sound_api.h"
#include "sound/data/bank_list_api.h"

namespace tavo::resource::level {

namespace {

inline constexpr uint64_t kUnbounded = UINT64_MAX;
// The sound-bank list and bank of the game data.
inline constexpr uint32_t kGameSoundDataName = 0x820165B0;
// The notification made when the game data has loaded.
inline constexpr vdk::GuestPtr<image::NotificationRecord> kGameDataLoaded{0x8283E300};
// Bytes of the header the stream starts after, and where the version word lies.
inline constexpr uint32_t kStreamStart = 72;
inline constexpr uint32_t kVersionOffset = 12;
inline constexpr uint32_t kPublishedBytes = 16;
// A saved-value entry: six words of an object's record.
inline constexpr uint32_t kSavedValueBytes = 24;
// The bytes of a sound entry used in place.
inline constexpr uint32_t kSoundEntryBytes = 40;
// The object-data slot the stream may point to at its end: 13 elements of 20 bytes.
inline constexpr uint32_t kObjectDataSlotBytes = kSectorEntrySize;

// A run of count words at offset from the run's start, stored from destination on.
struct WordRun {
  uint32_t offset;
  uint32_t count;
  uint32_t destination;
};
inline constexpr WordRun kFirstRun[] = {
    {0, 1, 0x82875FD8},  {4, 1, 0x82875FDC},  {8, 1, 0x82875FE0},  {12, 1, 0x82875FE8},
    {16, 1, 0x82875FEC}, {20, 1, 0x82875FF8}, {24, 5, 0x82875FFC}, {44, 1, 0x82876010},
    {48, 4, 0x82876014}, {64, 1, 0x82876024}, {68, 3, 0x82876028}, {80, 1, 0x82876034},
    {84, 1, 0x82876038},
};
inline constexpr uint32_t kFirstRunRecords = 88;  // then one word a 592-byte record
inline constexpr uint32_t kSecondRunStart = 228;
inline constexpr WordRun kSecondRun[] = {
    {0, 1, 0x8287603C},  {4, 1, 0x82876040},  {8, 1, 0x82876044},  {12, 7, 0x82876048},
    {40, 1, 0x82876064}, {44, 1, 0x82876068}, {48, 1, 0x828760CC}, {52, 3, 0x828760D0},
    {64, 1, 0x828760DC}, {68, 1, 0x828760E0}, {72, 1, 0x828760E4}, {76, 1, 0x828760E8},
    {80, 23, 0x82876070},
};
inline constexpr uint32_t kNextCursorOffset = 172;

void Store32(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}

uint32_t Load32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

bool CopyWordRuns(BlockStream& s, uint32_t start, const WordRun* runs, size_t count) {
  if (!s.Holds(start, 4 * 44)) return false;
  if (!s.commit()) return true;
  for (size_t r = 0; r < count; ++r) {
    for (uint32_t k = 0; k < runs[r].count; ++k) {
      Store32(runs[r].destination + 4 * k, Load32(start + runs[r].offset + 4 * k));
    }
  }
  return true;
}

// Steps 5 to 9: the record of type 200 and the name lists.
bool WalkNames(BlockStream& s, Verdict& v) {
  s.Elements(200, 1, kGameDataElement200, kUnbounded);
  const uint32_t long_names = s.Word() & 0xFF;
  const uint32_t short_names = s.Word() & 0xFF;
  if (!s.ok()) return Refuse(s, v, "the file ends inside its name lists");
  if (long_names > kLevelNameSlots || short_names > kShortNameSlots) {
    return Refuse(s, v, "a name count is larger than its list");
  }
  if (s.commit()) {
    *kLevelNameCount = static_cast<uint8_t>(long_names);
    *kShortNameCount = static_cast<uint8_t>(short_names);
  }
  for (uint32_t i = 0; i < short_names; ++i) {
    s.Elements(111, kShortNameBytes, kShortNameListA + kShortNameBytes * i, kShortNameBytes);
  }
  for (uint32_t i = 0; i < short_names; ++i) {
    s.Elements(111, kShortNameBytes, kShortNameListB + kShortNameBytes * i, kShortNameBytes);
  }
  for (uint32_t i = 0; i < long_names; ++i) {
    s.Elements(111, kLevelNameBytes, kLevelNameList + kLevelNameBytes * i, kLevelNameBytes);
  }
  s.Elements(111, kLevelNameBytes, 0, 0);
  s.Elements(111, kLevelNameBytes, kNextLevelName, kLevelNameBytes);
  s.Elements(111, kLevelNameBytes, kSecondLevelName, kLevelNameBytes);
  // One to four bytes up to the word after the cursor's word.
  s.Skip(4 - s.cursor() % 4);
  return s.ok() || Refuse(s, v, "the name lists do not fit the file or their lists");
}

// Steps 11 to 14: the render allocation list, three records and the persistent objects.
bool WalkAllocationsAndObjects(BlockStream& s, Verdict& v) {
  const uint32_t byte_1b39 = s.Word();
  const uint32_t word_614 = s.Word();
  const uint32_t n = s.Word();
  if (!s.ok()) return Refuse(s, v, "the file ends before its allocation list");
  if (n > kRenderAllocationEntries) return Refuse(s, v, "the allocation list has over 1024 entries");
  if (!s.Holds(s.cursor(), uint64_t{8} * n)) return Refuse(s, v, "the allocation list passes the file's end");
  if (s.commit()) {
    *kGameDataByte1B39 = static_cast<uint8_t>(byte_1b39);
    *kGameDataWord614 = word_614;
    for (uint32_t i = 0; i < n; ++i) kRenderAllocationResources[static_cast<int32_t>(i)] = s.Word();
    for (uint32_t i = 0; i < n; ++i) kRenderAllocationChannels[static_cast<int32_t>(i)] = s.Word();
  } else {
    s.Skip(uint64_t{8} * n);
  }
  s.Elements(107, 1, kGameDataElement107, kUnbounded);
  const uint32_t after_107 = s.Word();
  s.Elements(106, 1, kGameDataElement106, kUnbounded);
  const uint32_t g = s.Word();
  if (!s.ok()) return Refuse(s, v, "the file ends before its persistent objects");
  if (g > engine::objects::kPersistentObjectSlots) return Refuse(s, v, "more persistent objects than the table holds");
  if (!s.Holds(s.cursor(), uint64_t{4} * g)) return Refuse(s, v, "the persistent objects pass the file's end");
  uint32_t saved = 0;
  if (s.commit()) {
    *kGameDataWordAfter107 = after_107;
    engine::objects::kPersistentObjectTable->count = g;
    if (g != 0) {
      saved = engine::memory::kEngineAlloc(kSavedValueBytes * g, 1);
      if (saved != 0) vdk::crt::Memset(saved, 0, kSavedValueBytes * g);
    }
    *kPersistentStateArray = saved;
  }
  for (uint32_t i = 0; i < g; ++i) {
    const uint32_t object = s.Word();
    if (!Followable(object + 4, 4)) return Refuse(s, v, "a persistent object lies outside guest memory");
    const uint32_t record = Load32(object + 4);
    if (!Followable(record + 12, 4)) return Refuse(s, v, "a persistent object's record lies outside guest memory");
    const uint32_t target = Load32(record + 12);
    if (target != 0 && !Followable(target + 8, kSavedValueBytes)) {
      return Refuse(s, v, "a persistent object's saved values lie outside guest memory");
    }
    if (!s.commit()) continue;
    engine::objects::kPersistentObjectTable->objects[i] = object;
    if (target != 0 && saved != 0) vdk::crt::Memmove(saved + kSavedValueBytes * i, target + 8, kSavedValueBytes);
  }
  return true;
}

// Steps 15 to 23: the random table, the sound data and the arrays of the game data.
bool WalkTablesAndSounds(BlockStream& s, Verdict& v, uint32_t block) {
  const uint32_t kept = shared::kRandomTable->cursors[0];
  s.Elements(215, 1, shared::kRandomTable.address(), kUnbounded);
  if (s.commit()) {
    shared::kRandomTable->cursors[0] = kept;
    // The game-wide sounds go to the bank of the game data's own name, which lives for the run.
    sound::api::kLoadSoundBankList(kGameSoundDataName);
    sound::data::CommitSoundBankList(kGameSoundDataName);
  }
  const uint32_t references = s.Word();
  const uint32_t offsets = s.Word();
  if (!s.ok()) return Refuse(s, v, "the file ends before its sound references");
  // Refused once the stream's last address has said where the file was made for.
  if (!s.Holds(offsets, uint64_t{4} * references)) {
    v.deferred = "the sound-reference list lies outside the block";
  }
  for (uint32_t i = 0; v.deferred == nullptr && i < references; ++i) {
    if (!s.Holds(block + uint64_t{Load32(offsets + 4 * i)}, 4) ||
        uint64_t{block} + Load32(offsets + 4 * i) > UINT32_MAX) {
      return Refuse(s, v, "a sound reference lies outside the block");
    }
  }
  const uint32_t run_words = s.Byte();
  const uint32_t a = s.Byte();
  s.Elements(229, a, kGameDataArrayA, kGameDataArrayBytes);
  s.Align(4);
  s.Byte();
  const uint32_t b = s.Byte();
  s.Elements(229, b, kGameDataArrayB, kGameDataArrayBytes);
  s.Align(4);
  if (!s.ok()) return Refuse(s, v, "an array passes the file's end or its destination");
  if (run_words > kGameDataWordRunWords) return Refuse(s, v, "the word run is longer than its array");
  if (s.commit()) {
    *kGameSoundReferenceCount = references;
    *kGameSoundReferenceOffsets = offsets;
    *kGameDataWordRunCount = static_cast<uint8_t>(run_words);
    *kGameDataArrayACount = static_cast<uint8_t>(a);
    *kGameDataArrayBCount = static_cast<uint8_t>(b);
  }
  for (uint32_t i = 0; i < run_words; ++i) {
    const uint32_t word = s.Word();
    if (s.commit() && s.ok()) Store32(kGameDataWordRun + 4 * i, word);
  }
  s.Elements(230, 1, kGameDataElement230, kUnbounded);
  const uint32_t m = s.Word();
  if (!s.ok() || !s.Holds(s.cursor(), uint64_t{kSoundEntryBytes} * m)) {
    return Refuse(s, v, "the sound entries pass the file's end");
  }
  if (s.commit()) {
    sound::api::SetSoundEntryCount(m);
    if (m != 0) sound::api::SetSoundEntryTable(s.cursor());
  }
  s.Skip(uint64_t{kSoundEntryBytes} * m);
  s.Elements(241, kGameDataElements241Count, kGameDataElements241, kUnbounded);
  return s.ok() || Refuse(s, v, "the file ends inside its tables");
}

// Steps 24 to 26: the two word runs and the object-data slot the stream ends with.
bool WalkWordRuns(BlockStream& s, Verdict& v) {
  const uint32_t p = s.cursor();
  const uint32_t r = p + kSecondRunStart;
  if (!s.Holds(p, kSecondRunStart + kNextCursorOffset + 4)) return Refuse(s, v, "the file ends inside its word runs");
  CopyWordRuns(s, p, kFirstRun, std::size(kFirstRun));
  CopyWordRuns(s, r, kSecondRun, std::size(kSecondRun));
  if (s.commit()) {
    for (uint32_t k = 0; k < kGameDataRecordCount; ++k) {
      Store32(kGameDataRecordWords + kGameDataRecordStride * k, Load32(p + kFirstRunRecords + 4 * k));
    }
  }
  const uint32_t next = Load32(r + kNextCursorOffset);
  // Made for its place, the word points just past itself.
  const uint32_t past = r + kNextCursorOffset + 4;
  v.implied_base = s.begin() + (next - past);
  if (next == 0) {
    v.implied_base = s.begin();
    return true;
  }
  if (!s.Holds(next, kObjectDataSlotBytes)) return Refuse(s, v, "the stream's last address lies outside the block");
  // The slot's elements in use (word +8 not 0) take one word each after the elements.
  uint32_t words = 0;
  for (uint32_t j = 0; j < kSectorElements; ++j) {
    if (Load32(next + kSectorElementSize * j + 8) != 0) ++words;
  }
  if (!s.Holds(next, kObjectDataSlotBytes + uint64_t{4} * words)) {
    return Refuse(s, v, "the object-data slot's words pass the file's end");
  }
  if (s.commit()) {
    vdk::guest::StackLocal<vdk::be_u32> cursor;
    *cursor = next;
    ParseSectorTables(vdk::GuestPtr<vdk::be_u32>(cursor.address()), s.end(), 0, 1);
  }
  return true;
}

bool Walk(BlockStream& s, Verdict& v, uint32_t block) {
  return WalkNames(s, v) && WalkAllocationsAndObjects(s, v) && WalkTablesAndSounds(s, v, block) &&
         WalkWordRuns(s, v) && (v.deferred == nullptr || Refuse(s, v, v.deferred));
}

}  // namespace

bool ApplyGameData(uint32_t block, uint32_t end) {
  if (end < block || end - block < kStreamStart) {
    VDK_LOG_ERROR(LevelLog(), "game data in block 0 at {:08X} refused: {} bytes, no header", block,
                  end - block);
    return false;
  }
  const uint32_t version = Load32(block + kVersionOffset);
  if (version != *kGameDataVersion) {
    VDK_LOG_ERROR(LevelLog(), "game data in block 0 at {:08X} refused: version {} where {} is expected",
                  block, version, uint32_t{*kGameDataVersion});
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return false;
  }
  Verdict verdict;
  BlockStream check(block, end, block + kStreamStart, false);
  if (!Walk(check, verdict, block)) {
    ReportRefusal("game data", 0, block, check, verdict);
    return false;
  }
  *kGameDataHeaderCell = block + kPublishedBytes;
  *kGameDataWord68 = Load32(block + 68);
  BlockStream copy(block, end, block + kStreamStart, true);
  Walk(copy, verdict, block);
  // The ground quads' shared material and meshes for the engine's view group: made on the first
  // load in channels 0 and 1, reused by every later one.
  render::scene_driver::SetUpGroundQuads(*kOverlayMaterialId, 1);
  // Reached only through the image's record: its switch and code word.
  const image::NotificationRecord& loaded = *kGameDataLoaded;
  if (loaded.off_switch == 0 && loaded.code != 0) vdk::guest::Call<void()>(loaded.code);
  return true;
}

void LoadWorldTable() {
  vdk::guest::Enter(kLoadWorldTable);
  *kGameDataLoadStarted = 1;
  const uint32_t block = LoadDataFileOfKind(kGameDataKind, 0);
  engine::memory::kSelectChannelPair0();
  if (block == 0) {
    VDK_LOG_ERROR(LevelLog(), "no game data: nothing copied");
    return;
  }
  const engine::helpers::LoadedBlock held = engine::helpers::FindLoadedBlock(block);
  ApplyGameData(block, held.found && held.slot == 0 ? held.end : block);
}
VDK_GUEST_FUNCTION(kLoadWorldTable, LoadWorldTable);

}  // namespace tavo::resource::level
