#include "UpgradePrompt.h"

#include "UpgradeTexts.h"

#include <QMessageBox>

namespace qx::upgrade {

void MessageBoxPrompt::message(Kind kind, const QString &text)
{
    // The texts keep the carriage returns they were written with; a label breaks lines only at
    // line feeds.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (kind == Kind::Warning)
        QMessageBox::warning(nullptr, texts::programTitle, shown);
    else
        QMessageBox::information(nullptr, texts::programTitle, shown);
}

} // namespace qx::upgrade
