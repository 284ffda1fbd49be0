// A bank list end to end on any data file and listing: LoadSoundBankList reads the bank list's
// data file (<data path><name>.bnk) whole into memory for the global database, its table of
// contents, and its listing (<data path><name>.lst), whose ids join the set and whose definitions
// go to the named values; CommitSoundBankList then hands every id to a bank, which makes its
// object from the in-memory data with the stored classes (every one registered, under the short
// planted names of the sound data file target's seeds), and lets the data go. Every bank is then
// destroyed and the database's table emptied.
//
// The input: a flags byte (bit 0 no data file, bit 1 no listing, bit 2 a list name too long for
// the path buffers, bit 3 the data file in the other byte order), the data file's length (16
// bits), the data file, then the listing. Checked: the answer is 0 or 1, and 1 exactly when the
// set holds the id of every listing line long enough for both id fields; every definition has a
// name that fits its buffer and a value other than -1; after the commit the set is empty and no
// data is attached; every sound block of the run is freed and no block is written past its end.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/objects/objects_sound_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "game/sound_objects_asset_bytes.h"
#include "game/sound_objects_selector_bytes.h"
#include "game/sound_objects_template_bytes.h"
#include "image_constants.h"
#include "sound/api/engine_api.h"
#include "sound/api/play_api.h"
#include "sound/data/bank_api.h"
#include "sound/data/bank_list_api.h"
#include "sound/data/bank_list_records.h"
#include "sound/data/bank_registry_api.h"
#include "sound/data/data_api.h"
#include "sound/data/data_records.h"
#include "sound/framework/framework_api.h"
#include "sound/framework/framework_records.h"
#include "sound/objects/objects_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound/streams/streams_api.h"
#include "sound/streams/text_line_reader_api.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
using tavo::fuzz::SoundBlocks;
namespace data = tavo::sound::data;
namespace framework = tavo::sound::framework;
namespace objects = tavo::sound::objects;
namespace streams = tavo::sound::streams;
using vdk::guest::At;

constexpr size_t kHeaderBytes = 3;
constexpr size_t kMaxFile = 0x20000;

// Guest cells in share A's placed block, past the database's globals.
constexpr uint32_t kCells = data::kSoundDatabaseGlobalsEnd + 0x40;
constexpr uint32_t kEmptyText = kCells;        // the shared empty text
constexpr uint32_t kListName = kCells + 0x10;  // the bank list's name
constexpr uint32_t kBankName = kCells + 0x20;  // the bank the ids go to
static_assert(kBankName + 0x10 <= tavo::placed::kSoundDatabaseGlobals.end());
// The long list name lies in the scratch text block of the image's spare range.
constexpr uint32_t kLongName = 0x82650000;
constexpr uint32_t kLongNameBytes = 1100;

// The id registry's invalid id and shared null record, and the deferred-start queue (image data).
constexpr uint32_t kInvalidIdAddress = 0x828879A0;
constexpr uint32_t kNullRecordAddress = 0x8288AE68;
constexpr uint32_t kQueueHead = 0x82887A7C;
constexpr uint32_t kQueueTail = 0x82887A84;
constexpr uint64_t kInvalidId = 0x00000000FFFFFFFFull;
constexpr uint32_t kLimitGroupRegistry = 0x828879E8;

// The names the stored classes register under (texts of the image, planted here).
struct ClassName {
  uint32_t address;
  const char* text;
};
constexpr ClassName kClassNames[] = {
    {objects::kSoundAssetTemplateBaseClassName, "AssetBase"},
    {objects::kSoundAssetTemplateClassName, "Asset"},
    {objects::kSoundKeyedSelectorClassName, "Keyed"},
    {objects::kSoundRandomSelectorClassName, "Random"},
    {objects::kSoundTargetLinkClassName, "Link"},
};

int g_bad_definitions = 0;
void CheckDefinition(uint32_t name, uint32_t value) {
  if (vdk::guest::ReadString(name, 300).size() >= 256 || value == 0xFFFFFFFFu) ++g_bad_definitions;
}
uint32_t EngineLock(uint8_t) {
  return 1;
}
void Nothing() {}
uint32_t LimitGroupRegistry() {
  return kLimitGroupRegistry;
}
void IgnoreRegistry(uint32_t) {}

