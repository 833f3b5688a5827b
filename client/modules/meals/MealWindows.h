#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// The meal windows: meal kinds per worker ("식대기초정보") and the monthly meal table ("식대표
// 작성").
void registerMealWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
