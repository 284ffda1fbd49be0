// A client task of method 4 of the thirty-method service, from its start on the service facade to
// the caller's completion by call id, ratio in one run. The guest side: StartMethod4TaskWithResult
// begins the caller (a client call) and schedules the task; the scheduler runs its steps (the
// built-in request provider answers with the request text from a job of its own, the task calls
// method 4 with that text through the facade's client, and completes the caller by its id with
// the method's bool answer). The service is the framework's dispatcher and handlers with the
// bench's operation for method 4 (true when the text's length is odd).
// - ClientTaskLocalVsHostStructs: the facade's client bound to local delivery (the protocol host
//   of the same instance serves the call). Against the same steps on native-endian host structs:
//   the caller begun and registered under a new id in a hash map (under a mutex standing for the
//   master lock), a heap task queued to a job queue (under its own lock), each step a job run
//   under the master lock, the provider's answer a job of its own that ends the task's context
//   by id and queues the task again, the call on host buffers (host_call_messages.h: request,
//   serving by protocol id, reply, the pending call found by id) and the caller completed by id.
//   1,000 tasks per pass on each side.
// - ClientTaskLoopbackVsBareUdp: two framework instances over a loopback transport connection
//   (online_loopback_pair_bench.h); the client instance's scheduler and both managers driven in
//   turn, blocking on the socket whose datagram is due. Against a bare UDP request and answer on
//   two host sockets on 127.0.0.1 carrying the same bytes (the call's request: length, protocol
//   header, call id, method word, the text; the reply: length, status, call id, the reply method
//   word, the answer byte). 200 tasks per pass on each side. Argument 0: the stream type's
//   default settings (every packet a datagram of its own); 1: its packets packed, so an
//   acknowledgement shares a datagram with what its pump sends.
// Besides the two sides' ns per task and their ratio: passes_per_task (scheduler runs a local
// task took) and rounds_per_task (scheduler-and-pump rounds a loopback task took).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "host_call_messages.h"
#include "online_loopback_pair_bench.h"
#include "online_root_bench.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/service30_methods.h"
#include "online/remote_calls/service30_reply_dispatch.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace conn = tavo::online::connections;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
using tavo::bench::Get;
using tavo::bench::Put;

constexpr uint16_t kProtocol = 43;
constexpr uint32_t kMethod = 4;
constexpr char kRequestText[] = "quick match, region one";
// What method 4 answers for a text: true when its length is odd.
bool Answer(size_t length) { return (length & 1) != 0; }
constexpr uint32_t kLocalTasks = 1000;
constexpr uint32_t kLoopbackTasks = 200;
// A call context's state (+12): 1 in progress, 2 succeeded.
constexpr uint32_t kState = 12, kInProgress = 1, kSucceeded = 2;
constexpr uint32_t kClientCallSize = 96;
constexpr uint8_t kUnanswered = 0xEE;
// A stream type's settings entry: its packing byte (+24).
constexpr uint32_t kPackingByte = 24;

// --- The guest side ------------------------------------------------------------------------------

uint32_t g_served = 0;  // method-4 operations run

inline constexpr vdk::guest::Entry<rc::Service30TestOperationAddress(kMethod),
                                   bool(uint32_t, uint32_t)>
    kOperation4Entry;
bool Operation4(uint32_t, uint32_t text) {
  ++g_served;
  const uint32_t chars = Get(text);
  return Answer(chars == 0 ? 0 : std::strlen(reinterpret_cast<const char*>(vdk::guest::HostOf(chars))));
}
VDK_GUEST_FUNCTION(kOperation4Entry, Operation4);

// The client's class: the endpoint base with the service's reply dispatch as its reply reader.
constexpr auto kClientSlots = [] {
  auto slots = cp::EndpointBaseSlots(cp::kDeleteProtocolClientEntry.kAddress);
  slots[cp::kEndpointDispatchSlot] = rc::kDispatchReplyReaderEntry.kAddress;
  return slots;
}();
constinit const on::foundation::FrameworkClass kBenchClientClass{"BenchServiceClient",
                                                                 kClientSlots};

