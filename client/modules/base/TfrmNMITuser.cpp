/*
 * Maintains a member's program users (`puser` rows) and each user's per-menu rights (`menulimit`
 * rows) in two linked grids. The constructor builds the record sets and widgets, then reads
 * business units and the menu catalogue; users are read only once AdminUnlock emits `unlocked`,
 * and every scroll, post or delete in the user set rereads the current user's rights. Ordinary
 * edits go to the server through the two ChangeSetWriters, but new users, password changes and
 * deletions are written directly by the window, which then sets `m_written` so the user writer
 * skips that row once. Missing rights rows are filled in on the server with read/write (`'0'`)
 * rows, and rights for menus gone from the catalogue are pruned when the gong radio is clicked.
 */
#include "TfrmNMITuser.h"

#include "AdminUnlock.h"
#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "Connection.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridEditors.h"
#include "GridKeys.h"
#include "PasswordDialog.h"
#include "Prompter.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"
#include "Remote.h"
#include "Sql.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// What puser.pupw holds for a user with a password; the password itself stays on the server.
const QString kMask = QStringLiteral("********");
const QString kUserProvider = QStringLiteral("dstpGmPuser");
const QString kRightsProvider = QStringLiteral("dstpHMenuL");
// A `puser` row is identified by member and user ID; the user writer and both direct
// `applyUpdates` calls use this key.
const QStringList kUserKey = {QStringLiteral("member_mid"), QStringLiteral("puid")};

// The program's plain message: its caption is the application's name.
void plainMessage(const QString &text)
{
    // `mbOk` gives a single OK button; the error paths further down add `mbIconError` and use the
    // window title as their caption instead.
    MsgBox(text, QApplication::applicationDisplayName(), mbOk);
}

// Decides whether a record set must enter edit first, or must be cancelled before a delete or
// after a refused post.
bool isEditing(const RecordSet &set)
{
    return set.state() == RecordSet::State::Edit || set.state() == RecordSet::State::Insert;
}

// User IDs are typed at the login in upper case letters and digits.
bool isValidCode(const QString &code)
{
    // Only ASCII letters and digits pass, so "AB12" is accepted and "A-1" or a Hangul code is
    // refused. An empty string also passes because `all_of` over no characters is true; blank IDs
    // are caught in beforeUserPost. Lower case passes here, but every caller upper-cases the code
    // first.
    return std::all_of(code.cbegin(), code.cend(), [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    });
}

GridColumn column(const QString &field, const QString &title, int width, bool readOnly,
                  Qt::Alignment alignment = {})
{
    GridColumn c = GridColumn::of(field, title, width, readOnly);
    c.alignment = alignment;
    return c;
}

// Sets a parameterised read's values and reads it (again).
void readWith(RecordSet &set, const QStringList &names, const QVariantList &values)
{
    // `open()` is called only when the set is inactive. To force a fresh read of an open set,
    // callers close it first, as rdGongClick does.
    data::SetParamValues(set, names, values);
    if (!set.isActive())
        set.open();
}

} // namespace

// Maps an `mnlimit` code to its label: "0" is read/write, "1" is view-only, and any other value,
// including "2" or an empty string, is no access. The calculated field trims the code before
// calling this.
QString TfrmNMITuser::limitText(const QString &limit)
{
    if (limit == QLatin1String("0"))
        return QStringLiteral("읽기/쓰기");
    if (limit == QLatin1String("1"))
        return QStringLiteral("조회만가능");
    return QStringLiteral("접근불가");
}

