#pragma once

namespace qx::app {

class WindowRegistry;

// Registers the work windows of every module that is built into the program. Lives with the
// program, not with the shell library, so that the modules may use the shell (Session,
// fbMagamChk) without the shell depending on them.
void RegisterModuleWindows(WindowRegistry &registry);

} // namespace qx::app
