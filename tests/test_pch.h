// Precompiled header of the test programs: GoogleTest and the guest-code model most test files
// include, with the floating-point model, the log interface and its capture sink and held guest
// objects, which a third of them reach through the game's headers. Compiled once (with
// tavo_test_support) and reused by every test program.
#pragma once

#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/own_entries.h>

#include "support/guest_test.h"
