// Buffered C stdio on guest FILE pointers: sequences of reads, writes, seeks and flushes on one
// stream give the bytes and results a host C library's FILE gives for the same sequence on the
// same file; unbuffered streams write at once; flushed bytes survive a fault and exit flushes;
// threads share a stream.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/process_heap.h>

#include "files_fixture.h"

namespace {

using namespace vdk::files;
using tavo::test::FilesTest;

// Runs scripted steps on a guest stream and on a host FILE opened with the same mode over equal
// bytes, and expects equal results at each step. Every step's result is turned into a string, so
// one comparison serves reads, positions and status values alike. Disk contents are compared only
// where buffering may not hide a difference: after a flush, at an explicit disk step and after
// closing. The remaining tests cover what a host comparison cannot: rejected arguments and
// records, streams shared by threads, and what reaches the disk when the process faults or exits.
enum class Op : uint8_t {
  kRead,     // fread(a bytes)
  kGetc,     // fgetc
  kGets,     // fgets(size a)
  kWrite,    // fwrite(text, or a bytes of a pattern when text is empty)
  kPutc,     // fputc(a)
  kSeek,     // fseek(a, origin b)
  kTell,     // ftell
  kFlush,    // fflush; the files on disk then hold the same bytes
  kRewind,   // rewind
  kEof,      // feof
  kSetvbuf,  // setvbuf(mode a, size b), before any other call
  kDisk,     // the files on disk hold the same bytes (no flush)
};

// The meaning of a and b depends on op: a length or character, an offset with its origin, or a
// buffer mode with its size. Fields an operation does not use stay at their defaults.
struct Step {
  Op op;
  int32_t a = 0;
  int32_t b = 0;
  std::string text = {};
};

struct Sequence {
  const char* name;
  std::string initial;  // the file's bytes before the stream opens it
  // Goes unchanged to both fopen calls, so it has to be a mode both libraries accept.
  const char* mode;
  std::vector<Step> steps;
};

// n bytes that differ from position to position (seed shifts them).
std::string Pattern(size_t n, int seed = 0) {
  // 7 and 251 share no factor, so the bytes repeat only after 251 positions. A block shifted by
  // 4096 bytes, which is 80 past a multiple of 251, therefore does not match. With seed 0,
  // position 36 holds 252 % 251 = 1 and position 109 holds 10, a newline, so line reads on this
  // data can stop too.
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 251);
  return bytes;
}

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '.') + "\n";
  return text;
}

std::string WriteText(const Step& step) {
  // Seed 3 is not used by any initial contents in the table, so written bytes can be told from the
  // ones they replace.
  return step.text.empty() ? Pattern(static_cast<size_t>(step.a), 3) : step.text;
}

