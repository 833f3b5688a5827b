#pragma once

// The site filter of the per-site windows: the label "현장코드", the upper-case code box
// `edtScode` (at most 10 characters), the lookup button `sbSite` and the site name `lblSname`.
//
//     site = new SiteSelector(this, pnlTop);            // on a WorkWindow
//     connect(site, &SiteSelector::siteChanged, this, [this] { readGrid(); });
//     site->applySession();                             // site-bound user: own site, fixed
//
// A user bound to a site gets that site at once: code and name shown, box and button
// disabled, siteChanged emitted. A head-office user picks a site with `sbSite` (the lookup over
// the sites whose seuse is not "1"); every change of the code box emits siteChanged.

#include "Sql.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qx::modules {

class WorkWindow;

class SiteSelector : public QWidget
{
    Q_OBJECT

public:
    // The lookup's command (with :mid for the member), its columns and titles.
    struct Lookup
    {
        data::Sql command;
        QString fields = QStringLiteral("sname;scode");
        QString titles = QStringLiteral("현장명;현장코드");
        QString widths = QStringLiteral("160;70");
        // The result fields that go into the name label and the code box.
        QString nameField = QStringLiteral("sname");
        QString codeField = QStringLiteral("scode");
    };

    // Sites in progress by name: the code tables, budgets, labour, meals, subcontracts.
    static Lookup standardLookup();
    // The same titled "현장명칭"/"현장코드".
    static Lookup standardLookupNamed();
    // The advance-fund windows': without order, titles "현장명"/"코드", 155/70.
    static Lookup advanceLookup();

    SiteSelector(WorkWindow *window, QWidget *parent = nullptr);

    void setLookup(const Lookup &lookup) { m_lookup = lookup; }
    const Lookup &lookup() const { return m_lookup; }
    // The code box is read-only by default (the site comes from the lookup); a window may let
    // the user type the code.
    void setCodeTypable(bool typable);
    // Leaving the typable code box empty opens the lookup (the cash book does so).
    void setLookupWhenLeftEmpty(bool on) { m_lookupWhenEmpty = on; }

    // The session's site for a site-bound user: shown, fixed, and announced. Returns true when
    // the site was fixed.
    bool applySession();
    bool isFixed() const { return m_fixed; }

    QString siteCode() const;
    QString siteName() const;
    bool hasSite() const { return !siteCode().trimmed().isEmpty(); }
    // Sets both, as the lookup does (name first, then code: siteChanged sees the new name).
    void setSite(const QString &code, const QString &name);

    // Asked before the lookup opens for another site: the window writes what was typed for the
    // site on screen and answers false when that was refused, so that the site stays the one
    // the grid shows.
    void setBeforeChange(std::function<bool()> beforeChange)
    {
        m_beforeChange = std::move(beforeChange);
    }

    // The lookup button: returns true when a site was chosen.
    bool chooseSite();

    QLabel *lblScode;
    QLineEdit *edtScode;
    QToolButton *sbSite;
    QLabel *lblSname;

signals:
    void siteChanged(const QString &siteCode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WorkWindow *m_window;
    Lookup m_lookup;
    bool m_fixed = false;
    bool m_lookupWhenEmpty = false;
    std::function<bool()> m_beforeChange;
};

} // namespace qx::modules
