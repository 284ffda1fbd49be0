// The cached object reply on random input: the input is the reply's body after its status and
// call id (the reply number, the result code, the counted bytes). The reader must take a reply
// only when it is of method 3, carries its result code and a count within both the bytes left and
// the reply buffer's 1,024; a refused reply ends the request call Failed and leaves the buffer
// untouched. The decode step then caches an object exactly when the reply was taken, its result
// succeeded and it carried at least one byte, holding those bytes; with no caller pending the
// caller's slot is never written. Every block of the run goes back and the heap is checked.
#include <cstdint>
#include <span>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/request_tasks/cached_object_fetch.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace rc = tavo::online::remote_calls;
namespace fnd = tavo::online::foundation;
namespace cp = tavo::online::client_proxies;
namespace se = tavo::online::serialisation;

constexpr uint32_t kKey = 0x0B;
constexpr uint32_t kUntouched = 0x5A5A5A5A;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;

uint32_t Le32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

class OnlineCachedObjectRepliesWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineCachedObjectRepliesWorld() {
    static constexpr uint8_t kWarmUp[] = {0x03, 0x80, 0, 0, 0x01, 0, 0x01, 0, 2, 0, 0, 0, 'o', 'k'};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, 0, [this](const uint8_t* d, size_t n) { Reply(d, n); });
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
  }

 private:
  void Reply(const uint8_t* data, size_t size) {
    const uint32_t owner = blocks_.Block(sizeof(rc::CachedObjectOwnerRecord));
    rc::ConstructCachedObjectOwner(owner, 0, 0);
    const uint32_t slot = blocks_.Block(4);
    vdk::guest::At<vdk::be_u32>(slot) = kUntouched;
    const uint32_t task = rc::NewCachedObjectFetchTask(0x1234, owner, 0xA1, kKey, slot);
    FuzzCheck(task != 0, "a task");
    FuzzCheck(vdk::guest::At<vdk::be_u32>(slot) == 0, "the slot cleared at construction");
    vdk::guest::At<vdk::be_u32>(slot) = kUntouched;
    // The request call as the request left it: in progress, the result and buffer registered.
    const uint32_t call = task + offsetof(rc::CachedObjectFetchTaskRecord, request_call);
    const uint32_t result = task + offsetof(rc::CachedObjectFetchTaskRecord, reply_result);
    const uint32_t buffer = task + offsetof(rc::CachedObjectFetchTaskRecord, reply_buffer);
    FuzzCheck(cp::AddOutParameter(call, result) && cp::AddOutParameter(call, buffer),
              "out-parameters");
    auto& state = vdk::guest::At<fnd::CallContextRecord>(call).state;
    state = kInProgress;

    const uint32_t message = blocks_.Block(sizeof(fnd::CallMessageView));
    se::CallMessageInit(message);
    FuzzCheck(se::StreamWriteHostBytes(message, std::span<const uint8_t>(data, size)), "written");
    const bool taken = rc::ReadCachedObjectReply(message, call);
    fnd::DetachAndReleaseHeld(message);

    // What the reader may take.
    // Only the reply number's low 16 bits count.
    bool expected = size >= 12 && (Le32(data) & 0xFFFF) == 0x8003;
    const uint32_t count = size >= 12 ? Le32(data + 8) : 0;
    if (expected) expected = count <= 1024 && count <= size - 12;
    FuzzCheck(taken == expected, "a reply is taken exactly when whole and bounded");
    const auto& view = vdk::guest::At<fnd::PooledBufferView>(buffer);
    if (taken) {
      FuzzCheck(state == kInProgress, "a taken reply leaves the call to its handler");
      FuzzCheck(view.size == count, "the bytes counted");
      state = kSucceeded;
    } else {
      FuzzCheck(state == kFailed, "a refused reply fails the call");
      FuzzCheck(view.size == 0, "a refused reply leaves the buffer empty");
    }
    const bool code_good = taken && (Le32(data + 4) & 0x80000000u) == 0;

    rc::CachedObjectDecodeStep(task);
    FuzzCheck(vdk::guest::At<vdk::be_u32>(slot) == kUntouched, "no caller: the slot untouched");
    const uint32_t object = rc::FindCachedObject(owner, kKey);
    FuzzCheck((object != 0) == (code_good && count > 0), "cached exactly when decodable");
    if (object != 0) {
      const auto& cached = vdk::guest::At<fnd::PooledBufferView>(object);
      FuzzCheck(cached.size == count, "the object holds the reply's bytes");
      for (uint32_t i = 0; i < count; ++i)
        FuzzCheck(vdk::mem::Load8(base(), cached.data + i) == data[12 + i], "byte for byte");
    }
    fnd::RefCountedReleaseCall(task);
    rc::DestroyCachedObjectOwner(owner);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineCachedObjectRepliesWorld>(data, size);
}
