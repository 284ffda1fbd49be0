// Shows the game's presented frames on the window: the graphics device's frame sink hands each
// frame to the presenter of the GPU plugin, which copies it. With nothing connected the device
// has no sink, and a present only counts and records the frame.
#pragma once

#include <cstdint>
#include <functional>

#include <vdkruntime/ui/presenter.h>

namespace tavo {

// Sends the frames of every present to `presenter` from now on; null disconnects.
void ConnectFrameOutput(vdk::ui::Presenter* presenter);
// Once it returns, no frame reaches the presenter connected before (a present under way on
// another thread finishes first).
void DisconnectFrameOutput();

// Called with the frame number of every present that has a back buffer from now on (on the
// presenting thread), whether or not a presenter is connected; empty removes it. Once it returns
// no call of the listener set before is under way.
void SetFrameListener(std::function<void(uint32_t frame)> listener);

}  // namespace tavo
