#include "ModuleWindows.h"

#include "AdvanceWindows.h"
#include "BaseWindows.h"
#include "BudgetWindows.h"
#include "WindowRegistry.h"

namespace qx::app {

void RegisterModuleWindows(WindowRegistry &registry)
{
    // One line per module as it arrives, e.g. registerAdvanceWindows(registry);
    Q_UNUSED(registry);
    qx::modules::registerAdvanceWindows(registry);
    qx::modules::base::registerBaseWindows(registry);
    qx::modules::registerBudgetWindows(registry);
}

} // namespace qx::app
