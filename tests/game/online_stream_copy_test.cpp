// Stream copies and element transfers through stream doubles' method tables,
// the string source and the loop runner.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/buffers/stream_copy.h"
#include "online/online_methods.h"

namespace {

namespace fnd = tavo::online::foundation;

// Entries 760 to 767 of the foundation's and the core runtime's blocks belong
// to no group: free for test doubles.
constexpr uint32_t kSlot1 = tavo::online::MethodBlockOf(42).Address(760);
// The tests share these addresses but give them different signatures: the first is GetSize for a
// data stream, a read for element transfers and the begin call for the loop runner. Each test
// therefore registers its own doubles before it calls the code under test.
constexpr uint32_t kSlot2 = kSlot1 + 4;
constexpr uint32_t kSlot3 = kSlot1 + 8;
constexpr uint32_t kSlot4 = kSlot1 + 12;

// Both streams and the runner point at this one table, so a double can tell its callers apart only
// by the object address it gets as its first argument.
constexpr uint32_t kTable = 0x82600000; // slots 0 to 4 of the doubles' class
constexpr uint32_t kSourceStream = 0x82600100;
constexpr uint32_t kDestinationStream = 0x82600140;
constexpr uint32_t kRunner = 0x82600180; // a loop runner: its stop word at +24
constexpr uint32_t kStringSource = 0x826001C0;
constexpr uint32_t kText = 0x82600200;
constexpr uint32_t kOut = 0x82600300;
constexpr uint32_t kElements = 0x82600400;

using Bytes = std::vector<uint8_t>;

// Objects here are little more than a planted table pointer; a stream's bytes live on the host in
// streams_, keyed by the object's address. SetUp plants the pointers but no behaviour, so a test
// must register a double for each slot its calls reach.
class StreamCopyTest : public OnlineTest {
protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // Slot 0 stays 0, as no test registers a double for it. The method entries begin at the second
    // word, which puts kSlot3 at kTable + 12.
    PlantU32(kTable, 0);
    PlantU32(kTable + 4, kSlot1);
    PlantU32(kTable + 8, kSlot2);
    PlantU32(kTable + 12, kSlot3);
    PlantU32(kTable + 16, kSlot4);
    PlantU32(kSourceStream, kTable);
    PlantU32(kDestinationStream, kTable);
    PlantU32(kRunner, kTable);
  }

  // Data streams on the host: GetSize, Clear, ReadAt and WriteAt of each
  // stream's bytes.
  void RegisterDataStreams() {
    // Looking up an address that has no entry creates an empty one, so a stream the test never
    // filled has size 0.
    RegisterDouble<uint32_t(uint32_t)>(kSlot1, [this](uint32_t self) {
      return static_cast<uint32_t>(streams_[self].size());
    });
    RegisterDouble<void(uint32_t)>(kSlot2, [this](uint32_t self) {
      streams_[self].clear();
      ++clears_;
    });
    RegisterDouble<bool(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSlot3, [this](uint32_t self, uint32_t offset, uint32_t length,
                       uint32_t buffer) {
          // The call is recorded before the failure check, so reads_.size() is the 1-based number
          // of the current read and a failed read is counted too. It is at least 1 here, which is
          // why a fail_read_at_ of 0 never matches.
          reads_.emplace_back(offset, length);
          if (fail_read_at_ == reads_.size())
            return false;
          // The range comes straight from iterators, so a caller must keep offset + length within
          // the stream's size.
          PlantBytes(buffer, Bytes(streams_[self].begin() + offset,
                                   streams_[self].begin() + offset + length));
          return true;
        });
    RegisterDouble<bool(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSlot4, [this](uint32_t self, uint32_t offset, uint32_t length,
                       uint32_t buffer) {
          writes_.emplace_back(offset, length);
          Bytes &data = streams_[self];
          // A write past the end grows the stream first, so that the copy below has room: 4096
          // bytes at offset 3 of a 3-byte stream make it 4099 bytes long. A write inside the
          // stream leaves its size alone.
          if (data.size() < offset + length)
            data.resize(offset + length);
          const Bytes bytes = ReadBytes(buffer, length);
          std::copy(bytes.begin(), bytes.end(), data.begin() + offset);
          return true;
        });
  }

