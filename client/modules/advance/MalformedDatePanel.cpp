/*
 * Lists one site's cash-book lines whose date text fails the yyyymmdd check, and deletes them by
 * date text, in a panel laid over a work window. open trims and keeps the site, reads the rows
 * through OpenRemote, disables the window parts given at construction, centres the panel and shows
 * it; closePanel undoes all of that and closes the record set. The line menu's delete runs
 * deleteCurrentDate inside the window's guarded call. After a successful delete the rows are read
 * again and linesDeleted carries the site to the window.
 */
#include "MalformedDatePanel.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "ReceiptImagePane.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "WorkWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::Sql;

namespace {

// Bound as dksucode in the delete. It must stay equal to the literal in kDateErrorCommand, or the
// delete would miss the very lines the panel lists.
const QString kOwnSite = QStringLiteral("##########");

// A date that is not "yyyymmdd" as the cash book writes it: first digit 1 or 2, second 0 or 9,
// month digit 0 or 1, month up to 12, day up to 31 (29 in February), digits only, 8 long.
const char *const kDateErrorCommand =
    "select k.dkdate, k.dkjukyo, k.dkiacode, a.ianame, k.dkoutpt, k.dkuser, k.dksang, "
    "       k.dkgubun1, k.dkgubun, k.dkcard, k.dkrem, k.dkscode, k.dkseq "
    "  from gmdkumk k "
    "  left outer join gmitema a on a.iamid = k.dkmid and a.iacode = k.dkiacode "
    " where k.dkmid = :mid and k.dkscode = :site and k.dksucode = '##########' "
    "   and (k.dkdate !~ '^[12][09][0-9][0-9][01][0-9][0-3][0-9]$' "
    "        or substr(k.dkdate, 5, 2) > '12' or substr(k.dkdate, 7, 2) > '31' "
    "        or (substr(k.dkdate, 5, 2) = '02' and substr(k.dkdate, 7, 2) > '29')) "
    " order by k.dkscode, k.dkdate, k.dkiacode, k.dkseq ";

// Converts the UTF-8 literals of the column list below and passes true for every column of the
// panel.
GridColumn shown(const char *field, const char *title, int width)
{
    return GridColumn::of(QString::fromUtf8(field), QString::fromUtf8(title), width, true);
}

} // namespace

MalformedDatePanel::MalformedDatePanel(WorkWindow *window, const QString &caption,
                                       const QString &lockMenu, const QList<QWidget *> &windowParts)
    : QFrame(window), m_window(window), m_caption(caption), m_lockMenu(lockMenu)
{
    // Held as QPointer, so a part deleted while the panel lives becomes null and is skipped when
    // the parts are enabled or disabled.
    for (QWidget *part : windowParts)
        m_parts << part;
    setObjectName(QStringLiteral("pnlError"));
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);

    // Owned by the panel; the grid below reads its rows from it, and each delete reads it again.
    cdstGmJunInOuterror = new data::RecordSet(QStringLiteral("cdstGmJunInOuterror"), this);
    auto *layout = new QVBoxLayout(this);
    dgrdError = new RecordSetGrid(this);
    dgrdError->setObjectName(QStringLiteral("dgrdError"));
    dgrdError->setColumns({shown("dkdate", "날짜", 70), shown("dkjukyo", "적요", 160),
                           shown("dkiacode", "코드", 40), shown("ianame", "경비항목", 90),
                           shown("dkoutpt", "지출금액", 80), shown("dkuser", "지출자", 60),
                           shown("dksang", "상  호", 90), shown("dkgubun1", "영수증", 45),
                           shown("dkgubun", "구분", 40), shown("dkcard", "카드번호", 100),
                           shown("dkrem", "비고", 100)});
    dgrdError->setRecordSet(cdstGmJunInOuterror);
    dgrdError->setReadOnly(true);
    // Without the custom policy the grid would not emit customContextMenuRequested. The position
    // that signal carries is in viewport coordinates, hence the viewport's mapToGlobal.
    dgrdError->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(dgrdError);
    auto *foot = new QHBoxLayout;
    foot->addWidget(new QLabel(
        QStringLiteral("※ 해당 라인에 마우스 오른쪽 클릭하면 자료를 삭제할 수 있습니다."), this));
    foot->addStretch();
    btnErrorClose = new QPushButton(QStringLiteral("닫기"), this);
    btnErrorClose->setObjectName(QStringLiteral("btnErrorClose"));
    foot->addWidget(btnErrorClose);
    layout->addLayout(foot);

    pmError = new QMenu(this);
    actErrorDelete = pmError->addAction(QStringLiteral("삭제하기"));
    connect(actErrorDelete, &QAction::triggered, this,
            [this] { m_window->guarded([this] { deleteCurrentDate(); }); });
    connect(dgrdError, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmError->popup(dgrdError->viewport()->mapToGlobal(pos)); });
    connect(btnErrorClose, &QPushButton::clicked, this, &MalformedDatePanel::closePanel);
    // Looking needs no right; deleting needs more than a read-only one.
    window->bindEditable(
        [this](bool) { actErrorDelete->setEnabled(!m_window->hasReadOnlyRight()); });
    // The size is set here because open centres the panel from width() and height(); the panel
    // stays hidden until open.
    resize(860, 300);
    hide();
}

