// The shell's frame output: each present hands the device's back buffer to the connected
// presenter as packed 32-bit ARGB rows; with none connected, a present only counts the frame.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/ui/presenter.h>

#include "app/draw_log.h"
#include "app/frame_output.h"
#include "host_input/pad_schedule.h"
#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;

namespace {

using graphics_record::kFrameCounter;
using vdk::ui::FramePixelFormat;
using vdk::ui::GameFrame;

// Keeps what each submitted frame said and a copy of its pixels.
class RecordingPresenter final : public vdk::ui::Presenter {
 public:
  // The window and drawer overrides only satisfy the interface; the tests look at nothing but
  // submitted frames.
  bool AttachWindow(SDL_Window* /*window*/) override { return true; }
  void AddUIDrawer(vdk::ui::UIDrawer* /*drawer*/, uint32_t /*z_order*/) override {}
  void RemoveUIDrawer(vdk::ui::UIDrawer* /*drawer*/) override {}
  void Paint() override {}
  // The assignment to last copies the frame's description but not the pixel memory it points to,
  // so the words are copied out while the call is still running. A later frame replaces them, and
  // only the counter accumulates.
  bool SubmitFrame(const GameFrame& frame) override {
    ++frames;
    last = frame;
    const auto* words = static_cast<const uint32_t*>(frame.pixels);
    // The pitch is in bytes, so a quarter of it is the row length in words: 5120 / 4 = 1280, times
    // 720 rows gives 921600 words. Widening to size_t first keeps the product out of 32-bit
    // arithmetic.
    pixels.assign(words, words + size_t{frame.pitch / 4} * frame.height);
    return true;
  }

  // Steps by the submitted pitch rather than the width: pixel (10, 20) is word 20 * 1280 + 10 =
  // 25610. Before the first frame the copy is empty and at() throws; an x beyond the row is not
  // caught and lands in the next one.
  uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels.at(y * (last.pitch / 4) + x); }

  int frames = 0;
  GameFrame last;
  std::vector<uint32_t> pixels;
};

// Connections and listeners are set through free functions that take no device, so they would
// outlive a test. TearDown drops the presenter, but disconnecting leaves the frame listener in
// place, so a test that sets one must clear it itself.
class FrameOutputTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    device_ = CreateDevice();
  }
  // A connected presenter is a local of the test body and is already destroyed here, so nothing
  // may present before the disconnect.
  void TearDown() override {
    tavo::DisconnectFrameOutput();
    GraphicsTest::TearDown();
  }

  // Clears the back buffer to `color`, then the rectangle (10, 20) .. (30, 40) to `inner`.
  void ClearBackBuffer(uint32_t color, uint32_t inner) {
    // No rectangles means the whole target. An ASSERT that fails here leaves only this helper, not
    // the calling test.
    ASSERT_EQ(g::Clear(device_, 0, 0, 1, color, 1.0f, 0, 0), 0u);
    // The rectangle is four words: left, top, right, bottom. Right and bottom are exclusive, so
    // the last pixel inside is (29, 39).
    for (const auto& [offset, value] : {std::pair{0u, 10u}, {4u, 20u}, {8u, 30u}, {12u, 40u}})
      PlantU32(kData + offset, value);
    ASSERT_EQ(g::Clear(device_, 1, kData, 1, inner, 1.0f, 0, 0), 0u);
  }

  uint32_t device_ = 0;
};

