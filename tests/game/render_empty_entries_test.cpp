// The renderer's empty entries the script built-ins call: the material code's empty pass hooks,
// the empty material setters and the empty scene hooks.
#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "support/empty_entry_test.h"

namespace {

using RenderEmptyEntriesTest = EmptyEntryTest;

TEST_F(RenderEmptyEntriesTest, EachReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x821EC950, 0x821EC960, 0x821EC968});              // pass hooks
  ExpectReturnsAtOnce({0x821CA578, 0x821CA580, 0x821D6B78, 0x821D6B80});  // setters, scene hooks
}

TEST_F(RenderEmptyEntriesTest, CallersReachThemWithTheirArguments) {
  tavo::render::passes::kEmptyPassHookA(0x82600000);
  tavo::render::passes::kEmptyPassHookB(-3, 7);
  tavo::render::passes::kEmptyPassHookC(0x82600000, 2.5f, 9);
  tavo::render::geometry::kEmptyMaterialSetterA(0x82600000, 1, 0x82600010);
  tavo::render::geometry::kEmptyMaterialSetterB(0x82600000);
  tavo::render::geometry::kEmptySceneHookA(1.0f, 2.0f, 3.0f);
  tavo::render::geometry::kEmptySceneHookB(-1.0f, 0.0f, 0.5f);
  SUCCEED();  // an entry nobody serves fails the call loudly
}

}  // namespace
