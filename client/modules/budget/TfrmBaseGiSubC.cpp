/*
 * Edits a site's three-level work-type breakdown in linked grids. levelDefinition gives the base
 * window each level's table, keys, columns, editors, read query and new-row defaults; the other
 * methods are that window's per-level hooks. Level 1 and level 3 rows share gmsubconstup and are
 * told apart by gsugubn '1' or '3', while level 2 lives in gmsubconst. Changing a level-2 row's
 * team is written by transferTeam as one remote batch that also moves execution lines, contracts
 * and billing to the new team. deleteRule either refuses a delete or cascades it, depending on
 * dependent rows and closed billing months.
 */
#include "TfrmBaseGiSubC.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"
#include "Remote.h"
#include "ChangeSetWriter.h"
#include "SiteSelector.h"

#include <QTimer>
#include "Sql.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Shows the text with only an OK button and the application's display name as caption, for notices
// that need no answer.
void plainMessage(const QString &text)
{
    MsgBox(text, QApplication::applicationDisplayName(), mbOk);
}

// Is true while the set holds an unposted edit or insert; resetTeam uses it to call edit() only
// when the row is not already being changed.
bool isEditing(const RecordSet &set)
{
    return set.state() == RecordSet::State::Edit || set.state() == RecordSet::State::Insert;
}

// Teams are the member's customers whose cchk is '1', listed in code order for the level-2 team
// lookup; bound() is applied to it before it runs.
const QString kTeamLookup =
    QStringLiteral("select * from customer where member_mid = :mid and cchk = '1' order by ccode");

} // namespace

TfrmBaseGiSubC::TfrmBaseGiSubC(WorkContext &context, QWidget *parent)
    : LinkedGridsWindow(context, QStringLiteral("TfrmBaseGiSubC"), parent)
{
    setWindowTitle(QStringLiteral("실행입력"));
    resize(1100, 560);

    // These are two scratch sets on the window's connection: cdstSql serves hasRows and
    // billingMonthClosed, and cdstSql2 serves the team-transfer queries. Each use closes the set,
    // sets its text, opens it and closes it again.
    cdstSql = new RecordSet(QStringLiteral("cdstSql"), this);
    cdstSql->setConnection(&connection());
    cdstSql->setProviderName(QStringLiteral("dstpGmGisubCFind1"));
    cdstSql2 = new RecordSet(QStringLiteral("cdstSql2"), this);
    cdstSql2->setConnection(&connection());
    cdstSql2->setProviderName(QStringLiteral("dstpGmGisubCFind2"));

    addFilterLabel(QStringLiteral("검    색"));
    cbSearch = new QComboBox;
    cbSearch->setObjectName(QStringLiteral("cbSearch"));
    cbSearch->addItems({QStringLiteral("코드"), QStringLiteral("명칭")});
    addFilter(cbSearch);
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    addFilter(edtSearch);

    // Each level is built from its definition, then its record set and grid are fetched back by
    // number, so the rest of the class can use the named members.
    for (int n = 1; n <= 3; ++n)
        addLevel(levelDefinition(n));
    cdstGmSub1 = levelSet(1);
    cdstGmSub2 = levelSet(2);
    cdstGmSub3 = levelSet(3);
    dgrdsub1 = levelGrid(1);
    dgrdsub2 = levelGrid(2);
    dgrdsub3 = levelGrid(3);
    // Texts that depend on the level are given as functions of it; for example, level 2 yields
    // "2단계_공종코드를 입력해 주세요" through levelCaption.
    setMessages(
        {kCodeFormat, [](int level) { return levelCaption(level, QStringLiteral(" 입력오류")); },
         kCodeChange, kInputError,
         [](int level) { return levelCaption(level, QStringLiteral("_공종코드를 입력해 주세요")); },
         [](int level) { return levelCaption(level, QStringLiteral("_공종명을 입력해 주세요.")); },
         kInputError});

    // Level 2 shows its parent and the team base month; level 3 its two parents.
    lblSub2Parent = new QLabel;
    lblSub2Parent->setObjectName(QStringLiteral("lblSub2Parent"));
    addAboveGrid(2, lblSub2Parent);
    auto *month = new QHBoxLayout;
    month->addWidget(new QLabel(QStringLiteral("팀 작업기준월")));
    spedYYf = new QSpinBox;
    spedYYf->setObjectName(QStringLiteral("spedYYf"));
    // The two spin boxes make up teamBaseMonth; their ranges keep the year to four digits and the
    // month to 1–12, so the yyyymm text is always six characters.
    spedYYf->setRange(1990, 2999);
    month->addWidget(spedYYf);
    month->addWidget(new QLabel(QStringLiteral("년")));
    spedMMf = new QSpinBox;
    spedMMf->setObjectName(QStringLiteral("spedMMf"));
    spedMMf->setRange(1, 12);
    month->addWidget(spedMMf);
    month->addWidget(new QLabel(QStringLiteral("월")));
    month->addStretch();
    addAboveGrid(2, month);
    dgrdsub2->setToolTip(kTeamHint);
    lblSub3Parent = new QLabel;
    lblSub3Parent->setObjectName(QStringLiteral("lblSub3Parent"));
    lblSub3Parent->setWordWrap(true);
    addAboveGrid(3, lblSub3Parent);

    // A double-click opens the lookups rather than the cell editor.
    for (int n = 1; n <= 3; ++n) {
        RecordSetGrid *grid = levelGrid(n);
        // Dropping DoubleClicked from the edit triggers leaves the double-click to
        // gridDoubleClick; the lambda captures n, so each grid reports its own level.
        grid->setEditTriggers(grid->editTriggers() & ~QAbstractItemView::DoubleClicked);
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, n] { guarded([this, n] { gridDoubleClick(n); }); });
    }

    // The team reset of the level-2 grid's menu writes, so it follows the window's right.
    mnuSub2 = new QMenu(dgrdsub2);
    mitmTeamReset = mnuSub2->addAction(QStringLiteral("팀 초기화"));
    mitmTeamReset->setObjectName(QStringLiteral("mitmTeamReset"));
    connect(mitmTeamReset, &QAction::triggered, this, [this] { guarded([this] { resetTeam(); }); });
    dgrdsub2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dgrdsub2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuSub2->popup(dgrdsub2->viewport()->mapToGlobal(pos)); });
    bindEditable(mitmTeamReset);

    // Choosing code or name order re-sorts level 1 and clears and focuses the search box (chosen =
    // true); every edit of the text searches again.
    connect(cbSearch, &QComboBox::currentIndexChanged, this,
            [this](int index) { guarded([this, index] { orderLevel1(index, true); }); });
    connect(edtSearch, &QLineEdit::textEdited, this,
            [this](const QString &text) { guarded([this, text] { searchLevel1(text); }); });

    // The team base month starts at the server's month.
    guarded([this] {
        // The server date is read as yyyymmdd text: characters 0–3 give the year and characters
        // 4–5 the month.
        const QString today = data::ServerToday(connection());
        spedYYf->setValue(today.left(4).toInt());
        spedMMf->setValue(today.mid(4, 2).toInt());
    });
    start();
}

