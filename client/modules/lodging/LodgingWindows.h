#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::modules {

// The lodging windows: the lodging master with its attachments, the bank-transfer list and the
// monthly lodging costs, with their layouts.
void registerLodgingWindows(qx::WindowRegistry &registry);

} // namespace qx::modules
