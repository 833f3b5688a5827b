#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// The billing and revenue windows, with their report layouts.
void registerBillingWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
