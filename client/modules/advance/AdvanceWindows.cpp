#include "AdvanceWindows.h"

#include "TfrmGmJunInOut.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerAdvanceWindows(app::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TfrmGmJunInOut"),
                 [](QWidget *parent) { return new TfrmGmJunInOut(parent); });
}

} // namespace qx::modules
