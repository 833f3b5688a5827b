#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules::base {

// Makes the base-data windows known to the main window's menu, under their class names.
void registerBaseWindows(qx::WindowRegistry &registry);

} // namespace qx::modules::base
