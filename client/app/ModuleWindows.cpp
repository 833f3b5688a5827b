#include "ModuleWindows.h"

#include "AdvanceWindows.h"
#include "BaseWindows.h"
#include "BudgetWindows.h"
#include "CostWindows.h"
#include "LabourWindows.h"
#include "MaterialWindows.h"
#include "WindowRegistry.h"

namespace qx::app {

void RegisterModuleWindows(qx::WindowRegistry &registry)
{
    // One line per module.
    qx::modules::registerAdvanceWindows(registry);
    qx::modules::base::registerBaseWindows(registry);
    qx::modules::registerBudgetWindows(registry);
    qx::modules::registerLabourWindows(registry);
    qx::modules::registerCostWindows(registry);
    qx::modules::registerMaterialWindows(registry);
}

} // namespace qx::app
