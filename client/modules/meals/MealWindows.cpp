#include "MealWindows.h"

#include "TfrmGmNmLabor.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerMealWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmNmLabor>(QStringLiteral("TfrmGmNmLabor"));
}

} // namespace qx::modules
