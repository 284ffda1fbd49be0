// Loaded waves (the sample resources): the read that loads a wave's sample data into its back
// end, from the bank's stream or from a separate file, and the loaded-wave classes' own members.
#include <array>
#include <mutex>
#include <optional>
#include <set>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "motion/animation/paths/path_strings_api.h"
#include "sound/backend/buffer_back_end_api.h"
#include "sound/backend/image_words_records.h"
#include "sound/backend/wave_formats_records.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/playback/waves/sample_resources_api.h"
#include "sound/playback/waves/sound_waves_api.h"
#include "sound/playback/player/source_players_api.h"
#include "sound/streams/file_stream_api.h"
#include "sound/streams/serial_config_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_strings_api.h"

namespace tavo::sound::playback {
namespace {

namespace fw = framework;
using vdk::guest::At;

// Room for a wave's file path (the loaders build it in 256 bytes).
constexpr uint32_t kWavePathSize = 256;
// Sizes from 2^31 up do not fit the wave buffer's size word (size << 1 | loop bit).
constexpr uint32_t kLargestWaveSize = 0x7FFFFFFFu;

SoundWave& Wave(uint32_t wave) {
  return At<SoundWave>(wave);
}

// Logs the first refusal of each reason (a string literal) for the process.
void RefuseWaveData(const char* reason) {
  static std::mutex lock;
  static std::set<const char*> said;
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (!said.insert(reason).second) return;
  }
  VDK_LOG_WARN(fw::SoundLog(), "wave data refused, the wave stays silent: {} (logged once)",
               reason);
}

// Reads count bytes of [data offset, data offset + count) of the file at the path into the
// buffer; true when every byte came.
bool ReadFileRegion(uint32_t path, uint32_t offset, uint32_t buffer, uint32_t count) {
  if (offset > 0xFFFFFFFFu - count) {
    RefuseWaveData("its offset and size run past 4 GB");
    return false;
  }
  vdk::guest::StackLocal<streams::SoundFileStream> file;
  streams::kSoundFileStreamConstruct(file.address(), path, offset, count, 1);
  bool complete = false;
  if (file->file == 0) {
    RefuseWaveData("its file cannot be opened");
  } else if (streams::kSoundFileStreamRead(file.address(), buffer, 1, count) != count) {
    RefuseWaveData("its offset and size run past the end of its file");
  } else {
    complete = true;
  }
  const uint32_t base_part = file.address() + offsetof(streams::SoundFileStream, base_table);
  streams::kSoundFileStreamDestruct(base_part);
  streams::kSoundStreamBaseDestruct(base_part);
  return complete;
}

// A wave file's name as the stream holds it, starting empty; the caller releases it.
class WaveFileName {
 public:
  explicit WaveFileName(uint32_t stream) {
    name_->text = fw::SoundEmptyBuffer();
    streams::kStreamReadString(stream, name_.address());
  }
  ~WaveFileName() { fw::kSoundStringRelease(fw::SoundStringPtr(name_.address())); }
  WaveFileName(const WaveFileName&) = delete;
  WaveFileName& operator=(const WaveFileName&) = delete;
  uint32_t text() const { return name_->text; }

