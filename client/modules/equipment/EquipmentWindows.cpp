/*
 * Registers the five equipment and outsourcing windows with the window registry under their class
 * names. It also registers their report layouts in the same call, so registering the windows also
 * makes their layouts available.
 */
#include "EquipmentWindows.h"

#include "TfrmGMJangAgr.h"
#include "TfrmGmJangDem.h"
#include "TfrmGmJangDem1.h"
#include "TfrmGmJangDem2.h"
#include "TfrmGmJangDemSel.h"
#include "equipment/EquipmentReports.h"
#include "ReportRegistry.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerEquipmentWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGMJangAgr>(QStringLiteral("TfrmGMJangAgr"));
    registry.add<TfrmGmJangDem>(QStringLiteral("TfrmGmJangDem"));
    registry.add<TfrmGmJangDemSel>(QStringLiteral("TfrmGmJangDemSel"));
    registry.add<TfrmGmJangDem1>(QStringLiteral("TfrmGmJangDem1"));
    registry.add<TfrmGmJangDem2>(QStringLiteral("TfrmGmJangDem2"));
    // The layouts come with their windows until the report library lists them itself.
    reports::registerEquipmentReports(reports::ReportRegistry::instance());
}

} // namespace qx::modules
