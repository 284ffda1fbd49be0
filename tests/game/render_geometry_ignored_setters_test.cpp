// The material setters and scene hooks the light markers and the script built-ins call: each
// returns at once and ignores what it is given.
#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "support/empty_entry_test.h"

namespace {

using GeometryIgnoredSettersTest = EmptyEntryTest;

TEST_F(GeometryIgnoredSettersTest, EachReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x821CA578, 0x821CA580, 0x821D6B78, 0x821D6B80});
}

TEST_F(GeometryIgnoredSettersTest, CallersReachThemWithTheirArguments) {
  tavo::render::geometry::kEmptyMaterialSetterA(0x82600000, 1, 0x82600010);
  tavo::render::geometry::kEmptyMaterialSetterB(0x82600000);
  tavo::render::geometry::kEmptySceneHookA(1.0f, 2.0f, 3.0f);
  tavo::render::geometry::kEmptySceneHookB(-1.0f, 0.0f, 0.5f);
  SUCCEED();  // an entry nobody serves fails the call loudly
}

}  // namespace
