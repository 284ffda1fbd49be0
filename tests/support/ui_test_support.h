// SDL on its dummy drivers for the UI tests: no display or sound device is needed, and a run
// under a real display opens nothing on it.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include <vdkruntime/ui/app_context.h>

namespace tavo::test {

inline void UseDummySdlDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// An initialised SDL UI context on the test's thread.
class SdlContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDummySdlDrivers();
    ASSERT_TRUE(context_.Initialize());
  }

  vdk::ui::SDLWindowedAppContext context_;
};

}  // namespace tavo::test
