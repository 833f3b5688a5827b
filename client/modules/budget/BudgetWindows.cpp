/*
 * Registers the four execution-budget windows, each under its own class name as the key, so that a
 * window registry can create any of them by that name.
 */
#include "BudgetWindows.h"

#include "TfrmBaseGiSubC.h"
#include "TfrmGmAgr.h"
#include "TfrmGmAgrChg.h"
#include "TfrmGmDemExe.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerBudgetWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmBaseGiSubC>(QStringLiteral("TfrmBaseGiSubC"));
    registry.add<TfrmGmDemExe>(QStringLiteral("TfrmGmDemExe"));
    registry.add<TfrmGmAgrChg>(QStringLiteral("TfrmGmAgrChg"));
    registry.add<TfrmGmAgr>(QStringLiteral("TfrmGmAgr"));
}

} // namespace qx::modules
