#pragma once

// The frame of the read-only aggregate lists: one row per site (or supplier) with the figures
// head office approves or compares, printed as a report and written to a spreadsheet from the
// same rows (현장별 실행대비 / 노무비 지급 / 전도금 지급 리스트, 관리출퇴근, 부분책임 집계표 ...).
// A window states its query, columns, totals, report and file name; the frame gives:
//  - the filter bar: "작업년월" (year and month spinners), optionally "구분" "전체"/"PM"/"팀"
//    with the PM box (code, name, lookup) and the 팀 box (code, name, lookup, "X"), the order
//    "순서" and "조회";
//  - the search: the PM or team that "구분" asks for must be chosen (" PM 을 선택하세요.",
//    " 팀을 선택하세요."), the query is read with the filter's values bound (:mid, :yyyymm,
//    :month "yyyymm01", :pm, :team), and the filter is remembered;
//  - the site conditions the lists share (siteConditions): sites in progress, printed on
//    approval lists, of the PM or team chosen, in the order chosen;
//  - the read-only grid with its multi-line titles and the "합계" boxes under it;
//  - "출력" (print panel, the report over the rows on screen) and "엑셀저장" (the grid's rows),
//    each after the stale-filter check, and "작업종료";
//  - changing the order after a search re-sorts the rows on the client.
//
// How a window uses it:
//
//     TfrmGmJunGian::TfrmGmJunGian(WorkContext &context, QWidget *parent)
//         : ReportListWindow(context, "TfrmGmJunGian", parent)
//     {
//         setWindowTitle("현장별 전도금 지급 리스트");
//         setPmTeamFilter();
//         setOrders({{"PM순", "spm", "spm"}, ...});
//         ReportListColumns list; ... columns, formats, text columns of the file ...
//         setList(list, [this] { return bound(Sql("select ... from (...) d, site s" +
//                                                 siteConditions("d.dkmid", "d.dkscode"))); });
//         addTotal("subkumk1", "kumk1");
//         setPrint("46010", "전도금 기안지", "GMQ46010", title, arguments);
//         setExcel(baseName);
//         start();
//     }

#include "OutputActions.h"
#include "Sql.h"
#include "WorkWindow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qx {
class PrintPanel;
class RecordSetGrid;
struct GridColumn;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class PeriodSelector;

// One choice of "순서": its text, the client's sort keys ("scode;sname") and the server's order
// (" order by scode, sname ").
struct ListOrder
{
    QString text;
    QString sortFields;
    QString orderBy;
};

// The list of a window, as it states it.
struct ReportListColumns
{
    QString recordSet; // "cdstJunGian"
    QString provider;  // "dstpFind6"
    QString grid;      // "dgrdJunGian"
    QList<GridColumn> columns;
    int titleHeight = 0;             // where titles wrap onto a second line
    QHash<QString, QString> formats; // display formats by field
    QStringList textColumns;         // fields the spreadsheet writes as text (site codes)
};

class ReportListWindow : public WorkWindow
{
    Q_OBJECT

public:
    enum class Kind
    {
        All, // "전체"
        Pm,  // "PM"
        Team // "팀"
    };

    static inline const QString kChoosePm = QStringLiteral(" PM 을 선택하세요.");
    static inline const QString kChooseTeam = QStringLiteral(" 팀을 선택하세요.");

    ReportListWindow(WorkContext &context, const QString &windowClass, QWidget *parent = nullptr);
    ~ReportListWindow() override;

    // ---- the parts ------------------------------------------------------------------------------
    QFrame *pnlTop = nullptr;
    QLabel *lblPeriod = nullptr; // "작업년월"
    PeriodSelector *period = nullptr;
    // The day of the lists that show one day instead of a month (setDateFilter).
    QDateEdit *edtDate = nullptr;
    QRadioButton *rbAll = nullptr, *rbPm = nullptr, *rbTeam = nullptr;
    QWidget *pnlPm = nullptr, *pnlTeam = nullptr;
    QLineEdit *edtPm = nullptr, *edtTeam = nullptr;
    QLabel *lblPmName = nullptr, *lblTeamName = nullptr;
    QToolButton *sbPm = nullptr, *sbTeam = nullptr, *sbTeamClear = nullptr;
    QComboBox *cbOrder = nullptr;
    // The search box beside "순서" (setSearchBox): typing moves to the nearest row.
    QLineEdit *edtSearch = nullptr;
    QPushButton *btnExe = nullptr;
    RecordSetGrid *grid = nullptr;
    data::RecordSet *list = nullptr;
    QFrame *pnlTotal = nullptr;
    QFrame *pnlButtons = nullptr;
    QPushButton *btnPrint = nullptr, *btnExcel = nullptr, *btnClose = nullptr;
    PrintPanel *pnlPrint = nullptr;
    PrintAction *print = nullptr;
    ExcelAction *excel = nullptr;
    StaleFilterCheck *stale = nullptr;