TfrmNMITuser::TfrmNMITuser(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmNMITuser"), parent)
{
    // buildWindow creates the record sets before the two reads below use them. Users are not read
    // here; the unlock signal connected in buildWindow reads them.
    buildWindow();
    guarded([this] { readCompanies(); });
    guarded([this] { readMenus(); });
}

TfrmNMITuser::~TfrmNMITuser()
{
    // Overwrites the characters of a password still held for an unsent new row before the string
    // is released.
    m_newPassword.fill(QChar(u'\0'));
}

// ---- building ------------------------------------------------------------------------------

void TfrmNMITuser::buildRecordSets()
{
    m_companies = new RecordSet(QStringLiteral("cdsComp"), this);
    m_companies->setConnection(&connection());
    // No command text is set here: readCompanies sets it each time, with the member ID bound.
    m_companies->setProviderName(QStringLiteral("dstpICompany"));

    m_menus = new RecordSet(QStringLiteral("cdsPrgMenu"), this);
    m_menus->setConnection(&connection());
    m_menus->setProviderName(QStringLiteral("dstpPreM"));
    m_menus->setCommandText(
        Sql("select * from prgmenu where program_prgcode = :p_prgcode order by pmcode "));
    // Bound by readMenus to `m_programCode`, so the catalogue follows whatever program the gong
    // button last selected.
    m_menus->addParam(QStringLiteral("p_prgcode"));

    m_users = new RecordSet(QStringLiteral("cdsTuser"), this);
    m_users->setConnection(&connection());
    m_users->setProviderName(kUserProvider);
    m_users->addField(QStringLiteral("calgong"), data::FieldType::Text,
                      data::FieldKind::Calculated);
    m_users->setOnCalcFields([](RecordSet &s) {
        // `peuse` of "1" shows "미사용"; any other value, including the "0" given to new rows, shows
        // "사용".
        const bool off = s.fieldByName(QStringLiteral("peuse")).asString() == QLatin1String("1");
        s.fieldByName(QStringLiteral("calgong"))
            .setAsString(off ? QStringLiteral("미사용") : QStringLiteral("사용"));
    });

    m_rights = new RecordSet(QStringLiteral("cdsTMenuLimit"), this);
    m_rights->setConnection(&connection());
    m_rights->setProviderName(kRightsProvider);
    m_rights->setCommandText(Sql(
        "select * from menulimit m where (m.puser_member_mid = :p_mid) and "
        " (m.puser_program_prgcode = :p_prgcode) and  (m.puser_puid = :p_tuid) order by mncode"));
    for (const char *name : {"p_mid", "p_prgcode", "p_tuid"})
        m_rights->addParam(QString::fromLatin1(name));
    m_rights->addField(QStringLiteral("calLimit"), data::FieldType::Text,
                       data::FieldKind::Calculated);
    m_rights->addField(QStringLiteral("menuname"), data::FieldType::Text, data::FieldKind::Lookup);
    // `menuname` is looked up in the menu catalogue by `mncode`. When the catalogue is not open,
    // the name stays empty rather than failing.
    m_rights->setOnCalcFields([this](RecordSet &s) {
        const QString code = s.fieldByName(QStringLiteral("mncode")).asString();
        s.fieldByName(QStringLiteral("calLimit"))
            .setAsString(limitText(s.fieldByName(QStringLiteral("mnlimit")).asString().trimmed()));
        const QVariant name =
            m_menus->isActive()
                ? m_menus->lookup(QStringLiteral("pmcode"), {code}, QStringLiteral("pmname"))
                : QVariant();
        s.fieldByName(QStringLiteral("menuname")).setAsString(name.toString());
    });
}

void TfrmNMITuser::buildWindow()
{
    setWindowTitle(QStringLiteral("사용자정보"));
    resize(500, 500);
    buildRecordSets();

    auto *layout = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);

    m_close = new QPushButton(QStringLiteral("작업종료"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // The unlock control owns the close button's behaviour while locked. Its `unlocked` signal is
    // what first loads the user list.
    m_unlock = new AdminUnlock(this, top);
    m_unlock->setCloseButton(m_close);
    // Here only the password step asks for a missing ID.
    m_unlock->setCheckIdOnLeave(false);
    topLayout->addWidget(m_unlock);
    connect(m_unlock, &AdminUnlock::unlocked, this, [this] { guarded([this] { readUsers(); }); });

    buildUserGrid();
    layout->addWidget(m_userGrid, 1);

    auto *bottom = new QHBoxLayout;
    m_gong = new QRadioButton(QStringLiteral("공무메뉴보기"), this);
    m_gong->setObjectName(QStringLiteral("rdGong"));
    // Starts checked; updateGongButton controls only whether it is enabled, never its checked
    // state.
    m_gong->setChecked(true);
    connect(m_gong, &QRadioButton::clicked, this, [this] { guarded([this] { rdGongClick(); }); });
    auto *left = new QVBoxLayout;
    left->addWidget(m_gong);
    left->addStretch();
    bottom->addLayout(left);
    buildLimitGrid();
    bottom->addWidget(m_limitGrid, 1);
    layout->addLayout(bottom, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // Both grids show their columns whole.
    m_userGrid->setMinimumWidth(m_userGrid->widthForColumns());
    m_limitGrid->setMinimumWidth(m_limitGrid->widthForColumns());

    // Whenever the window's editability changes, the gong button's enabled state is recomputed
    // through this callback.
    bindEditable([this](bool) { updateGongButton(); });
    ClearImeNames(this);
}

void TfrmNMITuser::buildUserGrid()
{
    m_userGrid = new RecordSetGrid(this);
    m_userGrid->setObjectName(QStringLiteral("dbgUser"));
    m_userGrid->setToolTip(kGridHint);
    m_userGrid->setMessageCaption(windowTitle());
    m_userGrid->setRecordSet(m_users);
    m_userGrid->setColumns({
        column(QStringLiteral("puid"), QStringLiteral("사용자코드"), 78, false),
        column(QStringLiteral("pupw"), QStringLiteral("비밀번호"), 65, true),
        column(QStringLiteral("puname"), QStringLiteral("사용자명"), 110, false),
        column(QStringLiteral("pcomcode"), QStringLiteral("사업부"), 57, true),
        column(QStringLiteral("puscode"), QStringLiteral("현장코드"), 82, true),
        column(QStringLiteral("calgong"), QStringLiteral("공무"), 57, true, Qt::AlignHCenter),
    });
    bindEditable(m_userGrid);

    m_editors = new GridEditors(m_userGrid);
    // `puid` and `puname` are the only user columns not marked read-only, and these set their
    // editors' maximum lengths of 10 and 40.
    m_editors->setColumn({QStringLiteral("puid"), 10, true, {}, 0});
    m_editors->setColumn({QStringLiteral("puname"), 40, false, {}, 0});
    m_editors->setCanEdit(
        [this](int row, const QString &field) { return canEditUserCell(row, field); });
    // checkUserCell may rewrite `value` in place, for example by upper-casing the ID, before it
    // reaches the cell.
    m_editors->setCheckValue(
        [this](int, const QString &field, QString &value) { return checkUserCell(field, value); });
    // Codes and states are chosen, not typed: a double-click (or F2, Space) on their column.
    m_keys = new GridKeys(m_userGrid);
    m_keys->setInsert([this] { insertUser(); });
    m_keys->setDelete([this] { deleteUser(); });
    m_keys->setPost([this] { postUser(); });
    m_keys->setCellAction(QStringLiteral("pupw"), [this] { guarded([this] { setPassword(); }); });
    m_keys->setCellAction(QStringLiteral("pcomcode"),
                          [this] { guarded([this] { findBusinessUnit(); }); });
    m_keys->setCellAction(QStringLiteral("puscode"), [this] { guarded([this] { findSite(); }); });
    m_keys->setCellAction(QStringLiteral("calgong"),
                          [this] { guarded([this] { toggleSiteMenus(); }); });
    // The input method follows the column: the name in Hangul, codes alphanumeric.
    connect(m_userGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Compares the current column's field name with "puname" case-insensitively; the
        // comparison's result picks the input mode.
        const bool name =
            m_keys->currentField().compare(QStringLiteral("puname"), Qt::CaseInsensitive) == 0;
        SetHangulInput(name ? 1 : 0, m_userGrid);
    });

    m_userMenu = new QMenu(m_userGrid);
    m_userMenu->setObjectName(QStringLiteral("pmUser"));
    m_clearSite = m_userMenu->addAction(QStringLiteral("현장Clear"));
    m_clearSite->setObjectName(QStringLiteral("mitmSiteClear"));
    m_password = m_userMenu->addAction(QStringLiteral("비밀번호 변경"));
    m_password->setObjectName(QStringLiteral("mitmPassword"));
    connect(m_clearSite, &QAction::triggered, this, [this] { guarded([this] { clearSite(); }); });
    connect(m_password, &QAction::triggered, this, [this] { guarded([this] { setPassword(); }); });
    bindEditable(m_clearSite);
    bindEditable(m_password);
    m_userGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_userGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_userMenu->popup(m_userGrid->viewport()->mapToGlobal(pos));
    });

    m_users->setOnNewRecord([this](RecordSet &) { onNewUser(); });
    m_users->setBeforePost([this](RecordSet &) { beforeUserPost(); });
    m_users->setBeforeDelete([this](RecordSet &) { beforeUserDelete(); });
    // A cancelled row, whether newly inserted or edited, drops any password held for it, so the
    // next new row cannot reuse it.
    connect(m_users, &RecordSet::afterCancel, this, [this] {
        m_newPassword.fill(QChar(u'\0'));
        m_newPassword.clear();
    });

    // Closing the window first commits an open cell editor; a refused value stops the close.
    addCloseStep([this] { return m_editors->commitOpenEditor(); });
    m_userWriter =
        new ChangeSetWriter(this, m_users, QStringLiteral("puser"), kUserKey, m_userGrid);
    m_userWriter->setReread([this] { readUsers(); });
    // What the window wrote itself is not sent again.
    m_userWriter->setWrittenByWindow([this] { return std::exchange(m_written, false); });
    // After the writer has sent the row: its rights are completed and shown.
    connect(m_users, &RecordSet::afterPost, this, [this] {
        guarded([this] {
            completeRights(currentUserId());
            readRights();
        });
    });
    // Moving to another user, or deleting one, reloads the rights grid for whichever user is now
    // current.
    connect(m_users, &RecordSet::afterScroll, this, [this] { guarded([this] { readRights(); }); });
    connect(m_users, &RecordSet::afterDelete, this, [this] { guarded([this] { readRights(); }); });
}

