// Precompiled header of the test programs: GoogleTest and the guest-code model most test files
// include. Compiled once (with tavo_test_support) and reused by every test program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>

#include "support/guest_test.h"
