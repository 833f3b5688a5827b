/*
 * Registers the base module's windows with the window registry under their class names. The twelve
 * code tables go through addCodeTable, which takes the class name from each table definition. The
 * site, user, audit and configuration windows are registered by type under fixed names.
 */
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
void addCodeTable(qx::WindowRegistry &registry, CodeTableDefinition (*definition)())
{
    // The lambda captures the function pointer, so definition() runs once here for the class name
    // and again on every window creation. Each window therefore gets its own fresh definition.
    registry.add(definition().windowClass,
                 [definition](WorkContext &context, QWidget *parent) -> QWidget * {
                     return new CodeTableWindow(context, definition(), parent);
                 });
}

} // namespace

void registerBaseWindows(qx::WindowRegistry &registry)
{
    addCodeTable(registry, gongTyTable);
    addCodeTable(registry, nmChTyTable);
    addCodeTable(registry, nmChItemTable);
    addCodeTable(registry, junTyTable);
    addCodeTable(registry, junItemTable);
    addCodeTable(registry, itemRTable);
    addCodeTable(registry, itemSTable);
    addCodeTable(registry, occtTable);
    addCodeTable(registry, taxItemTable);
    addCodeTable(registry, bubunTable);
    addCodeTable(registry, custTyTable);
    addCodeTable(registry, custTable);
    registry.add<TfrmBaseSite>("TfrmBaseSite");
    registry.add<TfrmNMITuser>("TfrmNMITuser");
    registry.add<TfrmBaseAudit>("TfrmBaseAudit");
    registry.add<TfrmBaseNmConfig>("TfrmBaseNmConfig");
}

} // namespace qx::modules::base