// Builds one level's description. The column helper appends to l.columns in call order, so the
// order of the calls below is the column order on screen.
LinkedLevel TfrmBaseGiSubC::levelDefinition(int number)
{
    LinkedLevel l;
    auto column = [&](const QString &field, const QString &title, int width,
                      bool readOnly = false) {
        GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.width = width;
        c.readOnly = readOnly;
        l.columns.append(c);
    };
    // Names follow the level number: level 2 gives the caption "2단계", the record set cdstGmSub2,
    // the provider dstpGmSub2 and the grid dgrdsub2.
    l.caption = QString::number(number) + QStringLiteral("단계");
    l.recordSet = QStringLiteral("cdstGmSub%1").arg(number);
    l.provider = QStringLiteral("dstpGmSub%1").arg(number);
    l.grid = QStringLiteral("dgrdsub%1").arg(number);
    switch (number) {
    case 1:
        l.table = QStringLiteral("gmsubconstup");
        // Levels 1 and 3 share gmsubconstup. gsugubn is part of the key, of the read filter and of
        // the defaults, so the two levels never see each other's rows.
        l.keys = {QStringLiteral("member_mid"), QStringLiteral("gsuscode"),
                  QStringLiteral("gsugubn"), QStringLiteral("gsusucodeup"),
                  QStringLiteral("gsusucode")};
        l.codeField = QStringLiteral("gsusucode");
        l.nameField = QStringLiteral("gsusuname");
        column(QStringLiteral("gsusucode"), QStringLiteral("공종코드"), 60);
        column(QStringLiteral("gsusuname"), QStringLiteral("공종명"), 150);
        column(QStringLiteral("gsuorder"), QStringLiteral("순위"), 30);
        column(QStringLiteral("gsucbcode"), QStringLiteral("노임청구계정"), 75);
        column(QStringLiteral("gsupcode"), QStringLiteral("전도금분류"), 65);
        // These are the editors for the two account codes that the lookups fill; the code and name
        // editors of every level are added after the switch.
        l.editors = {{QStringLiteral("gsucbcode"), 6, true, {}, 0},
                     {QStringLiteral("gsupcode"), 2, true, {}, 0}};
        l.stretch = 4;
        l.read = [this] {
            return bound(Sql("select * from gmsubconstup where member_mid = :mid and gsuscode = "
                             ":site and gsugubn = '1' order by gsusucode"));
        };
        // A new row gets exactly the key parts that the read filter selects on (member, site,
        // gsugubn '1'), so it is found again on the next read.
        l.defaults = [this](RecordSet &s) {
            s.fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
            s.fieldByName(QStringLiteral("gsuscode")).setAsString(siteCode());
            s.fieldByName(QStringLiteral("gsugubn")).setAsString(QStringLiteral("1"));
        };
        break;
    case 2:
        l.table = QStringLiteral("gmsubconst");
        l.keys = {QStringLiteral("member_mid"), QStringLiteral("gsscode"),
                  QStringLiteral("gslsucode"), QStringLiteral("gssucode")};
        l.codeField = QStringLiteral("gssucode");
        l.nameField = QStringLiteral("gssuname");
        column(QStringLiteral("gssucode"), QStringLiteral("공종코드"), 60);
        column(QStringLiteral("gssuname"), QStringLiteral("세부공종명칭"), 150);
        column(QStringLiteral("gsunit"), QStringLiteral("단위"), 45);
        column(QStringLiteral("gsqty"), QStringLiteral("순서"), 35);
        // The team column is read-only in the grid. It changes only through the team lookup or the
        // team reset, which leave its read value as the original that transferTeam compares with.
        column(QStringLiteral("gslsucodeup"), QStringLiteral("부분책임(팀)"), 70, true);
        column(QStringLiteral("gssunameup"), QStringLiteral("부분책임명"), 80);
        l.editors = {{QStringLiteral("gsunit"), 10, false, {}, 0},
                     {QStringLiteral("gssunameup"), 40, false, {}, 0}};
        l.stretch = 5;
        // All rows share the level-1 code; the work-type code keeps their order stable.
        l.read = [this] {
            return bound(Sql("select * from gmsubconst where member_mid = :mid and gsscode = :site"
                             " and gslsucode = :l1 order by gslsucode, gssucode"));
        };
        // A new level-2 row takes member, site and its level-1 parent code from readFor(2);
        // gssucode, the remaining key part, is left to the user.
        l.defaults = [this](RecordSet &s) {
            s.fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
            s.fieldByName(QStringLiteral("gsscode")).setAsString(siteCode());
            s.fieldByName(QStringLiteral("gslsucode")).setAsString(readFor(2));
        };
        break;
    default:
        l.table = QStringLiteral("gmsubconstup");
        l.keys = {QStringLiteral("member_mid"), QStringLiteral("gsuscode"),
                  QStringLiteral("gsugubn"), QStringLiteral("gsusucodeup"),
                  QStringLiteral("gsusucode")};
        l.codeField = QStringLiteral("gsusucode");
        l.nameField = QStringLiteral("gsusuname");
        // The finest types have always kept their codes open.
        l.codeFixedOnceSaved = false;
        column(QStringLiteral("gsusucode"), QStringLiteral("공종코드"), 60);
        column(QStringLiteral("gsusuname"), QStringLiteral("상세공종명칭"), 150);
        l.stretch = 3;
        l.read = [this] {
            // Level-3 rows hang under a level-2 code through gsusucodeup with gsugubn '3'; the
            // level-1 code is not part of this filter.
            return bound(Sql("select gsup.* from gmsubconstup gsup where gsup.member_mid = :mid"
                             " and gsup.gsuscode = :site and gsup.gsusucodeup = :l2"
                             " and gsup.gsugubn = '3' order by gsusucode"));
        };
        l.defaults = [this](RecordSet &s) {
            s.fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
            s.fieldByName(QStringLiteral("gsuscode")).setAsString(siteCode());
            s.fieldByName(QStringLiteral("gsugubn")).setAsString(QStringLiteral("3"));
            s.fieldByName(QStringLiteral("gsusucodeup")).setAsString(readFor(3));
        };
        break;
    }
    // The code and name editors go in front of each level's own editors; because the code editor
    // is prepended last, it ends up first and the name editor second.
    l.editors.prepend({l.nameField, 40, false, {}, 0});
    l.editors.prepend({l.codeField, 10, true, {}, 0});
    return l;
}

