#include "ReportLayouts.h"

#include "ReportRegistry.h"
#include "advance/GMQ31010.h"

namespace qx::reports {

void registerReportLayouts(ReportRegistry &registry)
{
    registerAdvanceReports(registry);
}

void registerReportLayouts()
{
    registerReportLayouts(ReportRegistry::instance());
}

} // namespace qx::reports
