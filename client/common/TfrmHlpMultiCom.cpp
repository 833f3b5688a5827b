/*
 * A two-list dialog for choosing class and restaurant combinations. The left list is read once,
 * from gmetcdetail, for the site and the first day of the month. The right list shows the user's
 * rows in tm_gmetctemp marked with tm_txt4 '1'. Each move button changes tm_gmetctemp on the
 * server directly and then reads only the right list again. Building the dialog deletes the user's
 * earlier rows, so each opening starts with an empty right list. Closing the dialog undoes
 * nothing: the rows stay on the server for the caller and the report.
 */
#include "TfrmHlpMultiCom.h"

#include "CommonProcs.h"
#include "MultiLineGrid.h"
#include "Prompter.h"
#include "RecordSet.h"
#include "RecordSetModel.h"
#include "Remote.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qx {

namespace {

// The left-list read and the opening delete go through kProviderFrom. The right-list read uses
// kProviderTo. Every change made by a move button goes through kProviderExec.
const QString kProviderFrom = QStringLiteral("dstpFind5");
const QString kProviderTo = QStringLiteral("dstpFind4");
const QString kProviderExec = QStringLiteral("dstpFind3");

// Every management class ("Z...") is printed as one, "Z001" named "관리"; both lists show it so.
const char *const kClassCode = "case when %1 like 'Z%' then 'Z001'::varchar(4) else %1 end";
// %1 is the class column. %2 is the name shown when the class is not a management class.
const char *const kClassName = "case when %1 like 'Z%' then '관리'::varchar(40) else %2 end";

QString classCode(const QString &column)
{
    // arg fills every %1 with the column. For "d.edccode" this gives "case when d.edccode like
    // 'Z%' then 'Z001'::varchar(4) else d.edccode end".
    return QString::fromUtf8(kClassCode).arg(column);
}
QString className(const QString &column, const QString &name)
{
    // Both columns are filled in a single arg call, so the text of the name column is not scanned
    // again for markers.
    return QString::fromUtf8(kClassName).arg(column, name);
}

// The same combination is never inserted twice: a row the user already chose stays as it is.
const char *const kNotChosenYet =
    "   and not exists (select 1 from tm_gmetctemp t\n"
    "                    where t.tm_mid = d.member_mid and t.tm_uid = :uid\n"
    "                      and t.tm_key = d.edscode and t.tm_txt1 = d.edrest\n"
    "                      and t.tm_txt2 = d.edccode and t.tm_txt3 = d.eddate)\n";

} // namespace

// m_workDate keeps the first six characters and adds "01", so a "yyyymmdd" argument also becomes
// the first day of its month.
TfrmHlpMultiCom::TfrmHlpMultiCom(data::Connection &connection, const QString &memberId,
                                 const QString &userId, const QString &siteCode,
                                 const QString &yyyymm, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_memberId(memberId), m_userId(userId),
      m_siteCode(siteCode), m_workDate(yyyymm.left(6) + QStringLiteral("01"))
{
    setObjectName(QStringLiteral("frmHlpMultiCom"));
    setWindowTitle(QStringLiteral("일괄 옵션 적용"));
    resize(760, 460);

    // The record sets belong to the dialog. The right grid's date column is tm_txt3 because readTo
    // returns the date under that name.
    cdstFrom = new data::RecordSet(QStringLiteral("cdstFrom"), this);
    cdstTo = new data::RecordSet(QStringLiteral("cdstTo"), this);
    dgrdFrom = makeGrid(cdstFrom, QStringLiteral("eddate"));
    dgrdFrom->setObjectName(QStringLiteral("dgrdFrom"));
    dgrdTo = makeGrid(cdstTo, QStringLiteral("tm_txt3"));
    dgrdTo->setObjectName(QStringLiteral("dgrdTo"));

    edtSearchFrom = new QLineEdit(this);
    edtSearchFrom->setObjectName(QStringLiteral("edtSearchFrom"));
    edtSearchTo = new QLineEdit(this);
    edtSearchTo->setObjectName(QStringLiteral("edtSearchTo"));

    // No button becomes the default, so Enter in the left search box reaches eventFilter and is
    // not taken by a button.
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnRight = button(QStringLiteral(">"), "btnRight");
    btnAllRight = button(QStringLiteral(">>"), "btnAllRight");
    btnLeft = button(QStringLiteral("<"), "btnLeft");
    btnAllLeft = button(QStringLiteral("<<"), "btnAllLeft");
    btnSelect = button(QStringLiteral("선택"), "btnSelect");
    btnCancel = button(QStringLiteral("취소"), "btnCancel");
    btnClose = button(QStringLiteral("작업종료"), "btnClose");

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("미선택 직종/식당"), this));
    left->addWidget(edtSearchFrom);
    left->addWidget(dgrdFrom, 1);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton *b : {btnRight, btnAllRight, btnLeft, btnAllLeft})
        middle->addWidget(b);
    middle->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("선택 직종/식당"), this));
    right->addWidget(edtSearchTo);
    right->addWidget(dgrdTo, 1);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnSelect, btnCancel, btnClose})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    ClearImeNames(this);

    connect(btnRight, &QPushButton::clicked, this, &TfrmHlpMultiCom::moveRight);
    connect(btnAllRight, &QPushButton::clicked, this, &TfrmHlpMultiCom::moveAllRight);
    connect(btnLeft, &QPushButton::clicked, this, &TfrmHlpMultiCom::moveLeft);
    connect(btnAllLeft, &QPushButton::clicked, this, &TfrmHlpMultiCom::moveAllLeft);
    // A double-click moves the selection, or the current row's date, the same way as ">".
    connect(dgrdFrom, &QAbstractItemView::doubleClicked, this, &TfrmHlpMultiCom::moveRight);
    // The caller reads the chosen rows from the server whichever way the picker is left.
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtSearchFrom, &QLineEdit::textEdited, this, &TfrmHlpMultiCom::searchFrom);
    connect(edtSearchTo, &QLineEdit::textEdited, this, &TfrmHlpMultiCom::searchTo);
    // Only the left search box is filtered: pressing Enter there runs moveRight.
    edtSearchFrom->installEventFilter(this);

    // This delete runs before both reads, so readTo finds no rows left from an earlier opening.
    data::ExecRemote(m_connection,
                     data::Sql("delete from tm_gmetctemp where tm_mid = :mid and tm_uid = :uid")
                         .bind("mid", m_memberId)
                         .bind("uid", m_userId),
                     kProviderFrom);
    // The left list is read only here; moves change only tm_gmetctemp, which it does not read.
    readFrom();
    readTo();
}

