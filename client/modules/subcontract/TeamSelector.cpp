/*
 * Lets the user pick the team of a site. The code box is read-only, so its text changes only
 * through setTeam(), and each change is reported as teamChanged with the code trimmed. The button
 * runs chooseTeam() through the window's guarded().
 */
#include "TeamSelector.h"

#include "FindCode.h"
#include "WorkWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qx::modules {

TeamSelector::TeamSelector(WorkWindow *window, std::function<QString()> siteCode, QWidget *parent)
    : QWidget(parent), m_window(window), m_siteCode(std::move(siteCode))
{
    setObjectName(QStringLiteral("pnlTim"));
    lblTim = new QLabel(QStringLiteral("부분책임(팀)"), this);
    edtTimcode = new QLineEdit(this);
    edtTimcode->setObjectName(QStringLiteral("edtTimcode"));
    edtTimcode->setMaxLength(10);
    edtTimcode->setReadOnly(true);
    edtTimcode->setFixedWidth(90);
    WorkWindow::setCodeInput(edtTimcode);
    sbTim = new QToolButton(this);
    sbTim->setObjectName(QStringLiteral("sbTim"));
    sbTim->setText(QStringLiteral("..."));
    lblTimname = new QLabel(this);
    lblTimname->setObjectName(QStringLiteral("lblTimname"));
    lblTimname->setMinimumWidth(160);
    lblTimname->setFrameShape(QFrame::Panel);
    lblTimname->setFrameShadow(QFrame::Sunken);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblTim);
    layout->addWidget(edtTimcode);
    layout->addWidget(sbTim);
    layout->addWidget(lblTimname, 1);
    connect(edtTimcode, &QLineEdit::textChanged, this,
            [this](const QString &code) { emit teamChanged(code.trimmed()); });
    connect(sbTim, &QToolButton::clicked, this,
            [this] { m_window->guarded([this] { chooseTeam(); }); });
}

QString TeamSelector::teamCode() const
{
    return edtTimcode->text().trimmed();
}

QString TeamSelector::teamName() const
{
    return lblTimname->text();
}

void TeamSelector::setTeam(const QString &code, const QString &name)
{
    // The name is set first, so slots on teamChanged already read the new name. When the code is
    // unchanged, setText leaves the text as it is, so the signal is emitted here and listeners
    // still refresh.
    lblTimname->setText(name);
    if (edtTimcode->text() == code)
        emit teamChanged(code.trimmed());
    else
        edtTimcode->setText(code);
}

bool TeamSelector::chooseTeam()
{
    // Each distinct team code of the site's level-2 rows with a non-blank team, with its customer
    // name; without a site callback the site is bound as an empty string.
    data::Sql command(QStringLiteral(
        "select g.gslsucodeup, c.cname from gmsubconst g left outer join customer c on "
        "g.member_mid = c.member_mid and g.gslsucodeup = c.ccode where g.member_mid = :mid and "
        "g.gsscode = :site and coalesce(trim(g.gslsucodeup), '') <> '' "
        "group by g.gslsucodeup, c.cname order by g.gslsucodeup, c.cname"));
    command.bind(QStringLiteral("mid"), m_window->session().memberId);
    command.bind(QStringLiteral("site"), m_siteCode ? m_siteCode() : QString());
    const auto row = CodeLookup(command)
                         .show(QStringLiteral("cname"), QStringLiteral("팀명칭"), 160)
                         .show(QStringLiteral("gslsucodeup"), QStringLiteral("팀코드"), 70)
                         .searchFor(lblTimname->text())
                         .choose();
    // A cancelled lookup leaves the current team as it was.
    if (!row)
        return false;
    setTeam(row->value(QStringLiteral("gslsucodeup")).toString().trimmed(),
            row->value(QStringLiteral("cname")).toString());
    return true;
}

} // namespace qx::modules
