#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// The meal windows: meal kinds per worker ("식대기초정보").
void registerMealWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
