#include "BudgetWindows.h"

#include "TfrmBaseGiSubC.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerBudgetWindows(app::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TfrmBaseGiSubC"),
                 [](QWidget *parent) { return new TfrmBaseGiSubC(parent); });
}

} // namespace qx::modules