uint32_t NewBlock(uint32_t size) {
  const uint32_t block = on::core_runtime::FrameworkNew(size, 0, 0);
  for (uint32_t i = 0; block != 0 && i < size; i += 4) Put(block + i, 0);
  return block;
}

// The service of protocol kProtocol served by `host` of the current instance: the default class
// with method 4's operation the bench's.
class GuestService {
 public:
  explicit GuestService(uint32_t host) : host_(host) {
    table_ = NewBlock(4 * rc::kService30SlotCount);
    const uint32_t defaults = rc::Service30Table();
    for (uint32_t slot = 0; slot < rc::kService30SlotCount; ++slot)
      Put(table_ + 4 * slot, Get(defaults + 4 * slot));
    Put(table_ + 4 * rc::Service30OperationSlot(kMethod), kOperation4Entry.kAddress);
    service_ = on::core_runtime::FrameworkNew(rc::kService30ObjectSize, 0, 0);
    cp::ConstructPeerProtocolClient(service_, cp::kEndpointDefaultFlags);
    Put(service_, table_);
    cp::SetProtocolId(service_, kProtocol);
    added_ = cp::AddHostEndpoint(host_, service_);
  }
  ~GuestService() {
    if (added_) cp::RemoveHostEndpoint(host_, service_);
    Put(service_, cp::PeerProtocolClientTable());
    cp::DeletePeerProtocolClient(service_, 1);
    on::core_runtime::FrameworkDelete(table_);
  }
  GuestService(const GuestService&) = delete;
  GuestService& operator=(const GuestService&) = delete;
  bool added() const { return added_; }

 private:
  uint32_t host_;
  uint32_t table_ = 0;
  uint32_t service_ = 0;
  bool added_ = false;
};

// The caller's side of the current instance: the service facade (its embedded client of the
// bench's class, sending to `host`), the caller (a client call), the answer's byte and the
// request text.
class GuestCaller {
 public:
  explicit GuestCaller(uint32_t host) {
    facade_ = NewBlock(sizeof(rc::ServiceFacadeRecord));
    client_ = facade_ + static_cast<uint32_t>(offsetof(rc::ServiceFacadeRecord, client));
    cp::ConstructProtocolClient(client_, 1);
    client_class_ = Get(client_);
    Put(client_, kBenchClientClass.Table());
    cp::SetProtocolId(client_, kProtocol);
    cp::SetHost(client_, host);
    caller_ = NewBlock(kClientCallSize);
    cp::ConstructClientCall(caller_, 0);
    answer_ = NewBlock(4);
    const uint32_t chars = NewBlock(sizeof(kRequestText));
    std::memcpy(vdk::guest::HostOf(chars), kRequestText, sizeof(kRequestText));
    text_ = NewBlock(4);
    on::strings::StringFromCString(text_, chars);
    on::core_runtime::FrameworkDelete(chars);
  }
  ~GuestCaller() {
    on::strings::StringDestroy(text_);
    cp::DeleteClientCall(caller_, 0);
    Put(client_, client_class_);
    cp::DestroyProtocolClient(client_);
    for (const uint32_t block : {text_, answer_, caller_, facade_}) on::core_runtime::FrameworkDelete(block);
  }
  GuestCaller(const GuestCaller&) = delete;
  GuestCaller& operator=(const GuestCaller&) = delete;

  // The client sends locally (no connection) or on `connection`.
  void SendLocally() { cp::SetExplicitTarget(client_, 0, 0); }
  void SendOn(uint32_t connection) { cp::SetBoundCall(client_, connection); }

  // The task started for the caller (its answer byte marked unanswered first).
  bool Start() {
    vdk::guest::At<uint8_t>(answer_) = kUnanswered;
    return rc::StartMethod4TaskWithResult(facade_, caller_, answer_, text_);
  }
  bool Pending() const { return Get(caller_ + kState) == kInProgress; }
  // The caller's end: 1 or 0 when it Succeeded with the answer delivered, else 2.
  uint32_t Outcome() const {
    const uint8_t answer = vdk::guest::At<uint8_t>(answer_);
    return Get(caller_ + kState) == kSucceeded && answer <= 1 ? answer : 2;
  }