// Builds a read-only grid with whole-row, multi-row selection over the record set, with the three
// visible columns declared first.
TMultiLineGrid *TfrmHlpMultiCom::makeGrid(data::RecordSet *recordSet, const QString &dateField)
{
    // The three columns both lists show, declared before the read so that every read keeps
    // them; the codes travel along unseen.
    auto declare = [recordSet](const QString &name, const QString &title, int width) {
        data::FieldDef def;
        def.name = name;
        def.displayLabel = title;
        def.displayWidth = width;
        // A width of 0 or less declares a field that is read but not shown.
        def.visible = width > 0;
        recordSet->addField(def);
    };
    declare(QStringLiteral("cname"), QStringLiteral("구분"), 110);
    declare(QStringLiteral("rname"), QStringLiteral("식당"), 130);
    declare(dateField, QStringLiteral("작업년월"), 70);

    auto *grid = new TMultiLineGrid(this);
    auto *model = new data::RecordSetModel(recordSet, grid);
    model->setReadOnly(true);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    // The grid is rebuilt after each read: widths come from the declared fields.
    connect(model, &QAbstractItemModel::modelReset, grid, [grid, model, recordSet] {
        for (int c = 0; c < model->columnCount(); ++c) {
            // A column not backed by a field gives -1 and is skipped.
            const int f = model->fieldIndexOfColumn(c);
            if (f >= 0 && recordSet->fieldDef(f).displayWidth > 0)
                grid->horizontalHeader()->resizeSection(c, recordSet->fieldDef(f).displayWidth);
        }
    });
    return grid;
}

void TfrmHlpMultiCom::readFrom()
{
    // Grouping gives one row per restaurant, class and date. Because the grouping uses the
    // classCode expression, all management classes of a restaurant merge into one "Z001" row.
    // "order by 4, 5" sorts by that class code, then by restaurant.
    const QString text =
        QStringLiteral("select %1 as cname, r.cname as rname, d.eddate,\n"
                       "       %2 as edccode, d.edrest\n"
                       "  from gmetcdetail d\n"
                       "  left outer join customer r on r.member_mid = d.member_mid"
                       " and r.ccode = d.edrest\n"
                       "  left outer join customer c on c.member_mid = d.member_mid"
                       " and c.ccode = d.edccode\n"
                       " where d.member_mid = :mid and d.eddate = :date and d.edscode = :site\n"
                       " group by d.edrest, r.cname, d.eddate, %2, %1\n"
                       " order by 4, 5")
            .arg(className(QStringLiteral("d.edccode"), QStringLiteral("c.cname")),
                 classCode(QStringLiteral("d.edccode")));
    // The left list covers only m_workDate, so every row's eddate equals it.
    data::OpenRemote(
        m_connection, *cdstFrom, kProviderFrom,
        data::Sql(text).bind("mid", m_memberId).bind("date", m_workDate).bind("site", m_siteCode));
}

