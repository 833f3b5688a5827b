/*
 * Registers the five material windows with the window registry, each under a key equal to its
 * class name. It then adds the material report layouts to the shared report registry, so one call
 * makes both the windows and their layouts available.
 */
#include "MaterialWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmJJCust.h"
#include "TfrmGmJJInDem.h"
#include "TfrmGmJJInDemInq.h"
#include "TfrmGmJJInDemInq1.h"
#include "TfrmGmJJSite.h"
#include "WindowRegistry.h"
#include "material/MaterialReports.h"

namespace qx::modules {

void registerMaterialWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmJJCust>(QStringLiteral("TfrmGmJJCust"));
    registry.add<TfrmGmJJInDem>(QStringLiteral("TfrmGmJJInDem"));
    registry.add<TfrmGmJJInDemInq>(QStringLiteral("TfrmGmJJInDemInq"));
    registry.add<TfrmGmJJInDemInq1>(QStringLiteral("TfrmGmJJInDemInq1"));
    registry.add<TfrmGmJJSite>(QStringLiteral("TfrmGmJJSite"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerMaterialReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
