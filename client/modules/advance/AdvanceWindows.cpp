#include "AdvanceWindows.h"

#include "TfrmGmJunInOut.h"
#include "WindowRegistry.h"

namespace qx::modules {

void registerAdvanceWindows(qx::WindowRegistry &registry)
{
    registry.add<TfrmGmJunInOut>(QStringLiteral("TfrmGmJunInOut"));
}

} // namespace qx::modules