 private:
  uint32_t facade_ = 0;
  uint32_t client_ = 0;
  uint32_t client_class_ = 0;
  uint32_t caller_ = 0;
  uint32_t answer_ = 0;
  uint32_t text_ = 0;
};

// --- The host side: the same steps on host structs -------------------------------------------

namespace host {

using tavo::bench::host_calls::Bytes;
using tavo::bench::host_calls::GetLe32;
using tavo::bench::host_calls::GetString;
using tavo::bench::host_calls::LocalCallPath;
using tavo::bench::host_calls::PutLe32;
using tavo::bench::host_calls::PutString;

enum : uint32_t { kIdle = 0, kBusy = 1, kDone = 2, kFailed = 3 };
constexpr uint32_t kOk = 0x00010001, kNotStarted = 0x8001000D;

struct Task;
struct Context {
  uint32_t state = kIdle;
  uint32_t id = 0;
  uint32_t code = 0;
  Task* waiter = nullptr;  // queued again when the context ends
};
struct Caller : Context {
  uint8_t* flag_target = nullptr;
};
// The remote call: LocalCallPath's call, its reply read into the staged answer.
struct RemoteCall {
  uint32_t state = 0;
  uint32_t id = 0;
  uint8_t* flag = nullptr;
  void ReadReply(const uint8_t*& at) {
    if (GetLe32(at) != (0x8000 | kMethod)) return;
    *flag = *at++;
  }
};

class Runtime;
using Step = void (*)(Runtime&, Task&);
struct Task {
  uint32_t caller_id = 0;
  std::string request_text;
  Bytes text_source;
  Context own;
  RemoteCall remote;
  uint8_t* flag_target = nullptr;
  uint8_t reply_flag = 0;
  Step step = nullptr;
};
// A job: a task's armed step, or the provider's answer for a context id.
struct Job {
  Task* task = nullptr;
  uint32_t context_id = 0;
};

void Serve(const uint8_t*& at, Bytes& body) {
  if ((GetLe32(at) & 0xFFFF) != kMethod) return;
  const std::string text = GetString(at);
  PutLe32(body, 0x8000 | kMethod);
  body.push_back(Answer(text.size()) ? 1 : 0);
}

class Runtime {
 public:
  // The starter: the caller begun under the master lock and a task queued. False when the caller
  // is already in progress.
  bool Start(Caller& caller, uint8_t* result, const std::string& request_text) {
    Task* task = nullptr;
    {
      const std::lock_guard<std::mutex> hold(master_);
      if (!Begin(caller)) return false;
      caller.flag_target = result;
      task = new Task;
      task->caller_id = caller.id;
      task->request_text = request_text;
      task->flag_target = result;
      task->step = &Submit;
    }
    Queue({task, 0});
    return true;
  }
  // The ready jobs run, each under the master lock, until none is left.
  void RunReady() {
    for (;;) {
      Job job;
      {
        const std::lock_guard<std::mutex> hold(scheduler_);
        if (ready_.empty()) return;
        job = ready_.front();
        ready_.pop_front();
      }
      const std::lock_guard<std::mutex> hold(master_);
      if (job.task != nullptr) {
        job.task->step(*this, *job.task);
      } else if (Context* context = Find(job.context_id); context != nullptr) {
        End(*context, kDone, kOk);
      }
    }
  }

