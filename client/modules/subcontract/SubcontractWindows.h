#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// The partial-responsibility windows, by class name.
void registerSubcontractWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
