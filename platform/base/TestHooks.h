#pragma once
// Hooks for headless tests: answer modal forms and message boxes, make timers fail.
#include <functional>
#include <string>

class TForm;

namespace pfm::testing {

struct MessageBoxCall {
    std::string text, caption;
    int flags = 0;
};
// Answers every message box (returning the button id) instead of showing one; an empty
// function removes the handler. Returns the previous handler.
using MessageBoxHandler = std::function<int(const MessageBoxCall&)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Called once for every ShowModal, from inside the modal loop (the form is shown and OnShow has
// run). The handler ends the loop by setting ModalResult or clicking a button; if it does not,
// the loop goes on. Without a handler under the offscreen platform, ShowModal prints the form's
// caption to stderr and ends the loop with mrCancel (OnClose runs as for the close box).
// Returns the previous handler.
using ModalHandler = std::function<void(TForm&)>;
ModalHandler SetModalHandler(ModalHandler handler);

// While on, starting any timer throws pfm::EPlatformError("Not enough timers available").
void FailTimerAllocation(bool fail);

// Scoped installs for a test body.
class ScopedMessageBoxHandler {
  public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler h)
        : old_(SetMessageBoxHandler(std::move(h))) {}
    ~ScopedMessageBoxHandler() { SetMessageBoxHandler(std::move(old_)); }

  private:
    MessageBoxHandler old_;
};
class ScopedModalHandler {
  public:
    explicit ScopedModalHandler(ModalHandler h) : old_(SetModalHandler(std::move(h))) {}
    ~ScopedModalHandler() { SetModalHandler(std::move(old_)); }

  private:
    ModalHandler old_;
};
// Timers fail to start while one lives.
class ScopedTimerFailure {
  public:
    ScopedTimerFailure() { FailTimerAllocation(true); }
    ~ScopedTimerFailure() { FailTimerAllocation(false); }
    ScopedTimerFailure(const ScopedTimerFailure&) = delete;
    ScopedTimerFailure& operator=(const ScopedTimerFailure&) = delete;
};

}  // namespace pfm::testing