 private:
  bool Begin(Context& context) {
    if (context.state == kBusy) return false;
    context.state = kBusy;
    context.id = next_id_++;
    pending_.emplace(context.id, &context);
    return true;
  }
  Context* Find(uint32_t id) {
    const auto found = pending_.find(id);
    return found == pending_.end() ? nullptr : found->second;
  }
  void End(Context& context, uint32_t state, uint32_t code) {
    pending_.erase(context.id);
    context.state = state;
    context.code = code;
    if (Task* waiter = context.waiter; waiter != nullptr) {
      context.waiter = nullptr;
      Queue({waiter, 0});
    }
  }
  void Queue(Job job) {
    const std::lock_guard<std::mutex> hold(scheduler_);
    ready_.push_back(job);
  }
  void Next(Task& task, Step step) {
    task.step = step;
    Queue({&task, 0});
  }
  // The task ends: the caller (when still pending) gets the staged answer and the state.
  void Complete(Task& task, uint32_t state, uint32_t code) {
    if (Context* found = Find(task.caller_id); found != nullptr) {
      auto& caller = static_cast<Caller&>(*found);
      if (state == kDone && caller.flag_target != nullptr) *caller.flag_target = task.reply_flag;
      End(caller, state, code);
    }
    if (task.own.state == kBusy) pending_.erase(task.own.id);
    delete &task;
  }

  static void Submit(Runtime& rt, Task& task) {
    if (rt.Find(task.caller_id) == nullptr) return rt.Complete(task, kFailed, kNotStarted);
    // The built-in provider: the own context begun, the request text's bytes as the answer, a
    // job that ends the context by its id.
    if (!rt.Begin(task.own)) return rt.Complete(task, kFailed, kNotStarted);
    task.text_source.assign(task.request_text.begin(), task.request_text.end());
    task.own.waiter = &task;
    task.step = &Resume;
    rt.Queue({nullptr, task.own.id});
  }
  static void Resume(Runtime& rt, Task& task) {
    if (rt.Find(task.caller_id) == nullptr) return rt.Complete(task, kFailed, kNotStarted);
    if (task.own.state != kDone) return rt.Complete(task, task.own.state, task.own.code);
    rt.Next(task, &Call);
  }
  static void Call(Runtime& rt, Task& task) {
    if (rt.Find(task.caller_id) == nullptr) return rt.Complete(task, kFailed, kNotStarted);
    task.remote = RemoteCall{};
    task.reply_flag = *task.flag_target;
    task.remote.flag = &task.reply_flag;
    const auto* bytes = task.text_source.data();
    const std::string text(reinterpret_cast<const char*>(bytes),
                           strnlen(reinterpret_cast<const char*>(bytes), task.text_source.size()));
    rt.path_.Send(task.remote, kMethod, [&text](Bytes& request) { PutString(request, text); });
    if (task.remote.state != 2) return rt.Complete(task, kFailed, kNotStarted);
    rt.Next(task, &Continue);
  }
  static void Continue(Runtime& rt, Task& task) { rt.Complete(task, kDone, kOk); }

  std::mutex master_;
  std::mutex scheduler_;
  std::deque<Job> ready_;
  std::unordered_map<uint32_t, Context*> pending_;
  uint32_t next_id_ = 1;
  LocalCallPath<RemoteCall> path_{kProtocol, &Serve};
};

// The call's request and reply bytes as the transport carries them, over two host UDP sockets.
class UdpPair {
 public:
  UdpPair() {
    a_ = Bound(to_a_);
    b_ = Bound(to_b_);
  }
  ~UdpPair() {
    close(a_);
    close(b_);
  }
  UdpPair(const UdpPair&) = delete;
  UdpPair& operator=(const UdpPair&) = delete;
  bool ok() const { return a_ >= 0 && b_ >= 0; }

