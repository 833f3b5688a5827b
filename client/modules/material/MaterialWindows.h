#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// Makes the material cost and claim windows known to the main window's menu, and their layouts
// to the report frame.
void registerMaterialWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
