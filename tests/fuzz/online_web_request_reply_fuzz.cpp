// The web request task's reply step on random replies: the input's first two bytes are the HTTP
// status (little-endian), the third chooses the request call's end (bits 0-2: Succeeded, in
// progress, Failed, Cancelled, Idle; bit 3 a failure in the call's result; bit 4 the deadline
// passed; bit 5 no body sink; bit 6 no response record); the rest up to the first zero byte are the
// response's header lines (split at '\n'), what follows the body's text. The step must finish the
// task exactly once through its class's finishing slot, with the outcome the status and the call
// give (a 200 with a readable body the call's result, an unreadable one 0x800A0004, an empty one
// 0x800A0005), or leave a call still in progress before its deadline polled after 100 ms; a
// finished task holds no client, sink or response any more. The task is then deleted as its owner
// deletes it, and every block of the run goes back; the heap is checked after every run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/guest/registry.h>
#include <vdk/ppc/memory.h>

#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "online/collections/secret_strings.h"
#include "online/connections/http/connections_http_records.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/online_methods.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/remote_calls/web_requests/web_request_records.h"
#include "online/remote_calls/web_requests/web_request_task_class.h"
#include "online/remote_calls/web_requests/web_request_tasks.h"
#include "online/shared_objects/shared_objects_sink_records.h"
#include "online/shared_objects/texts/text_sink.h"
#include "online/strings/text/framework_string.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace con = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace rc = tavo::online::remote_calls;
namespace so = tavo::online::shared_objects;

constexpr size_t kHeaderBytes = 3;
constexpr size_t kMostLines = 32;
constexpr size_t kMostLineBytes = 512;
constexpr size_t kMostBodyBytes = 1u << 16;
constexpr uint32_t kSucceededCode = 0x00010001;
constexpr uint32_t kFailureCode = 0x80010001;
constexpr uint32_t kTableSlots = 15;

// The finishing slot's stand-in: records each finish's code, then the class's own finish.
constexpr vdk::own::Block kRun =
    tavo::online::MethodRun(54, tavo::online::MethodGroup::kDiagnostics);
constexpr vdk::guest::Entry<kRun.Address(62), void(uint32_t, uint32_t)> kFinishEntry;
std::vector<uint32_t> g_finishes;

void RecordFinish(uint32_t task, uint32_t result) {
  vdk::guest::Enter(kFinishEntry);
  g_finishes.push_back(At<vdk::be_u32>(result));
  rc::FinishRequestTask(task, result);
}
VDK_GUEST_FUNCTION(kFinishEntry, RecordFinish);

enum class End : uint32_t { kSucceeded, kInProgress, kFailed, kCancelled, kIdle };

End EndOf(uint8_t mode) {
  switch (mode & 7) {
    case 1: return End::kInProgress;
    case 2: return End::kFailed;
    case 3: return End::kCancelled;
    case 4: return End::kIdle;
    default: return End::kSucceeded;
  }
}

uint32_t StateOf(End end) {
  switch (end) {
    case End::kSucceeded: return static_cast<uint32_t>(fnd::CallState::kSucceeded);
    case End::kInProgress: return static_cast<uint32_t>(fnd::CallState::kInProgress);
    case End::kFailed: return static_cast<uint32_t>(fnd::CallState::kFailed);
    case End::kCancelled: return static_cast<uint32_t>(fnd::CallState::kCancelled);
    case End::kIdle: return static_cast<uint32_t>(fnd::CallState::kIdle);
  }
  return 0;
}

// The outcome of a status other than 200, as the step maps it.
uint32_t StatusOutcome(uint32_t status) {
  if (status == 404) return rc::kWebRequestFailed;
  if (status >= 400 && status <= 499) return rc::kWebRequestRefused;
  if (status == 500) return rc::kWebRequestServerError;
  return rc::kWebRequestFailed;
}

class OnlineWebRequestReplyWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineWebRequestReplyWorld() {
    static constexpr uint8_t kWarmUp[] =
        "\xC8\x00\x00Content-Type: application/json\n\0[{\"name\":\"a\",\"items\":[\"b\"]}]";
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp) - 1); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Reply(d, n); });
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
  }

 private:
  // A block of the framework's own (the task frees it), or 0 when refused.
  static uint32_t FrameworkBlock(uint32_t size) {
    return core::FrameworkNew(size, core::kNoSourceFile, 0);
  }

  void Reply(const uint8_t* data, size_t size) {
    const uint32_t status = uint32_t{data[0]} | uint32_t{data[1]} << 8;
    const uint8_t mode = data[2];
    const End end = EndOf(mode);
    const bool failure_result = (mode & 0x08) != 0;
    const bool passed = (mode & 0x10) != 0;
    const bool with_sink = (mode & 0x20) == 0;
    const bool with_response = (mode & 0x40) == 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + kHeaderBytes),
                                size - kHeaderBytes);
    const size_t split = rest.find('\0');
    const std::string_view header_text = rest.substr(0, split);
    std::string_view body =
        split == std::string_view::npos ? std::string_view{} : rest.substr(split + 1);
    body = body.substr(0, std::min(body.size(), kMostBodyBytes));

    // The target: a string-list map holding one earlier name.
    const uint32_t target = blocks_.Block(8);
    FuzzCheck(rc::StringListMapInit(target), "a target map");
    static constexpr char kEarlier[] = R"([{"name":"earlier","items":["x"]}])";
    const uint32_t earlier = blocks_.Block(sizeof(kEarlier));
    for (uint32_t i = 0; i < sizeof(kEarlier); ++i)
      vdk::mem::Store8(base(), earlier + i, static_cast<uint8_t>(kEarlier[i]));
    FuzzCheck(rc::ParseStringListMap(earlier, target) == 0, "the earlier name");

    // The maker's task, its class's finish replaced by the recording stand-in.
    const uint32_t task = rc::CreateRequestTask(0, target, 0, 0, 0);
    FuzzCheck(task != 0, "a task");
    const uint32_t table = blocks_.Block(4 * kTableSlots);
    const uint32_t own_table = rc::WebRequestTaskTable();
    for (uint32_t slot = 0; slot < kTableSlots; ++slot)
      At<vdk::be_u32>(table + 4 * slot) = At<vdk::be_u32>(own_table + 4 * slot);
    At<vdk::be_u32>(table + 4 * rc::kWebRequestFinishSlot) = kFinishEntry.kAddress;
    auto& record = At<rc::WebRequestTaskRecord>(task);
    record.task.base.base.table = table;

    // The parts the first step makes, filled as a reply leaves them.
    if (with_sink) {
      const uint32_t sink = FrameworkBlock(sizeof(so::TextSinkRecord));
      FuzzCheck(sink != 0, "a sink");
      so::TextSinkInit(sink);
      const uint32_t bytes = blocks_.Block(static_cast<uint32_t>(body.size()) + 1);
      for (uint32_t i = 0; i < body.size(); ++i)
        vdk::mem::Store8(base(), bytes + i, static_cast<uint8_t>(body[i]));
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
          so::kTextSinkAppendSlot, sink, bytes, static_cast<uint32_t>(body.size()));
      record.reply_body = sink;
    }
    if (with_response) {
      const uint32_t response = FrameworkBlock(sizeof(con::HttpResponse));
      FuzzCheck(response != 0, "a response");
      At<con::HttpResponse>(response) = {};
      At<con::HttpResponse>(response).status = status;
      const uint32_t lines = response + static_cast<uint32_t>(offsetof(con::HttpResponse,
                                                                       header_lines));
      size_t start = 0;
      for (size_t count = 0; count < kMostLines && start < header_text.size(); ++count) {
        size_t stop = header_text.find('\n', start);
        if (stop == std::string_view::npos) stop = header_text.size();
        const std::string_view line =
            header_text.substr(start, std::min(stop - start, kMostLineBytes));
        const uint32_t word = blocks_.Block(4);
        tavo::online::collections::StringFromHostText(word, line);
        if (!tavo::online::containers::ContainerVectorPushBack32(lines, At<vdk::be_u32>(word)))
          tavo::online::strings::StringDestroy(word);
        start = stop + 1;
      }
      record.reply_record = response;
    }

    // The request call's end.
    const uint32_t call = task + static_cast<uint32_t>(offsetof(rc::WebRequestTaskRecord,
                                                                request_call));
    auto& context = At<fnd::CallContextRecord>(call);
    context.state = StateOf(end);
    fnd::StoreResult(call + static_cast<uint32_t>(offsetof(fnd::CallContextRecord, result)),
                     failure_result ? kFailureCode : kSucceededCode);
    record.deadline = passed ? 0 : ~uint64_t{0};

    g_finishes.clear();
    rc::WebRequestReplyStep(task);

    const auto& operation = At<core::AsyncOperationRecord>(task);
    if (end == End::kInProgress && !passed) {
      FuzzCheck(g_finishes.empty(), "a running call before its deadline does not finish");
      FuzzCheck(operation.state == static_cast<uint32_t>(core::AsyncState::kWaitDelay) &&
                    operation.delay_ms == rc::kWebRequestPollMs,
                "it is polled again after 100 ms");
      FuzzCheck((record.reply_body != 0) == with_sink && (record.reply_record != 0) == with_response,
                "a polled task keeps its sink and response");
    } else {
      FuzzCheck(g_finishes.size() == 1, "the task finishes exactly once");
      FuzzCheck(operation.state == static_cast<uint32_t>(core::AsyncState::kFinished),
                "the task is finished");
      FuzzCheck(record.reply_body == 0 && record.reply_record == 0 && record.task.owner == 0,
                "a finished task holds no client, sink or response");
      const uint32_t code = g_finishes.front();
      const uint32_t names = At<vdk::be_u32>(target + 4);
      if (end == End::kInProgress) {
        FuzzCheck(code == rc::kWebRequestTimedOut, "a call past its deadline times out");
      } else if (end != End::kSucceeded || failure_result || !with_response) {
        FuzzCheck(code == rc::kWebRequestFailed, "a call without a reply fails");
      } else if (status != 200) {
        FuzzCheck(code == StatusOutcome(status), "the status's outcome");
      } else if (!with_sink) {
        FuzzCheck(code == rc::kWebRequestUnreadable, "no body is unreadable");
      } else {
        FuzzCheck(code == kSucceededCode || code == rc::kWebRequestUnreadable ||
                      code == rc::kWebRequestEmpty,
                  "a 200 is read, unreadable or empty");
        if (code == kSucceededCode) FuzzCheck(names > 0, "a read answer names something");
      }
      if (code != kSucceededCode) {
        FuzzCheck(names == 1 && rc::StringListMapFind(target, "earlier") != 0,
                  "anything but a whole answer leaves the target as it was");
      }
    }

    // The owner's end: the task deleted whatever it still holds.
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1u);
    rc::StringListMapDestroy(target);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineWebRequestReplyWorld>(data, size);
}
