#pragma once

// "날짜오류조회": the cash-book lines of a site whose date is not a date as the cash book writes
// it ("yyyymmdd"), over all months, in a panel over the window; the window's other parts wait
// while it is open. "삭제하기" (the line menu) deletes every line of the site with the chosen
// date text, after the question, with their receipts, and not in a month closed for the user.
//
//     dates = new MalformedDatePanel(this, "전도금 입력", "GMJUNINOUT", {pnlTop, grid,
//     pnlButtons}); dates->open(site->siteCode()); connect(dates,
//     &MalformedDatePanel::linesDeleted, this, [this] { ...read again... });

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QPushButton;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class WorkWindow;

class MalformedDatePanel : public QFrame
{
    Q_OBJECT

public:
    static inline const QString kDeleteQuestion = QStringLiteral("삭제하시겠습니까?");
    static inline const QString kDeleteCaption = QStringLiteral("삭제");
    static inline const QString kMonthClosed =
        QStringLiteral("마감된 월의 자료는 삭제할 수 없습니다.");

    MalformedDatePanel(WorkWindow *window, const QString &caption, const QString &lockMenu,
                       const QList<QWidget *> &windowParts);

    // Reads the malformed dates of the site and shows the panel over the window.
    void open(const QString &siteCode);
    void read();
    // "삭제하기" on the current line's date.
    void deleteCurrentDate();
    // "닫기".
    void closePanel();
    bool isOpen() const { return !isHidden(); }

    RecordSetGrid *dgrdError;
    data::RecordSet *cdstGmJunInOuterror;
    QMenu *pmError;
    QAction *actErrorDelete;
    QPushButton *btnErrorClose;

signals:
    // Lines of that site were deleted (a malformed date may begin with the month on screen).
    void linesDeleted(const QString &siteCode);

private:
    void setWindowPartsEnabled(bool enabled);

    QPointer<WorkWindow> m_window;
    QString m_caption;
    QString m_lockMenu;
    QString m_site;
    QList<QPointer<QWidget>> m_parts;
};

} // namespace qx::modules
