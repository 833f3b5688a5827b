#include "BaseWindows.h"

#include "BaseCodeTables.h"
#include "TfrmBaseAudit.h"
#include "TfrmBaseNmConfig.h"
#include "TfrmBaseSite.h"
#include "TfrmNMITuser.h"
#include "WindowRegistry.h"

namespace qx::modules::base {

namespace {

// A code table is its definition: the window class comes with it.
void addCodeTable(qx::WindowRegistry &registry, CodeTableSpec (*spec)())
{
    registry.add(spec().windowClass, [spec](WorkContext &context, QWidget *parent) -> QWidget * {
        return new CodeTableWindow(context, spec(), parent);
    });
}

} // namespace

void registerBaseWindows(qx::WindowRegistry &registry)
{
    addCodeTable(registry, gongTySpec);
    addCodeTable(registry, nmChTySpec);
    addCodeTable(registry, nmChItemSpec);
    addCodeTable(registry, junTySpec);
    addCodeTable(registry, junItemSpec);
    addCodeTable(registry, itemRSpec);
    addCodeTable(registry, itemSSpec);
    addCodeTable(registry, occtSpec);
    addCodeTable(registry, taxItemSpec);
    addCodeTable(registry, bubunSpec);
    addCodeTable(registry, custTySpec);
    addCodeTable(registry, custSpec);
    registry.add<TfrmBaseSite>("TfrmBaseSite");
    registry.add<TfrmNMITuser>("TfrmNMITuser");
    registry.add<TfrmBaseAudit>("TfrmBaseAudit");
    registry.add<TfrmBaseNmConfig>("TfrmBaseNmConfig");
}

} // namespace qx::modules::base
