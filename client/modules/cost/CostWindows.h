#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// Makes the cost and revenue windows known to the main window's menu, and their layouts to the
// report frame.
void registerCostWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
