// The localised id list's reader on random streams, in both stored forms and both byte orders: a
// memory stream over the input read as a list (the older form with ids repeated per range, or
// the newer one with all ids first). A list that is read holds exactly its common ids and its
// ranges' ids, every range's run lies inside the id array, and the reader stays inside the
// stream; a list that is refused is empty and fails the stream. The list is then copied and looked
// up, and clearing both frees every sound block of the run. Sound blocks come from the checking
// heap.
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
#include "sound/objects/objects_api.h"
#include "sound/streams/streams_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace objects = tavo::sound::objects;
namespace streams = tavo::sound::streams;
using vdk::guest::At;

// The input: a settings byte (bit 0 the swap flag, bit 1 the newer form), then the stream's bytes.
constexpr size_t kHeaderBytes = 1;

// Guest cells: the streams, the lists, a count cell and the shared empty text.
constexpr uint32_t kStream = 0x82C01800;
constexpr uint32_t kList = 0x82C01880;
constexpr uint32_t kCopy = 0x82C01890;
constexpr uint32_t kCount = 0x82C018B0;
constexpr uint32_t kEmptyText = 0x82C018C0;

using ListPtr = vdk::GuestPtr<objects::SoundLocalizedIdList>;

bool Empty(ListPtr list) {
  return list->common_count == 0 && list->range_count == 0 && list->ranges == 0 && list->ids == 0;
}

// The list's id count, checking that every range's run lies after the common ids and inside it.
uint64_t CheckedIdCount(ListPtr list) {
  uint64_t total = list->common_count;
  const vdk::GuestPtr<objects::SoundLanguageRange> ranges(list->ranges);
  FuzzCheck((list->range_count == 0) == (list->ranges == 0), "ranges exactly when counted");
  for (uint32_t r = 0; r < list->range_count; ++r) {
    FuzzCheck(ranges[r].first == total, "each range's run follows the one before");
    total += ranges[r].count;
  }
  FuzzCheck((total == 0) == (list->ids == 0), "an id array exactly when there are ids");
  return total;
}

class IdBlockWorld : tavo::fuzz::SoundStreamFuzzWorld {
 public:
  IdBlockWorld() : SoundStreamFuzzWorld(kEmptyText) {
    config_ = streams::kGetSerialConfig();
    kept_blocks_.Note();
  }

  void Run(const uint8_t* input, size_t size) {
    RunInput(size, kHeaderBytes, [&] { Read(input, size); });
  }

 private:
  void Read(const uint8_t* input, size_t size) {
    streams::kSerialConfigSetSwapFlag(config_, input[0] & 1);
    const uint32_t version = (input[0] & 2) != 0 ? 3 : 2;
    const uint32_t data_size =
        tavo::fuzz::OpenSoundInputStream(blocks_, kStream, input, size, kHeaderBytes);

    const ListPtr list(kList);
    objects::kSoundLocalizedIdListInit(kList);
    const auto status = objects::ReadSoundLocalizedIdList(list, kStream, version);
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    tavo::fuzz::CheckReaderInsideStream(kStream, data_size);
    if (status != objects::SoundIdListReadStatus::kRead) {
      FuzzCheck(Empty(list), "a list that is not read is empty");
      FuzzCheck(streams::StreamFailed(kStream), "a list that is not read fails the stream");
    }
    const uint64_t total = CheckedIdCount(list);
    FuzzCheck(total * 8 <= data_size, "no more ids than the stream held");
    if (version == 2) FuzzCheck(total <= 1500, "the older form holds at most 1,500 ids");

    objects::kSoundLocalizedIdListCopy(kCopy, kList);
    FuzzCheck(CheckedIdCount(ListPtr(kCopy)) == total, "the copy holds as many ids");
    const uint32_t code = list->range_count != 0 ? uint32_t{At<vdk::be_u32>(list->ranges)} : 0;
    objects::kSoundLocalizedIdListFind(kCopy, code, kCount);

    streams::kSoundMemoryStreamDestruct(kStream);
    objects::kClearSoundDataBlock(kCopy);
    objects::kSoundLocalizedIdListClear(kList);
  }

  uint32_t config_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IdBlockWorld world;
  world.Run(data, size);
  return 0;
}
