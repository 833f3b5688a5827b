/*
 * Builds a work window's site filter row: a label, an upper-case code box, a lookup button and a
 * sunken name label in one horizontal layout. Every change of the code box text emits siteChanged
 * with the trimmed code, and setSite and chooseSite also emit it when the same code is set again,
 * so the window reads again even without a text change. chooseSite runs the current Lookup through
 * FindCode, binding the session's member id when the command asks for :mid. Once applySession has
 * fixed a site-bound user's site, chooseSite refuses and the box and button stay disabled.
 */
#include "SiteSelector.h"

#include "FindCode.h"
#include "WorkWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qx::modules {

namespace {

// Both commands list the member's sites whose seuse is not '1', with a null seuse compared as '';
// this one sorts by name and then code, and the one below leaves the order to the server.
const QString kInProgressByName = QStringLiteral(
    "select sname, scode from site where coalesce(seuse, '') <> '1' and member_mid = :mid "
    "order by sname, scode");
const QString kInProgress = QStringLiteral(
    "select sname, scode from site where coalesce(seuse, '') <> '1' and member_mid = :mid");

} // namespace

SiteSelector::Lookup SiteSelector::standardLookup()
{
    Lookup lookup;
    lookup.command = data::Sql(kInProgressByName);
    return lookup;
}

// Starts from standardLookup, so the ordered command, fields, widths and result fields stay; only
// the titles differ.
SiteSelector::Lookup SiteSelector::standardLookupNamed()
{
    Lookup lookup = standardLookup();
    lookup.titles = QStringLiteral("현장명칭;현장코드");
    return lookup;
}

// Keeps the default fields and result fields of Lookup but uses the unordered command and its own
// titles and widths.
SiteSelector::Lookup SiteSelector::advanceLookup()
{
    Lookup lookup;
    lookup.command = data::Sql(kInProgress);
    lookup.titles = QStringLiteral("현장명;코드");
    lookup.widths = QStringLiteral("155;70");
    return lookup;
}

// m_lookup starts as the standard lookup, so the button works before any setLookup call.
SiteSelector::SiteSelector(WorkWindow *window, QWidget *parent)
    : QWidget(parent), m_window(window), m_lookup(standardLookup())
{
    setObjectName(QStringLiteral("pnlSite"));
    lblScode = new QLabel(QStringLiteral("현장코드"), this);
    lblScode->setObjectName(QStringLiteral("lblScode"));
    edtScode = new QLineEdit(this);
    edtScode->setObjectName(QStringLiteral("edtScode"));
    edtScode->setMaxLength(10);
    // Read-only until setCodeTypable(true); the site normally arrives through the lookup.
    edtScode->setReadOnly(true);
    edtScode->setFixedWidth(90);
    WorkWindow::setCodeInput(edtScode);
    sbSite = new QToolButton(this);
    sbSite->setObjectName(QStringLiteral("sbSite"));
    sbSite->setText(QStringLiteral("..."));
    lblSname = new QLabel(this);
    lblSname->setObjectName(QStringLiteral("lblSname"));
    lblSname->setMinimumWidth(200);
    lblSname->setFrameShape(QFrame::Panel);
    lblSname->setFrameShadow(QFrame::Sunken);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblScode);
    layout->addWidget(edtScode);
    layout->addWidget(sbSite);
    layout->addWidget(lblSname, 1);

    // Codes are upper case, whatever the keyboard gives.
    connect(edtScode, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so the position is saved and put back; setText
            // fires textChanged, not textEdited, so this handler does not run again on its own
            // change.
            const int at = edtScode->cursorPosition();
            edtScode->setText(upper);
            edtScode->setCursorPosition(at);
        }
    });
    // textChanged fires for typing and for setText alike, so the lookup, setSite and the keyboard
    // all reach siteChanged through this one connection.
    connect(edtScode, &QLineEdit::textChanged, this,
            [this](const QString &code) { emit siteChanged(code.trimmed()); });
    // The lookup runs through guarded, so a failing query goes to the context's error handler
    // instead of escaping the click.
    connect(sbSite, &QToolButton::clicked, this,
            [this] { m_window->guarded([this] { chooseSite(); }); });
    // The filter only acts on focus leaving this box, for the empty-box lookup.
    edtScode->installEventFilter(this);
}

void SiteSelector::setCodeTypable(bool typable)
{
    edtScode->setReadOnly(!typable);
}

bool SiteSelector::applySession()
{
    const UserSession &s = m_window->session();
    if (!s.isSiteBound())
        return false;
    // From here on chooseSite returns false at once, whatever the lookup.
    m_fixed = true;
    sbSite->setEnabled(false);
    edtScode->setEnabled(false);
    setSite(s.siteCode.trimmed(), s.siteName);
    return true;
}

QString SiteSelector::siteCode() const
{
    return edtScode->text().trimmed();
}

QString SiteSelector::siteName() const
{
    return lblSname->text();
}

void SiteSelector::setSite(const QString &code, const QString &name)
{
    // The name goes in first so that handlers of siteChanged, fired by the code change, read the
    // new name.
    lblSname->setText(name);
    if (edtScode->text() == code)
        emit siteChanged(code.trimmed()); // the same site again is read again, as a new choice
    else
        edtScode->setText(code);
}

bool SiteSelector::chooseSite()
{
    if (m_fixed)
        return false;
    // A refusal from the window keeps the current site and opens no lookup.
    if (m_beforeChange && !m_beforeChange())
        return false;
    const QString window = m_window ? m_window->objectName() : QString();
    data::Sql command = m_lookup.command;
    // Only commands that name :mid get the member id; both built-in commands do, a custom one
    // without it is run unbound.
    if (command.placeholderNames().contains(QStringLiteral("mid"), Qt::CaseInsensitive))
        command.bind(QStringLiteral("mid"), m_window->session().memberId);
    // Kept to tell a repeat choice of the same site, which changes no text and so fires no
    // textChanged.
    const QString before = edtScode->text();
    const bool chosen = FindCode(
        command, m_lookup.fields, m_lookup.titles, nullptr, {}, {}, {}, lblSname->text(),
        window + QStringLiteral(".lblSname;") + window + QStringLiteral(".edtScode"),
        QStringLiteral(";"), m_lookup.nameField + u';' + m_lookup.codeField, m_lookup.widths);
    if (chosen && edtScode->text() == before)
        emit siteChanged(siteCode()); // the same site chosen again is read again
    return chosen;
}

bool SiteSelector::eventFilter(QObject *watched, QEvent *event)
{
    // Only when the window asked for it, the box is typable and enabled, and the trimmed code is
    // empty; the event still goes on to the base filter, so the box loses focus as usual.
    if (watched == edtScode && event->type() == QEvent::FocusOut && m_lookupWhenEmpty &&
        !edtScode->isReadOnly() && edtScode->isEnabled() && siteCode().isEmpty())
        m_window->guarded([this] { chooseSite(); });
    return QWidget::eventFilter(watched, event);
}

} // namespace qx::modules
