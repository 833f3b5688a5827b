#include "BudgetWindows.h"

#include "TfrmBaseGiSubC.h"
#include "TfrmGmAgrChg.h"
#include "TfrmGmDemExe.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerBudgetWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmBaseGiSubC>(QStringLiteral("TfrmBaseGiSubC"));
    registry.add<TfrmGmDemExe>(QStringLiteral("TfrmGmDemExe"));
    registry.add<TfrmGmAgrChg>(QStringLiteral("TfrmGmAgrChg"));
}

} // namespace qx::modules
