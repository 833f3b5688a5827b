#pragma once

namespace qx::app {
class WindowRegistry;
}

namespace qx::modules {

// Makes the execution-budget windows known to the main window's menu.
void registerBudgetWindows(app::WindowRegistry &registry);

} // namespace qx::modules
