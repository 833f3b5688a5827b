#pragma once

// The frame of the ledgers: a per-site ledger whose key rows the window makes (전체실행, 노임서류
// 실행분 기초, 부분책임계약 ...) and a site + month journal whose lines the user types (전도금
// 입력, 식대표, 계좌관리, 현장숙소현황), and a sheet of every site for a month with a few cells typed
// per row (현장경비 투입 입력, 기성 청구현황). A window states its SQL, columns, checks and messages;
// the frame lays out and runs the rest:
//  - the filter bar `pnlTop`: the site (fixed for a site-bound user), the month for a journal,
//    any filter controls of the window, and "조 회" where the window searches on a button;
//  - the list: one record set in one grid, read with the filter's values bound (:mid, :site,
//    :month "yyyymm01", :yyyymm), every posted row and deletion sent at once (ChangeSetWriter);
//  - key-row completion before each read (KeyRowCompleter) and subtotal rows kept current
//    (SubtotalRows);
//  - the month lock of a journal (MonthLockGuard): a closed month makes the window read-only;
//  - the totals bar, the output bar `pnlButtons` (aggregation, spreadsheet, print, "작업종료"),
//    the print panel and the aggregation panel, with the stale-filter check before output;
//  - the keyboard: Enter moves to the next cell with its editor open, across the row and, in a
//    journal, onto a new line; Insert adds a line; Ctrl+Delete asks and deletes (also from an
//    open cell editor); Esc gives the stored row back.
//
// How a window uses it:
//
//     TfrmGmPay::TfrmGmPay(WorkContext &context, QWidget *parent)
//         : LedgerWindow(context, "TfrmGmPay", Scope::SiteMonth, parent)
//     {
//         setWindowTitle("계좌관리");
//         setLock("GMPAY");
//         LedgerList list;
//         list.recordSet = "cdstGmPay"; list.provider = "dstpGmPay"; list.grid = "dgrdPay";
//         list.table = "gmpayment"; list.keys = {"gpmid", "gpscode", "gpdate", "gpseq"};
//         list.columns = {column("gpname", "성명", 80), ...};
//         list.command = [this] { return bound(Sql("select ... where gpmid = :mid ...")); };
//         setList(list);
//         setUserLines([this](RecordSet &rs) { ...defaults... }, "삭제하시겠습니까?", "삭제");
//         setPrint("43010", "통장계좌번호", "GMQ43010", [this] { return ...; },
//                  [this] { return ...arguments...; });
//         setExcel([this] { return ...; });
//         addButton("btnPrint", "출력", [this] { printList(); });
//         start();
//     }
//
// A per-site ledger says setRowsMadeByWindow() and setKeyRows(...) instead of setUserLines, and
// reads as soon as a site is chosen.

#include "KeyRowCompleter.h"
#include "OutputActions.h"
#include "Sql.h"
#include "WorkWindow.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qx {
class PrintPanel;
class RecordSetGrid;
struct GridColumn;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class AggregationPanel;
class ChangeSetWriter;
class GridKeys;
class MonthLockGuard;
class PeriodSelector;
class SiteSelector;
class SubtotalRows;

// The list of a ledger, as the window states it.
struct LedgerList
{
    QString recordSet; // "cdsGmDemExe"
    QString provider;  // "dstpGmDemExe"
    QString grid;      // "dgrdGmDemExe"
    QString table;     // written by the change set
    QStringList keys;  // the table's key columns
    QList<GridColumn> columns;
    int titleHeight = 0; // a second title line where titles wrap
    // Display formats by field ("###,###,###,###"); hidden fields; fields never written (joined
    // names, computed columns).
    QHash<QString, QString> formats;
    // Edit formats by field ("############.##"): the text a cell editor starts with.
    QHash<QString, QString> editFormats;
    QStringList hidden;
    QStringList notWritten;
    // The read, with the filter's values bound (LedgerWindow::bound).
    std::function<data::Sql()> command;
};

