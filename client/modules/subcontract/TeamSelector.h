#pragma once

// The partial-responsibility team of the subcontract windows: the label "부분책임(팀)", the
// read-only upper-case code box `edtTimcode`, the lookup button `sbTim` and the team name
// `lblTimname`. The lookup offers the teams holding at least one level-2 work type of the site.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qx::modules {

class WorkWindow;

class TeamSelector : public QWidget
{
    Q_OBJECT

public:
    // `siteCode` gives the site the lookup lists the teams of.
    TeamSelector(WorkWindow *window, std::function<QString()> siteCode, QWidget *parent = nullptr);

    QString teamCode() const;
    QString teamName() const;
    bool hasTeam() const { return !teamCode().isEmpty(); }
    void setTeam(const QString &code, const QString &name);
    // The lookup; true when a team was chosen.
    bool chooseTeam();

    QLabel *lblTim;
    QLineEdit *edtTimcode;
    QToolButton *sbTim;
    QLabel *lblTimname;

signals:
    void teamChanged(const QString &code);

private:
    WorkWindow *m_window;
    std::function<QString()> m_siteCode;
};

} // namespace qx::modules
