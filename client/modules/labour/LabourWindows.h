#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// Makes the labour-document windows known to the main window's menu, and their layouts to the
// report frame.
void registerLabourWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
