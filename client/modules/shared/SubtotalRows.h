#pragma once

// The subtotal rows of a ledger grid: rows whose code field holds the subtotal code ("ZZZZZZ")
// sort last in their group, are painted (button face, black text), refuse editing with the
// window's message, and are kept current after a line was sent: the group's subtotal is read
// again and copied into its row on screen without being sent (the server holds no such row).
//
//     subtotals = new SubtotalRows(dgrdGmDemExe, "desucode2", "ZZZZZZ",
//                                  "소계는 수정할수 없습니다.");
//     subtotals->setMatchFields({"desucode1", "desucode2", "desucode3", "seq1", "seq2", "seq3"});
//     subtotals->setCopyFields({"deqty", "deupr", "dekumk", "debqty", "debupr", "debkumk"});
//     subtotals->setGroupReader([this](data::RecordSet &fresh) { return readGroupSubtotal(fresh); });
//     writer->setAfterSend([this] { subtotals->refresh(); });

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace qx {
class RecordSetGrid;
namespace data {
class Record;
class RecordSet;
} // namespace data
} // namespace qx

namespace qx::modules {

class SubtotalRows : public QObject
{
    Q_OBJECT

public:
    SubtotalRows(RecordSetGrid *grid, const QString &codeField, const QString &subtotalCode,
                 const QString &refusalText);

    bool isSubtotal(const data::Record &record) const;
    bool isSubtotalRow(int row) const;
    bool isCurrentSubtotal() const;

    // Rows told by a test of their own instead of the code field (rows of another team, shown
    // but not typed into).
    void setTest(std::function<bool(const data::Record &)> test) { m_test = std::move(test); }

    // The caption of the refusal message; empty: none.
    void setCaption(const QString &caption) { m_caption = caption; }
    // Paint of the subtotal rows (the button face by default).
    void setColor(const QColor &color) { m_color = color; }
    QColor color() const { return m_color; }

    // The fields by which the fresh subtotal finds its row, and those copied into it.
    void setMatchFields(const QStringList &fields) { m_match = fields; }
    void setCopyFields(const QStringList &fields) { m_copy = fields; }
    // A reader that brings several total rows at once (a group subtotal, the detail total and
    // the grand total): each fresh row is copied into its own row on screen.
    void setCopyEveryFreshRow(bool on) { m_everyFreshRow = on; }
    // Reads the subtotal of the current row's group into `fresh` (the current row of the grid's
    // record set is the row just saved). False when there is nothing to read.
    void setGroupReader(std::function<bool(data::RecordSet &fresh)> reader)
    {
        m_reader = std::move(reader);
    }
    // Called around the copy, so that the window can hold back what a post would trigger
    // (sending the change set, reading at each row change).
    void setSuspend(std::function<void(bool suspended)> suspend) { m_suspend = std::move(suspend); }

    // Brings the current row's group subtotal up to date. Only when nothing waits to be sent:
    // the copy is taken as read, and a pending refused row must not be taken with it. Returns
    // true when a subtotal row was updated; any failure leaves the screen and the current row
    // as they were.
    bool refresh();

signals:
    // A key was pressed on a subtotal row and the edit was refused.
    void editRefused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool matches(const data::Record &record, const data::RecordSet &fresh) const;

    QPointer<RecordSetGrid> m_grid;
    QString m_codeField;
    QString m_code;
    QString m_refusal;
    QString m_caption;
    QColor m_color;
    QStringList m_match;
    QStringList m_copy;
    bool m_everyFreshRow = false;
    std::function<bool(data::RecordSet &)> m_reader;
    std::function<void(bool)> m_suspend;
    std::function<bool(const data::Record &)> m_test;
};

} // namespace qx::modules
