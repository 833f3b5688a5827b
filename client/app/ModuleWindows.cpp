#include "ModuleWindows.h"

#include "WindowRegistry.h"

namespace qx::app {

void RegisterModuleWindows(WindowRegistry &registry)
{
    // One line per module as it arrives, e.g. registerAdvanceWindows(registry);
    Q_UNUSED(registry);
}

} // namespace qx::app
