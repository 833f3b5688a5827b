#include "ModuleWindows.h"

#include "AdvanceWindows.h"
#include "BaseWindows.h"
#include "BudgetWindows.h"
#include "WindowRegistry.h"

namespace qx::app {

void RegisterModuleWindows(qx::WindowRegistry &registry)
{
    // One line per module.
    qx::modules::registerAdvanceWindows(registry);
    qx::modules::base::registerBaseWindows(registry);
    qx::modules::registerBudgetWindows(registry);
}

} // namespace qx::app
