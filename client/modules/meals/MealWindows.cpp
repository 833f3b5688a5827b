#include "MealWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmEtc.h"
#include "TfrmGmNmLabor.h"
#include "WindowRegistry.h"
#include "meals/GMQ41011.h"

namespace qx::modules {

void registerMealWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmNmLabor>(QStringLiteral("TfrmGmNmLabor"));
    registry.add<TfrmGmEtc>(QStringLiteral("TfrmGmEtc"));
    // The layout comes with its window until the report library lists it.
    reports::registerMealReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
