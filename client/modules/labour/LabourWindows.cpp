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
#include "labour/GMQ21010.h"
#include "labour/GMQ44010.h"
#include "labour/GMQ45010.h"
#include "labour/GMQ46010.h"
#include "labour/GMQ47010.h"

namespace qx::modules {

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
    auto &layouts = reports::ReportRegistry::instance();
    layouts.add(reports::TfrmGMQ44010::code, reports::TfrmGMQ44010::className,
                &reports::TfrmGMQ44010::create);
    layouts.add(reports::TfrmGMQ45010::code, reports::TfrmGMQ45010::className,
                &reports::TfrmGMQ45010::create);
    layouts.add(reports::TfrmGMQ47010::code, reports::TfrmGMQ47010::className,
                &reports::TfrmGMQ47010::create);
}

} // namespace qx::modules
