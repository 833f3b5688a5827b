/*
 * Registers each billing window under its class name in the given window registry. It then
 * registers the billing report layouts and the billing grid report layouts in the single shared
 * report registry, so one call makes both the windows and their layouts available.
 */
#include "BillingWindows.h"

#include "ReportRegistry.h"
#include "TfrmGmDem.h"
#include "TfrmGmDemEtc.h"
#include "TfrmGmDemPlan.h"
#include "TfrmGmDemTot.h"
#include "TfrmGmInput.h"
#include "TfrmGmSafeAgr.h"
#include "WindowRegistry.h"
#include "billing/BillingGrids.h"
#include "billing/GMQ61010.h"

namespace qx::modules {

void registerBillingWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmInput>(QStringLiteral("TfrmGmInput"));
    registry.add<TfrmGmDem>(QStringLiteral("TfrmGmDem"));
    registry.add<TfrmGmDemEtc>(QStringLiteral("TfrmGmDemEtc"));
    registry.add<TfrmGmDemTot>(QStringLiteral("TfrmGmDemTot"));
    registry.add<TfrmGmDemPlan>(QStringLiteral("TfrmGmDemPlan"));
    registry.add<TfrmGmSafeAgr>(QStringLiteral("TfrmGmSafeAgr"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerBillingReports(reports::ReportRegistry::instance());
    reports::registerBillingGridReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