void PutWords(uint32_t address, std::initializer_list<uint32_t> words) {
  for (const uint32_t word : words) {
    At<vdk::be_u32>(address) = word;
    address += 4;
  }
}

// The count of distinct ids of the listing lines long enough for both fields, lines as the
// listing's reader gives them: split at bytes 10 and 13, byte 0 dropped, cut at the line limit.
size_t ListedIds(std::string_view text) {
  std::set<std::pair<std::string, std::string>> ids;
  std::string line;
  const auto end_line = [&] {
    if (line.size() > streams::kSoundTextLineLimit) line.resize(streams::kSoundTextLineLimit);
    if (line.size() >= 29) {
      // Fields that read as the same digits name the same id.
      const auto digits = [&](size_t at) {
        std::string value;
        for (size_t i = at; i < at + 8; ++i) {
          const char c = line[i];
          const bool hex =
              (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
          value.push_back(hex ? static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c) : '0');
        }
        return value;
      };
      ids.emplace(digits(21), digits(9));
    }
    line.clear();
  };
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      end_line();
    } else if (c != '\0') {
      line.push_back(c);
    }
  }
  end_line();
  return ids.size();
}

class BankListWorld {
 public:
  BankListWorld() {
    uint8_t* const base = world_.base();
    tavo::fuzz::InstallFuzzSoundAllocator(base);
    tavo::fuzz::PlantSoundFileStreamTables();
    tavo::fuzz::PlantSoundSubStreamTables();
    PutWords(streams::kSerialConfigTable,
             {streams::kSerialConfigFind.kAddress, streams::kSerialConfigRemove.kAddress,
              streams::kSerialConfigRegister.kAddress});
    PutWords(framework::kRegisteredSoundObjectTable,
             {framework::kRegisteredSoundObjectDelete.kAddress,
              framework::kRegisteredSoundObjectGetClassRecord.kAddress, 0, 0,
              framework::kRegisteredSoundObjectSetId.kAddress});
    objects::test::PlantAssetTemplateClassTables();
    objects::test::PlantSelectorClassTables();
    objects::test::PlantTemplateClassTables();
    vdk::guest::Registry::Global().BindImageSlots(base);
    tavo::fuzz::InstallFuzzSoundMemoryStream(kEmptyText);
    At<vdk::be_u32>(framework::kSoundTreeNil.address() + 12) = 1;  // black
    vdk::guest::WriteString(tavo::image::kReadModeText, "rb", 3);
    for (const ClassName& name : kClassNames)
      vdk::guest::WriteString(name.address, name.text, 16);
    // What banks need beside: the id registry's invalid id and null record, the empty queue, the
    // engine's lock and update, the limit groups.
    At<vdk::be_u64>(kInvalidIdAddress) = kInvalidId;
    At<vdk::be_u32>(kNullRecordAddress) = 0;
    At<vdk::be_u64>(kNullRecordAddress + 4) = kInvalidId;
    At<vdk::be_u32>(kNullRecordAddress + 12) = 0;
    At<vdk::be_u32>(kQueueHead) = 0;
    At<vdk::be_u32>(kQueueTail) = 0;
    Bind<&EngineLock>(base, tavo::sound::api::kSoundEngineLockAcquire.kAddress);
    Bind<&Nothing>(base, tavo::sound::api::kUpdateSoundEngine.kAddress);
    Bind<&LimitGroupRegistry>(base, tavo::sound::playback::kGetSoundLimitGroupRegistry.kAddress);
    Bind<&IgnoreRegistry>(base, tavo::sound::playback::kSoundLimitGroupRegistryClear.kAddress);
    Bind<&CheckDefinition>(base, tavo::engine::objects::kRegisterSubtitleEntry.kAddress);
    vdk::guest::WriteString(kListName, "lv", 4);
    vdk::guest::WriteString(kBankName, "bank", 8);
    vdk::guest::WriteString(kLongName, std::string(kLongNameBytes - 1, 'n'), kLongNameBytes);
    vdk::guest::WriteString(data::kSoundDataPath, "game:\\sound\\", 16);

    std::filesystem::create_directories(folder_.path() / "sound");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path();
    vdk::files::FileSystem::Get().Configure(roots);
    streams::InitSoundFileCacheLock();
    // Every file closed when its stream gives it back, so a run sees the file it wrote.
    streams::kSoundFileCacheSetCapacity(0, 0);
    config_ = streams::kGetSerialConfig();
    framework::RegisterIdentifiedObjectClasses();
    // What lives for the process: the id registry, the tree lock, the class registry, the
    // global database, the id set and the bank registry.
    framework::kGetSoundIdRegistry();
    framework::SoundTreeLockLeave(framework::SoundTreeLockEnter());
    database_ = data::GlobalSoundDatabase();
    set_ = data::GetSoundListIdSet();
    registry_ = data::GetSoundBankRegistry();
    kept_blocks_ = SoundBlocks().size();
  }
  ~BankListWorld() { vdk::files::FileSystem::Get().Configure({}); }
  BankListWorld(const BankListWorld&) = delete;
  BankListWorld& operator=(const BankListWorld&) = delete;

