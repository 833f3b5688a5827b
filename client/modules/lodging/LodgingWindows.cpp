#include "LodgingWindows.h"

#include "ReportRegistry.h"
#include "TfrmBaseRoom.h"
#include "TfrmGmPay.h"
#include "TfrmGmWorkRoom.h"
#include "WindowRegistry.h"
#include "lodging/GMQ42010.h"
#include "lodging/GMQ43010.h"

namespace qx::modules {

void registerLodgingWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmBaseRoom>(QStringLiteral("TfrmBaseRoom"));
    registry.add<TfrmGmPay>(QStringLiteral("TfrmGmPay"));
    registry.add<TfrmGmWorkRoom>(QStringLiteral("TfrmGmWorkRoom"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerLodgingReports(reports::ReportRegistry::instance());
    reports::registerGmPayReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
