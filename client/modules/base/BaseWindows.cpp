#include "BaseWindows.h"

#include "BaseCodeTables.h"
#include "TfrmBaseAudit.h"
#include "TfrmBaseSite.h"
#include "TfrmNMITuser.h"
#include "WindowRegistry.h"

namespace qx::modules::base {

namespace {

template <typename Window> void add(qx::app::WindowRegistry &registry, const char *windowClass)
{
    registry.add(QString::fromLatin1(windowClass),
                 [](QWidget *parent) -> QWidget * { return new Window(parent); });
}

} // namespace

void registerBaseWindows(qx::app::WindowRegistry &registry)
{
    add<TfrmBaseGongTy>(registry, "TfrmBaseGongTy");
    add<TfrmBaseNmChTy>(registry, "TfrmBaseNmChTy");
    add<TfrmBaseNmChItem>(registry, "TfrmBaseNmChItem");
    add<TfrmBaseJunTy>(registry, "TfrmBaseJunTy");
    add<TfrmBaseJunItem>(registry, "TfrmBaseJunItem");
    add<TfrmBaseItemR>(registry, "TfrmBaseItemR");
    add<TfrmBaseItemS>(registry, "TfrmBaseItemS");
    add<TfrmBaseOcct>(registry, "TfrmBaseOcct");
    add<TfrmBaseTaxItem>(registry, "TfrmBaseTaxItem");
    add<TfrmBaseBubun>(registry, "TfrmBaseBubun");
    add<TfrmBaseCustTy>(registry, "TfrmBaseCustTy");
    add<TfrmBaseCust>(registry, "TfrmBaseCust");
    add<TfrmBaseSite>(registry, "TfrmBaseSite");
    add<TfrmNMITuser>(registry, "TfrmNMITuser");
    add<TfrmBaseAudit>(registry, "TfrmBaseAudit");
}

} // namespace qx::modules::base