// Lengths are chosen around offset 4096: the first sequence reads 1 + 4094 bytes, then takes bytes
// 4095 and 4096 one at a time. In the update modes, C requires a seek between reading and writing,
// and a flush or seek between writing and reading. That is why some steps seek by 0 from the
// current position. A new sequence without them has no defined host result to compare with.
// Setvbuf steps must come first for the same reason.
const Sequence kSequences[] = {
    {"reads across the buffer's end",
     Pattern(10000),
     "rb",
     {{Op::kGetc},
      {Op::kRead, 4094},
      {Op::kGetc},
      {Op::kGetc},
      {Op::kRead, 3},
      {Op::kTell},
      {Op::kRead, 8000},  // past the end: what is left
      {Op::kEof},
      {Op::kGetc},
      {Op::kSeek, -10, kSeekEnd},
      {Op::kEof},
      {Op::kGets, 100},
      {Op::kTell},
      {Op::kSeek, 4000, kSeekSet},
      {Op::kRead, 9000},
      {Op::kTell}}},
    {"writes read back across seeks",
     "",
     "w+b",
     {{Op::kWrite, 5000},
      {Op::kTell},
      {Op::kSeek, 100, kSeekSet},
      {Op::kRead, 10},
      {Op::kSeek, 0, kSeekCur},
      {Op::kWrite, 0, 0, "ABC"},
      {Op::kTell},
      {Op::kSeek, 0, kSeekSet},
      {Op::kRead, 200},
      {Op::kFlush},
      {Op::kSeek, 0, kSeekEnd},
      {Op::kPutc, 'z'},
      {Op::kTell},
      {Op::kSeek, -3, kSeekCur},
      {Op::kRead, 10},
      {Op::kFlush}}},
    {"updates in place and past the end",
     Pattern(9000, 1),
     "r+b",
     {{Op::kRead, 10},
      {Op::kSeek, 0, kSeekCur},
      {Op::kWrite, 5000},
      {Op::kSeek, -4000, kSeekCur},
      {Op::kRead, 4100},
      {Op::kSeek, 0, kSeekCur},
      {Op::kPutc, 0xFE},
      {Op::kSeek, 20000, kSeekSet},
      {Op::kWrite, 0, 0, "far"},
      {Op::kTell},
      {Op::kSeek, 8990, kSeekSet},
      {Op::kRead, 100},
      {Op::kSeek, 0, kSeekEnd},
      {Op::kTell},
      {Op::kFlush}}},
    {"appends at the end whatever the position",
     "head",
     "a+b",
     {{Op::kSeek, 0, kSeekSet},
      {Op::kRead, 2},
      {Op::kSeek, 0, kSeekSet},
      {Op::kWrite, 0, 0, "tail"},
      {Op::kTell},
      {Op::kSeek, 0, kSeekSet},
      {Op::kRead, 100},
      {Op::kSeek, 1, kSeekSet},
      {Op::kPutc, '!'},
      {Op::kFlush},
      {Op::kTell},
      {Op::kSeek, 2, kSeekSet},
      {Op::kWrite, 6000},
      {Op::kTell},
      {Op::kSeek, 0, kSeekSet},
      {Op::kGets, 20},
      {Op::kSeek, 0, kSeekCur},
      {Op::kWrite, 0, 0, "end"},
      {Op::kFlush}}},
    {"write only appends",
     "one",
     "ab",
     {{Op::kWrite, 0, 0, "two"},
      {Op::kSeek, 0, kSeekSet},
      {Op::kWrite, 0, 0, "three"},
      {Op::kTell},
      {Op::kRead, 4}}},
    {"lines across the buffer's end",
     Lines(300),
     "r",
     {{Op::kGets, 64},
      {Op::kGets, 64},
      {Op::kGets, 5},
      {Op::kGets, 64},
      {Op::kSeek, 4090, kSeekSet},
      {Op::kGets, 100},
      {Op::kGets, 100},
      {Op::kTell},
      {Op::kGetc},
      {Op::kSeek, -5, kSeekEnd},
      {Op::kGets, 100},
      {Op::kEof},
      {Op::kGets, 100},
      {Op::kGetc}}},
    {"a flush between writing and reading",
     "",
     "w+",
     {{Op::kWrite, 0, 0, "hello\nworld"},
      {Op::kFlush},
      {Op::kRead, 4},
      {Op::kSeek, 0, kSeekSet},
      {Op::kGets, 100},
      {Op::kGets, 100},
      {Op::kEof},
      {Op::kRewind},
      {Op::kEof},
      {Op::kGetc},
      {Op::kSeek, 0, kSeekCur},
      {Op::kWrite, 0, 0, "J"},
      {Op::kRewind},
      {Op::kRead, 20}}},
    {"rewind drops the read-ahead and writes the waiting bytes",
     Pattern(5000, 2),
     "r+b",
     {{Op::kRead, 100},
      {Op::kRewind},
      {Op::kWrite, 0, 0, "XY"},
      {Op::kRewind},
      {Op::kRead, 4},
      {Op::kTell},
      {Op::kSeek, 4990, kSeekSet},
      {Op::kWrite, 30},
      {Op::kRewind},
      {Op::kSeek, 0, kSeekEnd},
      {Op::kTell}}},
    {"refused seeks keep the position",
     "abc",
     "rb",
     {{Op::kGetc},
      {Op::kSeek, -2, kSeekSet},
      {Op::kSeek, 0, 7},
      {Op::kTell},
      {Op::kRead, 3},
      {Op::kSeek, -5, kSeekEnd},
      {Op::kTell}}},
    {"an unbuffered stream writes at once",
     "",
     "w+b",
     {{Op::kSetvbuf, kBufferNone, 0},
      {Op::kPutc, 'a'},
      {Op::kDisk},
      {Op::kWrite, 0, 0, "bc"},
      {Op::kDisk},
      {Op::kWrite, 5000},
      {Op::kDisk},
      {Op::kSeek, 1, kSeekSet},
      {Op::kGetc},
      {Op::kRead, 10},
      {Op::kSeek, 0, kSeekCur},
      {Op::kPutc, 'Q'},
      {Op::kDisk},
      {Op::kTell}}},
    {"a small buffer",
     Pattern(300, 4),
     "r+b",
     {{Op::kSetvbuf, kBufferFull, 16},
      {Op::kRead, 15},
      {Op::kGetc},
      {Op::kGetc},
      {Op::kSeek, 0, kSeekCur},
      {Op::kWrite, 40},
      {Op::kSeek, -50, kSeekCur},
      {Op::kRead, 60},
      {Op::kSeek, 0, kSeekCur},
      {Op::kPutc, 1},
      {Op::kFlush},
      {Op::kSeek, 290, kSeekSet},
      {Op::kRead, 20},
      {Op::kTell}}},
    {"line buffering",
     "",
     "w+",
     {{Op::kSetvbuf, kBufferLine, 64},
      {Op::kWrite, 0, 0, "one\ntwo\n"},
      {Op::kWrite, 100},
      {Op::kFlush},
      {Op::kSeek, 0, kSeekSet},
      {Op::kGets, 10},
      {Op::kRead, 50}}},
};