 private:
  vdk::guest::StackLocal<fw::SoundString> name_;
};

// Reads count bytes from the wave's data offset of the file the name gives, resolved against
// the folder of the file being loaded (the load scope registered for the stream).
bool ReadNamedFile(uint32_t wave, uint32_t stream, uint32_t name, uint32_t buffer, uint32_t count) {
  if (streams::StreamFailed(stream)) {
    RefuseWaveData("the name of its file is cut short");
    return false;
  }
  const uint32_t scope = streams::kSerialConfigFindRecord(streams::StreamBasePart(stream));
  if (scope == 0) {
    RefuseWaveData("no file is being loaded from its stream, so its file cannot be found");
    return false;
  }
  vdk::guest::StackLocal<std::array<vdk::be_u8, kWavePathSize>> path;
  const uint32_t loading = At<fw::SoundString>(scope).text;
  if (motion::animation::kResolveRelativePath(loading, name, path.address(), kWavePathSize) != 0) {
    RefuseWaveData("the path of its file is refused");
    return false;
  }
  return ReadFileRegion(path.address(), Wave(wave).resource.data_offset, buffer, count);
}

// Reads count data bytes that follow in the stream into the buffer.
bool ReadStreamData(uint32_t stream, uint32_t buffer, uint32_t count) {
  if (!streams::StreamReadExact(stream, buffer, count, 1)) {
    RefuseWaveData("its size runs past the end of its stream");
    return false;
  }
  return true;
}

// Reads the wave's count data bytes into the buffer, from the stream or the separate file.
bool ReadData(uint32_t wave, uint32_t stream, uint32_t buffer, uint32_t count) {
  if (SoundWaveHasExternalData(wave) != 0) {
    const WaveFileName name(stream);
    return ReadNamedFile(wave, stream, name.text(), buffer, count);
  }
  return ReadStreamData(stream, buffer, count);
}

// Gives the back end the loaded data (replacing one a former read left).
void StoreBackEnd(uint32_t wave, uint32_t data, uint32_t size, uint32_t description) {
  SoundLoadedWave& loaded = At<SoundLoadedWave>(wave);
  if (loaded.back_end != 0) {
    backend::kPlayerBackEndDelete(loaded.back_end, 1);
    loaded.back_end = 0;
  }
  const uint32_t back_end = fw::kSoundAlloc(sizeof(backend::SoundBufferBackEnd));
  if (back_end == 0) {
    fw::ReportSoundAllocFailure("SoundWaveLoadSamples", sizeof(backend::SoundBufferBackEnd));
    return;
  }
  backend::kSoundBufferBackEndConstruct(back_end, size, description, 0);
  loaded.back_end = back_end;
  backend::kPlayerBackEndFillData(back_end, data, size);
}

}  // namespace

void SoundWaveLoadSamples(uint32_t wave, uint32_t stream) {
  vdk::guest::Enter(kSoundWaveLoadSamples);
  kSoundWaveRead(wave, stream);
  if (streams::StreamFailed(stream)) {
    RefuseWaveData("its record is cut short");
    return;
  }
  vdk::guest::StackLocal<backend::SoundFormatDesc> description;
  SoundWaveDescribeFormat(wave, description.address());
  const uint32_t size = Wave(wave).resource.data_size;
  const bool external = SoundWaveHasExternalData(wave) != 0;
  if (size == 0 && !external) {
    StoreBackEnd(wave, 0, 0, description.address());  // an empty wave: nothing to read
    return;
  }
  std::optional<WaveFileName> name;
  if (external) name.emplace(stream);  // read first: the stream goes on after it
  // Bytes that follow in the stream and are not read leave the stream out of step.
  const auto fail_stream = [&](const char* why) {
    if (!external) streams::MarkStreamFailed(stream, why);
  };
  if (size > kLargestWaveSize) {
    RefuseWaveData("its size is 2 GB or more");
    fail_stream("a wave's data size is 2 GB or more");
    return;
  }
  const uint32_t data = fw::kSoundAlloc(size);
  if (data == 0) {
    fw::ReportSoundAllocFailure("SoundWaveLoadSamples", size);
    fail_stream("no memory for a wave's data");
    return;
  }
  const bool complete = external ? ReadNamedFile(wave, stream, name->text(), data, size)
                                 : ReadStreamData(stream, data, size);
  if (complete) StoreBackEnd(wave, data, size, description.address());
  fw::kSoundFree(data);
}
VDK_GUEST_FUNCTION(kSoundWaveLoadSamples, SoundWaveLoadSamples);

bool SoundWaveReadData(uint32_t wave, uint32_t stream, uint32_t buffer, uint32_t count) {
  vdk::guest::Enter<"SoundWaveReadData">();
  fw::SoundMemSet(buffer, 0, count);
  return ReadData(wave, stream, buffer, count);
}

