#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// Makes the equipment and outsourcing windows known to the main window's menu, and their
// layouts to the report frame.
void registerEquipmentWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