class LedgerWindow : public WorkWindow
{
    Q_OBJECT

public:
    enum class Scope
    {
        Site,      // a per-site ledger: read whenever the site changes
        SiteMonth, // a site + month journal: read on "조 회", under the month lock
        Month      // a sheet of every site for a month: read on "조회"
    };

    static inline const QString kChooseSite = QStringLiteral("현장을 선택하세요.");

    LedgerWindow(WorkContext &context, const QString &windowClass, Scope scope,
                 QWidget *parent = nullptr);
    ~LedgerWindow() override;

    Scope scope() const { return m_scope; }

    // ---- the parts (present as the window asked for them; nullptr otherwise) -------------------
    QFrame *pnlTop = nullptr;
    SiteSelector *site = nullptr;     // hidden in a sheet of every site
    PeriodSelector *period = nullptr; // journals and sheets
    QPushButton *btnSearch = nullptr; // "조 회" of a journal
    RecordSetGrid *grid = nullptr;
    data::RecordSet *list = nullptr;
    ChangeSetWriter *writer = nullptr;
    GridKeys *keys = nullptr;
    SubtotalRows *subtotals = nullptr;
    MonthLockGuard *lock = nullptr;
    // Says, above the grid, that the month on screen is closed (why nothing can be typed).
    QLabel *lblMonthClosed = nullptr;
    // "2026년 12월은 마감되어 입력, 수정, 삭제할 수 없습니다."
    static QString monthClosedText(const QString &yyyymm);
    StaleFilterCheck *stale = nullptr;
    QFrame *pnlTotal = nullptr;
    QFrame *pnlButtons = nullptr;
    QPushButton *btnClose = nullptr;
    PrintPanel *pnlPrint = nullptr;
    PrintAction *print = nullptr;
    ExcelAction *excel = nullptr;
    AggregationPanel *aggregation = nullptr;

    // ---- what the filter says -------------------------------------------------------------------
    // mid, site, and for a journal month ("yyyymm01") and yyyymm.
    QVariantHash filterValues() const;
    // The filter's values bound to the placeholders the command names.
    data::Sql bound(data::Sql command) const;
    // The site and month of the last search (a journal's new lines belong there).
    QString searchedSite() const { return m_searchedSite; }
    QString searchedYyyymm() const { return m_searchedYyyymm; }

