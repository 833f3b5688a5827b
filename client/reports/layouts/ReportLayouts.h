#pragma once

namespace qx::reports {

class ReportRegistry;

// Registers every layout of the program by its report code; called once at start-up, before
// the first window prints. Registering again replaces the entries.
void registerReportLayouts(ReportRegistry &registry);
void registerReportLayouts();

} // namespace qx::reports