// Only rows marked '1' in tm_txt4 are listed. The outer grouping collapses a restaurant's
// management-class rows for one date into one "Z001" row, even when tm_txt2 holds several Z codes.
void TfrmHlpMultiCom::readTo()
{
    const QString text =
        QStringLiteral("select x.cname, x.rname, x.tm_txt3, x.tm_txt2, x.tm_txt1\n"
                       "  from (select tm.tm_txt1, r.cname as rname, tm.tm_txt3,\n"
                       "               %1 as tm_txt2, %2 as cname\n"
                       "          from tm_gmetctemp tm\n"
                       "          left outer join customer r on r.member_mid = tm.tm_mid"
                       " and r.ccode = tm.tm_txt1\n"
                       "          left outer join customer c on c.member_mid = tm.tm_mid"
                       " and c.ccode = tm.tm_txt2\n"
                       "         where tm.tm_mid = :mid and tm.tm_uid = :uid"
                       " and tm.tm_txt4 = '1') x\n"
                       " group by x.tm_txt1, x.rname, x.tm_txt3, x.tm_txt2, x.cname\n"
                       " order by x.tm_txt2, x.tm_txt1, x.tm_txt3")
            .arg(classCode(QStringLiteral("tm.tm_txt2")),
                 className(QStringLiteral("tm.tm_txt2"), QStringLiteral("c.cname")));
    // The rows are sorted by class, restaurant and date.
    data::OpenRemote(m_connection, *cdstTo, kProviderTo,
                     data::Sql(text).bind("mid", m_memberId).bind("uid", m_userId));
}

