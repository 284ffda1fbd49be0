// The loaded wave's read on random bank bytes: the wave record (id, offsets, size, level, flags,
// the stored format, the label table with its count and texts), then the sample data from the
// bank's stream or from a region of a separate file named in the stream (a second part of the
// input planted as a file of the game data root), handed to a real buffer back end whose wave
// buffer takes its format from the format lookup. A wave gets a back end only when its data
// could all be read, its size fits the wave buffer and the back end's buffer holds exactly the
// data's size; the format lookup answers for the wave's description and its format is released;
// the loaded buffer is played on the audio layer as one submitted buffer; deleting the wave
// frees every sound block of the run and the engine is released. The checking heap
// catches any write past a block.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_layer_voice.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "image_constants.h"
#include "sound/backend/backend_api.h"
#include "sound/backend/backend_records.h"
#include "sound/framework/framework_api.h"
#include "sound/playback/playback_api.h"
#include "sound/streams/streams_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace backend = tavo::sound::backend;
namespace framework = tavo::sound::framework;
namespace playback = tavo::sound::playback;
namespace streams = tavo::sound::streams;
using vdk::guest::At;

// The input: a flags byte (bit 0 the swap flag, bit 1 a data file is planted), a big-endian
// 16-bit length of the bank part, the bank part, then the data file's bytes.
constexpr size_t kHeaderBytes = 3;

// Guest cells in share E's placed block: the stream, the load scope, the shared empty text, the
// loading file's path, a format description.
constexpr uint32_t kStream = 0x82C81100;
constexpr uint32_t kScope = 0x82C81140;
constexpr uint32_t kEmptyText = 0x82C81150;
constexpr uint32_t kLoadingPath = 0x82C81160;
constexpr uint32_t kDescription = 0x82C811A0;
constexpr char kBankPath[] = "game:\\sound\\bank.bnk";
constexpr uint32_t kLoadedWaveTable = 0x8200A444;
constexpr uint32_t kLoadedWaveDeleteSlot = 0x82170100;

void Put(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}
void PutWords(uint32_t address, std::initializer_list<uint32_t> words) {
  for (const uint32_t word : words) {
    Put(address, word);
    address += 4;
  }
}

class WaveDataWorld {
 public:
  WaveDataWorld() {
    uint8_t* base = world_.base();
    tavo::fuzz::InstallFuzzSoundAllocator(base);
    tavo::fuzz::InstallFuzzAudioLayer(base);
    tavo::fuzz::PlantPresetWaveFormats();
    PlantTables();
    vdk::guest::Registry::Global().BindImageSlots(base);
    At<uint8_t>(kEmptyText) = 0;
    Put(framework::kSoundEmptyStringWord.address(), kEmptyText);
    Put(framework::kSoundTreeNil.address() + 12, 1);  // black
    vdk::guest::WriteString(kLoadingPath, kBankPath, sizeof(kBankPath));
    vdk::guest::WriteString(tavo::image::kReadModeText, "rb", 3);
    Put(backend::kPcmCodecWord.address(), 1);
    Put(backend::kXma2CodecWord.address(), 0x166);
    std::filesystem::create_directories(folder_.path() / "sound");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path();
    vdk::files::FileSystem::Get().Configure(roots);
    streams::InitSoundFileCacheLock();
    // The back ends' voice-list lock, made by the engine's start-up in the game.
    vdk::kernel::InitializeCriticalSection(backend::kSoundBackEndVoiceLock);
    config_ = streams::kGetSerialConfig();
    // What lives for the process: the id registry and the tree lock.
    framework::kGetSoundIdRegistry();
    framework::SoundTreeLockLeave(framework::SoundTreeLockEnter());
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    blocks_.Begin();
    if (size >= kHeaderBytes) Load(input, size);
    kept_blocks_.CheckRunFreed();
    FuzzCheck(vdk::audio::xaudio2::EngineCount() == 0, "the engine is released");
    blocks_.End();
  }