void TfrmNMITuser::buildLimitGrid()
{
    m_limitGrid = new RecordSetGrid(this);
    m_limitGrid->setObjectName(QStringLiteral("dbgLimit"));
    m_limitGrid->setToolTip(kLimitHint);
    m_limitGrid->setMessageCaption(windowTitle());
    m_limitGrid->setRecordSet(m_rights);
    m_limitGrid->setColumns({
        column(QStringLiteral("menuname"), QStringLiteral("프로그램메뉴"), 213, true),
        column(QStringLiteral("calLimit"), QStringLiteral("사용권한"), 80, true, Qt::AlignHCenter),
    });
    // Rights are chosen from the menu, never typed.
    m_limitGrid->setReadOnly(true);

    m_limitMenu = new QMenu(m_limitGrid);
    m_limitMenu->setObjectName(QStringLiteral("pmLimit"));
    // Builds one context-menu action per rights code, named `mitmLimit0` to `mitmLimit2`, each
    // labelled through limitText and setting that code on the selected right.
    for (const char *limit : {"0", "1", "2"}) {
        const QString code = QString::fromLatin1(limit);
        QAction *action = m_limitMenu->addAction(limitText(code));
        action->setObjectName(QStringLiteral("mitmLimit") + code);
        connect(action, &QAction::triggered, this,
                [this, code] { guarded([this, code] { setLimit(code); }); });
        bindEditable(action);
    }
    m_limitGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_limitGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_limitMenu->popup(m_limitGrid->viewport()->mapToGlobal(pos));
    });

    // A rights row is keyed by member, program, user and menu code, matching the four columns the
    // read filters and orders on.
    m_rightsWriter = new ChangeSetWriter(this, m_rights, QStringLiteral("menulimit"),
                                         {QStringLiteral("puser_member_mid"),
                                          QStringLiteral("puser_program_prgcode"),
                                          QStringLiteral("puser_puid"), QStringLiteral("mncode")},
                                         m_limitGrid);
    // The rights writer rereads through readRights, which first sends any pending rights rows.
    m_rightsWriter->setReread([this] { readRights(); });
}