void SoundWaveDescribeFormat(uint32_t wave, uint32_t description) {
  vdk::guest::Enter<"SoundWaveDescribeFormat">();
  const backend::Xma2WaveFormatRecord& stored = Wave(wave).format;
  backend::SoundFormatDesc& d = At<backend::SoundFormatDesc>(description);
  const uint32_t tag = stored.format.format_tag;
  const uint32_t bits = stored.format.bits_per_sample;
  uint32_t width = bits;
  if (tag == *backend::kPcmCodecWord) width = (bits & 0x20u) != 0 ? 0 : 1u << (bits & 31u);
  d.kind_tag = tag;
  d.channel_count = stored.format.channels & 0xFFu;
  d.sample_rate = stored.format.samples_per_second;
  d.bits_per_sample = static_cast<uint8_t>(width);
  d.block_align = stored.format.block_align;
  if (tag != *backend::kXma2CodecWord) return;
  d.avg_bytes_per_second = stored.format.avg_bytes_per_second;
  d.extra_size = stored.format.extra_size;
  d.stream_count = stored.stream_count;
  d.channel_mask = stored.channel_mask;
  d.samples_encoded = stored.samples_encoded;
  d.bytes_per_block = stored.bytes_per_block;
  d.play_begin = stored.play_begin;
  d.play_length = stored.play_length;
  d.loop_begin = stored.loop_begin;
  d.loop_length = stored.loop_length;
  d.loop_count = stored.loop_count;
  d.encoder_version = stored.encoder_version;
  d.block_count = stored.block_count;
}

uint32_t SoundLoadedWaveConstruct(uint32_t block) {
  vdk::guest::Enter<"SoundLoadedWaveConstruct">();
  kSoundWaveConstruct(block);
  SoundLoadedWave& loaded = At<SoundLoadedWave>(block);
  loaded.back_end = 0;
  loaded.wave.resource.registered.identified.root.table = kSoundLoadedWaveTable;
  return block;
}

uint32_t SoundLoadedWaveAltConstruct(uint32_t block) {
  vdk::guest::Enter<"SoundLoadedWaveAltConstruct">();
  SoundLoadedWaveConstruct(block);
  At<SoundLoadedWave>(block).wave.resource.registered.identified.root.table =
      kSoundLoadedWaveAltTable;
  return block;
}

void SoundLoadedWaveDestruct(uint32_t wave) {
  vdk::guest::Enter<"SoundLoadedWaveDestruct">();
  SoundLoadedWave& loaded = At<SoundLoadedWave>(wave);
  loaded.wave.resource.registered.identified.root.table = kSoundLoadedWaveTable;
  if (loaded.back_end != 0) backend::kPlayerBackEndDelete(loaded.back_end, 1);
  loaded.back_end = 0;
  kSoundWaveDestruct(wave);
}

uint32_t SoundLoadedWaveDelete(uint32_t wave, uint32_t flags) {
  vdk::guest::Enter<"SoundLoadedWaveDelete">();
  SoundLoadedWaveDestruct(wave);
  if ((flags & 1u) != 0) fw::kSoundFree(wave);
  return wave;
}

uint32_t SoundLoadedWaveCreateInstance(uint32_t wave, uint32_t owner) {
  vdk::guest::Enter<"SoundLoadedWaveCreateInstance">();
  // A wave with a label table plays through the cued player, which hands its labels on as
  // cues; any other wave through the plain source player.
  if (Wave(wave).labels != 0) return CreateCuedSourcePlayer(wave, owner);
  return CreateSourcePlayer(wave, owner);
}

inline constexpr vdk::guest::ImageTable kSoundLoadedWaveMethods{kSoundLoadedWaveTable, 4, 7};
inline constexpr vdk::guest::ImageTable kSoundLoadedWaveAltMethods{kSoundLoadedWaveAltTable, 4, 7};
VDK_GUEST_SLOT(kSoundLoadedWaveMethods, 0, SoundLoadedWaveDelete);
VDK_GUEST_SLOT(kSoundLoadedWaveAltMethods, 0, SoundLoadedWaveDelete);
VDK_GUEST_SLOT(kSoundLoadedWaveMethods, 6, SoundLoadedWaveCreateInstance);
VDK_GUEST_SLOT(kSoundLoadedWaveAltMethods, 6, SoundLoadedWaveCreateInstance);

uint32_t SoundWaveHasExternalData(uint32_t wave) {
  vdk::guest::Enter<"SoundWaveHasExternalData">();
  return Wave(wave).resource.data_flags & 1u;
}

uint32_t SoundWaveTestFlags(uint32_t wave, uint8_t mask) {
  vdk::guest::Enter<"SoundWaveTestFlags">();
  return (Wave(wave).resource.data_flags & mask) != 0 ? 1 : 0;
}

}  // namespace tavo::sound::playback
