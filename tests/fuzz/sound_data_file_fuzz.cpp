// A sound data file of random bytes loaded into a database: the header and its refusals, the
// table of contents of any format version with its dependency blocks, the preloaded resources
// created by class name from random resource bytes (every stored class registered, under short
// planted names the seeds use: the asset template and its base, the keyed and random selectors,
// the target link, the data template), then every entry of the table preloaded in batches, every
// object deleted and the database destroyed. The file is read from the game data root or from a
// memory stream attached to the database, in either byte order. Every sound block of the run is
// freed; the checking heap catches any write past a block.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>

#include "game/sound_objects_asset_bytes.h"
#include "game/sound_objects_selector_bytes.h"
#include "game/sound_objects_template_bytes.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "image_constants.h"
#include "sound/data/data_api.h"
#include "sound/data/data_records.h"
#include "sound/framework/framework_api.h"
#include "sound/framework/framework_records.h"
#include "sound/objects/objects_api.h"
#include "sound/objects/objects_records.h"
#include "sound/streams/streams_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
using tavo::fuzz::SoundBlocks;
namespace data = tavo::sound::data;
namespace framework = tavo::sound::framework;
namespace objects = tavo::sound::objects;
namespace streams = tavo::sound::streams;
using vdk::guest::At;

// The input: a flags byte (bit 0 the swap flag, bit 1 the file read from an attached memory
// stream instead of the game data root), then the data file.
constexpr size_t kHeaderBytes = 1;
// Ids preloaded in one batch after the load.
constexpr uint32_t kBatch = 20;

// Guest cells in share A's placed block, past the database's globals.
constexpr uint32_t kCells = data::kSoundDatabaseGlobalsEnd + 0x40;
constexpr uint32_t kStream = kCells;            // the attached memory stream (28 bytes)
constexpr uint32_t kEmptyText = kCells + 0x40;  // the shared empty text
constexpr uint32_t kPath = kCells + 0x50;       // the data file's guest path
constexpr uint32_t kIds = kCells + 0x100;       // one batch of ids
constexpr char kDataPath[] = "game:\\sound\\data.bin";
static_assert(kIds + kBatch * 8 <= tavo::placed::kSoundDatabaseGlobals.end());

void Put(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}
void PutWords(uint32_t address, std::initializer_list<uint32_t> words) {
  for (const uint32_t word : words) {
    Put(address, word);
    address += 4;
  }
}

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
// The name of the class whose registration takes the name's address (in A's block).
constexpr uint32_t kDataTemplateName = kCells + 0x90;

class DataFileWorld {
 public:
  DataFileWorld() {
    uint8_t* base = world_.base();
    tavo::fuzz::InstallFuzzSoundAllocator(base);
    PlantTables();
    vdk::guest::Registry::Global().BindImageSlots(base);
    tavo::fuzz::InstallFuzzSoundMemoryStream(kEmptyText);
    Put(framework::kSoundTreeNil.address() + 12, 1);  // black
    vdk::guest::WriteString(kPath, kDataPath, sizeof(kDataPath));
    vdk::guest::WriteString(tavo::image::kReadModeText, "rb", 3);
    for (const ClassName& name : kClassNames)
      vdk::guest::WriteString(name.address, name.text, 16);
    std::filesystem::create_directories(folder_.path() / "sound");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path();
    vdk::files::FileSystem::Get().Configure(roots);
    streams::InitSoundFileCacheLock();
    // Every file closed when its stream gives it back, so a run sees the file it wrote.
    streams::kSoundFileCacheSetCapacity(0, 0);
    config_ = streams::kGetSerialConfig();
    RegisterClasses();
    // What lives for the process: the id registry, the tree lock, the class registry, the
    // global database.
    framework::kGetSoundIdRegistry();
    framework::SoundTreeLockLeave(framework::SoundTreeLockEnter());
    database_ = data::GlobalSoundDatabase();
    kept_blocks_ = SoundBlocks().size();
  }

  void Run(const uint8_t* input, size_t size) {
    blocks_.Begin();
    if (size >= kHeaderBytes) Load(input, size);
    FuzzCheck(SoundBlocks().size() == kept_blocks_, "every sound block of the run is freed");
    blocks_.End();
  }

