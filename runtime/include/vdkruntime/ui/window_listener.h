// Listener interfaces of a window. Every operation does nothing unless overridden.
#pragma once

#include "vdkruntime/ui/ui_event.h"

namespace vdk::ui {

class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void OnOpened(UIEvent& /*e*/) {}
  // The close was accepted; the window hides right after.
  virtual void OnClosing(UIEvent& /*e*/) {}
  // Asked before closing; any listener answering false keeps the window open.
  virtual bool OnCloseRequested(UIEvent& /*e*/) { return true; }
  virtual void OnClosed(UIEvent& /*e*/) {}
  virtual void OnFullscreenChanged(UIEvent& /*e*/) {}
  virtual void OnDpiChanged(UIEvent& /*e*/) {}
  virtual void OnResize(UIEvent& /*e*/) {}
  virtual void OnGotFocus(UIEvent& /*e*/) {}
  virtual void OnLostFocus(UIEvent& /*e*/) {}
};

// Input listeners receive events in descending order value; a handled event stops there.
class WindowInputListener {
 public:
  virtual ~WindowInputListener() = default;
  virtual void OnKeyDown(KeyEvent& /*e*/) {}
  virtual void OnKeyUp(KeyEvent& /*e*/) {}
  // Typed text (SDL_TEXTINPUT); the text is in the SDL event.
  virtual void OnKeyChar(KeyEvent& /*e*/) {}
  virtual void OnMouseDown(MouseEvent& /*e*/) {}
  virtual void OnMouseMove(MouseEvent& /*e*/) {}
  virtual void OnMouseUp(MouseEvent& /*e*/) {}
  virtual void OnMouseWheel(MouseEvent& /*e*/) {}
};

}  // namespace vdk::ui