int HostBufferMode(int32_t mode) {
  // Guest modes are translated by name, because their numbers need not equal the host's. Anything
  // other than none or line becomes full buffering.
  return mode == kBufferNone ? _IONBF : mode == kBufferLine ? _IOLBF : _IOFBF;
}

std::string Quoted(const std::string& bytes) {
  // The size shows differences that printing hides, such as zero bytes: "ab" becomes 'ab' (2
  // bytes).
  return "'" + bytes + "' (" + std::to_string(bytes.size()) + " bytes)";
}

class StdioBufferingTest : public FilesTest {
 protected:
  // 32 KiB, above the longest step in the table (9000 bytes). Guest does not check a step against
  // it, so a longer one would run into the scratch memory that follows.
  static constexpr uint32_t kTransferBytes = 0x8000;

  void SetUp() override {
    FilesTest::SetUp();
    // The heaps live in the guest memory the base has set up, so they are created after it and
    // shut down before it in TearDown.
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(memory(), {1, 1, false}));
    transfer_ = Alloc(kTransferBytes);
  }
  void TearDown() override {
    vdk::heap::ShutdownProcessHeaps();
    FilesTest::TearDown();
  }

  uint32_t Fopen(std::string_view path, std::string_view mode) {
    // The full name is needed: this method hides the library's function of the same name inside
    // the class.
    return vdk::files::Fopen(Str(path), Str(mode));
  }

  // Performs one step with the C library and returns its result as text in the form Guest uses.
  // Results C leaves loose, such as any nonzero value from feof or fseek, are reduced to fixed
  // ones.
  std::string Host(FILE* f, const Step& step) {
    switch (step.op) {
      case Op::kRead: {
        std::string bytes(static_cast<size_t>(step.a), '\0');
        // Trims to the bytes delivered, so a read past the end compares by what was left.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        return Quoted(bytes);
      }
      case Op::kGetc:
        return std::to_string(std::fgetc(f));
      case Op::kGets: {
        std::string line(static_cast<size_t>(step.a), '\0');
        // Taking c_str cuts the line at its first zero byte, dropping the unused rest of the
        // buffer.
        return std::fgets(line.data(), step.a, f) ? Quoted(line.c_str()) : "<null>";
      }
      case Op::kWrite: {
        const std::string text = WriteText(step);
        return std::to_string(std::fwrite(text.data(), 1, text.size(), f));
      }
      case Op::kPutc:
        return std::to_string(std::fputc(step.a, f));
      case Op::kSeek:
        // The origin is passed on untranslated, so the guest's seek constants have to equal the
        // host's SEEK_SET, SEEK_CUR and SEEK_END. Origin 7 in the table is refused by both. The
        // guest's own result is not reduced, so it must be exactly 0 or -1.
        return std::to_string(std::fseek(f, step.a, step.b) == 0 ? 0 : -1);
      case Op::kTell:
        return std::to_string(std::ftell(f));
      case Op::kFlush:
        return std::to_string(std::fflush(f));
      case Op::kRewind:
        std::rewind(f);
        return "";
      case Op::kEof:
        return std::to_string(std::feof(f) != 0);
      case Op::kSetvbuf:
        return std::to_string(std::setvbuf(f, nullptr, HostBufferMode(step.a), step.b) == 0);
      case Op::kDisk:
        // Touches neither stream; the test loop compares the files after this step.
        return "";
    }
    return "?";
  }

  // Performs the same step through the guest functions, moving data through the one transfer area.
  // Each step overwrites that area, so results are copied into strings before returning.
  std::string Guest(uint32_t f, const Step& step) {
    switch (step.op) {
      case Op::kRead: {
        const uint32_t got = Fread(transfer_, 1, static_cast<uint32_t>(step.a), f);
        // Copies by count and not up to a zero byte, since patterns contain zeros.
        const std::vector<uint8_t> bytes = ReadBytes(transfer_, got);
        return Quoted(std::string(bytes.begin(), bytes.end()));
      }
      case Op::kGetc:
        return std::to_string(Fgetc(f));
      case Op::kGets:
        // Success is the buffer's own address; any other value counts as no line.
        return Fgets(transfer_, step.a, f) == transfer_ ? Quoted(ReadString(transfer_)) : "<null>";
      case Op::kWrite: {
        const std::string text = WriteText(step);
        PlantBytes(transfer_, std::vector<uint8_t>(text.begin(), text.end()));
        return std::to_string(Fwrite(transfer_, 1, static_cast<uint32_t>(text.size()), f));
      }
      case Op::kPutc:
        return std::to_string(Fputc(step.a, f));
      case Op::kSeek:
        return std::to_string(Fseek(f, step.a, step.b));
      case Op::kTell:
        return std::to_string(Ftell(f));
      case Op::kFlush:
        return std::to_string(Fflush(f));
      case Op::kRewind:
        Rewind(f);
        return "";
      case Op::kEof:
        return std::to_string(Feof(f) != 0);
      case Op::kSetvbuf:
        // Guest buffer address 0 leaves the buffer to the library, as nullptr does on the host
        // side.
        return std::to_string(Setvbuf(f, 0, step.a, static_cast<uint32_t>(step.b)) == 0);
      case Op::kDisk:
        return "";
    }
    return "?";
  }

  // Guest address of the transfer area, set in SetUp and shared by all steps of a test.
  uint32_t transfer_ = 0;
};