QString TfrmBaseGiSubC::levelCaption(int level, const QString &what)
{
    // levelCaption(2, " 입력오류") gives "2단계 입력오류": the number, then "단계", then the text exactly as
    // given.
    return QString::number(level) + QStringLiteral("단계") + what;
}

// Accepts only ASCII letters and digits, so a Hangul or full-width character fails. An empty code
// passes, because the loop has nothing to reject.
bool TfrmBaseGiSubC::isValidCode(const QString &code)
{
    for (const QChar ch : code) {
        const char16_t u = ch.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

QString TfrmBaseGiSubC::transferNotice(int year, int month)
{
    // The lines are separated by '\r', and the year and month are printed without padding, so
    // month 3 appears as "3월".
    return QStringLiteral("부분책임계약, 전체실행, ") + QString::number(year) +
           QStringLiteral("년") + QString::number(month) + QStringLiteral("월이후 부분책임(기성)") +
           u'\r' + QStringLiteral("에 작업된 내용이 존재합니다.") + QStringLiteral("\r\r") +
           QStringLiteral("일괄 변경 작업이 진행됩니다.") + QStringLiteral("\r\r") +
           QStringLiteral("변경후 관련된 집계작업을 다시 진행하시기 바랍니다.") + u'\r' +
           QStringLiteral("(노임실행분, 노임서류갑지, 잔여예상투입)");
}

// ---- site and values -------------------------------------------------------------------------

void TfrmBaseGiSubC::setSite(const QString &code, const QString &name)
{
    site->setSite(code, name);
}

QString TfrmBaseGiSubC::siteCode() const
{
    return site->siteCode();
}

QString TfrmBaseGiSubC::teamBaseMonth() const
{
    // Zero-pads to yyyymm: month 3 becomes "03", and the year is padded to four digits.
    return QStringLiteral("%1%2")
        .arg(spedYYf->value(), 4, 10, QLatin1Char('0'))
        .arg(spedMMf->value(), 2, 10, QLatin1Char('0'));
}

void TfrmBaseGiSubC::bindMore(Sql &command) const
{
    // :month is bound only in commands that contain it, and then as the first day of the base
    // month (yyyymm + "01"), the same form the billing queries compare bddate with.
    if (command.placeholderNames().contains(QStringLiteral("month"), Qt::CaseInsensitive))
        command.bind(QStringLiteral("month"), teamBaseMonth() + QStringLiteral("01"));
}

void TfrmBaseGiSubC::afterLevelRead(int number)
{
    // After level 1 is read, re-applies the chosen sort without clearing the search box (chosen =
    // false).
    if (number == 1)
        orderLevel1(cbSearch->currentIndex(), false);
}

void TfrmBaseGiSubC::levelsChanged()
{
    // Yields an empty name for an inactive or empty set, so trimmed() drops the stray spaces. For
    // example, with level 1 "A" named "N" and no level-2 row, the level-3 label reads "A N /".
    auto name = [](const RecordSet *s, const char *field) {
        return s->isActive() && !s->isEmpty()
                   ? s->fieldByName(QString::fromLatin1(field)).asString()
                   : QString();
    };
    const QString p1 = code(1) + u' ' + name(cdstGmSub1, "gsusuname");
    const QString p2 = code(2) + u' ' + name(cdstGmSub2, "gssuname");
    lblSub2Parent->setText(p1.trimmed());
    lblSub3Parent->setText((p1.trimmed() + QStringLiteral(" / ") + p2.trimmed()).trimmed());
}

// ---- saving ------------------------------------------------------------------------------------

bool TfrmBaseGiSubC::writeRow(int number)
{
    // Only level 2 writes its own rows here, and only through transferTeam. Any other level, a new
    // row, or a row without a team change gives false.
    return number == 2 && transferTeam();
}

bool TfrmBaseGiSubC::billingMonthClosed(const QString &workType)
{
    // A site-bound user may not delete billing of a closed month, here no more than in the
    // billing window itself; head office may.
    if (IsBlank(session().siteCode))
        return false;
    cdstSql->close();
    cdstSql->setCommandText(bound("select distinct substr(bddate, 1, 6) yyyymm from gmbudem"
                                  " where member_mid = :mid and bdscode = :site" +
                                  workType + " order by 1"));
    cdstSql->open();
    QStringList months;
    // The months are collected first, so cdstSql is closed again before the closed-month checks
    // run.
    for (cdstSql->first(); !cdstSql->eof(); cdstSql->next())
        months << cdstSql->fieldByName(QStringLiteral("yyyymm")).asString();
    cdstSql->close();
    for (const QString &m : std::as_const(months))
        if (context().isMonthClosed(siteCode(), QStringLiteral("GMBUDEM"), m))
            return true;
    return false;
}

bool TfrmBaseGiSubC::hasRows(const Sql &command)
{
    // Runs the command with bound() applied on cdstSql and reports whether any row came back; the
    // set is closed again for the next caller.
    cdstSql->close();
    cdstSql->setCommandText(bound(command));
    cdstSql->open();
    const bool any = !cdstSql->isEmpty();
    cdstSql->close();
    return any;
}

// The team of a level-2 row changed: the old team's work on this work type goes to the new
// team. The old team is the row's team as it was read, so neither a lookup on another row nor
// a reset can make this move someone else's rows.
//
// The overall execution keys its lines by the breakdown's team, and drops lines whose team the
// breakdown no longer shows, typed amounts and all. So whenever the team changes, to none (a
// reset) or from none, the work type's execution lines follow the row to its new team, in the
// same transaction; contracts and billing stay with the team that has them until a new team
// takes them over.
//
// The row itself is written by its key and the values it was read with, as a change set would:
// a row someone else changed meanwhile is a conflict, and then nothing at all is written.
bool TfrmBaseGiSubC::transferTeam()
{
    RecordSet &s = *cdstGmSub2;
    // A new row has no team to move work from.
    if (s.state() != RecordSet::State::Edit || s.rowStatus() == data::RowStatus::Inserted)
        return false;
    data::Field team = s.fieldByName(QStringLiteral("gslsucodeup"));
    // Both sides are trimmed, so a code that differs only by padding counts as unchanged and
    // nothing is transferred.
    const QString oldTeam = team.oldValue().toString().trimmed();
    const QString newTeam = team.asString().trimmed();
    if (oldTeam == newTeam)
        return false;

    // Billing is moved from the first day of the base month on, and the count below looks at that
    // day only.
    const QString month = teamBaseMonth() + QStringLiteral("01");
    // bound() fills the common parameters, then :old and :new are bound only where a command uses
    // them, since the transfer commands differ in which they need.
    auto withTeams = [&](Sql command) {
        command = bound(command);
        const QStringList names = command.placeholderNames();
        if (names.contains(QStringLiteral("old")))
            command.bind(QStringLiteral("old"), oldTeam);
        if (names.contains(QStringLiteral("new")))
            command.bind(QStringLiteral("new"), newTeam);
        return command;
    };

    // Every command below acts only while the row shows the new team, which the first command
    // (the row, guarded by its read values) has just given it: a conflict leaves all of them
    // without effect.
    const QString rowHasNewTeam = QStringLiteral(
        " and exists (select 1 from gmsubconst g where g.member_mid = :mid and g.gsscode = :site"
        " and g.gslsucode = :l1 and g.gssucode = :l2 and coalesce(g.gslsucodeup, '') = :new)");

    // Each read value is compared with "is not distinct from", so a null that stayed null still
    // matches. The team is compared through coalesce with '', because oldTeam is text that is
    // empty for no team.
    Sql row("update gmsubconst set gssuname = :name, gsunit = :unit, gsqty = :qty,"
            " gsupr = :upr, gslsucodeup = :newcode, gssunameup = :newname"
            " where member_mid = :mid and gsscode = :site and gslsucode = :l1 and gssucode = :l2"
            " and gssuname is not distinct from :o_name and gsunit is not distinct from :o_unit"
            " and gsqty is not distinct from :o_qty and gsupr is not distinct from :o_upr"
            " and coalesce(gslsucodeup, '') = :old"
            " and gssunameup is not distinct from :o_teamname");
    auto value = [&s](const char *field) { return s.fieldByName(QString::fromLatin1(field)).value(); };
    auto original = [&s](const char *field) {
        return s.fieldByName(QString::fromLatin1(field)).oldValue();
    };
    row.bind(QStringLiteral("name"), value("gssuname"));
    row.bind(QStringLiteral("unit"), value("gsunit"));
    row.bind(QStringLiteral("qty"), value("gsqty"));
    row.bind(QStringLiteral("upr"), value("gsupr"));
    row.bind(QStringLiteral("newcode"), value("gslsucodeup"));
    row.bind(QStringLiteral("newname"), value("gssunameup"));
    row.bind(QStringLiteral("o_name"), original("gssuname"));
    row.bind(QStringLiteral("o_unit"), original("gsunit"));
    row.bind(QStringLiteral("o_qty"), original("gsqty"));
    row.bind(QStringLiteral("o_upr"), original("gsupr"));
    row.bind(QStringLiteral("o_teamname"), original("gssunameup"));
    // Moves this level-1/level-2 pair's execution lines from the old team to the new one; coalesce
    // lets a null team match an empty :old.
    const Sql executionLines(
        "update gmdemexe set decode = :new where member_mid = :mid and descode = :site"
        " and coalesce(decode, '') = :old and desucode1 = :l1 and desucode2 = :l2" +
        rowHasNewTeam);

    QList<Sql> commands;
    commands << withTeams(row);
    if (oldTeam.isEmpty() || newTeam.isEmpty()) {
        // To no team or from none: only the execution lines move; there is no team's
        // contract or billing to hand over.
        commands << withTeams(executionLines);
        return writeTransfer(commands);
    }

    // The old team's work anywhere on the site, its billing of the base month only.
    cdstSql2->close();
    // Sums the old team's contract lines, its execution lines and its billing on the base day. If
    // all three are zero, the method returns false before any command is sent.
    cdstSql2->setCommandText(withTeams(
        "select sum(cnt)::numeric cnt from ("
        " select count(member_mid) cnt from gmbucon c where member_mid = :mid and bcscode = :site"
        " and bccode = :old"
        " union all select count(member_mid) cnt from gmdemexe e where member_mid = :mid"
        " and descode = :site and decode = :old"
        " union all select count(member_mid) cnt from gmbudem d where member_mid = :mid"
        " and bdscode = :site and bddate = :month and bdccode = :old) a"));
    cdstSql2->open();
    const qx::Decimal count = cdstSql2->fieldByName(QStringLiteral("cnt")).asDecimal();
    cdstSql2->close();
    if (count < qx::Decimal(1))
        return false;

    // The transfer rewrites billing from the base month on. A site-bound user may not change
    // billing of a closed month, here no more than in the billing window itself.
    if (!IsBlank(session().siteCode)) {
        // The base month is always checked, even without billing rows. Months of either team's
        // billing of this work type from the base month on are added, each only once.
        QStringList months{teamBaseMonth()};
        cdstSql2->setCommandText(withTeams(
            "select distinct substr(bddate, 1, 6) yyyymm from gmbudem where member_mid = :mid"
            " and bdscode = :site and bdccode in (:old, :new) and bdsucode1 = :l1"
            " and bdsucode2 = :l2 and bddate >= :month order by 1"));
        cdstSql2->open();
        for (cdstSql2->first(); !cdstSql2->eof(); cdstSql2->next()) {
            const QString m = cdstSql2->fieldByName(QStringLiteral("yyyymm")).asString();
            if (!months.contains(m))
                months << m;
        }
        cdstSql2->close();
        for (const QString &m : std::as_const(months)) {
            if (context().isMonthClosed(siteCode(), QStringLiteral("GMBUDEM"), m)) {
                // The closed month is printed with a dot between year and month; throwing Abort
                // here stops the save before writeTransfer sends anything.
                MsgBox(kTransferClosedMonth + QStringLiteral(" (") + m.left(4) + u'.' + m.mid(4) +
                           u')',
                       kInputError);
                throw data::Abort();
            }
        }
    }

    // The notice only informs: it has only an OK button, and the batch below is built and sent
    // after it either way.
    plainMessage(transferNotice(spedYYf->value(), spedMMf->value()));

    // Contracts: the new team's lines of this work type are deleted before the old team's are
    // copied under :new, so no copy meets an existing line. The old team's contracts stay as they
    // are.
    const QString where = QStringLiteral(" and bcsucode1 = :l1 and bcsucode2 = :l2");
    commands << withTeams("delete from gmbucon where member_mid = :mid and bcscode = :site"
                          " and bccode = :new" +
                          where + rowHasNewTeam);
    commands << withTeams(
        "insert into gmbucon (member_mid, bcscode, bccode, bcsucode1, bcsucode2, bcsucode3,"
        " bcqty, bcupr, bckumk) select member_mid, bcscode, cast(:new as varchar), bcsucode1,"
        " bcsucode2, bcsucode3, bcqty, bcupr, bckumk from gmbucon where member_mid = :mid"
        " and bcscode = :site and bccode = :old" +
        where + rowHasNewTeam);
    commands << withTeams(executionLines);
    // Billing from the base month on: the new team's rows are replaced by copies of the old
    // team's, and only afterwards are the old rows zeroed. Zeroing first would copy zeros, and the
    // old rows remain with 0 quantity and amount.
    const QString billing =
        QStringLiteral(" and bdsucode1 = :l1 and bdsucode2 = :l2 and bddate >= :month");
    commands << withTeams("delete from gmbudem where member_mid = :mid and bdscode = :site"
                          " and bdccode = :new" +
                          billing + rowHasNewTeam);
    commands << withTeams(
        "insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, bdsucode2,"
        " bdsucode3, bdqty, bdkumk) select member_mid, bdscode, bddate, cast(:new as varchar),"
        " bdsucode1, bdsucode2, bdsucode3, bdqty, bdkumk from gmbudem where member_mid = :mid"
        " and bdscode = :site and bdccode = :old" +
        billing + rowHasNewTeam);
    commands << withTeams("update gmbudem set bdqty = 0, bdkumk = 0 where member_mid = :mid"
                          " and bdscode = :site and bdccode = :old" +
                          billing + rowHasNewTeam);
    return writeTransfer(commands);
}

bool TfrmBaseGiSubC::writeTransfer(const QList<Sql> &commands)
{
    QList<qint64> counts;
    try {
        // All commands go out in one ExecRemote call, which returns one count per command.
        // counts.first() belongs to the row update, because withTeams(row) is always added first.
        counts = data::ExecRemote(connection(), commands, QStringLiteral("dstpGmGisubCFind2"));
    } catch (const data::RemoteError &e) {
        // A remote error is shown with its text and turned into Abort, so the post fails.
        MsgBox(kTransferFailed + QStringLiteral("\r\n\r\n") + e.text(), kInputError);
        throw data::Abort();
    }
    if (counts.isEmpty() || counts.first() < 1) {
        // Someone else changed the row since it was read: nothing was written. The user
        // chooses between the row as it is now and staying on the own change.
        if (MsgBox(kRowChangedMeanwhile + u'\r' + ChangeSetWriter::kConflictText,
                   ChangeSetWriter::kConflictCaption, mbYesNo | mbIconQuestion) == idYes) {
            // After the refused post has unwound: the own change goes, the stored rows come.
            QTimer::singleShot(0, this, [this] {
                guarded([this] {
                    cdstGmSub2->cancel();
                    readLevel(2);
                });
            });
        }
        // Abort is thrown whatever the answer, so the post fails either way; only Yes schedules
        // the cancel and the reread of level 2.
        throw data::Abort();
    }
    // Returns true to report that the row has already been written, together with the rest of the
    // batch.
    return true;
}

// ---- deleting ----------------------------------------------------------------------------------

DeleteRule TfrmBaseGiSubC::deleteRule(int number)
{
    // Decides per level what deleting the current row needs: a refusal when child rows exist or a
    // billing month is closed, or else a question with a cascade of deletes when dependent data
    // exists. Without any of these, only the question caption is set.
    DeleteRule rule;
    QList<Sql> &cascade = rule.cascade;
    QString &question = rule.question;
    QString &failure = rule.failure;
    switch (number) {
    case 1:
        // A level-1 row with level-2 rows under it is refused outright, and its execution lines
        // are not even checked.
        if (hasRows("select 1 from gmsubconst where member_mid = :mid and gsscode = :site"
                    " and gslsucode = :l1 limit 1")) {
            rule.refusal = kHasLevel2;
            rule.refusalCaption = kDeleteError;
            return rule;
        }
        // If the level-1 code has execution lines, they are deleted together with the level-1 row
        // itself, and the question asks the user first.
        if (hasRows("select 1 from gmdemexe where member_mid = :mid and descode = :site"
                    " and desucode1 = :l1 limit 1")) {
            question = kAskDelete1;
            failure = kDelete1Failed;
            cascade << bound("delete from gmdemexe where member_mid = :mid and descode = :site"
                             " and desucode1 = :l1");
            cascade << bound("delete from gmsubconstup where member_mid = :mid and gsuscode = :site"
                             " and gsugubn = '1' and gsusucode = :l1");
        }
        break;
    case 2:
        if (hasRows("select 1 from gmsubconstup where member_mid = :mid and gsuscode = :site"
                    " and gsugubn = '3' and gsusucodeup = :l2 limit 1")) {
            rule.refusal = kHasLevel3;
            rule.refusalCaption = kDeleteError;
            return rule;
        }
        // One row in execution lines, contracts or billing of this work type is enough to require
        // the closed-month check and the cascade.
        if (hasRows("select 1 from gmdemexe where member_mid = :mid and descode = :site"
                    " and desucode1 = :l1 and desucode2 = :l2"
                    " union all select 1 from gmbucon where member_mid = :mid and bcscode = :site"
                    " and bcsucode1 = :l1 and bcsucode2 = :l2"
                    " union all select 1 from gmbudem where member_mid = :mid and bdscode = :site"
                    " and bdsucode1 = :l1 and bdsucode2 = :l2")) {
            // The closed-month check looks only at this work type's billing, and
            // billingMonthClosed is false for head office, so head office is never refused here.
            if (billingMonthClosed(QStringLiteral(" and bdsucode1 = :l1 and bdsucode2 = :l2"))) {
                rule.refusal = kDeleteClosedMonth;
                rule.refusalCaption = kDeleteError;
                return rule;
            }
            question = kAskDelete2;
            failure = kDelete2Failed;
            cascade << bound("delete from gmdemexe where member_mid = :mid and descode = :site"
                             " and desucode1 = :l1 and desucode2 = :l2");
            cascade << bound("delete from gmbucon where member_mid = :mid and bcscode = :site"
                             " and bcsucode1 = :l1 and bcsucode2 = :l2");
            cascade << bound("delete from gmbudem where member_mid = :mid and bdscode = :site"
                             " and bdsucode1 = :l1 and bdsucode2 = :l2");
            cascade << bound("delete from gmsubconst where member_mid = :mid and gsscode = :site"
                             " and gslsucode = :l1 and gssucode = :l2");
        }
        break;
    default:
        // Level 3 checks only contracts and billing with its own code; execution lines are keyed
        // down to level 2 in this file.
        if (hasRows("select 1 from gmbucon where member_mid = :mid and bcscode = :site"
                    " and bcsucode1 = :l1 and bcsucode2 = :l2 and bcsucode3 = :l3"
                    " union all select 1 from gmbudem where member_mid = :mid and bdscode = :site"
                    " and bdsucode1 = :l1 and bdsucode2 = :l2 and bdsucode3 = :l3")) {
            if (billingMonthClosed(QStringLiteral(
                    " and bdsucode1 = :l1 and bdsucode2 = :l2 and bdsucode3 = :l3"))) {
                rule.refusal = kDeleteClosedMonth;
                rule.refusalCaption = kDeleteError;
                return rule;
            }
            question = kAskDelete3;
            failure = kDelete3Failed;
            cascade << bound("delete from gmbucon where member_mid = :mid and bcscode = :site"
                             " and bcsucode1 = :l1 and bcsucode2 = :l2 and bcsucode3 = :l3");
            cascade << bound("delete from gmbudem where member_mid = :mid and bdscode = :site"
                             " and bdsucode1 = :l1 and bdsucode2 = :l2 and bdsucode3 = :l3");
            cascade << bound("delete from gmsubconstup where member_mid = :mid"
                             " and gsuscode = :site and gsugubn = '3' and gsusucodeup = :l2"
                             " and gsusucode = :l3");
        }
        break;
    }
    // Any level other than 1 gets the "2단계삭제" caption, level 3 included.
    rule.questionCaption = number == 1 ? QStringLiteral("1단계삭제") : QStringLiteral("2단계삭제");
    return rule;
}

// ---- lookups, team reset, search
// -----------------------------------------------------------------

void TfrmBaseGiSubC::gridDoubleClick(int number)
{
    // Maps the clicked column to its field; a column without a field gives an empty name and opens
    // nothing. Level 3 has no lookup.
    RecordSet *set = levelSet(number);
    RecordSetGrid *grid = levelGrid(number);
    if (!isEditable() || !set->isActive() || set->isEmpty())
        return;
    const int field = grid->recordSetModel()->fieldIndexOfColumn(grid->currentIndex().column());
    const QString name = field >= 0 ? set->fieldDef(field).name : QString();
    // Level 1 opens the lookup of the account column clicked. Level 2 opens the team lookup from
    // the team column, or from any column while the row has no team.
    if (number == 1 && name.compare(QStringLiteral("gsucbcode"), Qt::CaseInsensitive) == 0)
        openLookup(1, 0);
    else if (number == 1 && name.compare(QStringLiteral("gsupcode"), Qt::CaseInsensitive) == 0)
        openLookup(1, 1);
    else if (number == 2 &&
             (name.compare(QStringLiteral("gslsucodeup"), Qt::CaseInsensitive) == 0 ||
              IsBlank(set->fieldByName(QStringLiteral("gslsucodeup")).asString())))
        openLookup(2, 0);
}

bool TfrmBaseGiSubC::openLookup(int number, int lookup)
{
    RecordSet &s = *levelSet(number);
    // The target is "window.recordset". The field lists pair gsucbcode with incbcode, gsupcode
    // with ipcode, and the team's code and name with ccode and cname; the team lookup repeats the
    // target once per field.
    const QString target = objectName() + u'.' + s.objectName();
    if (number == 1 && lookup == 0)
        return FindCode(bound("select * from gmitemncb where member_mid = :mid order by incbcode"),
                        QStringLiteral("incbcode;incbname"), QStringLiteral("계정코드;계정명"),
                        nullptr, {}, {}, {}, s.fieldByName(QStringLiteral("gsucbcode")).asString(),
                        target, QStringLiteral("gsucbcode"), QStringLiteral("incbcode"),
                        QStringLiteral("80;150"));
    if (number == 1)
        return FindCode(bound("select * from gmitemp where ipmid = :mid order by ipcode"),
                        QStringLiteral("ipcode;ipname"), QStringLiteral("계정코드;계정명"), nullptr,
                        {}, {}, {}, s.fieldByName(QStringLiteral("gsupcode")).asString(), target,
                        QStringLiteral("gsupcode"), QStringLiteral("ipcode"),
                        QStringLiteral("80;150"));
    // The team: what the row had before is its original value, which the save compares with.
    return FindCode(bound(kTeamLookup), QStringLiteral("ccode;cname"),
                    QStringLiteral("코드;팀(거래처)"), nullptr, {}, {}, {},
                    s.fieldByName(QStringLiteral("gslsucodeup")).asString(), target + u';' + target,
                    QStringLiteral("gslsucodeup;gssunameup"), QStringLiteral("ccode;cname"),
                    QStringLiteral("80;150"));
}

void TfrmBaseGiSubC::resetTeam()
{
    // Clears the team's code and name and posts level 2 at once; an empty new team makes
    // transferTeam move only the execution lines.
    RecordSet &s = *cdstGmSub2;
    if (!isEditable() || !s.isActive() || s.isEmpty())
        return;
    if (!isEditing(s))
        s.edit();
    s.fieldByName(QStringLiteral("gslsucodeup")).setAsString(QString());
    s.fieldByName(QStringLiteral("gssunameup")).setAsString(QString());
    postRow(2);
}

void TfrmBaseGiSubC::orderLevel1(int comboIndex, bool chosen)
{
    // Combo index 1 sorts by name; any other index sorts by code. checkBrowseMode settles a
    // pending edit before the index changes.
    const bool byName = comboIndex == 1;
    if (cdstGmSub1->isActive()) {
        cdstGmSub1->checkBrowseMode();
        cdstGmSub1->setIndexFieldNames(byName ? QStringLiteral("gsusuname")
                                              : QStringLiteral("gsusucode"));
    }
    // SetHangulInput receives 1 in name order and 0 in code order.
    SetHangulInput(byName ? 1 : 0, edtSearch);
    if (chosen) {
        edtSearch->clear();
        edtSearch->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmBaseGiSubC::searchLevel1(const QString &text)
{
    RecordSet &s = *cdstGmSub1;
    if (!s.isActive() || s.isEmpty())
        return;
    // Searches the same field the combo sorts by, because the scan below relies on the rows being
    // in that order.
    const QString field =
        cbSearch->currentIndex() == 1 ? QStringLiteral("gsusuname") : QStringLiteral("gsusucode");
    // Takes the first row whose value sorts at or after the typed text, or the last row if none
    // does. With codes "A10", "B20", "C30", typing "B" lands on row 1 and "D" on row 2.
    int row = s.recordCount() - 1;
    for (int r = 0; r < s.recordCount(); ++r) {
        if (s.record(r).value(field).toString() >= text) {
            row = r;
            break;
        }
    }
    // setRecNo counts from 1, hence row + 1.
    s.setRecNo(row + 1);
}

} // namespace qx::modules
