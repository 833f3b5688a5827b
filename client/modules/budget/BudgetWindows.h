#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// Makes the execution-budget windows known to the main window's menu.
void registerBudgetWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
