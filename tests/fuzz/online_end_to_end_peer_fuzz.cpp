// The end-to-end client against a peer whose every reply is the input's: two framework instances
// in one process over the loopback transport (the end-to-end fixture), the serving side answering
// each request of the client's service facade with the input's next reply body instead of the
// service's, and putting the input's forged messages on the connection before it. The input's
// first byte chooses how many client tasks run (1 to 4); each task's method (1, 4, 23, 24 or 26)
// comes from the next byte; then come chunks {kind, length (u16 little-endian), bytes}: kind bit 0
// sends the bytes as a whole forged message first, and the bytes are the reply body of the next
// request. Every task must start, end at most once (Succeeded or Failed) and leave its caller
// alone after it ended; both instances then shut down and the heap is checked (each run builds
// both instances afresh, so the classes and texts the framework makes once per state are still
// held at the end: the blocks are not counted here). A gtest failure inside the fixture (its
// set-up, its shut-down, the heap's reports) aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "game/online_end_to_end_fixture.h"
#include "online/remote_calls/client_tasks/client_tasks.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace rc = tavo::online::remote_calls;

constexpr size_t kMostChunkBytes = 4096;
constexpr size_t kMostChunks = 16;
constexpr int kMostRounds = 60;

// Any failure the fixture reports ends the run as a finding.
class AbortOnFailure : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (result.failed()) std::abort();
  }
};

struct Chunk {
  bool forged = false;
  end_to_end::Bytes bytes;
};

class PeerRun : public end_to_end::OnlineEndToEndTest {
 public:
  void TestBody() override {}

  void Go(const uint8_t* data, size_t size) {
    SetUp();
    const size_t tasks = 1 + data[0] % 4;
    std::vector<uint32_t> methods;
    size_t at = 1;
    for (size_t i = 0; i < tasks; ++i) methods.push_back(at < size ? data[at++] : 0);
    while (at + 3 <= size && chunks_.size() < kMostChunks) {
      Chunk chunk;
      chunk.forged = (data[at] & 1) != 0;
      size_t length = size_t{data[at + 1]} | size_t{data[at + 2]} << 8;
      at += 3;
      if (length > size - at) length = size - at;
      if (length > kMostChunkBytes) length = kMostChunkBytes;
      chunk.bytes.assign(data + at, data + at + length);
      at += length;
      chunks_.push_back(std::move(chunk));
    }
    serve_mode_ = end_to_end::ServeMode::kScripted;
    before_serving_ = [this](uint32_t connection) { NextReply(connection); };
    for (const uint32_t choice : methods) RunTask(choice);
    before_serving_ = nullptr;
    // Both instances shut down; no free found a damaged block, and the walk of the whole heap
    // (the fixture's teardown) finds none written past its end or after its free.
    EndTheRun();
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
    FuzzCheck(vdk::heap::ProcessHeap()->Check().empty(), "no block written past its end or freed");
    TearDown();
  }

 private:
  // The next chunk: forged first when asked, then its bytes the reply body.
  void NextReply(uint32_t connection) {
    if (chunks_.empty()) {
      scripted_body_.clear();
      return;
    }
    Chunk chunk = std::move(chunks_.front());
    chunks_.pop_front();
    if (chunk.forged) SendMessage(kServer, connection, chunk.bytes);
    scripted_body_ = std::move(chunk.bytes);
  }

  bool Start(uint32_t choice, uint32_t caller) {
    bool started = false;
    In(kClient, [&] {
      switch (choice % 5) {
        case 0:
          started = rc::StartMethod1Task(facade_, caller, Text("in"), Text("req"), 1, Text("arg"));
          break;
        case 1: started = rc::StartMethod4Task(facade_, caller, Text("req")); break;
        case 2:
          started = rc::StartMethod23Task(facade_, caller, Text("req"), Text("arg"), Holder(0x23),
                                          0);
          break;
        case 3:
          started = rc::StartMethod24Task(facade_, caller, Text("in"), Text("arg"), Text("req"));
          break;
        default:
          started = rc::StartMethod26Task(facade_, caller, Text("in"), Text("req"), 26,
                                          Text("arg"), Holder(0x26), Place(0));
          break;
      }
    });
    return started;
  }

  void RunTask(uint32_t choice) {
    const uint32_t caller = Caller();
    FuzzCheck(Start(choice, caller), "the task starts");
    int rounds = 0;
    Run([&] { return Ended(caller) || ++rounds > kMostRounds; });
    const uint32_t state = State(caller);
    FuzzCheck(state == end_to_end::kInProgress || state == end_to_end::kSucceeded ||
                  state == end_to_end::kFailed,
              "the caller is in progress, Succeeded or Failed");
    FuzzCheck(EndsOf(caller) == (Ended(caller) ? 1u : 0u), "a caller ends at most once");
    // A caller that has ended is not ended again by anything that comes later.
    if (Ended(caller)) {
      rounds = kMostRounds - 5;
      Run([&] { return ++rounds > kMostRounds; });
      FuzzCheck(EndsOf(caller) == 1 && State(caller) == state, "an ended caller is left alone");
    }
  }

  std::deque<Chunk> chunks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool kListening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new AbortOnFailure);
    return true;
  }();
  (void)kListening;
  if (size == 0) return 0;
  PeerRun run;
  run.Go(data, size);
  return 0;
}