    // ---- the filter -----------------------------------------------------------------------------
    Kind kind() const;
    void setKind(Kind kind);
    QString pmCode() const;
    QString pmName() const;
    // For titles and file names: the month on screen as "yyyy년 mm" (a file's name is made
    // before the output searches a changed month again; after a search the two are the same),
    // and "(PM name)" when the list is by PM.
    QString periodText() const;
    QString pmSuffix() const;
    QString teamCode() const;
    void setPm(const QString &code, const QString &name);
    void setTeam(const QString &code, const QString &name);
    // The PM and team lookups; true when one was chosen.
    bool choosePm();
    bool chooseTeam();
    // The year and month searched ("yyyymm"), and the PM name searched with (for titles).
    QString searchedYyyymm() const { return m_searchedYyyymm; }
    int searchedYear() const { return m_searchedYyyymm.left(4).toInt(); }
    int searchedMonth() const { return m_searchedYyyymm.mid(4, 2).toInt(); }

    // The day on screen, "yyyyMMdd" (empty without a date filter).
    QString dayText() const;

    // mid, yyyymm, month ("yyyymm01"), pm and team as on screen, and day with a date filter.
    QVariantHash filterValues() const;
    data::Sql bound(data::Sql command) const;
    // What every list adds after its per-site sums "... ) d, site s": sitenote joined, the
    // member, the site of the sums (member and site columns of the sums), sites in progress and
    // printed on approval lists, the PM and team chosen, and the order chosen.
    QString siteConditions(const QString &memberColumn, const QString &siteColumn) const;

    // ---- actions --------------------------------------------------------------------------------
    // "조회". False when the filter is not complete (the user was told).
    bool search();
    // The nearest row to `text` on the order chosen (setSearchBox).
    void findNearest(const QString &text);
    void printList();
    void excelList();
    void setOrder(int index);

protected:
    // ---- what a window states
    // ---------------------------------------------------------------------
    void setPmTeamFilter();
    // A date box captioned `caption` in place of "작업년월", initialised from the session's
    // today; the stale-filter check then follows the day.
    void setDateFilter(const QString &caption);
    void setOrders(const QList<ListOrder> &orders);
    // A box after "순서": typing moves to the first row whose first sort field of the order
    // chosen begins with the text (or, failing that, the first that sorts after it); changing
    // the order clears the box and puts the focus in it. After setOrders.
    void setSearchBox();
    void setList(const ReportListColumns &definition, std::function<data::Sql()> command);
    // A "합계" box under the grid: the sum of a field of the rows, in the field's format.
    QLineEdit *addTotal(const QString &objectName, const QString &field);
    QLabel *addTotalCaption(const QString &caption);
    void setPrint(const QString &optionsCode, const QString &defaultTitle,
                  const QString &reportCode, std::function<QString()> title,
                  std::function<reports::ReportArguments()> arguments);
    void setExcel(std::function<QString()> baseName);
    // Cells of these fields accept edits (statements whose rows carry a few figures typed
    // there); every other cell stays read-only, rows are neither added nor deleted, and a
    // posted row is written by `write`, which tells the user and throws data::Abort to keep
    // the row in edit when the write is refused. The grid follows the window's editability
    // (a read-only right reads only); Enter moves on with the next cell's editor open, Esc
    // gives the stored row back, and closing writes a pending edit. A row the window's row
    // painter marks read-only (a total row) refuses editing.
    void setEditableColumns(const QStringList &fields,
                            std::function<void(data::RecordSet &row)> write);
    void start();

    // Before the rows are read (after the filter's own checks): false stops the search (the
    // window has told the user why).
    virtual bool prepareSearch() { return true; }
    // After the rows were read (titles that follow the period, extra boxes).
    virtual void afterRead() {}

private:
    void buildFrame();
    void showKind();
    void showTotals();
    void alignTotals();
    QString filterText() const;

    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_filterLayout = nullptr;
    QHBoxLayout *m_totalsLayout = nullptr;
    QList<ListOrder> m_orders;
    ReportListColumns m_list;
    std::function<data::Sql()> m_command;
    QList<QPair<QLineEdit *, QString>> m_totals;
    QLabel *m_totalCaption = nullptr;
    QString m_searchedYyyymm;
};

} // namespace qx::modules