TEST_F(FrameOutputTest, TheConnectedPresenterGetsEveryPresentedBackBuffer) {
  RecordingPresenter presenter;
  tavo::ConnectFrameOutput(&presenter);
  // The inner colour's alpha of 0x80 must arrive unchanged, which shows that the clear stores the
  // colour and does not blend it.
  ClearBackBuffer(0xFF336699, 0x8000FF00);
  ASSERT_EQ(g::Present(device_), 0u);
  ASSERT_EQ(presenter.frames, 1);
  EXPECT_EQ(presenter.last.width, 1280u);
  EXPECT_EQ(presenter.last.height, 720u);
  EXPECT_EQ(presenter.last.pitch, 1280u * 4);
  EXPECT_EQ(presenter.last.format, FramePixelFormat::kArgb8888);
  EXPECT_TRUE(vdk::ui::IsShowableGameFrame(presenter.last));
  EXPECT_EQ(presenter.Pixel(0, 0), 0xFF336699u);
  // The first and last pixels inside the rectangle, then its neighbours just past the right and
  // bottom edges, so a bound that is off by one fails here.
  EXPECT_EQ(presenter.Pixel(10, 20), 0x8000FF00u);
  EXPECT_EQ(presenter.Pixel(29, 39), 0x8000FF00u);
  EXPECT_EQ(presenter.Pixel(30, 39), 0xFF336699u);
  EXPECT_EQ(presenter.Pixel(29, 40), 0xFF336699u);
  EXPECT_EQ(presenter.Pixel(1279, 719), 0xFF336699u);

  ClearBackBuffer(0xFF000000, 0xFFFFFFFF);
  ASSERT_EQ(g::Present(device_), 0u);
  EXPECT_EQ(presenter.frames, 2);
  EXPECT_EQ(presenter.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(presenter.Pixel(10, 20), 0xFFFFFFFFu);
}

TEST_F(FrameOutputTest, NoFrameArrivesAfterDisconnecting) {
  RecordingPresenter presenter;
  tavo::ConnectFrameOutput(&presenter);
  ASSERT_EQ(g::Present(device_), 0u);
  tavo::DisconnectFrameOutput();
  ASSERT_EQ(g::Present(device_), 0u);
  // The presenter stays at one frame while the device counts two: the counter does not depend on
  // the output.
  EXPECT_EQ(presenter.frames, 1);
  EXPECT_EQ(ReadU32(device_ + kFrameCounter), 2u);
}

TEST_F(FrameOutputTest, ConnectingAnotherPresenterMovesTheFrames) {
  RecordingPresenter first;
  RecordingPresenter second;
  tavo::ConnectFrameOutput(&first);
  ASSERT_EQ(g::Present(device_), 0u);
  // There is one output at a time; connecting replaces the earlier presenter without a disconnect
  // in between.
  tavo::ConnectFrameOutput(&second);
  ASSERT_EQ(g::Present(device_), 0u);
  EXPECT_EQ(first.frames, 1);
  EXPECT_EQ(second.frames, 1);
}

TEST_F(FrameOutputTest, APresentWithNoPresenterOnlyCountsTheFrame) {
  tavo::ConnectFrameOutput(nullptr);  // the shell without a GPU plugin
  ClearBackBuffer(0xFF336699, 0x8000FF00);
  ASSERT_EQ(g::Present(device_), 0u);
  ASSERT_EQ(g::Present(device_), 0u);
  EXPECT_EQ(ReadU32(device_ + kFrameCounter), 2u);
  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.presents.size(), 2u);
  // Frames are numbered from 1, so the record at index 1 belongs to frame 2.
  EXPECT_EQ(log.presents[1].frame, 2u);
  EXPECT_EQ(log.presents[1].pixels_hash, 0u);  // no frame was read for a sink
}

}  // namespace

