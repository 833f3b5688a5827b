#include "MealWindows.h"

#include "TfrmGmEtc.h"
#include "TfrmGmNmLabor.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerMealWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmNmLabor>(QStringLiteral("TfrmGmNmLabor"));
    registry.add<TfrmGmEtc>(QStringLiteral("TfrmGmEtc"));
}

} // namespace qx::modules