 private:
  // The image's method tables the chain calls through.
  static void PlantTables() {
    tavo::fuzz::PlantSoundMemoryStreamTables();
    tavo::fuzz::PlantSoundFileStreamTables();
    PutWords(streams::kSerialConfigTable,
             {streams::kSerialConfigFind.kAddress, streams::kSerialConfigRemove.kAddress,
              streams::kSerialConfigRegister.kAddress});
    // The registered object's and the loaded wave's slots: delete, class, -, -, set id.
    PutWords(framework::kRegisteredSoundObjectTable,
             {framework::kRegisteredSoundObjectDelete.kAddress,
              framework::kRegisteredSoundObjectGetClassRecord.kAddress, 0, 0,
              framework::kRegisteredSoundObjectSetId.kAddress});
    PutWords(kLoadedWaveTable,
             {kLoadedWaveDeleteSlot, framework::kRegisteredSoundObjectNextClassRecord.kAddress, 0,
              0, framework::kRegisteredSoundObjectSetId.kAddress});
    // The buffer back end's delete (slot 1) and fill (slot 21).
    Put(backend::kSoundBufferBackEndTable + 4, backend::kSoundBufferBackEndDelete.kAddress);
    Put(backend::kSoundBufferBackEndTable + 84, backend::kSoundBufferBackEndFillData.kAddress);
  }

  void Load(const uint8_t* input, size_t size) {
    const uint8_t swap = input[0] & 1;
    const bool plant_file = (input[0] & 2) != 0;
    const size_t bank_size =
        std::min<size_t>(size - kHeaderBytes, size_t{input[1]} << 8 | input[2]);
    const uint8_t* bank = input + kHeaderBytes;
    {
      std::ofstream file(folder_.path() / "sound" / "data.bin", std::ios::binary | std::ios::trunc);
      if (plant_file) {
        file.write(reinterpret_cast<const char*>(bank + bank_size),
                   static_cast<std::streamsize>(size - kHeaderBytes - bank_size));
      }
    }
    streams::kSerialConfigSetSwapFlag(config_, swap);

    const uint32_t data = blocks_.Block(static_cast<uint32_t>(bank_size));
    for (size_t i = 0; i < bank_size; ++i)
      At<uint8_t>(data + static_cast<uint32_t>(i)) = bank[i];
    streams::kSoundMemoryStreamConstruct(kStream, data, static_cast<uint32_t>(bank_size), 1);
    streams::kSerialConfigRecordConstruct(kScope, 0, kLoadingPath, streams::StreamBasePart(kStream),
                                          0);

    const uint32_t wave = playback::kSoundLoadedWaveCreate();
    FuzzCheck(wave != 0, "a wave");
    playback::kSoundWaveLoadSamples(wave, kStream);
    const auto& loaded = At<playback::SoundLoadedWave>(wave);
    const uint32_t data_size = loaded.wave.resource.data_size;
    if (loaded.back_end != 0) {
      FuzzCheck(data_size < 0x80000000u, "a wave of 2 GB or more gets no back end");
      FuzzCheck(!streams::StreamFailed(kStream) || playback::SoundWaveHasExternalData(wave) != 0,
                "a wave whose bytes did not all come gets no back end");
      const uint32_t buffer = At<backend::SoundBufferBackEnd>(loaded.back_end).buffer;
      if (buffer != 0) {
        FuzzCheck(backend::kSoundWaveBufferGetSize(buffer) == data_size,
                  "the wave buffer holds the data's size");
        // The loaded buffer played as the wave's voice would submit it.
        const vdk::GuestPtr<backend::SoundWaveBuffer> wave_buffer(buffer);
        const uint32_t format = backend::SoundWaveGetFormat(wave_buffer);
        const uint32_t block = At<backend::SoundWaveBuffer>(buffer).data;
        if (format != 0 && block != 0) {
          tavo::fuzz::PlayOnLayer(blocks_, format, block, data_size,
                                  backend::SoundWaveIsLooping(wave_buffer) != 0, 2);
        }
      }
    }
    // The format lookup for the wave's description, and its release.
    playback::SoundWaveDescribeFormat(wave, kDescription);
    const uint32_t format =
        backend::kSoundFormatLookup(0, vdk::GuestPtr<backend::SoundFormatDesc>(kDescription));
    if (format != 0) backend::kSoundFormatRelease(0, format);

    vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> remove;
    remove(wave, 1);
    streams::kSerialConfigRecordDestruct(kScope);
    streams::kSoundMemoryStreamDestruct(kStream);
  }

  tavo::fuzz::GuestFuzzWorld world_{16, 8};
  tavo::fuzz::TempFolder folder_{"tavo_sound_wave_data_fuzz_"};
  tavo::fuzz::RunBlocks blocks_;
  uint32_t config_ = 0;
  tavo::fuzz::KeptSoundBlocks kept_blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WaveDataWorld world;
  world.Run(data, size);
  return 0;
}