// ---- reading ---------------------------------------------------------------------------------

Sql TfrmNMITuser::bound(Sql command, const QString &userId) const
{
    const QStringList names = command.placeholderNames();
    auto bindIf = [&](const char *name, const QString &value) {
        if (names.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            command.bind(QString::fromLatin1(name), value);
    };
    bindIf("mid", session().memberId);
    bindIf("prg", m_programCode);
    bindIf("uid", userId);
    return command;
}

void TfrmNMITuser::readCompanies()
{
    // The set is closed before its command text changes, so `open()` runs the new, freshly bound
    // query.
    m_companies->close();
    m_companies->setCommandText(bound("select * from company where member_mid = :mid "
                                      "order by comcode "));
    m_companies->open();
    if (!m_companies->isEmpty())
        return;
    // A member without business units gets one, named after the member.
    m_companies->append();
    m_companies->fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
    m_companies->fieldByName(QStringLiteral("comcode")).setAsString(QStringLiteral("00"));
    m_companies->fieldByName(QStringLiteral("comname")).setAsString(session().memberName);
    m_companies->post();
    // The new unit is written at once, keyed by member and code. Only the first failed row is
    // reported; the appended row stays in the set.
    const data::ApplyResult result = m_companies->applyUpdates(
        QStringLiteral("company"), {QStringLiteral("member_mid"), QStringLiteral("comcode")});
    if (const data::ApplyRowResult *failure = result.firstFailure())
        MsgBox(failure->error.text(), windowTitle(), mbOk | mbIconError);
}

void TfrmNMITuser::readMenus()
{
    readWith(*m_menus, {QStringLiteral("p_prgcode")}, {m_programCode});
    fitMenuColumn();
}

// The column is widened to the longest menu name plus 12 pixels, with 213 as the floor. For
// example, a 250-pixel name gives 262, while names of 201 pixels or less leave 213. The column
// only grows: the `c.width >= width` test skips any column already wide enough.
void TfrmNMITuser::fitMenuColumn()
{
    // The longest menu name decides the width of its column: no name is shown cut.
    if (!m_menus->isActive())
        return;
    QList<GridColumn> columns = m_limitGrid->columns();
    int width = 213;
    const QFontMetrics metrics(m_limitGrid->font());
    for (int r = 0; r < m_menus->recordCount(); ++r)
        width = std::max(width, metrics.horizontalAdvance(
                                    m_menus->record(r).value(QStringLiteral("pmname")).toString()) +
                                    12);
    for (GridColumn &c : columns) {
        if (c.fieldName != QLatin1String("menuname") || c.width >= width)
            continue;
        c.width = width;
        // Only the first `menuname` column is widened, and the grid's minimum width is recomputed
        // so the wider column stays whole.
        m_limitGrid->setColumns(columns);
        m_limitGrid->setMinimumWidth(m_limitGrid->widthForColumns());
        return;
    }
}

void TfrmNMITuser::readUsers()
{
    // Nothing is read until the administrator unlock has succeeded.
    if (!isUnlocked())
        return;
    // Before rereading, an open editor is committed and pending user rows are sent. If either step
    // fails, the read is abandoned and the current rows stay as they are.
    if (m_users->isActive() && (!m_editors->commitOpenEditor() || !m_userWriter->postAndSend()))
        return;
    {
        // While the flag is set, readRights ignores the scroll events fired by `open()` and
        // `first()`. The rollback restores the flag even if the read throws.
        const QScopedValueRollback<bool> reading(m_reading, true);
        m_users->close();
        m_users->setCommandText(
            bound("select * from puser where member_mid = :mid order by puid "));
        m_users->open();
        // A user without rights, or without a row for a menu added since, gets read/write
        // rows before anyone looks at them.
        completeRights();
        m_users->first();
    }
    // Rights are read once, for the first user, after the flag has been restored.
    readRights();
}

void TfrmNMITuser::readRights()
{
    // Suppresses the per-scroll reads that readUsers triggers, so the rights are read just once,
    // at its end.
    if (m_reading)
        return;
    // Pending rights edits for the previous user are sent before the parameters change. If sending
    // fails, the grid keeps its rows.
    if (m_rights->isActive() && !m_rightsWriter->postAndSend())
        return;
    const QString userId = currentUserId();
    // With no user, or a user the server does not have yet, there are no stored rights to show, so
    // the grid is emptied.
    if (userId.isEmpty() || currentUserIsNew()) {
        m_rights->close();
    } else {
        readWith(*m_rights,
                 {QStringLiteral("p_mid"), QStringLiteral("p_prgcode"), QStringLiteral("p_tuid")},
                 {session().memberId, m_programCode, userId});
        fitMenuColumn(); // the window's font is settled by the time rights are shown
    }
    updateGongButton();
}

// Inserts a `'0'` (read/write) right on the server for each user and catalogue-menu pair that has
// no row yet. Users with an empty `puid` are excluded. For example, a user with rights for 3 of 5
// menus gets two new `'0'` rows, while existing rows keep their codes.
void TfrmNMITuser::completeRights(const QString &userId)
{
    if (!m_users->isActive())
        return;
    Sql command("insert into menulimit (puser_member_mid, puser_program_prgcode, puser_puid,"
                " mncode, mnlimit)"
                " select u.member_mid, m.program_prgcode, u.puid, m.pmcode, '0'"
                " from puser u join prgmenu m on m.program_prgcode = :prg"
                " where u.member_mid = :mid and u.puid <> ''");
    // The `:uid` filter is added only for a single user; `bound` then binds `uid` only because the
    // placeholder is present.
    if (!userId.isEmpty())
        command.append(QStringLiteral(" and u.puid = :uid"));
    command.append(QStringLiteral(
        " and not exists (select 1 from menulimit l where l.puser_member_mid = u.member_mid"
        " and l.puser_program_prgcode = m.program_prgcode and l.puser_puid = u.puid"
        " and l.mncode = m.pmcode)"));
    data::ExecRemote(connection(), bound(command, userId), kRightsProvider);
}

// Deletes the current user's rights rows whose menu code no longer appears in `prgmenu` for the
// same program. With no current user it does nothing.
void TfrmNMITuser::pruneRights()
{
    const QString userId = currentUserId();
    if (userId.isEmpty())
        return;
    data::ExecRemote(connection(),
                     bound("delete from menulimit l where l.puser_member_mid = :mid"
                           " and l.puser_program_prgcode = :prg and l.puser_puid = :uid"
                           " and not exists (select 1 from prgmenu m"
                           " where m.program_prgcode = l.puser_program_prgcode"
                           " and m.pmcode = l.mncode)",
                           userId),
                     kRightsProvider);
}

void TfrmNMITuser::updateGongButton()
{
    // The button is enabled only when the window is editable and the current user's `peuse` is
    // "0". The null tests let this run before the record set or button exists.
    const bool inUse =
        m_users && m_users->isActive() && !m_users->isEmpty() &&
        m_users->fieldByName(QStringLiteral("peuse")).asString() == QLatin1String("0");
    if (m_gong)
        m_gong->setEnabled(isEditable() && inUse);
}

// Switches to the program's own menus, then brings a stored user's rights in line with the
// catalogue: missing rows are added, stale ones removed, and the result is read back. For a new or
// absent user it stops after reading the menus.
void TfrmNMITuser::rdGongClick()
{
    if (!isEditable())
        return;
    m_programCode = kProgramCode;
    readMenus();
    const QString userId = currentUserId();
    if (userId.isEmpty() || currentUserIsNew())
        return;
    readRights();
    // Completion is skipped when the row count already covers the catalogue. For example, 8 rights
    // for 10 menus triggers it, while 10 for 10 does not; pruning runs either way.
    if (m_rights->recordCount() < m_menus->recordCount())
        completeRights(userId);
    // Rights of menus the catalogue no longer has go.
    pruneRights();
    // readWith does not reopen an active set, so the grid is closed here to force a fresh read
    // showing the added and pruned rows.
    m_rights->close();
    readRights();
}

// ---- the current user ------------------------------------------------------------------------

QString TfrmNMITuser::currentUserId() const
{
    // Returns an empty ID for an inactive or empty set, which every caller treats as "no user".
    if (!m_users->isActive() || m_users->isEmpty())
        return {};
    return m_users->fieldByName(QStringLiteral("puid")).asString().trimmed();
}

bool TfrmNMITuser::currentUserIsNew() const
{
    // A row counts as new while it is being inserted, and also after a local post as long as its
    // cached status is still Inserted, meaning it has not yet been applied on the server.
    return m_users->state() == RecordSet::State::Insert ||
           (m_users->isActive() && !m_users->isEmpty() &&
            m_users->rowStatus() == data::RowStatus::Inserted);
}

bool TfrmNMITuser::isAdministratorCode(const QString &code) const
{
    const QString admin = session().adminId.trimmed();
    // With no administrator ID in the session nothing matches; otherwise, for example, " admin "
    // matches "ADMIN".
    return !admin.isEmpty() && code.trimmed().compare(admin, Qt::CaseInsensitive) == 0;
}

void TfrmNMITuser::focusUserField(const QString &field)
{
    // Moves the grid's current cell to `field` on the current row and gives the grid focus. It
    // does nothing when the column is not shown or there is no current row.
    const int columnIndex = m_userGrid->modelColumnOf(field);
    if (columnIndex < 0 || m_users->currentRow() < 0)
        return;
    m_userGrid->setCurrentIndex(m_userGrid->model()->index(m_users->currentRow(), columnIndex));
    m_userGrid->setFocus(Qt::OtherFocusReason);
}

// ---- new rows, editing and posting ---------------------------------------------------------

bool TfrmNMITuser::insertUser()
{
    // A new row is appended only after any pending edit of the current row has been committed and
    // posted.
    if (!m_users->isActive() || !isEditable() || !postUser())
        return false;
    bool inserted = false;
    guarded([&] {
        try {
            // onNewUser throws Abort when the window is not editable; the append is then dropped
            // and `false` is returned.
            m_users->append();
            inserted = true;
        } catch (const data::Abort &) {
        }
    });
    if (inserted) {
        // A user the server does not have yet has no rights to show.
        guarded([this] { readRights(); });
        focusUserField(QStringLiteral("puid"));
    }
    return inserted;
}

void TfrmNMITuser::onNewUser()
{
    // Aborting from the new-record hook cancels the append itself.
    if (!isEditable())
        throw data::Abort();
    m_newPassword.fill(QChar(u'\0'));
    m_newPassword.clear();
    m_users->fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
    // A new user starts with an empty password, so it cannot be posted until setPassword supplies
    // one, and with `peuse` "0", so the program's menus are in use.
    m_users->fieldByName(QStringLiteral("program_prgcode")).setAsString(kProgramCode);
    m_users->fieldByName(QStringLiteral("pupw")).setAsString(QString());
    m_users->fieldByName(QStringLiteral("peuse")).setAsString(QStringLiteral("0"));
}

bool TfrmNMITuser::canEditUserCell(int row, const QString &field)
{
    if (!isEditable() || row < 0 || row >= m_users->recordCount())
        return false;
    // The user ID can be typed only on the current row while it is still new; a stored user's ID
    // is fixed, and the user is told so.
    const bool newRow = row == m_users->currentRow() && currentUserIsNew();
    if (!newRow && field.compare(QStringLiteral("puid"), Qt::CaseInsensitive) == 0) {
        MsgBox(kCodeFixed, kCodeFixedCaption);
        return false;
    }
    return true;
}

bool TfrmNMITuser::checkUserCell(const QString &field, QString &value)
{
    if (field.compare(QStringLiteral("puid"), Qt::CaseInsensitive) != 0)
        return true;
    // The value is normalised in place, so " ab1 " becomes "AB1", before the format and
    // administrator checks run. An emptied value passes both checks here and is refused at post
    // time instead.
    value = value.trimmed().toUpper();
    if (!isValidCode(value)) {
        MsgBox(kCodeFormat, kCodeCaption);
        return false;
    }
    if (isAdministratorCode(value)) {
        MsgBox(kSameAsAdmin, kCodeCaption);
        return false;
    }
    return true;
}

bool TfrmNMITuser::postUser()
{
    if (!m_editors->commitOpenEditor())
        return false;
    // The cell editor is committed first so that its text is part of the post.
    return m_userGrid->postPending();
}

void TfrmNMITuser::beforeUserPost()
{
    // postWritten and sendNewUser set this flag, so a row the window is writing itself skips every
    // check below.
    if (m_written)
        return; // the window has written the row itself
    RecordSet &s = *m_users;
    const bool newRow = s.state() == RecordSet::State::Insert;
    data::Field code = s.fieldByName(QStringLiteral("puid"));
    // Normalises a new row's ID again in case it was set without passing through the cell check.
    if (newRow && !code.isNull() && code.asString() != code.asString().trimmed().toUpper())
        code.setAsString(code.asString().trimmed().toUpper());
    if (code.asString().trimmed().isEmpty()) {
        plainMessage(kNoUserId);
        focusUserField(QStringLiteral("puid"));
        // Each refused check focuses the offending cell and throws Abort, which stops the post
        // with the row still in edit.
        throw data::Abort();
    }
    if (newRow && !isValidCode(code.asString())) {
        MsgBox(kCodeFormat, kCodeCaption);
        focusUserField(QStringLiteral("puid"));
        throw data::Abort();
    }
    if (isAdministratorCode(code.asString())) {
        MsgBox(kSameAsAdmin, kCodeCaption);
        focusUserField(QStringLiteral("puid"));
        throw data::Abort();
    }
    // A user with a password shows the mask in `pupw`, so blank here means no password has been
    // given yet.
    if (IsBlank(s.fieldByName(QStringLiteral("pupw")).asString())) {
        plainMessage(kNoPassword);
        focusUserField(QStringLiteral("pupw"));
        throw data::Abort();
    }
    // Every posted row is stored with `pustate` "1", whatever state it was in before.
    if (s.fieldByName(QStringLiteral("pustate")).asString() != QLatin1String("1"))
        s.fieldByName(QStringLiteral("pustate")).setAsString(QStringLiteral("1"));
    // A new row is inserted right here, together with its password, and sendNewUser marks it as
    // written so the writer does not insert it a second time.
    if (newRow)
        sendNewUser();
}

void TfrmNMITuser::sendNewUser()
{
    // The row may show the mask while no password is held, for example after a cancel wiped it, so
    // the held copy is checked as well.
    if (m_newPassword.isEmpty()) {
        plainMessage(kNoPassword);
        focusUserField(QStringLiteral("pupw"));
        throw data::Abort();
    }
    // The row and its password go in one change set, so that no user exists without the
    // password the administrator gave; the record set itself only ever holds the mask.
    RecordSet &s = *m_users;
    data::ChangeRequest request;
    request.kind = data::ChangeKind::Insert;
    for (int i = 0; i < s.fieldCount(); ++i) {
        const data::FieldDef &def = s.fieldDef(i);
        // Calculated and lookup fields, and fields excluded from updates, are never sent.
        if (def.kind != data::FieldKind::Data || !def.inUpdate)
            continue;
        if (def.name.compare(QStringLiteral("pupw"), Qt::CaseInsensitive) == 0) {
            request.current.append({def.name, m_newPassword});
            continue;
        }
        const data::Field field = s.field(i);
        // Null fields are left out of the insert, so the server applies its own values for them.
        if (!field.isNull())
            request.current.append({def.name, field.value()});
    }
    QList<data::RowError> errors;
    try {
        errors =
            connection().applyUpdates(kUserProvider, QStringLiteral("puser"), kUserKey, {request});
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), windowTitle(), mbOk | mbIconError);
        throw data::Abort();
    }
    // Only the first result row is checked, since the request holds a single row.
    if (!errors.isEmpty() && errors.first().failed) {
        MsgBox(errors.first().text(), windowTitle(), mbOk | mbIconError);
        throw data::Abort();
    }
    // The held password is wiped once the server has it; the row keeps only the mask.
    m_newPassword.fill(QChar(u'\0'));
    m_newPassword.clear();
    m_written = true;
}

