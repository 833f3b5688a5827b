/*
 * Lists, for one day, the site staff of the company chosen in the settings, with how they left the
 * previous day and how they arrived that day. prepareSearch fixes the day and previous day,
 * derives the arrival and leaving limits from the calendar and the standard time tables, reads the
 * company, and switches to PM order. listCommand binds those values into kList, and afterRead puts
 * the dates into the two column titles. A small settings panel picks the company from the
 * customers and saves it before searching again. Print uses the values and rows of the last
 * search.
 */
#include "TfrmGmBeList.h"

#include "CommonProcs.h"
#include "FindCode.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "ReportRows.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qx::modules {

using data::Sql;

namespace {

// "PM순" is the order of every search; the other two only sort the rows read.
constexpr int kPmOrder = 2;

// The staff of the company set: management groups 1-6, 8 and 9, in use, of the main business
// unit, on a site whose PM is a user; with the leaving of the previous day and the arrival of
// the day judged on the twelve digits of their times.
const char *const kList =
    " select aa.*, beo.beowdouttime, "
    "        (case when to_char(beo.beowdouttime, 'YYYYMMDDHH24MI') is null then '' "
    "              when to_char(beo.beowdouttime, 'YYYYMMDDHH24MI') <= :leaving then '조퇴' "
    "              else '정상퇴근' end)::varchar(10) as predt, "
    "        bei.beiwdintime, "
    "        (case when to_char(bei.beiwdintime, 'YYYYMMDDHH24MI') is null then '' "
    "              when to_char(bei.beiwdintime, 'YYYYMMDDHH24MI') >= :arrival then '지각' "
    "              else '정상출근' end)::varchar(10) as nowdt "
    "   from ( select la.member_mid, la.lcomcode, la.ljuno, s.spm, p.puname, s.scode, s.sname, "
    "                 (la.lname||' '||oc.oname)::varchar(20) lname, oc.ocode, oc.oname, "
    "                 gmoc.ooption1 "
    "            from labor la, occtype oc, gmocctype gmoc, site s, puser p "
    "           where la.member_mid = :mid "
    "             and la.lccode = :company "
    "             and la.lcomcode = '00' "
    "             and coalesce(la.laboruse, '') <> '1' "
    "             and oc.member_mid = la.member_mid "
    "             and oc.ocode = la.locode "
    "             and gmoc.member_mid = oc.member_mid "
    "             and gmoc.ocode = oc.ocode "
    "             and gmoc.ooption1 in ('1', '2', '3', '4', '5', '6', '8', '9') "
    "             and s.member_mid = la.member_mid "
    "             and s.scode = la.lscode "
    "             and p.member_mid = s.member_mid "
    "             and p.puid = s.spm ) aa "
    "   left outer join beiworkday bei on bei.member_mid = aa.member_mid "
    "                                 and bei.beiwdcomcode = aa.lcomcode "
    "                                 and bei.beiwdjuno = aa.ljuno "
    "                                 and bei.beiwdnal = :day "
    "   left outer join beoworkday beo on beo.member_mid = aa.member_mid "
    "                                 and beo.beowdcomcode = aa.lcomcode "
    "                                 and beo.beowdjuno = aa.ljuno "
    "                                 and beo.beowdnal = :previous "
    "  order by spm, scode, sname, aa.ocode, aa.ljuno, aa.lname ";

// Reads the member's company code ncbigo1 with its customer name; the outer join keeps the code
// even when no customer matches, leaving the name empty.
const char *const kSetting = " select ncbigo1, cname "
                             "   from gmnmconfig f left outer join customer c "
                             "     on f.member_mid = c.member_mid and f.ncbigo1 = c.ccode "
                             "  where f.member_mid = :mid ";

// Pads a time part to two digits with zeros: 9 becomes "09".
QString twoDigits(const QVariant &value)
{
    return PadLeft(value.toString(), 2, QStringLiteral("0"));
}

// Turns yyyyMMdd into yyyy년MM월dd일 with no spaces, for the column titles.
QString titleDate(const QString &day)
{
    return day.left(4) + QStringLiteral("년") + day.mid(4, 2) + QStringLiteral("월") +
           day.mid(6, 2) + QStringLiteral("일");
}

GridColumn column(const char *field, const QString &title, int width)
{
    return GridColumn::of(QString::fromLatin1(field), title, width, true);
}

} // namespace