TEST_F(StdioBufferingTest, SequencesMatchAHostFile) {
  int number = 0;
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.name);
    const std::string name = "seq" + std::to_string(number++) + ".bin";
    const std::string guest_file = "cache/utility/" + name;
    // The host's copy lies in a folder no guest drive serves, so the two streams never touch the
    // same file.
    const std::string host_file = "outside/" + name;
    tree_.Write(guest_file, sequence.initial);
    tree_.Write(host_file, sequence.initial);
    FILE* host = std::fopen((tree_ / host_file).c_str(), sequence.mode);
    ASSERT_NE(host, nullptr);
    const uint32_t guest = Fopen("z:\\" + name, sequence.mode);
    ASSERT_NE(guest, 0u);
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& step = sequence.steps[i];
      // The two calls may run in either order; each works on its own stream and file, so the
      // result does not depend on it.
      EXPECT_EQ(Guest(guest, step), Host(host, step));
      // Between these points the two libraries may hold different amounts in their buffers, so
      // comparing the files at any other step could fail without an error.
      if (step.op == Op::kFlush || step.op == Op::kDisk) {
        EXPECT_EQ(tree_.Read(guest_file), tree_.Read(host_file));
      }
    }
    EXPECT_EQ(std::fclose(host), 0);
    EXPECT_EQ(Fclose(guest), 0);
    // Closing writes out what was left, so the final contents must agree even for sequences
    // without a flush.
    EXPECT_EQ(tree_.Read(guest_file), tree_.Read(host_file));
  }
}

TEST_F(StdioBufferingTest, WritesWaitInTheBufferUntilAFlush) {
  const uint32_t f = Fopen("z:\\wait.txt", "w");
  ASSERT_NE(f, 0u);
  EXPECT_EQ(Fputs(Str("waiting"), f), 0);
  EXPECT_EQ(Fputc('!', f), '!');
  // Opening with "w" has already created the file, so it reads as empty; the 8 bytes are still in
  // the stream's buffer.
  EXPECT_EQ(tree_.Read("cache/utility/wait.txt"), "");
  EXPECT_EQ(Fflush(f), 0);
  EXPECT_EQ(tree_.Read("cache/utility/wait.txt"), "waiting!");
  EXPECT_EQ(Fputs(Str(" more"), f), 0);
  EXPECT_EQ(Fflush(0), 0);  // every stream
  EXPECT_EQ(tree_.Read("cache/utility/wait.txt"), "waiting! more");
  EXPECT_EQ(Fclose(f), 0);
}

