#pragma once
// The installed test hooks, for the platform's own sources: every place where a test may stand
// in for the window system reads its hook here.
#include "base/TestHooks.h"

namespace pfm::detail {
const testing::MessageBoxHandler& MessageBoxHook();
const testing::ModalHandler& ModalHook();
bool TimerAllocationFails();
}  // namespace pfm::detail
