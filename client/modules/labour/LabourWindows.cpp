/*
 * Registers the seven labour-document window classes under their class names, so each can be
 * opened by that name. It then registers the labour report layouts with the shared report
 * registry, so the windows' reports can be printed.
 */
#include "LabourWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmBeList.h"
#include "TfrmGmExeInput.h"
#include "TfrmGmJunGian.h"
#include "TfrmGmNmGian.h"
#include "TfrmGmNoimDem.h"
#include "TfrmGmNoimExe.h"
#include "TfrmGmNoimPlan.h"
#include "WindowRegistry.h"
#include "labour/GMQ46010.h"

namespace qx::modules {

// The report layouts are registered on every call, together with the windows.
void registerLabourWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmJunGian>(QStringLiteral("TfrmGmJunGian"));
    registry.add<TfrmGmExeInput>(QStringLiteral("TfrmGmExeInput"));
    registry.add<TfrmGmNmGian>(QStringLiteral("TfrmGmNmGian"));
    registry.add<TfrmGmBeList>(QStringLiteral("TfrmGmBeList"));
    registry.add<TfrmGmNoimExe>(QStringLiteral("TfrmGmNoimExe"));
    registry.add<TfrmGmNoimPlan>(QStringLiteral("TfrmGmNoimPlan"));
    registry.add<TfrmGmNoimDem>(QStringLiteral("TfrmGmNoimDem"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerLabourReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
