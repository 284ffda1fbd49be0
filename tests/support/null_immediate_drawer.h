// An immediate drawer that draws nothing: lets the framework set up its overlays and the ImGui
// drawer run its frames without a GPU plugin.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <vdkruntime/ui/immediate_drawer.h>

namespace tavo::test {

class NullImmediateDrawer final : public vdk::ui::ImmediateDrawer {
 public:
  void SetPresenter(vdk::ui::Presenter* /*presenter*/) override {}
  std::unique_ptr<vdk::ui::ImmediateTexture> CreateTexture(uint32_t /*width*/, uint32_t /*height*/,
                                                           const uint8_t* /*rgba*/) override {
    return nullptr;
  }
  void Begin(vdk::ui::UIDrawContext& /*context*/, float /*width*/, float /*height*/) override {}
  void BeginDrawBatch(std::span<const vdk::ui::ImmediateVertex> /*vertices*/,
                      std::span<const uint16_t> /*indices*/) override {}
  void Draw(const vdk::ui::ImmediateDraw& /*draw*/) override {}
  void EndDrawBatch() override {}
  void End() override {}
};

}  // namespace tavo::test
