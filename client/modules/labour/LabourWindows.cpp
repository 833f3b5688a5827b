#include "LabourWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmJunGian.h"
#include "TfrmGmNoimExe.h"
#include "TfrmGmNoimPlan.h"
#include "WindowRegistry.h"
#include "labour/GMQ46010.h"

namespace qx::modules {

void registerLabourWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmJunGian>(QStringLiteral("TfrmGmJunGian"));
    registry.add<TfrmGmNoimExe>(QStringLiteral("TfrmGmNoimExe"));
    registry.add<TfrmGmNoimPlan>(QStringLiteral("TfrmGmNoimPlan"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerLabourReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