  // One request and its answer; the answer byte, or 2 when something did not arrive whole.
  uint32_t RoundTrip(uint32_t call_id, const std::string& text) {
    request_.clear();
    PutLe32(request_, 0);
    tavo::bench::host_calls::PutHeader(request_, kProtocol, true);
    PutLe32(request_, call_id);
    PutLe32(request_, kMethod);
    PutString(request_, text);
    const auto length = static_cast<uint32_t>(request_.size() - 4);
    std::memcpy(request_.data(), &length, 4);
    sendto(a_, request_.data(), request_.size(), 0, reinterpret_cast<const sockaddr*>(&to_b_),
           sizeof to_b_);
    // The serving socket: the request read, the answer sent back to where it came from.
    sockaddr_in from{};
    socklen_t from_length = sizeof from;
    const ssize_t got = recvfrom(b_, in_.data(), in_.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                 &from_length);
    if (got < 9) return 2;
    const uint8_t* at = in_.data() + 4;
    tavo::bench::host_calls::GetHeader(at);
    const uint32_t id = GetLe32(at);
    Bytes body;
    Serve(at, body);
    reply_.clear();
    PutLe32(reply_, static_cast<uint32_t>(5 + body.size()));
    reply_.push_back(1);
    PutLe32(reply_, id);
    reply_.insert(reply_.end(), body.begin(), body.end());
    sendto(b_, reply_.data(), reply_.size(), 0, reinterpret_cast<sockaddr*>(&from), from_length);
    // The calling socket: the answer matched by its call id.
    const ssize_t back = recv(a_, in_.data(), in_.size(), 0);
    if (back != static_cast<ssize_t>(reply_.size())) return 2;
    at = in_.data() + 4;
    if (*at++ != 1 || GetLe32(at) != call_id || GetLe32(at) != (0x8000 | kMethod)) return 2;
    return *at;
  }

 private:
  static int Bound(sockaddr_in& out) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return -1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof out;
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&out), &length) != 0) {
      close(s);
      return -1;
    }
    return s;
  }

  int a_ = -1, b_ = -1;
  sockaddr_in to_a_{}, to_b_{};
  Bytes request_, reply_;
  std::vector<uint8_t> in_ = std::vector<uint8_t>(2048);
};

}  // namespace host

const uint64_t kExpectedAnswer = Answer(std::strlen(kRequestText)) ? 1 : 0;

void ClientTaskLocalVsHostStructs(benchmark::State& state) {
  tavo::bench::OnlineRootBench framework;
  if (const char* reason = framework.SkipReason()) return state.SkipWithError(reason);
  const uint32_t core = rc::GetFrameworkCore();
  const uint32_t protocol_host = tavo::bench::OnlineRootBench::NewProtocolHost();
  bool failed = core == 0;
  uint64_t guest_answers = 0;
  uint64_t host_answers = 0;
  {
    GuestService service(protocol_host);
    GuestCaller caller(protocol_host);
    caller.SendLocally();
    failed = failed || !service.added();

    host::Runtime runtime;
    host::Caller host_caller;
    uint8_t host_answer = 0;
    const std::string host_text = kRequestText;
    uint64_t passes = 0;
    uint64_t tasks = 0;

    tavo::bench::TimePair(
        state, kLocalTasks,
        [&] {
          for (uint32_t i = 0; i < kLocalTasks; ++i) {
            host_answer = kUnanswered;
            if (!runtime.Start(host_caller, &host_answer, host_text)) {
              failed = true;
              break;
            }
            while (host_caller.state == host::kBusy) runtime.RunReady();
            host_answers += host_caller.state == host::kDone && host_answer <= 1 ? host_answer : 2;
          }
        },
        [&] {
          for (uint32_t i = 0; i < kLocalTasks && !failed; ++i) {
            if (!caller.Start()) {
              failed = true;
              break;
            }
            // Each pass runs the ready jobs; a task that needs more than a few passes is stuck.
            for (uint32_t pass = 0; caller.Pending() && pass < 100; ++pass) {
              conn::RunScheduler(core, -1, 0);
              ++passes;
            }
            ++tasks;
            guest_answers += caller.Outcome();
          }
        },
        "host_structs_ns", "local_task_ns");
    state.counters["passes_per_task"] = tasks != 0 ? static_cast<double>(passes) / tasks : 0;
  }
  cp::DestroyFrameworkProtocolHost(protocol_host);
  const uint64_t expected = kExpectedAnswer * kLocalTasks * (state.iterations() + 1);
  if (failed || host_answers != expected || guest_answers != expected)
    state.SkipWithError("the tasks did not all end with the method's answer");
}
BENCHMARK(ClientTaskLocalVsHostStructs)->Iterations(20);