 private:
  static void PlantTables() {
    tavo::fuzz::PlantSoundFileStreamTables();
    tavo::fuzz::PlantSoundSubStreamTables();
    PutWords(streams::kSerialConfigTable,
             {streams::kSerialConfigFind.kAddress, streams::kSerialConfigRemove.kAddress,
              streams::kSerialConfigRegister.kAddress});
    PutWords(framework::kRegisteredSoundObjectTable,
             {framework::kRegisteredSoundObjectDelete.kAddress,
              framework::kRegisteredSoundObjectGetClassRecord.kAddress, 0, 0,
              framework::kRegisteredSoundObjectSetId.kAddress});
    // The stored classes' method tables as the image holds them.
    objects::test::PlantAssetTemplateClassTables();
    objects::test::PlantSelectorClassTables();
    objects::test::PlantTemplateClassTables();
  }

  static void RegisterClasses() { framework::RegisterIdentifiedObjectClasses(); }

  void Load(const uint8_t* input, size_t size) {
    const bool swap = (input[0] & 1) != 0;
    const bool attached = (input[0] & 2) != 0;
    const uint8_t* file = input + kHeaderBytes;
    const size_t file_size = size - kHeaderBytes;
    streams::kSerialConfigSetSwapFlag(config_, swap ? 1 : 0);
    if (attached) {
      const uint32_t block = blocks_.Block(static_cast<uint32_t>(file_size));
      for (size_t i = 0; i < file_size; ++i)
        At<uint8_t>(block + static_cast<uint32_t>(i)) = file[i];
      streams::kSoundMemoryStreamConstruct(kStream, block, static_cast<uint32_t>(file_size), 1);
      At<data::SoundDatabase>(database_).attached_stream = kStream;
    } else {
      std::ofstream out(folder_.path() / "sound" / "data.bin", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(file_size));
    }

    const uint8_t loaded = data::LoadSoundDatabase(database_, kPath);
    auto& database = At<data::SoundDatabase>(database_);
    FuzzCheck(loaded != 0 || database.table.tree.count == 0,
              "a refused file leaves the table empty");
    PreloadEveryEntry();
    DeletePreloadedObjects();
    data::SoundResourceTableClear(database_ + offsetof(data::SoundDatabase, table));
    data::SoundResourceTableReleaseChunks(database_ + offsetof(data::SoundDatabase, table));
    if (attached) {
      database.attached_stream = 0;
      streams::kSoundMemoryStreamDestruct(kStream);
    }
  }

  // Every id of the table preloaded, kBatch at a time, in table order.
  void PreloadEveryEntry() {
    const auto table =
        vdk::GuestPtr<framework::SoundTree>{
            static_cast<uint32_t>(database_ + offsetof(data::SoundDatabase, table))};
    uint32_t count = 0;
    uint32_t node = framework::SoundTreeBegin(table);
    for (uint32_t left = table->count; node != framework::SoundTreeEnd(table) && left != 0;
         --left) {
      At<framework::SoundId>(kIds + 8 * count) =
          At<framework::SoundId>(data::SoundResourceTableEntryOf(node));
      if (++count == kBatch) {
        data::PreloadSoundObjects(vdk::GuestPtr<data::SoundDatabase>{database_},
                                  vdk::GuestPtr<framework::SoundId>{kIds}, count);
        count = 0;
      }
      node = framework::SoundTreeNext(node);
    }
    if (count != 0)
      data::PreloadSoundObjects(vdk::GuestPtr<data::SoundDatabase>{database_},
                                vdk::GuestPtr<framework::SoundId>{kIds}, count);
  }

  // The preloaded objects belong to nobody: each is deleted, then the map emptied.
  void DeletePreloadedObjects() {
    const uint32_t map = database_ + offsetof(data::SoundDatabase, preloaded);
    const auto tree = vdk::GuestPtr<framework::SoundTree>{map};
    std::vector<uint32_t> objects;
    uint32_t node = framework::SoundTreeBegin(tree);
    for (uint32_t left = tree->count; node != framework::SoundTreeEnd(tree) && left != 0; --left) {
      objects.push_back(At<vdk::be_u32>(data::SoundObjectMapObjectOf(node)));
      node = framework::SoundTreeNext(node);
    }
    data::SoundObjectMapClear(map);
    for (const uint32_t object : objects)
      framework::kDataObjectDelete(object, 1);
  }

  tavo::fuzz::GuestFuzzWorld world_{16, 1};
  tavo::fuzz::TempFolder folder_{"tavo_sound_data_file_fuzz_"};
  tavo::fuzz::RunBlocks blocks_;
  uint32_t config_ = 0;
  uint32_t database_ = 0;
  size_t kept_blocks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DataFileWorld world;
  world.Run(data, size);
  return 0;
}