  std::map<uint32_t, Bytes> streams_;
  // One (offset, length) pair for each call, in call order.
  std::vector<std::tuple<uint32_t, uint32_t>> reads_, writes_;
  size_t fail_read_at_ = 0; // the n-th read fails (1-based); 0: none
  int clears_ = 0;
};

TEST_F(StreamCopyTest, ACopyAppendsTheSourceInChunksOf4096Bytes) {
  RegisterDataStreams();
  // One byte more than a chunk, so the copy needs a second round that moves a single byte.
  Bytes source(4097);
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<uint8_t>(i * 7);
  streams_[kSourceStream] = source;
  streams_[kDestinationStream] = Bytes{1, 2, 3};
  EXPECT_TRUE(fnd::CopyStreamContents(kSourceStream, kDestinationStream));
  EXPECT_EQ(reads_, (std::vector<std::tuple<uint32_t, uint32_t>>{{0, 4096},
                                                                 {4096, 1}}));
  // Writes start at the destination's old size, 3, and the second follows at 3 + 4096 = 4099.
  EXPECT_EQ(writes_, (std::vector<std::tuple<uint32_t, uint32_t>>{{3, 4096},
                                                                  {4099, 1}}));
  Bytes expected{1, 2, 3};
  expected.insert(expected.end(), source.begin(), source.end());
  EXPECT_EQ(streams_[kDestinationStream], expected);
}

TEST_F(StreamCopyTest, AnEmptySourceCallsNoReadOrWrite) {
  RegisterDataStreams();
  streams_[kDestinationStream] = Bytes{9};
  // Having nothing to copy counts as success.
  EXPECT_TRUE(fnd::CopyStreamContents(kSourceStream, kDestinationStream));
  EXPECT_TRUE(reads_.empty());
  EXPECT_TRUE(writes_.empty());
}

TEST_F(StreamCopyTest,
       AFailedReadStopsTheCopyAndAssignmentHasClearedTheDestinationFirst) {
  RegisterDataStreams();
  // 5000 bytes are a chunk of 4096 and a rest of 904; the read of the rest is the one that fails.
  streams_[kSourceStream] = Bytes(5000, 0x55);
  streams_[kDestinationStream] = Bytes{9, 9};
  fail_read_at_ = 2;
  EXPECT_FALSE(fnd::AssignStreamContents(kSourceStream, kDestinationStream));
  EXPECT_EQ(clears_, 1);
  EXPECT_EQ(writes_.size(), 1u); // the first chunk stays
  // The two old bytes are gone and the chunk begins at offset 0, which shows that the clear came
  // before the first write.
  EXPECT_EQ(streams_[kDestinationStream], Bytes(4096, 0x55));
}

TEST_F(StreamCopyTest, ACopyWhoseEndWouldWrapIsRefusedBeforeAnyTransfer) {
  RegisterDataStreams();
  // This takes the place of the size double registered above. The end would be 0xFFFFFFF8 + 0x10,
  // which wraps to 8 in 32 bits.
  RegisterDouble<uint32_t(uint32_t)>(kSlot1, [](uint32_t self) {
    return self == kSourceStream ? 0x10u : 0xFFFFFFF8u;
  });
  EXPECT_FALSE(fnd::CopyStreamContents(kSourceStream, kDestinationStream));
  EXPECT_TRUE(reads_.empty());
}

