// The asset template's reader and its base's versioned reader on random streams: a memory stream
// over the input read as the template's stored form or as the base's (versions 0 to 3 and
// above), under either byte order and one of four sound languages. The reader stays inside the
// stream, the language map holds no more entries than the stream had room for, a localised
// object read whole names one of its map's ids, and a template read whole refers to the id it
// names. Resolving and making an instance of the unloaded asset write nothing, and deleting the
// object frees every sound block of the run. Sound blocks come from the checking heap.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_input_stream.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "image_constants.h"
#include "sound/framework/framework_api.h"
#include "sound/objects/objects_api.h"
#include "sound/playback/playback_api.h"
#include "sound/streams/streams_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace framework = tavo::sound::framework;
namespace objects = tavo::sound::objects;
namespace playback = tavo::sound::playback;
namespace streams = tavo::sound::streams;
using vdk::guest::At;

// The input: a settings byte (bit 0 the swap flag, bit 1 the base's form, bits 2 and 3 the sound
// language), then the stream's bytes.
constexpr size_t kHeaderBytes = 1;
constexpr uint32_t kLanguages[] = {0x656E2020, 0x64652020, 0x66722020, 0x6A612020};

// Guest cells: the stream, the resolution's outputs and the shared empty text.
constexpr uint32_t kStream = 0x82C01800;
constexpr uint32_t kOut = 0x82C01840;  // object +0, found +4, id +8, pending +16
constexpr uint32_t kEmptyText = 0x82C018C0;
// Code addresses the classes' slot-bound functions are planted at.
constexpr uint32_t kTemplateDeleteCode = 0x82170200;
constexpr uint32_t kBaseDeleteCode = 0x82170210;
constexpr uint32_t kBaseRecordCode = 0x82170214;

void PutWords(uint32_t address, std::initializer_list<uint32_t> words) {
  for (const uint32_t word : words) {
    At<vdk::be_u32>(address) = word;
    address += 4;
  }
}

class AssetObjectsWorld : tavo::fuzz::SoundStreamFuzzWorld {
 public:
  AssetObjectsWorld() : SoundStreamFuzzWorld(kEmptyText) {
    uint8_t* base = world_.base();
    PutWords(playback::kSoundAssetTemplateTable,
             {kTemplateDeleteCode, objects::kSoundAssetTemplateGetClassEntry.kAddress, 0, 0,
              framework::kRegisteredSoundObjectSetId.kAddress});
    PutWords(
        objects::kSoundAssetTemplateBaseTable,
        {kBaseDeleteCode, kBaseRecordCode, 0, 0, framework::kRegisteredSoundObjectSetId.kAddress});
    vdk::guest::Registry::Global().BindImageSlots(base);
    At<vdk::be_u32>(framework::kSoundTreeNil.address() + 12) = 1;  // black
    *tavo::image::kZero = 0.0f;
    *tavo::image::kOne = 1.0f;
    *tavo::image::kHalf = 0.5f;
    At<vdk::be_u64>(framework::kSoundInvalidId.address()) = 0x00000000FFFFFFFFull;
    framework::kSoundNullIdRecordInit();
    At<vdk::be_u32>(playback::kSoundAssetTemplateClass.address() + 32) = 1;
    At<vdk::be_u32>(objects::kSoundAssetTemplateBaseClass.address() + 32) = 3;
    config_ = streams::kGetSerialConfig();
    // What lives for the process: the id registry and the tree lock.
    framework::kGetSoundIdRegistry();
    framework::SoundTreeLockLeave(framework::SoundTreeLockEnter());
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    RunInput(size, kHeaderBytes, [&] { Read(input, size); });
  }

 private:
  void Read(const uint8_t* input, size_t size) {
    streams::kSerialConfigSetSwapFlag(config_, input[0] & 1);
    const bool base_form = (input[0] & 2) != 0;
    objects::kSoundLanguageSettingSet(objects::kGetSoundLanguageSetting(),
                                      kLanguages[(input[0] >> 2) & 3]);
    const uint32_t data_size =
        tavo::fuzz::OpenSoundInputStream(blocks_, kStream, input, size, kHeaderBytes);

    uint32_t object = 0;
    if (base_form) {
      object = framework::kSoundAlloc(sizeof(objects::SoundAssetTemplate));
      FuzzCheck(object != 0, "a base object");
      objects::kSoundAssetTemplateBaseConstruct(object);
      objects::SoundAssetTemplateBaseRead(object, kStream);
    } else {
      object = objects::kSoundAssetTemplateCreate();
      FuzzCheck(object != 0, "a template");
      objects::kSoundAssetTemplateRead(object, kStream);
    }
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    Check(object, data_size, !base_form);

    // No asset is ever loaded: nothing is made, and only the id is reported. The one object the
    // reference can find is the record itself, when the data names its own id.
    const uint32_t found = framework::kSoundRefGetObject(
        object + static_cast<uint32_t>(offsetof(objects::SoundAssetTemplate, asset)));
    FuzzCheck(found == 0 || found == object, "only the record itself is loaded");
    PutWords(kOut, {0xAAAAAAAA, 0x01000000, 0, 0, 0x01000000});
    objects::SoundAssetTemplateResolve(object, kOut, kOut + 4, kOut + 8, kOut + 16);
    FuzzCheck(At<vdk::be_u32>(kOut) == (found != 0 ? object : 0xAAAAAAAAu),
              "an unloaded asset is not written");
    if (!base_form && found == 0) {
      FuzzCheck(objects::kSoundAssetTemplateCreateInstance(object) == 0,
                "an unloaded asset makes no instance");
    }
    framework::kDataObjectDelete(object, 1);
    streams::kSoundMemoryStreamDestruct(kStream);
  }

  static void Check(uint32_t object, uint32_t data_size, bool is_template) {
    const auto& t = At<objects::SoundAssetTemplate>(object);
    tavo::fuzz::CheckReaderInsideStream(kStream, data_size);
    const uint32_t languages = t.language_ids.count;
    FuzzCheck(languages <= data_size / 12, "no more languages than the stream had room for");
    const bool whole = !streams::StreamFailed(kStream);
    if (whole && languages != 0 && objects::kAssetLocalized.Get(t.owner_flags)) {
      bool named = false;
      const vdk::GuestPtr<framework::SoundTree> map(object + 40);
      uint32_t node = framework::SoundTreeBegin(map);
      for (uint32_t k = 0; k < languages; ++k, node = framework::SoundTreeNext(node)) {
        const auto& entry = At<objects::SoundLanguageIdNode>(node);
        named = named || (entry.id.high == t.asset_id.high && entry.id.low == t.asset_id.low);
      }
      FuzzCheck(named, "a localised object names one of its map's ids");
    }
    if (whole && is_template) {
      const auto& record = *vdk::GuestPtr<framework::SoundRef>(t.asset.record);
      FuzzCheck(record.id.high == t.asset_id.high && record.id.low == t.asset_id.low,
                "a template read whole refers to the id it names");
    }
  }

  uint32_t config_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AssetObjectsWorld world;
  world.Run(data, size);
  return 0;
}