namespace {

TEST_F(FrameOutputTest, TheFrameListenerHearsEveryPresentWithOrWithoutAPresenter) {
  std::vector<uint32_t> frames;
  tavo::ConnectFrameOutput(nullptr);
  tavo::SetFrameListener([&frames](uint32_t frame) { frames.push_back(frame); });
  ASSERT_EQ(g::Present(device_), 0u);
  ASSERT_EQ(g::Present(device_), 0u);
  RecordingPresenter presenter;
  tavo::ConnectFrameOutput(&presenter);
  ASSERT_EQ(g::Present(device_), 0u);
  tavo::DisconnectFrameOutput();  // the listener stays
  ASSERT_EQ(g::Present(device_), 0u);
  // An empty function removes the listener, so the fifth present is counted by the device but not
  // heard. It also has to go before frames leaves scope, because the lambda holds a reference to
  // it.
  tavo::SetFrameListener({});
  ASSERT_EQ(g::Present(device_), 0u);
  EXPECT_EQ(frames, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(presenter.frames, 1);
  EXPECT_EQ(ReadU32(device_ + kFrameCounter), 5u);
}

TEST_F(FrameOutputTest, APadScheduleOnTheListenerPressesAtItsFrames) {
  // With SDL controllers off, a pad plugged into the test machine cannot add buttons to the state.
  vdk::input::InputSystem input(vdk::input::InputOptions{.sdl_controllers = false});
  tavo::host_input::PadScheduleDriver driver({{2, vdk::input::kB}}, input);
  tavo::SetFrameListener([&driver](uint32_t frame) { driver.OnFrame(frame); });
  vdk::input::GamepadState state;
  ASSERT_EQ(g::Present(device_), 0u);
  ASSERT_TRUE(input.GetState(0, &state));
  EXPECT_EQ(state.buttons, 0);
  // The listener runs inside Present, so the button due at frame 2 can be read as soon as the call
  // returns.
  ASSERT_EQ(g::Present(device_), 0u);
  ASSERT_TRUE(input.GetState(0, &state));
  EXPECT_EQ(state.buttons, vdk::input::kB);
  tavo::SetFrameListener({});
}

}  // namespace

namespace {

TEST_F(FrameOutputTest, TheDrawLogWritesEachFramesClearsDrawsAndPresentThenEmptiesTheLog) {
  // The process id in the name keeps test processes running at the same time from sharing a file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            fmt::format("draw_log_{}.txt", ::getpid()))
                               .string();
  std::unique_ptr<tavo::DrawLogWriter> writer = tavo::DrawLogWriter::Open(path);
  ASSERT_NE(writer, nullptr);
  tavo::SetFrameListener([&writer](uint32_t frame) { writer->OnFrame(frame); });
  ASSERT_EQ(g::Clear(device_, 0, 0, g::clear::kTargets, 0xFF204080, 1.0f, 0, 0), 0u);
  ASSERT_EQ(g::Present(device_), 0u);
  ASSERT_EQ(g::Clear(device_, 0, 0, g::clear::kAll, 0xFF00FF00, 1.0f, 0, 0), 0u);
  ASSERT_EQ(g::Present(device_), 0u);
  // The lambda dereferences writer, so it is removed before the writer is reset below.
  tavo::SetFrameListener({});
  const g::FrameLog& log = *g::DeviceLog(device_);
  EXPECT_TRUE(log.clears.empty());  // drained at the second present, which came after
  EXPECT_EQ(log.presents.size(), 1u);
  // The writer is destroyed before the file is read back, so that everything it wrote is in the
  // file.
  writer.reset();
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(),
            "clear flags=0F color=FF204080\n"
            "present frame=1\n"
            "clear flags=3F color=FF00FF00\n"
            "present frame=2\n");
  std::filesystem::remove(path);
}

TEST(DrawLog, DrainWritesDrawsWithTheirHashesAndResolvesInOrderAndSkipsBadIndices) {
  g::FrameLog log;
  g::RecordedDraw draw;
  draw.kind = g::DrawKind::kIndexedVertices;
  draw.primitive = 4;
  draw.start = 6;
  draw.count = 36;
  draw.vertex_bytes = 0x180;
  draw.vertex_hash = 0x0123456789ABCDEFull;
  draw.index_bytes = 72;
  draw.index_hash = 0xFEDCBA9876543210ull;
  // 36 indices of two bytes each. The log prints byte counts in decimal, so the 0x180 above
  // appears as 384.
  log.draws.push_back(draw);
  // The first draw's declaration is the base state's; the second draw unbinds it (the
  // declaration is the bound state's third word).
  log.base_state.declaration = 0x4000A000;
  // Sets word 2 of the bound state to 0. It applies only to draws whose state_end lies beyond this
  // entry's index.
  log.state_changes.push_back({2, 0});
  // The first draw's transform is the base constants' c0 to c3 (the identity); before the
  // second, an upload changes c3 to a translation's row.
  auto& vertex = log.base_constants[static_cast<size_t>(g::ShaderBank::kVertex)];
  // 0x3F800000 is the bit pattern of 1.0f, set on the diagonal.
  for (uint32_t reg = 0; reg < 4; ++reg) vertex[reg][reg] = 0x3F800000;
  vertex[4] = {1, 2, 3, 4};  // not part of the transform
  // The bits of 2.0, -3.0, 0.0 and 1.0. The upload below puts them in one register, starting at
  // c3.
  log.constant_bits = {0x40000000, 0xC0400000, 0x00000000, 0x3F800000};
  log.uploads.push_back({g::ShaderBank::kVertex, 3, 1, 0});
  g::RecordedDraw second;
  second.primitive = 5;
  second.count = 3;
  // The end marks are exclusive: 1 takes in entry 0 of the state changes and of the uploads. The
  // first draw keeps 0 for both and so sees the base values, although the changes are already in
  // the log when it is drained.
  second.state_end = 1;
  second.uploads_end = 1;
  log.draws.push_back(second);
  g::RecordedResolve resolve;
  resolve.source = 0;
  resolve.destination = 0x40001000;
  resolve.pixels_hash = 0x11;
  log.resolves.push_back(resolve);
  // This present is in the order list yet gives no line below: the drain leaves presents out, and
  // the writer adds that line itself from the frame number passed to OnFrame.
  log.presents.push_back({7, 0});
  log.order = {{g::CommandKind::kDraw, 0},
               {g::CommandKind::kResolve, 0},
               {g::CommandKind::kPresent, 0},
               {g::CommandKind::kDraw, 9},      // no such draw: skipped
               {g::CommandKind::kClear, 0xFFFFFFFFu},
               {g::CommandKind::kDraw, 1}};
  EXPECT_EQ(tavo::DrainFrameLog(log),
            "draw kind=1 primitive=4 start=6 count=36 vertex_bytes=384 "
            "vertex_hash=0123456789ABCDEF index_bytes=72 index_hash=FEDCBA9876543210 "
            "declaration=4000A000 transform=3F800000,00000000,00000000,00000000,"
            "00000000,3F800000,00000000,00000000,00000000,00000000,3F800000,00000000,"
            "00000000,00000000,00000000,3F800000\n"
            "resolve source=0 destination=40001000 pixels_hash=0000000000000011\n"
            "draw kind=0 primitive=5 start=0 count=3 vertex_bytes=0 "
            "vertex_hash=0000000000000000 index_bytes=0 index_hash=0000000000000000 "
            "declaration=00000000 transform=3F800000,00000000,00000000,00000000,"
            "00000000,3F800000,00000000,00000000,00000000,00000000,3F800000,00000000,"
            "40000000,C0400000,00000000,3F800000\n");
  EXPECT_TRUE(log.order.empty());
  EXPECT_TRUE(log.draws.empty());
  // The first drain emptied the log, so a second one repeats nothing.
  EXPECT_EQ(tavo::DrainFrameLog(log), "");
}

// The game's drawn text lines come after the frame's commands and before its present; a frame
// without any has none, and a line's bytes are kept whole: printable bytes as they are, the
// backslash doubled, every other byte as \xNN.
TEST_F(FrameOutputTest, TheDrawLogWritesTheTextLinesDrawnBeforeEachPresent) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            fmt::format("draw_log_text_{}.txt", ::getpid()))
                               .string();
  std::unique_ptr<tavo::DrawLogWriter> writer = tavo::DrawLogWriter::Open(path);
  ASSERT_NE(writer, nullptr);
  tavo::SetFrameListener([&writer](uint32_t frame) { writer->OnFrame(frame); });
  // This line arrives before the clear but is written after it, because text is held until the
  // frame's commands have been written.
  writer->OnTextLine("OPTIONS", 7);
  ASSERT_EQ(g::Clear(device_, 0, 0, g::clear::kTargets, 0xFF204080, 1.0f, 0, 0), 0u);
  // Fifteen bytes: ten up to the semicolon, then A, 01, E9, a space and a backslash. The glyph
  // count is logged as passed in, not worked out from the bytes.
  writer->OnTextLine(std::string("\\c255:0:0;A\x01\xE9 \\", 15), 3);
  ASSERT_EQ(g::Present(device_), 0u);
  // A second present with no new text shows that held lines are written once and then dropped.
  ASSERT_EQ(g::Present(device_), 0u);
  tavo::SetFrameListener({});
  writer.reset();
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(),
            "clear flags=0F color=FF204080\n"
            "text glyphs=7 line=OPTIONS\n"
            "text glyphs=3 line=\\\\c255:0:0;A\\x01\\xE9 \\\\\n"
            "present frame=1\n"
            "present frame=2\n");
  std::filesystem::remove(path);
}

TEST(DrawLog, AFileThatCannotBeCreatedGivesNoWriter) {
  // The parent folder does not exist; Open reports that with a null pointer, so callers must check
  // the result before using it.
  EXPECT_EQ(tavo::DrawLogWriter::Open("/nonexistent-folder/x/draw.txt"), nullptr);
}

}  // namespace
