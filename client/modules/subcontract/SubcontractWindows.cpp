/*
 * Makes the subcontract windows known by their class names and registers their reports with them.
 */
#include "SubcontractWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmBuCon.h"
#include "TfrmGmBuDem.h"
#include "TfrmGmBuMonth.h"
#include "TfrmGmBuSite.h"
#include "WindowRegistry.h"
#include "subcontract/GMQ13010.h"

namespace qx::modules {

void registerSubcontractWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmBuCon>(QStringLiteral("TfrmGmBuCon"));
    registry.add<TfrmGmBuDem>(QStringLiteral("TfrmGmBuDem"));
    registry.add<TfrmGmBuSite>(QStringLiteral("TfrmGmBuSite"));
    registry.add<TfrmGmBuMonth>(QStringLiteral("TfrmGmBuMonth"));
    // The reports go to the shared report registry, not to the one passed in.
    reports::registerSubcontractReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
