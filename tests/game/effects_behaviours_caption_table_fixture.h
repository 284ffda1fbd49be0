// The class fixture with a class's method table planted first: planting installs the registered
// functions again, which replaces the class fixture's own doubles (pause, hold and the render
// alpha), so they are registered once more after it. Used by the caption, focus quad and segment
// chain tests; plant the table before registering the test's own doubles.
#pragma once

#include <array>
#include <cstdint>

#include "effects_behaviours_class_fixture.h"

namespace tavo::test {

class EffectsBehavioursCaptionTableFixture : public EffectsBehavioursClassFixture {
 protected:
  void PlantClassTable(uint32_t table, const std::array<uint32_t, 5>& methods) {
    PlantMethodTable(table, methods);
    RegisterDouble<uint8_t()>(kIsGamePaused, [] { return uint8_t{0}; });
    RegisterDouble<uint8_t()>(kIsEngineHeld, [] { return uint8_t{0}; });
    RegisterDouble<float()>(kGetRenderAlpha, [this] { return render_alpha_; });
    RegisterDouble<void(double)>(kSetRenderAlpha,
                                 [this](double a) { render_alpha_ = static_cast<float>(a); });
  }
};

}  // namespace tavo::test
