#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// Makes the advance-fund windows known to the main window's menu.
void registerAdvanceWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