// ---- passwords -------------------------------------------------------------------------------

void TfrmNMITuser::setPassword()
{
    // Does nothing for an empty or inactive list or a window that is not editable.
    if (!isEditable() || !m_users->isActive() || m_users->isEmpty())
        return;
    const bool newRow = currentUserIsNew();
    // A stored user's pending changes go first; a new row waits for its password.
    if (!(newRow ? m_editors->commitOpenEditor() : postUser()))
        return;
    PasswordDialog dialog(m_users->fieldByName(QStringLiteral("puid")).asString(),
                          m_users->fieldByName(QStringLiteral("puname")).asString(), this);
    if (Prompter::instance().runDialog(dialog) != QDialog::Accepted)
        return;
    // A dialog that was accepted can still report a problem; the problem is shown and nothing is
    // changed.
    if (const QString why = dialog.problem(); !why.isEmpty()) {
        MsgBox(why, PasswordDialog::kCaption);
        return;
    }
    QString password = dialog.takePassword();
    if (newRow) {
        // Kept until the row goes to the server with it; the row shows the mask.
        m_newPassword = password;
        m_users->fieldByName(QStringLiteral("pupw")).setAsString(kMask);
    } else if (sendPassword(password)) {
        plainMessage(kPasswordChanged);
    }
    // The local copy is overwritten whether or not it was sent or kept.
    password.fill(QChar(u'\0'));
}

