/*
 * Keeps the installed test hooks in process-wide variables. The setters in pfm::testing replace
 * them, and the platform's own sources read them through the getters in pfm::detail.
 */
#include "base/TestHooks.h"

#include "base/HooksPrivate.h"

namespace pfm::detail {
namespace {
bool g_failTimers = false;
testing::MessageBoxHandler g_messageBox;
testing::ModalHandler g_modal;
}  // namespace

bool TimerAllocationFails() {
    return g_failTimers;
}
// Refers to the live variable, so a later SetMessageBoxHandler changes what the caller sees.
const testing::MessageBoxHandler& MessageBoxHook() {
    return g_messageBox;
}
const testing::ModalHandler& ModalHook() {
    return g_modal;
}
}  // namespace pfm::detail

namespace pfm::testing {

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler old = std::move(detail::g_messageBox);
    detail::g_messageBox = std::move(handler);
    return old;
}

ModalHandler SetModalHandler(ModalHandler handler) {
    ModalHandler old = std::move(detail::g_modal);
    detail::g_modal = std::move(handler);
    return old;
}

void FailTimerAllocation(bool fail) {
    detail::g_failTimers = fail;
}

}  // namespace pfm::testing
