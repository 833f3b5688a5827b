#include "AdvanceWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmJunExe.h"
#include "TfrmGmJunInOut.h"
#include "TfrmGmJunInOutVw.h"
#include "TfrmGmJunSum.h"
#include "WindowRegistry.h"
#include "advance/GMQ31020.h"

namespace qx::modules {

void registerAdvanceWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmJunInOut>(QStringLiteral("TfrmGmJunInOut"));
    registry.add<TfrmGmJunInOutVw>(QStringLiteral("TfrmGmJunInOutVw"));
    registry.add<TfrmGmJunSum>(QStringLiteral("TfrmGmJunSum"));
    registry.add<TfrmGmJunExe>(QStringLiteral("TfrmGmJunExe"));
    // The statements' layouts come with their windows until the report library lists them.
    reports::registerAdvanceStatementReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
