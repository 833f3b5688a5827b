#include "LabourWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmJunGian.h"
#include "TfrmGmNoimDem.h"
#include "WindowRegistry.h"
#include "labour/GMQ21010.h"
#include "labour/GMQ46010.h"

namespace qx::modules {

void registerLabourWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmJunGian>(QStringLiteral("TfrmGmJunGian"));
    registry.add<TfrmGmNoimDem>(QStringLiteral("TfrmGmNoimDem"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerLabourReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
