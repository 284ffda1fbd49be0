// The undo step of a build the framework's files share: run when an exception leaves the scope.
#pragma once

namespace tavo::sound::framework {

// Runs the undo step when an exception leaves the scope before Disarm.
template <typename Undo>
class UndoOnUnwind {
 public:
  explicit UndoOnUnwind(Undo undo) : undo_(undo) {}
  ~UndoOnUnwind() {
    if (armed_) undo_();
  }
  void Disarm() { armed_ = false; }
  UndoOnUnwind(const UndoOnUnwind&) = delete;
  UndoOnUnwind& operator=(const UndoOnUnwind&) = delete;

 private:
  Undo undo_;
  bool armed_ = true;
};

}  // namespace tavo::sound::framework