TEST_F(StdioBufferingTest, SetvbufRefusesUnknownModesAndSizes) {
  const uint32_t f = Fopen("z:\\modes.bin", "wb");
  ASSERT_NE(f, 0u);
  // Mode 1 is none of the known modes, so it is refused even with a usable size.
  EXPECT_EQ(Setvbuf(f, 0, 1, 64), -1);
  // Full buffering refuses 1 and 0x80000000 but takes 0x7FFFFFFF, so the upper limit is the
  // largest signed 32-bit value. A refusal leaves the stream usable, as the write below shows.
  EXPECT_EQ(Setvbuf(f, 0, kBufferFull, 1), -1);
  EXPECT_EQ(Setvbuf(f, 0, kBufferFull, 0x80000000u), -1);
  EXPECT_EQ(Setvbuf(f, 0, kBufferFull, 0x7FFFFFFF), 0);  // held as a smaller host buffer
  EXPECT_EQ(Fputc('x', f), 'x');
  EXPECT_EQ(Fclose(f), 0);
  EXPECT_EQ(tree_.Read("cache/utility/modes.bin"), "x");
  EXPECT_EQ(Setvbuf(f, 0, kBufferFull, 64), -1);  // no longer a stream
}

TEST_F(StdioBufferingTest, ARecordNamingAnotherStreamsSlotIsNoStream) {
  const uint32_t a = Fopen("z:\\a.bin", "wb");
  const uint32_t b = Fopen("z:\\b.bin", "wb");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  const uint32_t forged = Alloc(sizeof(GuestFile));
  // A stream is known by its slot and the address of its record together. The copy has a valid
  // slot but the wrong address, so calls on it must fail without touching stream a.
  PlantBytes(forged, ReadBytes(a, sizeof(GuestFile)));  // a's slot, another address
  EXPECT_EQ(Fputc('x', forged), kEof);
  EXPECT_EQ(Fclose(forged), kEof);
  // Now the slot itself is out of range, which must be caught before it is used as an index.
  PlantU32(forged + offsetof(GuestFile, file), 0xFFFFFFFF);
  EXPECT_EQ(Fgetc(forged), kEof);
  // Succeeds only because closing the copy did not release a's slot.
  EXPECT_EQ(Fclose(a), 0);
  EXPECT_EQ(Fputc('y', a), kEof);  // closed
  EXPECT_EQ(Fputc('b', b), 'b');
  EXPECT_EQ(Fclose(b), 0);
  EXPECT_EQ(tree_.Read("cache/utility/a.bin"), "");
  EXPECT_EQ(tree_.Read("cache/utility/b.bin"), "b");
}