TEST_F(StreamCopyTest, ElementTransfersCountWholeElements) {
  // The doubles capture this by reference, so the value set after their registration is the one
  // they return.
  uint32_t answered = 0;
  std::vector<uint32_t> asked;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kSlot1, [&](uint32_t, uint32_t, uint32_t count) {
        asked.push_back(count);
        return answered;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kSlot2, [&](uint32_t, uint32_t, uint32_t count) {
        asked.push_back(count);
        return answered;
      });
  answered = 10;
  // The stream is asked for 4 * 3 = 12 bytes and answers 10; 10 / 4 leaves two whole elements, and
  // the partial third is not counted.
  EXPECT_EQ(fnd::StreamReadElements(kElements, 4, 3, kSourceStream), 2u);
  EXPECT_EQ(fnd::StreamWriteElements(kElements, 4, 3, kSourceStream), 2u);
  EXPECT_EQ(asked, (std::vector<uint32_t>{12, 12}));
  // An element size of 0 or a product beyond 32 bits does not call the stream.
  EXPECT_EQ(fnd::StreamReadElements(kElements, 0, 3, kSourceStream), 0u);
  EXPECT_EQ(
      fnd::StreamWriteElements(kElements, 0x10000, 0x10000, kSourceStream), 0u);
  EXPECT_EQ(asked.size(), 2u);

  bool whole = true;
  // From here the first slot answers with a bool instead of a byte count, so the result is all or
  // nothing: 5 elements or 0.
  RegisterDouble<bool(uint32_t, uint32_t, uint32_t)>(
      kSlot1, [&](uint32_t, uint32_t, uint32_t) { return whole; });
  EXPECT_EQ(fnd::StreamReadAllElements(kElements, 8, 5, kSourceStream), 5u);
  whole = false;
  EXPECT_EQ(fnd::StreamReadAllElements(kElements, 8, 5, kSourceStream), 0u);
}

TEST_F(StreamCopyTest, TheStringSourceDeliversTheRestOfItsTextUpToTheMaximum) {
  PlantString(kText, "hello");
  PlantU32(kStringSource, 0);
  PlantU32(kStringSource + 4, kText);
  PlantU32(kStringSource + 8, 0);
  EXPECT_EQ(fnd::StringSourceSize(kStringSource), 5u);
  // The filler makes bytes that a read did not touch recognisable.
  PlantBytes(kOut, Bytes(8, 0xEE));
  EXPECT_EQ(fnd::StringSourceRead(kStringSource, kOut, 3), 3u);
  EXPECT_EQ(ReadBytes(kOut, 4), (Bytes{'h', 'e', 'l', 0xEE})); // no terminator
  EXPECT_EQ(fnd::StringSourceRead(kStringSource, kOut, 0), 0u);
  // The read of 0 bytes left the position at 3, so two of the five characters remain although ten
  // are asked for.
  EXPECT_EQ(fnd::StringSourceRead(kStringSource, kOut, 10), 2u);
  // Only the first two bytes are new; the last 'l' is left over from the first read.
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{'l', 'o', 'l'}));
  EXPECT_EQ(ReadU32(kStringSource + 8), 5u);
  PlantBytes(kOut, Bytes(8, 0xEE));
  EXPECT_EQ(fnd::StringSourceRead(kStringSource, kOut, 10), 0u);
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  PlantU32(kStringSource + 8, 9); // a position past the end delivers nothing
  EXPECT_EQ(fnd::StringSourceRead(kStringSource, kOut, 10), 0u);
  // Without a text, both the size and the read give 0.
  PlantU32(kStringSource + 4, 0);
  EXPECT_EQ(fnd::StringSourceSize(kStringSource), 0u);
  EXPECT_EQ(fnd::StringSourceRead(kStringSource, kOut, 10), 0u);
}

TEST_F(StreamCopyTest, TheLoopRunnerStepsUntilItsStopWordIsSet) {
  std::string calls;
  RegisterDouble<void(uint32_t)>(kSlot1, [&](uint32_t) { calls += 'B'; });
  RegisterDouble<void(uint32_t)>(kSlot2, [&](uint32_t) { calls += 'E'; });
  RegisterDouble<void(uint32_t)>(kSlot3, [&](uint32_t self) {
    calls += 'S';
    // The count includes the 'B', so the stop word is set during the third step.
    if (calls.size() == 4)
      PlantU32(self + 24, 1);
  });
  PlantU32(kRunner + 24, 0);
  EXPECT_TRUE(fnd::LoopShouldRun(kRunner));
  fnd::RunLoop(kRunner);
  EXPECT_EQ(calls, "BSSSE");
  EXPECT_EQ(fnd::LoopStopWord(kRunner), 1u);
  EXPECT_FALSE(fnd::LoopShouldRun(kRunner));
  calls.clear();
  fnd::RunLoop(kRunner); // already stopped: no step
  // The begin and end calls still run when the stop word is set beforehand.
  EXPECT_EQ(calls, "BE");
}

} // namespace
