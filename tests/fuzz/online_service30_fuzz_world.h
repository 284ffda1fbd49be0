// The frame of the thirty-method service's fuzz targets: a world that runs each input twice, and
// the holder factory they read objects with. The factory's read takes a
// byte (0 or missing: no object) and then a u32 id, and makes an id record holding the id (also
// when the id runs short: the object made is then the reader's to delete); its write puts the
// byte 1 and the id, or the byte 0 for no object. Its guest functions take test entries of the
// reply side's run (remote_calls/service30_reply_dispatch.h). The factory object and its class
// live in one block made on the first (uncounted) run. Include it in one file of a program.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_target.h"
#include "online_fuzz_world.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/remote_calls/service30_reply_dispatch.h"
#include "online/serialisation/streams/message_stream.h"

namespace tavo::fuzz {
namespace service30_factory {

inline constexpr vdk::guest::Entry<online::remote_calls::kReplyMethods.Address(48),
                                   void(uint32_t, uint32_t, uint32_t)>
    kWrite;
inline constexpr vdk::guest::Entry<online::remote_calls::kReplyMethods.Address(49),
                                   void(uint32_t, uint32_t, uint32_t)>
    kRead;

inline void Write(uint32_t, uint32_t message, uint32_t object) {
  vdk::guest::StackLocal<vdk::be_u32> word;
  *word = object != 0 ? 1 : 0;
  online::serialisation::StreamWrite(message, word.address(), 1, 1);
  if (object == 0) return;
  *word = vdk::guest::At<vdk::be_u32>(object + 12);
  online::serialisation::StreamWrite(message, word.address(), 4, 1);
}

inline void Read(uint32_t, uint32_t message, uint32_t out) {
  vdk::guest::At<vdk::be_u32>(out) = 0;
  vdk::guest::StackLocal<vdk::be_u32> word;
  if (!online::serialisation::StreamRead(message, word.address() + 3, 1, 1) || *word == 0) return;
  *word = 0;
  online::serialisation::StreamRead(message, word.address(), 4, 1);
  const uint32_t record = online::core_runtime::FrameworkNew(16, 0, 0);
  if (record == 0) return;
  online::protocol_types::ConstructIdValue(record);
  vdk::guest::At<vdk::be_u32>(record + 8) = 0;
  vdk::guest::At<vdk::be_u32>(record + 12) = *word;
  vdk::guest::At<vdk::be_u32>(out) = record;
}

VDK_GUEST_FUNCTION(kWrite, Write);
VDK_GUEST_FUNCTION(kRead, Read);

}  // namespace service30_factory

// Installs the fuzz factory (`own`) or the framework's default one in the factory cell.
inline void InstallService30FuzzFactory(bool own) {
  static const uint32_t factory = [] {
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(16);
    FuzzCheck(block != 0, "a block for the fuzz factory");
    vdk::guest::At<vdk::be_u32>(block) = block + 4;  // its class: slots 0 to 2 follow
    vdk::guest::At<vdk::be_u32>(block + 4) = 0;
    vdk::guest::At<vdk::be_u32>(block + 8) = service30_factory::kWrite.kAddress;
    vdk::guest::At<vdk::be_u32>(block + 12) = service30_factory::kRead.kAddress;
    return block;
  }();
  const uint32_t cell = online::protocol_types::InstallDefaultHolderFactory();
  FuzzCheck(cell != 0, "the factory cell");
  if (own) vdk::guest::At<vdk::be_u32>(cell) = factory;
}

// A world whose Script(data, size) runs each input that holds kHeaderBytes twice: the first run,
// not counted, makes what the framework makes once for such an input (pool chunks it keeps,
// texts); the second must end with the blocks it began with.
template <class World, size_t kHeaderBytes>
class Service30FuzzWorld : public OnlineFuzzWorld {
 public:
  void Run(const uint8_t* data, size_t size) {
    WarmThenRun([&] { RunOnce(data, size); });
  }

 protected:
  Service30FuzzWorld() { MakeFrameworkTextsOnce(blocks_); }

 private:
  void RunOnce(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) {
      static_cast<World*>(this)->Script(d, n);
    });
  }
};

}  // namespace tavo::fuzz
