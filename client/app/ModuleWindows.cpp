/*
 * Fills the window registry with every module's work windows by calling each module's registration
 * function once. Call it before the main window is built: that window disables each menu item
 * whose window class is not yet registered.
 */
#include "ModuleWindows.h"

#include "AdvanceWindows.h"
#include "BaseWindows.h"
#include "BillingWindows.h"
#include "BudgetWindows.h"
#include "CostWindows.h"
#include "EquipmentWindows.h"
#include "LabourWindows.h"
#include "SubcontractWindows.h"
#include "LodgingWindows.h"
#include "MealWindows.h"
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
    qx::modules::registerSubcontractWindows(registry);
    qx::modules::registerLodgingWindows(registry);
    qx::modules::registerMealWindows(registry);
    qx::modules::registerBillingWindows(registry);
    qx::modules::registerEquipmentWindows(registry);
    qx::modules::registerMaterialWindows(registry);
}

} // namespace qx::app