void MalformedDatePanel::open(const QString &siteCode)
{
    m_site = siteCode.trimmed();
    // If read throws, the parts below are not disabled and the panel is not shown.
    read();
    setWindowPartsEnabled(false);
    // qMax keeps the corner on the window: a window 800 wide and a panel 860 wide give (800 - 860)
    // / 2 = -30, clamped to 0.
    move(qMax(0, (m_window->width() - width()) / 2), qMax(0, (m_window->height() - height()) / 2));
    show();
    raise();
}

void MalformedDatePanel::read()
{
    data::OpenRemote(
        m_window->connection(), *cdstGmJunInOuterror, QStringLiteral("dstpGmJunInOutFind3"),
        Sql(kDateErrorCommand).bind("mid", m_window->session().memberId).bind("site", m_site));
    // Only an open record set has the field; a failed read leaves the grid empty and unformatted.
    if (cdstGmJunInOuterror->isActive())
        cdstGmJunInOuterror->fieldByName(QStringLiteral("dkoutpt"))
            .setDisplayFormat(QStringLiteral("###,###,###,##0"));
}

void MalformedDatePanel::closePanel()
{
    setWindowPartsEnabled(true);
    hide();
    // Releases the rows, so the next open reads them anew.
    cdstGmJunInOuterror->close();
}

void MalformedDatePanel::setWindowPartsEnabled(bool enabled)
{
    // as_const avoids detaching the list for the loop.
    for (const QPointer<QWidget> &part : std::as_const(m_parts))
        if (part)
            part->setEnabled(enabled);
}

void MalformedDatePanel::deleteCurrentDate()
{
    data::RecordSet *rs = cdstGmJunInOuterror;
    // The rights check repeats the action's enabled state because the method is public. An empty
    // or closed list deletes nothing.
    if (m_window->hasReadOnlyRight() || !rs->isActive() || rs->isEmpty())
        return;
    // The exact text as stored, blanks and all: every line of the site with that text goes.
    const QString date = rs->fieldByName(QStringLiteral("dkdate")).asString();
    if (MsgBox(kDeleteQuestion, kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    // The closed-month check runs only for a site-bound session and treats the first six
    // characters as the month: "20241305" asks about "202413", and a text shorter than six is
    // passed as it is.
    if (m_window->session().isSiteBound() &&
        m_window->context().isMonthClosed(m_site, m_lockMenu, date.left(6))) {
        MsgBox(kMonthClosed, m_caption, mbOk);
        return;
    }
    const QString mid = m_window->session().memberId;
    try {
        // The lines and their receipts together, or neither.
        ExecRemote(m_window->connection(),
                   QList<Sql>{ReceiptImagePane::deleteDateCommand(mid, m_site, kOwnSite, date),
                              Sql("delete from gmdkumk   where dkmid    = :mid "
                                  "   and dkscode = :site and dksucode = :sucode "
                                  "   and dkdate = :date ")
                                  .bind("mid", mid)
                                  .bind("site", m_site)
                                  .bind("sucode", kOwnSite)
                                  .bind("date", date)},
                   QStringLiteral("dstpGmJunInOutFind7"));
    } catch (const data::RemoteError &e) {
        // On failure the list is not read again and linesDeleted is not emitted.
        MsgBox(e.text(), m_caption, mbOk | mbIconError);
        return;
    }
    // The list is read first, so the panel shows what remains before the window reacts to the
    // signal.
    read();
    emit linesDeleted(m_site);
}

} // namespace qx::modules