bool TfrmNMITuser::sendPassword(const QString &password)
{
    RecordSet &s = *m_users;
    data::ChangeRequest request;
    request.kind = data::ChangeKind::Modify;
    // The original values of member, ID and password locate the stored row; the only changed value
    // is `pupw`.
    for (const QString &name :
         {QStringLiteral("member_mid"), QStringLiteral("puid"), QStringLiteral("pupw")})
        request.original.append({name, s.fieldByName(name).oldValue()});
    request.current.append({QStringLiteral("pupw"), password});
    QList<data::RowError> errors;
    try {
        errors =
            connection().applyUpdates(kUserProvider, QStringLiteral("puser"), kUserKey, {request});
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), PasswordDialog::kCaption, mbOk | mbIconError);
        return false;
    }
    // A refused change leaves the row unchanged and returns `false`, so no success message is
    // shown.
    if (!errors.isEmpty() && errors.first().failed) {
        MsgBox(errors.first().text(), PasswordDialog::kCaption, mbOk | mbIconError);
        return false;
    }
    // The server now holds the mask for this user: so does the row, with nothing to send.
    if (s.fieldByName(QStringLiteral("pupw")).asString() != kMask)
        postWritten([&] { s.fieldByName(QStringLiteral("pupw")).setAsString(kMask); });
    return true;
}

