#pragma once
// The installed test hooks, for the platform's own sources.
#include "TestHooks.h"

namespace pfm::detail {
const testing::MessageBoxHandler& MessageBoxHook();
const testing::ModalHandler& ModalHook();
}  // namespace pfm::detail
