#include "CostWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmInputKyung.h"
#include "TfrmGmInputKyungW.h"
#include "WindowRegistry.h"
#include "cost/GMQ61020.h"

namespace qx::modules {

void registerCostWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmInputKyungW>(QStringLiteral("TfrmGmInputKyungW"));
    registry.add<TfrmGmInputKyung>(QStringLiteral("TfrmGmInputKyung"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerCostReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
