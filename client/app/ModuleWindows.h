#pragma once

namespace qx {
class WindowRegistry;
}

namespace qx::app {

// Registers the work windows of every module that is built into the program. Lives with the
// program, not with the shell library: the shell and the modules know each other only through
// the registry and the WorkContext it hands the windows.
void RegisterModuleWindows(qx::WindowRegistry &registry);

} // namespace qx::app