// Returns the selected rows in ascending order. A current row that is not selected is not
// included, so the list can be empty.
QList<int> TfrmHlpMultiCom::selectedRows(TMultiLineGrid *grid) const
{
    QList<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Inserts one row per distinct restaurant, class and date of the site on that date, storing each
// detail's own class code. kNotChosenYet skips combinations the user already has. tm_key holds the
// site, tm_txt1 the restaurant, tm_txt2 the class and tm_txt3 the date; tm_txt4 '1' is the mark
// readTo requires.
void TfrmHlpMultiCom::insertAllOfDate(const QString &date)
{
    data::ExecRemote(
        m_connection,
        data::Sql(
            QStringLiteral("insert into tm_gmetctemp ( tm_mid, tm_uid, tm_key, tm_txt1,"
                           " tm_txt2, tm_txt3, tm_txt4)\n"
                           "select d.member_mid, :uid::varchar, d.edscode, d.edrest, d.edccode,"
                           " d.eddate, '1'\n"
                           "  from gmetcdetail d\n"
                           " where d.member_mid = :mid and d.eddate = :date"
                           " and d.edscode = :site\n") +
            QString::fromUtf8(kNotChosenYet) +
            QStringLiteral(" group by d.member_mid, d.edscode, d.edrest, d.edccode,"
                           " d.eddate"))
            .bind("mid", m_memberId)
            .bind("uid", m_userId)
            .bind("date", date)
            .bind("site", m_siteCode),
        kProviderExec);
}

void TfrmHlpMultiCom::moveRight()
{
    // Does nothing before the left list has been read or when it has no rows.
    if (!cdstFrom->isActive() || cdstFrom->isEmpty())
        return;
    const QList<int> rows = selectedRows(dgrdFrom);
    if (rows.isEmpty()) {
        // With no valid current index, row() is -1, so max gives row 0. Because the left list
        // holds only m_workDate, this moves the same combinations as ">>".
        const int current = std::max(0, dgrdFrom->currentIndex().row());
        insertAllOfDate(cdstFrom->record(current).value(QStringLiteral("eddate")).toString());
    } else {
        // One guarded insert per selected row, all sent in a single call. Each row stores the
        // class code the list shows, so a management row stores "Z001". The not-exists guard makes
        // pressing ">" twice harmless.
        QList<data::Sql> inserts;
        for (int row : rows) {
            const data::Record r = cdstFrom->record(row);
            inserts.append(
                data::Sql("insert into tm_gmetctemp ( tm_mid, tm_uid, tm_key, tm_txt1, tm_txt2,"
                          " tm_txt3, tm_txt4)\n"
                          "select :mid::varchar, :uid::varchar, :site::varchar, :rest::varchar,"
                          " :class::varchar, :date::varchar, '1'\n"
                          " where not exists (select 1 from tm_gmetctemp t\n"
                          "                    where t.tm_mid = :mid and t.tm_uid = :uid\n"
                          "                      and t.tm_key = :site and t.tm_txt1 = :rest\n"
                          "                      and t.tm_txt2 = :class and t.tm_txt3 = :date)")
                    .bind("mid", m_memberId)
                    .bind("uid", m_userId)
                    .bind("site", m_siteCode)
                    .bind("rest", r.value(QStringLiteral("edrest")).toString())
                    .bind("class", r.value(QStringLiteral("edccode")).toString())
                    .bind("date", r.value(QStringLiteral("eddate")).toString()));
        }
        data::ExecRemote(m_connection, inserts, kProviderExec);
    }
    // Only the right list is read again; the left list keeps its rows and selection.
    readTo();
}

void TfrmHlpMultiCom::moveAllRight()
{
    if (!cdstFrom->isActive() || cdstFrom->isEmpty())
        return;
    // No current row is needed: every combination of the month's date is inserted.
    insertAllOfDate(m_workDate);
    readTo();
}

void TfrmHlpMultiCom::moveLeft()
{
    // Without a selection in the right list nothing is deleted.
    const QList<int> rows = selectedRows(dgrdTo);
    if (rows.isEmpty() || !cdstTo->isActive())
        return;
    QList<data::Sql> deletes;
    for (int row : rows) {
        const data::Record r = cdstTo->record(row);
        // The row shown as "Z001" stands for every management class of that restaurant and date.
        deletes.append(data::Sql(QStringLiteral("delete from tm_gmetctemp\n"
                                                " where tm_mid = :mid and tm_uid = :uid"
                                                " and tm_key = :site\n"
                                                "   and tm_txt1 = :rest and %1 = :class"
                                                " and tm_txt3 = :date")
                                     .arg(classCode(QStringLiteral("tm_txt2"))))
                           .bind("mid", m_memberId)
                           .bind("uid", m_userId)
                           .bind("site", m_siteCode)
                           .bind("rest", r.value(QStringLiteral("tm_txt1")).toString())
                           .bind("class", r.value(QStringLiteral("tm_txt2")).toString())
                           .bind("date", r.value(QStringLiteral("tm_txt3")).toString()));
    }
    // All deletes go in one call. The class is compared through classCode, so deleting a "Z001"
    // row removes every Z class of that restaurant and date.
    data::ExecRemote(m_connection, deletes, kProviderExec);
    readTo();
}

void TfrmHlpMultiCom::moveAllLeft()
{
    // This clears every row of the member and user, whatever their tm_txt4, the same delete the
    // constructor runs.
    data::ExecRemote(m_connection,
                     data::Sql("delete from tm_gmetctemp where tm_mid = :mid and tm_uid = :uid")
                         .bind("mid", m_memberId)
                         .bind("uid", m_userId),
                     kProviderExec);
    readTo();
}

// Selects the first row, in the list's order, whose class or restaurant name contains the text,
// ignoring case. Empty text, or no match, leaves the current row and selection as they are.
void TfrmHlpMultiCom::search(TMultiLineGrid *grid, data::RecordSet *recordSet, const QString &text)
{
    if (!recordSet->isActive() || text.isEmpty())
        return;
    for (int row = 0; row < recordSet->recordCount(); ++row) {
        const data::Record r = recordSet->record(row);
        if (r.value(QStringLiteral("cname")).toString().contains(text, Qt::CaseInsensitive) ||
            r.value(QStringLiteral("rname")).toString().contains(text, Qt::CaseInsensitive)) {
            // ClearAndSelect with Rows replaces any earlier selection with the whole found row, so
            // a following ">" moves just that row.
            const QModelIndex index = grid->model()->index(row, 0);
            grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
            grid->scrollTo(index);
            return;
        }
    }
}

// Runs on every user edit of the left search box.
void TfrmHlpMultiCom::searchFrom(const QString &text)
{
    search(dgrdFrom, cdstFrom, text);
}

// Runs on every user edit of the right search box.
void TfrmHlpMultiCom::searchTo(const QString &text)
{
    search(dgrdTo, cdstTo, text);
}

// Enter in the left search box runs ">" and is consumed, so the dialog never sees it.
bool TfrmHlpMultiCom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSearchFrom && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            moveRight();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog lives on the stack for the modal run. How it was left is not returned, because the
// choice is read from tm_gmetctemp.
void ShowHlpMultiCom(data::Connection &connection, const QString &memberId, const QString &userId,
                     const QString &siteCode, const QString &yyyymm, QWidget *parent)
{
    TfrmHlpMultiCom dialog(connection, memberId, userId, siteCode, yyyymm, parent);
    Prompter::instance().runDialog(dialog);
}

} // namespace qx