void TfrmNMITuser::postWritten(const std::function<void()> &change)
{
    // The flag is set before `post()`, so beforeUserPost returns early and the writer skips this
    // row.
    m_users->edit();
    change();
    m_written = true;
    try {
        m_users->post();
    } catch (...) {
        // If the post fails, the flag is cleared and the edit is cancelled, so a later ordinary
        // post is still sent, and the exception then propagates.
        m_written = false;
        m_users->cancel();
        throw;
    }
}

// ---- the chosen columns ----------------------------------------------------------------------

void TfrmNMITuser::findBusinessUnit()
{
    if (!isEditable() || !m_users->isActive() || m_users->isEmpty() ||
        !m_editors->commitOpenEditor())
        return;
    // Offers the member's business units and writes the chosen `comcode` into the user's
    // `pcomcode`. A stored user is posted right away, while a new row waits for its own post.
    const bool chosen =
        FindCode(bound("select comcode, comname from company where member_mid = :mid "),
                 QStringLiteral("comcode;comname"), QStringLiteral("사업부코드;사업부명"), nullptr,
                 {}, {}, {}, m_users->fieldByName(QStringLiteral("pcomcode")).asString(),
                 objectName() + QStringLiteral(".cdsTuser"), QStringLiteral("pcomcode"),
                 QStringLiteral("comcode"), QStringLiteral("80;150"));
    if (chosen && !currentUserIsNew())
        postUser();
}