void ClientTaskLoopbackVsBareUdp(benchmark::State& state) {
  tavo::bench::LoopbackPairBench pair;
  if (const char* reason = pair.SkipReason()) return state.SkipWithError(reason);
  using Pair = tavo::bench::LoopbackPairBench;
  uint32_t core = 0;
  pair.In(Pair::kClient, [&] { core = rc::GetFrameworkCore(); });
  bool failed = core == 0;
  uint64_t guest_answers = 0;
  uint64_t host_answers = 0;
  std::optional<GuestService> service;
  std::optional<GuestCaller> caller;
  pair.In(Pair::kServer, [&] { service.emplace(pair.side(Pair::kServer).host); });
  pair.In(Pair::kClient, [&] {
    caller.emplace(pair.side(Pair::kClient).host);
    caller->SendOn(pair.client_connection());
    // The reply is read by the client of the protocol in the client side's registry (which owns
    // it): a second client of the bench's class.
    const uint32_t reader = on::core_runtime::FrameworkNew(sizeof(cp::ServiceProtocolClientRecord), 0, 0);
    for (uint32_t i = 0; reader != 0 && i < sizeof(cp::ServiceProtocolClientRecord); i += 4)
      Put(reader + i, 0);
    if (reader == 0) {
      failed = true;
      return;
    }
    cp::ConstructProtocolClient(reader, 1);
    Put(reader, kBenchClientClass.Table());
    rc::SetProtocolIdAndRegister(pair.side(Pair::kClient).registry, kProtocol, reader);
  });
  failed = failed || !service->added();
  // Argument 1: the stream type packs its packets, so the acknowledgements of one pump share a
  // datagram with what else that pump sends (each instance's setting).
  if (state.range(0) != 0) {
    for (uint32_t side = 0; side < 2; ++side) {
      pair.In(side, [&] {
        vdk::guest::At<uint8_t>(on::serialisation::GetPacketKindSettings(2) + kPackingByte) = 1;
      });
    }
  }
  host::UdpPair udp;
  failed = failed || !udp.ok();
  uint32_t host_id = 0;
  const std::string host_text = kRequestText;

  // One task on the guest side: started, then the client's scheduler and both managers driven
  // until the caller ends (10 s at most), blocking on the server's sockets until the request is
  // served and on the client's after.
  uint64_t rounds = 0;
  uint64_t tasks = 0;
  const auto guest_task = [&]() -> bool {
    ++tasks;
    bool started = false;
    pair.In(Pair::kClient, [&] { started = caller->Start(); });
    if (!started) return false;
    const uint32_t served = g_served;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      ++rounds;
      pair.In(Pair::kClient, [&] { conn::RunScheduler(core, -1, 0); });
      pair.PumpBoth();
      pair.In(Pair::kClient, [&] { conn::RunScheduler(core, -1, 0); });
      if (!caller->Pending()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      pair.WaitOn(g_served == served ? Pair::kServer : Pair::kClient, 1);
    }
  };

  if (!failed) {
    tavo::bench::TimePair(
        state, kLoopbackTasks,
        [&] {
          for (uint32_t i = 0; i < kLoopbackTasks; ++i)
            host_answers += udp.RoundTrip(++host_id, host_text);
        },
        [&] {
          for (uint32_t i = 0; i < kLoopbackTasks && !failed; ++i) {
            if (!guest_task()) {
              failed = true;
              break;
            }
            guest_answers += caller->Outcome();
          }
        },
        "bare_udp_ns", "loopback_task_ns");
    state.counters["rounds_per_task"] = tasks != 0 ? static_cast<double>(rounds) / tasks : 0;
  }
  pair.In(Pair::kClient, [&] {
    for (uint32_t pass = 0; pass < 100 && on::shared_objects::CountQueuedJobs(core) != 0; ++pass)
      conn::RunScheduler(core, -1, 0);
    caller.reset();
  });
  pair.In(Pair::kServer, [&] { service.reset(); });
  const uint64_t expected = kExpectedAnswer * kLoopbackTasks * (state.iterations() + 1);
  if (failed || host_answers != expected || guest_answers != expected)
    state.SkipWithError("the tasks did not all end with the method's answer");
}
BENCHMARK(ClientTaskLoopbackVsBareUdp)->Arg(0)->Arg(1)->Iterations(10);

}  // namespace