TfrmGmBeList::TfrmGmBeList(WorkContext &context, QWidget *parent)
    : ReportListWindow(context, QStringLiteral("TfrmGmBeList"), parent)
{
    setWindowTitle(kCaption);
    setDateFilter(QStringLiteral("작업일자"));
    setOrders({{QStringLiteral("현장코드순"), QStringLiteral("scode;sname;spm"),
                QStringLiteral(" order by scode, sname, spm, aa.ocode, aa.ljuno, aa.lname ")},
               {QStringLiteral("현장명칭순"), QStringLiteral("sname;scode;spm"),
                QStringLiteral(" order by sname, scode, spm, aa.ocode, aa.ljuno, aa.lname ")},
               {QStringLiteral("PM순"), QStringLiteral("spm;scode;sname"),
                QStringLiteral(" order by spm, scode, sname, aa.ocode, aa.ljuno, aa.lname ")}});

    btnSetting = new QPushButton(QStringLiteral("외주설정"), pnlTop);
    btnSetting->setObjectName(QStringLiteral("btnSetting"));
    pnlTop->layout()->addWidget(btnSetting);

    ReportListColumns rows;
    rows.recordSet = QStringLiteral("cdstGmBeList");
    rows.provider = QStringLiteral("dstpGmBeList");
    rows.grid = QStringLiteral("dgrdGmBeList");
    // Both judgement columns are centered, in the title and in the cells.
    GridColumn previous = column("predt", QStringLiteral("전일퇴근"), 170);
    previous.alignment = Qt::AlignCenter;
    previous.titleAlignment = Qt::AlignCenter;
    GridColumn today = column("nowdt", QStringLiteral("금일출근"), 170);
    today.alignment = Qt::AlignCenter;
    today.titleAlignment = Qt::AlignCenter;
    rows.columns = {column("spm", QStringLiteral("PM"), 80),
                    column("puname", QStringLiteral("PM명"), 100),
                    column("scode", QStringLiteral("현장코드"), 80),
                    column("sname", QStringLiteral("현장명"), 150),
                    column("lname", QStringLiteral("소장 및 공무"), 100),
                    previous,
                    today};
    rows.textColumns = {QStringLiteral("spm")};
    setList(rows, [this] { return listCommand(); });

    // "외 주": the company (a subcontractor customer) whose staff the list shows.
    pnlSetting = new QFrame(this);
    pnlSetting->setObjectName(QStringLiteral("pnlSetting"));
    pnlSetting->setFrameShape(QFrame::Panel);
    pnlSetting->setFrameShadow(QFrame::Raised);
    auto *setting = new QHBoxLayout(pnlSetting);
    auto *title = new QLabel(QStringLiteral("외주 설정"), pnlSetting);
    setting->addWidget(title);
    setting->addWidget(new QLabel(QStringLiteral("외 주"), pnlSetting));
    edtCompany = new QLineEdit(pnlSetting);
    edtCompany->setObjectName(QStringLiteral("edtCompany"));
    edtCompany->setReadOnly(true);
    edtCompany->setMaxLength(10);
    edtCompany->setFixedWidth(80);
    setCodeInput(edtCompany);
    sbCompany = new QToolButton(pnlSetting);
    sbCompany->setObjectName(QStringLiteral("sbCompany"));
    sbCompany->setText(QStringLiteral("..."));
    lblCompanyName = new QLabel(pnlSetting);
    lblCompanyName->setObjectName(QStringLiteral("lblCompanyName"));
    lblCompanyName->setMinimumWidth(150);
    lblCompanyName->setFrameShape(QFrame::Panel);
    lblCompanyName->setFrameShadow(QFrame::Sunken);
    btnSave = new QPushButton(QStringLiteral("설정"), pnlSetting);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("취소"), pnlSetting);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QWidget *w : {static_cast<QWidget *>(edtCompany), static_cast<QWidget *>(sbCompany),
                       static_cast<QWidget *>(lblCompanyName), static_cast<QWidget *>(btnSave),
                       static_cast<QWidget *>(btnCancel)})
        setting->addWidget(w);
    // The panel stays hidden until 외주설정 is pressed.
    pnlSetting->hide();
    // A user with the read-only right sees the setting but cannot change it.
    bindEditable(sbCompany);
    bindEditable(btnSave);

    connect(btnSetting, &QPushButton::clicked, this, [this] { guarded([this] { showSetting(); }); });
    connect(sbCompany, &QToolButton::clicked, this, [this] { guarded([this] { chooseCompany(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { guarded([this] { saveSetting(); }); });
    // Cancel only hides the panel; a company chosen but not saved is replaced by readSetting the
    // next time the panel opens.
    connect(btnCancel, &QPushButton::clicked, pnlSetting, &QWidget::hide);

    setPrint(
        QStringLiteral("47010"), QStringLiteral("관리출퇴근리스트"), reports::TfrmGMQ47010::code,
        [] { return QStringLiteral("관리출퇴근리스트"); },
        [this] { return reportContext().arguments(); });
    setExcel([this] { return excelBaseName(); });
    // The file asks for a search with the words of printing, and gets a column to write in.
    excel->setStaleCheck(stale, StaleFilterCheck::kPrintText);
    // The PM code column is written as text, and a 비고 column with no field is appended.
    excel->setFormatColumns([](QList<ExcelColumn> &columns) {
        for (ExcelColumn &c : columns)
            if (c.fieldName.compare(QStringLiteral("spm"), Qt::CaseInsensitive) == 0)
                c.asText = true;
        ExcelColumn remark;
        remark.title = QStringLiteral("비고");
        remark.width = 80;
        columns << remark;
    });
    start();
}

// ---- the day's standard times ------------------------------------------------------------------

int TfrmGmBeList::dayKind(const QString &day)
{
    // day is expected as yyyyMMdd.
    const QDate date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    // Qt numbers Monday 1 to Sunday 7, so % 7 + 1 gives Sunday 1, Monday 2, and so on up to
    // Saturday 7.
    const int weekday = date.dayOfWeek() % 7 + 1; // 1 Sunday ... 7 Saturday
    data::RecordSet calendar(QStringLiteral("cdsBeday"));
    calendar.setConnection(&connection());
    data::OpenRemote(connection(), calendar, QStringLiteral("dstpFind1"),
                     bound(Sql(" select * from beday where member_mid = :mid "
                               "   and bdyyyymm = :bdyyyymm "))
                         .bind(QStringLiteral("bdyyyymm"), day.left(6)));
    // Without a calendar row for the month the plain weekday is returned; Monday to Friday then
    // give 2 to 6, which timesTable treats like 0.
    if (!calendar.isActive() || calendar.recordCount() == 0)
        return weekday;
    // The month's row holds one column per day of the month; a day marked "1" counts as kind 1,
    // the same value a Sunday gives without a calendar. The field check covers a day whose column
    // is absent.
    const QString field = QStringLiteral("bdd") + QString::number(date.day());
    if (calendar.findField(field).isValid() &&
        calendar.fieldByName(field).asString().trimmed() == QStringLiteral("1"))
        return 1;
    // With a calendar row, an unmarked Saturday stays 7 and every other unmarked day, Sunday
    // included, becomes 0.
    return weekday == 7 ? 7 : 0;
}

// Kind 7 reads betime2, kind 1 reads betime3, and every other kind reads betime.
QString TfrmGmBeList::timesTable(int kind)
{
    if (kind == 7)
        return QStringLiteral("betime2");
    if (kind == 1)
        return QStringLiteral("betime3");
    return QStringLiteral("betime");
}

std::optional<QVariantHash> TfrmGmBeList::standardTimes(const QString &day)
{
    // The table's name is one of three fixed names, never a value from outside.
    data::RecordSet times(QStringLiteral("cdsBETime"));
    times.setConnection(&connection());
    data::OpenRemote(connection(), times, QStringLiteral("dstpFind2"),
                     bound(Sql(QStringLiteral(" select * from ") + timesTable(dayKind(day)) +
                               QStringLiteral(" where member_mid = :mid "))));
    if (!times.isActive() || times.recordCount() == 0)
        return std::nullopt;
    // The names are inhour1 and inmin1, then outhour1 to outhour15, outmin1 to outmin15 and
    // wrgong11 to wrgong25; a name missing from the table is left out of the hash.
    QStringList names{QStringLiteral("inhour1"), QStringLiteral("inmin1")};
    for (int i = 1; i <= 15; ++i)
        names << QStringLiteral("outhour%1").arg(i) << QStringLiteral("outmin%1").arg(i)
              << QStringLiteral("wrgong%1").arg(10 + i);
    QVariantHash values;
    // Only the first row of the table is used.
    const data::Record row = times.record(0);
    for (const QString &name : std::as_const(names))
        if (times.findField(name).isValid())
            values.insert(name, row.fieldByName(name).asString()); // credits are decimals
    return values;
}

QString TfrmGmBeList::arrivalLimit(const QString &day)
{
    const auto times = standardTimes(day);
    // With no standard times the limit is the day followed by "0000", so every arrival that day
    // compares greater or equal and is judged 지각.
    if (!times)
        return day + QStringLiteral("0000");
    // For day D with inhour1 9 and inmin1 0 the limit is D + "0900"; kList compares it as text
    // with the twelve digits of the arrival time.
    return day + twoDigits(times->value(QStringLiteral("inhour1"))) +
           twoDigits(times->value(QStringLiteral("inmin1")));
}

QString TfrmGmBeList::leavingLimit(const QString &previousDay)
{
    const auto times = standardTimes(previousDay);
    // With no standard times the limit is the bare eight-digit day. Every twelve-digit leaving
    // time on that day starts with it and is longer, so it compares greater and is never judged
    // 조퇴.
    if (!times)
        return previousDay;
    Decimal credit;
    // Slot credits are added in order until they reach 1, and that slot's leaving hour and minute
    // give the limit; a text that does not parse adds 0. Worked example: wrgong11 0.5 and wrgong12
    // 0.5 reach 1 at slot 2, so outhour2 and outmin2 are used.
    for (int i = 1; i <= 15; ++i) {
        const QString text = times->value(QStringLiteral("wrgong%1").arg(10 + i)).toString();
        credit += TryToFloat(text).value_or(Decimal());
        if (credit >= Decimal(1))
            return previousDay + twoDigits(times->value(QStringLiteral("outhour%1").arg(i))) +
                   twoDigits(times->value(QStringLiteral("outmin%1").arg(i)));
    }
    // If the credits never reach 1 the bare day is returned, with the same effect as having no
    // standard times.
    return previousDay;
}

// ---- the setting -------------------------------------------------------------------------------

QPair<QString, QString> TfrmGmBeList::readSetting()
{
    data::RecordSet sql(QStringLiteral("cdstSql"));
    sql.setConnection(&connection());
    data::OpenRemote(connection(), sql, QStringLiteral("dstpFind6"), bound(Sql(kSetting)));
    QPair<QString, QString> setting;
    // With no settings row both parts stay empty, and the edit and the label are cleared.
    if (sql.isActive() && sql.recordCount() > 0)
        setting = {sql.fieldByName(QStringLiteral("ncbigo1")).asString().trimmed(),
                   sql.fieldByName(QStringLiteral("cname")).asString()};
    // The panel's fields are filled here, so every search refreshes them too.
    edtCompany->setText(setting.first);
    lblCompanyName->setText(setting.second);
    return setting;
}

void TfrmGmBeList::showSetting()
{
    pnlSetting->show();
    pnlSetting->adjustSize();
    // The panel is placed 40 pixels right of the top panel's left edge and 4 pixels below its
    // bottom, above the other widgets.
    pnlSetting->move(pnlTop->x() + 40, pnlTop->geometry().bottom() + 4);
    pnlSetting->raise();
    // The stored setting is read again each time the panel opens, dropping any unsaved choice.
    readSetting();
}

bool TfrmGmBeList::chooseCompany()
{
    // Only customers with cchk '1' are offered, and the lookup starts from the name now shown.
    const auto row = CodeLookup(bound(Sql(" select cname, ccode from customer "
                                          "  where member_mid = :mid "
                                          "    and cchk = '1' ")))
                         .show(QStringLiteral("cname"), QStringLiteral("외주명"), 150)
                         .show(QStringLiteral("ccode"), QStringLiteral("코드"), 70)
                         .searchFor(lblCompanyName->text())
                         .choose();
    // A cancelled lookup leaves both fields as they were.
    if (row) {
        lblCompanyName->setText(row->value(QStringLiteral("cname")).toString());
        edtCompany->setText(row->value(QStringLiteral("ccode")).toString());
    }
    return row.has_value();
}

void TfrmGmBeList::saveSetting()
{
    // The member's settings row may not exist yet (a member whose labour settings were never
    // saved): then it is added with the company alone, rather than reporting a save that
    // changed nothing.
    const QString code = edtCompany->text().trimmed();
    Sql update(" update gmnmconfig set ncbigo1 = :code where member_mid = :mid ");
    // The code is saved as shown, so an empty edit stores an empty company.
    update.bind(QStringLiteral("code"), code);
    if (ExecRemote(connection(), bound(update), QStringLiteral("dstpFind6")) == 0) {
        Sql insert(" insert into gmnmconfig (member_mid, ncbigo1) values (:mid, :code) ");
        insert.bind(QStringLiteral("code"), code);
        ExecRemote(connection(), bound(insert), QStringLiteral("dstpFind6"));
    }
    // After the message the panel closes and the list is read again with the new company.
    MsgBox(kSaved, windowTitle(), mbOk);
    pnlSetting->hide();
    search();
}

// ---- the search --------------------------------------------------------------------------------

bool TfrmGmBeList::prepareSearch()
{
    m_day = dayText();
    // QDate rolls over month and year ends: the first of a month gives the last day of the month
    // before.
    m_previousDay = QDate::fromString(m_day, QStringLiteral("yyyyMMdd"))
                        .addDays(-1)
                        .toString(QStringLiteral("yyyyMMdd"));
    m_arrival = arrivalLimit(m_day);
    m_leaving = leavingLimit(m_previousDay);
    // readSetting also refreshes the panel's fields.
    m_company = readSetting().first;
    // Every search reads in PM order and says so.
    cbOrder->blockSignals(true);
    // kPmOrder is the index of "PM순", the third order given to setOrders, and kList always returns
    // rows in that order. Signals are blocked around the change, so setting the index does not run
    // the order box's handlers during the search.
    cbOrder->setCurrentIndex(kPmOrder);
    cbOrder->blockSignals(false);
    // Returning true lets the search go on.
    return true;
}

Sql TfrmGmBeList::listCommand() const
{
    // kList judges each person as text on twelve digits. A leaving at or before :leaving is 조퇴 and
    // a later one is 정상퇴근. An arrival at or after :arrival is 지각 and an earlier one is 정상출근. No
    // recorded time gives an empty text.
    Sql command = bound(Sql(kList));
    command.bind(QStringLiteral("leaving"), m_leaving);
    command.bind(QStringLiteral("arrival"), m_arrival);
    command.bind(QStringLiteral("company"), m_company);
    command.bind(QStringLiteral("day"), m_day);
    // :previous selects the beoworkday row of the leaving, and :day selects the beiworkday row of
    // the arrival.
    command.bind(QStringLiteral("previous"), m_previousDay);
    return command;
}

void TfrmGmBeList::afterRead()
{
    // The column titles take the dates of the search just read.
    setDateTitles();
}

void TfrmGmBeList::setDateTitles()
{
    // The titles are rebuilt from the grid's current columns and set back as a whole.
    QList<GridColumn> columns = grid->columns();
    for (GridColumn &c : columns) {
        if (c.fieldName == QStringLiteral("predt"))
            c.title = QStringLiteral("전일퇴근 (") + titleDate(m_previousDay) + u')';
        else if (c.fieldName == QStringLiteral("nowdt"))
            c.title = QStringLiteral("금일출근 (") + titleDate(m_day) + u')';
    }
    grid->setColumns(columns);
}

// ---- output ------------------------------------------------------------------------------------

QString TfrmGmBeList::excelBaseName() const
{
    // The day on screen: the name is made before a changed day is searched again, and after a
    // search the two are the same.
    const QString day = dayText();
    return day.left(4) + QStringLiteral("년 ") + day.mid(4, 2) + QStringLiteral("월 ") +
           day.mid(6, 2) + QStringLiteral("일") + QStringLiteral("_관리출퇴근리스트");
}

// The report uses the day and previous day of the last search, not the date now in the filter.
reports::GMQ47010Context TfrmGmBeList::reportContext() const
{
    reports::GMQ47010Context c;
    c.day = m_day;
    c.previousDay = m_previousDay;
    // The rows are taken from the list as it stands.
    c.rows = ReportRowsOf(*list);
    return c;
}

} // namespace qx::modules