  void Run(const uint8_t* input, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint8_t flags = size > 0 ? input[0] : 0;
    const size_t wanted = size >= kHeaderBytes ? (size_t{input[1]} << 8 | input[2]) : 0;
    const size_t at = std::min(size, kHeaderBytes);
    const size_t file_bytes = std::min({wanted, size - at, kMaxFile});
    const std::string file(reinterpret_cast<const char*>(input) + at, file_bytes);
    const std::string listing(reinterpret_cast<const char*>(input) + at + file_bytes,
                              std::min(size - at - file_bytes, kMaxFile));
    Write("lv.bnk", (flags & 1) == 0 ? &file : nullptr);
    Write("lv.lst", (flags & 2) == 0 ? &listing : nullptr);
    streams::kSerialConfigSetSwapFlag(config_, (flags & 8) != 0 ? 1 : 0);
    g_bad_definitions = 0;

    const bool long_name = (flags & 4) != 0;
    const uint32_t answer = data::LoadSoundBankList(long_name ? kLongName : kListName);
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(answer <= 1, "the answer is 0 or 1");
    FuzzCheck(g_bad_definitions == 0, "a definition fits its buffer and is not -1");
    const size_t listed = long_name || (flags & 2) != 0 ? 0 : ListedIds(listing);
    const uint32_t count = set_->count;
    FuzzCheck(count == 0 || count == listed, "the set holds the listing's ids or none");
    FuzzCheck(listed == 0 || (answer == 1) == (count == listed),
              "1 exactly when the listing's ids were collected");

    data::CommitSoundBankList(kBankName);
    tavo::fuzz::HeapChecks::AfterStep(heap);
    FuzzCheck(set_->count == 0, "the commit empties the set");
    FuzzCheck(*data::kSoundListDataBuffer == 0 && *data::kSoundListDataStream == 0 &&
                  At<data::SoundDatabase>(database_).attached_stream == 0,
              "the commit lets the data go");

    data::DestroyAllSoundBanks(registry_);
    const uint32_t table = database_ + offsetof(data::SoundDatabase, table);
    data::SoundResourceTableClear(table);
    data::SoundResourceTableReleaseChunks(table);
    FuzzCheck(SoundBlocks().size() == kept_blocks_, "every sound block of the run is freed");
    checks_.AfterRun(heap);
  }

 private:
  void Write(const char* name, const std::string* bytes) const {
    const std::filesystem::path path = folder_.path() / "sound" / name;
    std::error_code error;
    if (bytes == nullptr) {
      std::filesystem::remove(path, error);
      return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << *bytes;
  }

  tavo::fuzz::GuestFuzzWorld world_{16, 1};  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder folder_{"tavo_fuzz_sound_bank_list_"};
  tavo::fuzz::HeapChecks checks_;
  uint32_t config_ = 0;
  uint32_t database_ = 0;
  vdk::GuestPtr<framework::SoundTree> set_{0};
  vdk::GuestPtr<data::SoundBankRegistry> registry_{0};
  size_t kept_blocks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BankListWorld world;
  world.Run(data, size);
  return 0;
}
