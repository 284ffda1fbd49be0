#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <vdkruntime/audio/sdl_audio_system.h>

#include "support/ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using vdk::audio::AudioSystem;
using vdk::audio::sdl::SDLAudioSystem;

constexpr size_t kFrames = 12000;  // a quarter of a second at 48 kHz
constexpr size_t kSamples = kFrames * AudioSystem::kChannels;
constexpr auto kBound = std::chrono::seconds(30);

// SDL's disk driver writes the device's output to a file; the tests read the mixed samples back.
class SharedAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    output_ = fs::temp_directory_path() /
              ("tavo_audio_" + std::to_string(::getpid()) + "_" + info->name() + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }
  void TearDown() override {
    tavo::test::UseDummySdlDrivers();
    std::error_code ignored;
    fs::remove(output_, ignored);
  }

  std::unique_ptr<AudioSystem> Open() {
    auto system = SDLAudioSystem::Create(nullptr);
    if (system != nullptr) {
      EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    }
    return system;
  }

  uint64_t FileBytes() const {
    std::error_code error;
    const auto size = fs::file_size(output_, error);
    return error ? 0 : size;
  }

  // Waits until the system's queue has been played and the device has written a few buffers
  // after it, so the file holds every sample taken from the queue.
  bool WaitPlayed(const AudioSystem& system) const {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (system.queued_bytes() != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const uint64_t drained_at = FileBytes();
    while (FileBytes() < drained_at + 4 * 1024 * AudioSystem::kChannels * sizeof(float)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // The output, read once every system has gone (the device closed, the file complete).
  std::vector<float> ReadOutput() const {
    std::ifstream in(output_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  static size_t Count(const std::vector<float>& samples, float value) {
    return static_cast<size_t>(std::count(samples.begin(), samples.end(), value));
  }

  fs::path output_;
};

struct SumCase {
  float first;
  float second;
  float heard;  // where both play at once
};

TEST_F(SharedAudioDeviceTest, TwoSystemsAtOnceAreHeardSummedAndClamped) {
  const SumCase cases[] = {
      {0.25f, 0.5f, 0.75f},
      {0.75f, 0.5f, 1.0f},     // clamped
      {-0.75f, -0.5f, -1.0f},  // clamped
  };
  for (const SumCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
    std::vector<float> output;
    bool overlapped = false;
    // Both queues are filled while paused and resumed together; a run in which the first had
    // played out before the second resumed (a stall of a quarter second) is made again.
    for (int attempt = 0; attempt < 5 && !overlapped; ++attempt) {
      auto first = Open();
      auto second = Open();
      ASSERT_NE(first, nullptr);
      ASSERT_NE(second, nullptr);
      first->Pause();
      second->Pause();
      ASSERT_TRUE(first->Submit(std::vector<float>(kSamples, c.first)));
      ASSERT_TRUE(second->Submit(std::vector<float>(kSamples, c.second)));
      first->Resume();
      second->Resume();
      overlapped = first->queued_bytes() != 0;
      ASSERT_TRUE(WaitPlayed(*first));
      ASSERT_TRUE(WaitPlayed(*second));
      first.reset();
      second.reset();
      output = ReadOutput();
    }
    ASSERT_TRUE(overlapped);
    const size_t both = Count(output, c.heard);
    EXPECT_GT(both, 0u);
    // Every submitted sample is heard once, alone or with the other system's.
    EXPECT_EQ(Count(output, c.first) + both, kSamples);
    EXPECT_EQ(Count(output, c.second) + both, kSamples);
    EXPECT_EQ(Count(output, 0.0f) + Count(output, c.first) + Count(output, c.second) + both,
              output.size());
  }
}

TEST_F(SharedAudioDeviceTest, APausedSystemAddsNothingAndKeepsItsQueue) {
  auto paused = Open();
  auto playing = Open();
  ASSERT_NE(paused, nullptr);
  ASSERT_NE(playing, nullptr);
  paused->Pause();
  ASSERT_TRUE(paused->Submit(std::vector<float>(kSamples, 0.25f)));
  ASSERT_TRUE(playing->Submit(std::vector<float>(kSamples, 0.5f)));
  ASSERT_TRUE(WaitPlayed(*playing));
  EXPECT_EQ(paused->queued_bytes(), kSamples * sizeof(float));
  EXPECT_EQ(playing->queued_bytes(), 0u);
  paused.reset();
  playing.reset();
  const std::vector<float> output = ReadOutput();
  EXPECT_EQ(Count(output, 0.5f), kSamples);
  EXPECT_EQ(Count(output, 0.25f), 0u);
  EXPECT_EQ(Count(output, 0.75f), 0u);
}

// SDL's dummy driver opens one device: every system of the process shares it, and it is given
// back with the last, so later systems open it again.
TEST(SharedAudioDevice, SystemsAtOnceAllOpenOnADriverOfOneDevice) {
  tavo::test::UseDummySdlDrivers();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<std::unique_ptr<AudioSystem>> systems;
    for (int i = 0; i < 3; ++i) {
      systems.push_back(SDLAudioSystem::Create(nullptr));
      ASSERT_NE(systems.back(), nullptr) << "system " << i;
      EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    }
    for (auto& system : systems) {
      system->Pause();
      EXPECT_TRUE(system->Submit(std::vector<float>(kSamples, 0.5f)));
      EXPECT_EQ(system->queued_bytes(), kSamples * sizeof(float));
    }
  }
}

TEST_F(SharedAudioDeviceTest, TheDeviceIsReleasedWhenTheLastSystemGoes) {
  auto first = Open();
  auto second = Open();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The first gone, the second still plays on the device.
  first.reset();
  ASSERT_TRUE(second->Submit(std::vector<float>(kSamples, 0.5f)));
  ASSERT_TRUE(WaitPlayed(*second));
  second.reset();
  EXPECT_EQ(Count(ReadOutput(), 0.5f), kSamples);
  // Closed with the last: the driver's file is complete, and the next system opens it afresh.
  auto third = Open();
  ASSERT_NE(third, nullptr);
  ASSERT_TRUE(third->Submit(std::vector<float>(kSamples, 0.25f)));
  ASSERT_TRUE(WaitPlayed(*third));
  third.reset();
  const std::vector<float> output = ReadOutput();
  EXPECT_EQ(Count(output, 0.25f), kSamples);
  EXPECT_EQ(Count(output, 0.5f), 0u);
}

}  // namespace
