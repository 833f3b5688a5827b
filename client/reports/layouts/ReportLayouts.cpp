/*
 * Registers the advance and budget report layouts, either into a given registry or into the
 * registry's shared instance.
 */
#include "ReportLayouts.h"

#include "ReportRegistry.h"
#include "advance/GMQ31010.h"
#include "budget/GMQ11010.h"

namespace qx::reports {

void registerReportLayouts(ReportRegistry &registry)
{
    registerAdvanceReports(registry);
    registerBudgetReports(registry);
}

void registerReportLayouts()
{
    registerReportLayouts(ReportRegistry::instance());
}

} // namespace qx::reports