    // ---- actions --------------------------------------------------------------------------------
    // The search: what is pending goes first, then the lock, the key rows, the list and the
    // window's further reads, the totals; the filter is remembered for the output's check.
    void search();
    // A new line at the end (journals), with the cursor on the first column of the grid.
    void appendLine();
    // The current line after the question (journals): a new line the server never saw goes
    // without one.
    void deleteLine();
    // Posts what is pending and sends it; false when something was refused (the user was told).
    bool postPending();
    // "출력" and "엑셀저장": what is pending goes first, then the print panel or the workbook.
    void printList();
    void excelList();

protected:
    // ---- what a window states, in its constructor ----------------------------------------------
    // The list and its grid (and the change-set writer when it names a table).
    RecordSetGrid *setList(const LedgerList &definition);
    // Key rows made before every read (the values of filterValues() are bound).
    void setKeyRows(const QString &provider, const QList<KeyRowCompleter::Pass> &passes);
    // The month lock of a journal ("GMJUNINOUT").
    void setLock(const QString &menuCode);
    // The rows are the window's: the user neither adds nor deletes them (refused silently).
    void setRowsMadeByWindow();
    // The user adds lines (new-line defaults) and deletes them after the question. A window
    // whose deletion is more than the change set (a line with its attachment) says how.
    void setUserLines(std::function<void(data::RecordSet &)> defaults,
                      const QString &deleteQuestion, const QString &deleteCaption,
                      std::function<void()> deleteSavedLine = {});
    // Subtotal rows of the list, kept current after each sent row by `reader`.
    SubtotalRows *setSubtotals(const QString &codeField, const QString &code,
                               const QString &refusal, const QStringList &matchFields,
                               const QStringList &copyFields,
                               std::function<bool(data::RecordSet &fresh)> reader);
    // A control of the filter bar, before "조 회".
    void addFilter(QWidget *control);
    void addFilterLabel(const QString &text);
    // "조 회" of a journal (its object name, its text).
    QPushButton *setSearchButton(const QString &objectName, const QString &text);
    // A read-only amount box of the totals bar (wide enough for the largest amount).
    QLineEdit *addTotal(const QString &objectName, const QString &caption);
    QLabel *addTotalLabel(const QString &objectName, const QString &caption);
    // A button of the output bar, before "작업종료"; `editableOnly` follows the editability.
    QPushButton *addButton(const QString &objectName, const QString &text,
                           std::function<void()> action, bool editableOnly = false);
    // The close button (by default "작업종료" as btnClose).
    void setCloseButton(const QString &objectName, const QString &text);
    // A widget between the filter bar and the grid (a panel of header figures).
    void addAboveGrid(QWidget *widget);
    // A widget below the grid (a second grid, a note), and beside it (an image pane).
    void addBelowGrid(QWidget *widget, int stretch = 0);
    void addBesideGrid(QWidget *widget);
    void addStatusLine(const QString &text);
    // Print and spreadsheet output of the list, with the stale-filter check where the window
    // remembers its filter (journals; a per-site ledger reads as the site changes).
    void setPrint(const QString &optionsCode, const QString &defaultTitle,
                  const QString &reportCode, std::function<QString()> title,
                  std::function<reports::ReportArguments()> arguments);
    void setExcel(std::function<QString()> baseName);
    // The aggregation panel of the window (made on first use).
    AggregationPanel *aggregationPanel();
    // Called once the window has stated everything: a site-bound user's site is applied (which
    // reads a per-site ledger at once).
    void start();

    // ---- what a window may add to the search
    // ----------------------------------------------------- After the list was read (a balance row,
    // a summary grid); the list's formats are applied.
    virtual void afterRead() {}
    // The totals bar, after every read and every sent row.
    virtual void showTotals() {}
    // Whether the search may run (a journal needs its site; the window may ask more).
    virtual bool canSearch();
    // The filter as one text, for the stale check (site, month and whatever the window adds).
    virtual QString filterText() const;
    // Values of the window's own filter controls (a team), bound like the site and month in
    // every command and key-row pass.
    virtual QVariantHash extraFilterValues() const { return {}; }

    // Reads the list only (the filter as it is).
    void readList();
    // Takes the current line out of the list as already written by the window (its own delete
    // of a line and its attachment): nothing is sent for it.
    void takeOutWrittenLine();

private:
    void buildFrame();
    void onPostedOrSent();
    bool isUserLine() const { return bool(m_newLineDefaults); }

    Scope m_scope;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_filterLayout = nullptr;
    QHBoxLayout *m_middle = nullptr;
    QVBoxLayout *m_below = nullptr;
    QHBoxLayout *m_totalsLayout = nullptr;
    QHBoxLayout *m_buttonsLayout = nullptr;
    LedgerList m_list;
    QString m_keyProvider;
    QList<KeyRowCompleter::Pass> m_keyPasses;
    std::function<void(data::RecordSet &)> m_newLineDefaults;
    QString m_deleteQuestion, m_deleteCaption;
    std::function<void()> m_deleteSavedLine;
    QString m_searchedSite, m_searchedYyyymm;
    bool m_started = false;
    bool m_lineWrittenByWindow = false;
};

// A grid column as the windows state them: field, title, width, read-only.
GridColumn LedgerColumn(const QString &field, const QString &title, int width,
                        bool readOnly = false);

} // namespace qx::modules
