#include "BudgetWindows.h"

#include "TfrmBaseGiSubC.h"
#include "TfrmGmDemExe.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerBudgetWindows(app::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TfrmBaseGiSubC"),
                 [](QWidget *parent) { return new TfrmBaseGiSubC(parent); });
    registry.add(QStringLiteral("TfrmGmDemExe"),
                 [](QWidget *parent) { return new TfrmGmDemExe(parent); });
}

} // namespace qx::modules
