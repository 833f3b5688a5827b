#include "BillingWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmInput.h"
#include "WindowRegistry.h"
#include "billing/GMQ61010.h"

namespace qx::modules {

void registerBillingWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmInput>(QStringLiteral("TfrmGmInput"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerBillingReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