TEST_F(StdioBufferingTest, ThreadsShareAStream) {
  constexpr int kBytesEach = 50000;
  const uint32_t out = Fopen("z:\\shared.bin", "wb");
  ASSERT_NE(out, 0u);
  auto writer = [&](char letter) {
    // Guest calls need a guest thread bound to the host thread that makes them. The fixture binds
    // one for the test's own thread, so each new thread makes its own.
    auto guest = vdk::runtime::GuestThread::Create(memory());
    guest->Bind();
    for (int i = 0; i < kBytesEach; ++i)
      Fputc(letter, out);
  };
  std::thread first(writer, 'a');
  std::thread second(writer, 'b');
  first.join();
  second.join();
  EXPECT_EQ(Fclose(out), 0);
  // The order of the letters depends on scheduling, so only counts are compared. A lost update
  // would lower a count, and the total of 100000 rules out stray bytes.
  const std::string written = tree_.Read("cache/utility/shared.bin");
  EXPECT_EQ(std::count(written.begin(), written.end(), 'a'), kBytesEach);
  EXPECT_EQ(std::count(written.begin(), written.end(), 'b'), kBytesEach);
  EXPECT_EQ(written.size(), 2u * kBytesEach);

  // Two readers take every byte once between them.
  const std::string bytes = Pattern(3 * kBytesEach);
  tree_.Write("cache/utility/pattern.bin", bytes);
  const uint32_t in = Fopen("z:\\pattern.bin", "rb");
  ASSERT_NE(in, 0u);
  // One table per reader, so the threads never write to the same counters; they are added up after
  // both have joined.
  std::vector<uint64_t> counts[2] = {std::vector<uint64_t>(256), std::vector<uint64_t>(256)};
  auto reader = [&](int which) {
    auto guest = vdk::runtime::GuestThread::Create(memory());
    guest->Bind();
    // Each reader stops at its own kEof, so the end must be reported to the second reader as well
    // as to the first.
    for (int32_t c = Fgetc(in); c != kEof; c = Fgetc(in))
      ++counts[which][static_cast<size_t>(c)];
  };
  std::thread one(reader, 0);
  std::thread two(reader, 1);
  one.join();
  two.join();
  std::vector<uint64_t> expected(256);
  // The cast matters where char is signed: pattern bytes above 127 would otherwise become negative
  // indexes.
  for (char c : bytes)
    ++expected[static_cast<uint8_t>(c)];
  for (size_t i = 0; i < 256; ++i)
    EXPECT_EQ(counts[0][i] + counts[1][i], expected[i]) << "byte " << i;
  EXPECT_EQ(Fclose(in), 0);
}

// The death tests' child runs the whole test again, its fixture making a tree of its own; the
// parent's tree reaches it through the environment, and the child's files go there.
class StdioBufferingDeathTest : public StdioBufferingTest {
 protected:
  static constexpr const char* kParentTree = "TAVO_STDIO_DEATH_TEST_TREE";

  void SetUp() override {
    StdioBufferingTest::SetUp();
    // The last argument 0 leaves an existing value alone. The parent finds none and stores its own
    // tree; the child inherits that value, and its own SetUp must not replace it.
    setenv(kParentTree, tree_.top().c_str(), 0);  // a child keeps its parent's
  }
  void TearDown() override {
    // Clears the value for the next test in this process, whose SetUp would otherwise keep the
    // path of a tree that belonged to this test.
    unsetenv(kParentTree);
    StdioBufferingTest::TearDown();
  }
  // In the child: the utility drive over the parent's tree.
  static void UseParentTree() {
    vdk::files::DataRoots roots;
    // Only the cache root is set, so the child has the utility drive and no game drive.
    // Configuring comes before mounting, since the mount works on the configured roots.
    roots.cache = std::filesystem::path(getenv(kParentTree)) / "cache";
    vdk::files::FileSystem::Get().Configure(roots);
    vdk::files::FileSystem::Get().MountUtilityDrive();
  }
};

TEST_F(StdioBufferingDeathTest, FlushedBytesSurviveAFault) {
  // The block runs in the child, and the parent waits for it and checks how it ended. Death by
  // signal runs no exit handlers, so nothing gets a chance to flush the second string.
  EXPECT_EXIT(
      {
        UseParentTree();
        const uint32_t f = Fopen("z:\\kept.txt", "w");
        Fputs(Str("kept"), f);
        Fflush(f);
        Fputs(Str(" waiting"), f);
        vdk::mem::Store32(base(), 0x10000000, 1);  // no memory there
      },
      testing::KilledBySignal(SIGSEGV), "");
  // The bytes after the flush were still in the faulting process's buffer.
  EXPECT_EQ(tree_.Read("cache/utility/kept.txt"), "kept");
}

TEST_F(StdioBufferingDeathTest, ExitFlushesEveryStream) {
  // The child neither flushes nor closes its two streams, so only Exit can put these bytes on
  // disk. Two streams show that it does not stop after the first.
  EXPECT_EXIT(
      {
        UseParentTree();
        const uint32_t a = Fopen("z:\\exit_a.txt", "w");
        const uint32_t b = Fopen("z:\\exit_b.txt", "wb");
        Fputs(Str("first"), a);
        Fputc('2', b);
        vdk::crt::Exit(0);
      },
      testing::ExitedWithCode(0), "");
  // Read by the parent from its own tree after the child has ended, so these are bytes that left
  // the child's memory.
  EXPECT_EQ(tree_.Read("cache/utility/exit_a.txt"), "first");
  EXPECT_EQ(tree_.Read("cache/utility/exit_b.txt"), "2");
}

}  // namespace