void TfrmNMITuser::findSite()
{
    if (!isEditable() || !m_users->isActive() || m_users->isEmpty() ||
        !m_editors->commitOpenEditor())
        return;
    // Offers the member's sites and writes the chosen `scode` into `puscode`, posting a stored
    // user as findBusinessUnit does.
    const bool chosen =
        FindCode(bound("select scode, sname from site where member_mid = :mid "),
                 QStringLiteral("scode;sname"), QStringLiteral("현장코드;현장명"), nullptr, {}, {},
                 {}, m_users->fieldByName(QStringLiteral("puscode")).asString(),
                 objectName() + QStringLiteral(".cdsTuser"), QStringLiteral("puscode"),
                 QStringLiteral("scode"), QStringLiteral("80;200"));
    if (chosen && !currentUserIsNew())
        postUser();
}

void TfrmNMITuser::toggleSiteMenus()
{
    if (!isEditable() || !m_users->isActive() || m_users->isEmpty() ||
        !m_editors->commitOpenEditor())
        return;
    if (!isEditing(*m_users))
        m_users->edit();
    data::Field use = m_users->fieldByName(QStringLiteral("peuse"));
    // `peuse` flips between "1" and "0"; moving from "1" to "0" turns the program's menus on for
    // this user.
    const bool turningOn = use.asString() == QLatin1String("1");
    use.setAsString(turningOn ? QStringLiteral("0") : QStringLiteral("1"));
    // A stored user is posted first, and the rights are not touched if that post fails. A new row
    // is not posted here.
    if (!currentUserIsNew() && !postUser())
        return;
    // Turning the menus on checks the gong button and completes and prunes the user's rights
    // through rdGongClick.
    if (turningOn) {
        m_gong->setChecked(true);
        rdGongClick();
    }
    updateGongButton();
}

void TfrmNMITuser::clearSite()
{
    if (!isEditable() || !m_users->isActive() || m_users->isEmpty() ||
        !m_editors->commitOpenEditor())
        return;
    if (!isEditing(*m_users))
        m_users->edit();
    // Empties the user's site code; a stored user is posted at once.
    m_users->fieldByName(QStringLiteral("puscode")).setAsString(QString());
    if (!currentUserIsNew())
        postUser();
}

// ---- deleting --------------------------------------------------------------------------------

bool TfrmNMITuser::deleteUser()
{
    if (!m_users->isActive() || m_users->isEmpty() || !isEditable())
        return false;
    // An open cell editor is closed without keeping its text.
    if (QWidget *editor = m_editors->openEditor())
        emit m_editors->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    // A row still being inserted exists only locally, so cancelling it is enough and nothing
    // reaches the server.
    if (m_users->state() == RecordSet::State::Insert) {
        // A row the server does not have yet just goes.
        m_keys->cancelRow();
        return true;
    }
    bool deleted = false;
    guarded([&] {
        try {
            // Pending edits are dropped before the delete, so the confirmation and the server call
            // work from the stored row.
            if (isEditing(*m_users))
                m_keys->cancelRow();
            // The delete runs with the view held, and beforeUserDelete may throw Abort from inside
            // it.
            m_keys->withViewHeld([this] { m_users->deleteRecord(); });
            deleted = true;
        } catch (const data::Abort &) {
            // not confirmed, or refused (the user has been told)
        }
    });
    return deleted;
}

void TfrmNMITuser::beforeUserDelete()
{
    if (!isEditable())
        throw data::Abort();
    if (MsgBox(kDeleteQuestion, kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        throw data::Abort();
    // The user and all the user's rights go together or not at all; the password hash goes
    // with the user row.
    const QString userId = m_users->fieldByName(QStringLiteral("puid")).oldValue().toString();
    try {
        data::ExecRemote(
            connection(),
            {bound("delete from menulimit where puser_member_mid = :mid"
                   " and puser_puid = :uid",
                   userId),
             bound("delete from puser where member_mid = :mid and puid = :uid", userId)},
            kUserProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kDeleteErrorCaption, mbOk | mbIconError);
        throw data::Abort();
    }
    // The rows are already gone on the server, so the flag stops the writer from sending this
    // delete a second time.
    m_written = true;
}

// ---- rights ----------------------------------------------------------------------------------

void TfrmNMITuser::setLimit(const QString &limit)
{
    // Acts on the selected right; with no rights shown, as for a new user, it does nothing.
    if (!isEditable() || !m_rights->isActive() || m_rights->isEmpty())
        return;
    m_rights->edit();
    m_rights->fieldByName(QStringLiteral("mnlimit")).setAsString(limit);
    try {
        // Posting hands the change to the rights writer, which sends it to the server.
        m_rights->post();
    } catch (const data::Abort &) {
        // The server refused it and the user has been told: the right stays as it is stored.
        if (isEditing(*m_rights))
            m_rights->cancel();
        // Both the open edit and the cached change are discarded, so the grid returns to the
        // stored code.
        m_rights->cancelUpdates();
    }
}

} // namespace qx::modules
