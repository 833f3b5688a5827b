#pragma once

namespace qx::app {
class WindowRegistry;
}

namespace qx::modules {

// Makes the advance-fund windows known to the main window's menu.
void registerAdvanceWindows(app::WindowRegistry &registry);

} // namespace qx::modules
