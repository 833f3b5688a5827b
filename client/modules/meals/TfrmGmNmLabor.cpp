/*
 * Builds the "식대기초정보" window: the business unit's workers on the left, each read with its
 * laboroption lp4, and five 적용/미적용 radio pairs on the right. Moving to a worker shows that
 * worker's lp4 through showChoices, which keeps the button changes it makes from counting as
 * edits, while a toggle by the user marks the choices dirty. save writes the five choices as an
 * insert or an update, rereads the list and returns to the same worker. Moving the focus out of
 * the right panel saves dirty choices unless the focus goes to 저장 or 작업종료.
 */
#include "TfrmGmNmLabor.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// One provider name serves both the worker list and the insert or update that save sends.
const QString kProvider = QStringLiteral("dstpGmLabor");

// The outer join keeps workers who have no option row: their lab.member_mid comes back null, which
// save uses to choose the insert, and their lp4 falls back to "01000". readList appends the site
// filter and the ordering.
const char *const kWorkers =
    " select lab.member_mid, coalesce(lab.lp4, '01000')::varchar(50) lp4, "
    "        la.lname, la.lscode, la.ljuno "
    "   from labor la left outer join laboroption lab "
    "     on la.member_mid = lab.member_mid and la.lcomcode = lab.lcomcode "
    "    and la.ljuno = lab.ljuno "
    "  where la.member_mid = :mid and la.lcomcode = :bu ";

// A worker without an option row gets one; one with a row has it changed.
const char *const kInsert =
    " insert into laboroption (member_mid, lcomcode, ljuno, lp4) values (:mid, :bu, :juno, :lp4) ";
// The row is found by member, business unit and resident number, the same three columns the join
// in kWorkers matches on.
const char *const kUpdate = " update laboroption set lp4 = :lp4 "
                            "  where member_mid = :mid and lcomcode = :bu and ljuno = :juno ";

} // namespace

TfrmGmNmLabor::TfrmGmNmLabor(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmGmNmLabor"), parent)
{
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);

    // Left: the search and the workers.
    auto *left = new QVBoxLayout;
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("검    색"), this));
    cbSearch = new QComboBox(this);
    cbSearch->setObjectName(QStringLiteral("cbSearch"));
    cbSearch->addItems({QStringLiteral("주민번호"), QStringLiteral("이름")});
    searchRow->addWidget(cbSearch);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    searchRow->addWidget(edtSearch, 1);
    left->addLayout(searchRow);

    cdstGmLabor = new RecordSet(QStringLiteral("cdstGmLabor"), this);
    cdstGmLabor->setProviderName(kProvider);
    cdstGmLabor->setConnection(&connection());
    dgrdLabor = new RecordSetGrid(this);
    dgrdLabor->setObjectName(QStringLiteral("dgrdLabor"));
    dgrdLabor->setColumns(
        {GridColumn::of(QStringLiteral("lname"), QStringLiteral("이름"), 90, true),
         GridColumn::of(QStringLiteral("ljuno"), QStringLiteral("주민등록번호"), 120, true)});
    dgrdLabor->setRecordSet(cdstGmLabor);
    dgrdLabor->setReadOnly(true);
    dgrdLabor->setMinimumWidth(dgrdLabor->widthForColumns());
    left->addWidget(dgrdLabor, 1);
    body->addLayout(left, 1);

    // Right: the five meal kinds, each 적용 / 미적용.
    pnlRight = new QFrame(this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    pnlRight->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(pnlRight);
    for (int i = 0; i < 5; ++i) {
        lblMeal[i] = new QLabel(pnlRight);
        lblMeal[i]->setObjectName(QStringLiteral("lblMeal%1").arg(i + 1));
        rbApply[i] = new QRadioButton(QStringLiteral("적용"), pnlRight);
        rbApply[i]->setObjectName(QStringLiteral("rbApply%1").arg(i + 1));
        rbNotApply[i] = new QRadioButton(QStringLiteral("미적용"), pnlRight);
        rbNotApply[i]->setObjectName(QStringLiteral("rbNotApply%1").arg(i + 1));
        auto *group = new QButtonGroup(pnlRight);
        group->addButton(rbApply[i]);
        group->addButton(rbNotApply[i]);
        // Only the button being switched on counts, so one pair changing marks the choices dirty
        // once; changes made while showChoices runs (m_showing) never do.
        connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool on) {
            if (on && !m_showing)
                m_dirty = true;
        });
        g->addWidget(lblMeal[i], i, 0);
        g->addWidget(rbApply[i], i, 1);
        g->addWidget(rbNotApply[i], i, 2);
    }
    g->setRowStretch(5, 1);
    body->addWidget(pnlRight);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("저장"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    bindEditable(btnSave);
    bindEditable(pnlRight);

    connect(btnSave, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(cbSearch, &QComboBox::currentIndexChanged, this,
            [this](int kind) { guarded([this, kind] { setSearchKind(kind); }); });
    connect(edtSearch, &QLineEdit::textEdited, this,
            [this](const QString &text) { guarded([this, text] { searchFor(text); }); });
    // With the list closed or empty the default "01000" is shown, so the panel never keeps the
    // previous worker's choices.
    connect(cdstGmLabor, &RecordSet::currentRowChanged, this, [this] {
        guarded([this] {
            showChoices(cdstGmLabor->isActive() && !cdstGmLabor->isEmpty()
                            ? cdstGmLabor->fieldByName(QStringLiteral("lp4")).asString()
                            : kDefaultOptions);
        });
    });
    // Leaving the choices saves them, unless the user is leaving the window.
    connect(qApp, &QApplication::focusChanged, this, &TfrmGmNmLabor::onFocusChanged);

    // cdstNmConf must exist before readList runs, since readList opens it first to label the five
    // kinds.
    cdstNmConf = new RecordSet(QStringLiteral("cdstNmConf"), this);
    guarded([this] { readList(); });
}

void TfrmGmNmLabor::readList()
{
    RecordSet &conf = *cdstNmConf;
    // Without an nmconf row for the member the five labels are left empty.
    data::OpenRemote(connection(), conf, QStringLiteral("dstpFind3"),
                     Sql("select ncet1name, ncet2name, ncet3name, ncet4name, ncet5name "
                         "  from nmconf where member_mid = :mid")
                         .bind(QStringLiteral("mid"), session().memberId));
    for (int i = 0; i < 5; ++i)
        lblMeal[i]->setText(
            conf.isActive() && !conf.isEmpty()
                ? conf.fieldByName(QStringLiteral("ncet%1name").arg(i + 1)).asString()
                : QString());

    QString command = QString::fromUtf8(kWorkers);
    // A site-bound user gets only the workers whose lscode equals the trimmed site code.
    const bool bound = !session().siteCode.trimmed().isEmpty();
    if (bound)
        command += QStringLiteral(" and la.lscode = :site ");
    command += QStringLiteral(" order by la.ljuno ");
    Sql sql(command);
    sql.bind(QStringLiteral("mid"), session().memberId);
    sql.bind(QStringLiteral("bu"), session().businessUnitCode);
    if (bound)
        sql.bind(QStringLiteral("site"), session().siteCode.trimmed());
    data::OpenRemote(connection(), *cdstGmLabor, kProvider, sql);
    // Reopening the list resets its ordering, so the ordering chosen in the combo is applied
    // again.
    setSearchKind(cbSearch->currentIndex());
    if (cdstGmLabor->isActive() && !cdstGmLabor->isEmpty()) {
        cdstGmLabor->first();
        showChoices(cdstGmLabor->fieldByName(QStringLiteral("lp4")).asString());
    } else {
        showChoices(kDefaultOptions);
    }
}

QString TfrmGmNmLabor::choices() const
{
    // Built in button order, e.g. only the second kind applied gives "01000", the value a worker
    // without a row is shown with.
    QString lp4;
    for (int i = 0; i < 5; ++i)
        lp4 += rbApply[i]->isChecked() ? u'1' : u'0';
    return lp4;
}

void TfrmGmNmLabor::showChoices(const QString &lp4)
{
    m_showing = true;
    // A blank lp4 shows the default; a short one such as "1" leaves the missing positions as 미적용,
    // since mid returns an empty string past the end.
    const QString options = lp4.trimmed().isEmpty() ? kDefaultOptions : lp4;
    for (int i = 0; i < 5; ++i) {
        const bool applied = options.mid(i, 1) == u"1";
        rbApply[i]->setChecked(applied);
        rbNotApply[i]->setChecked(!applied);
    }
    m_showing = false;
    // Cleared after the buttons are set, so what is shown right after a move between workers is
    // never taken for an edit.
    m_dirty = false;
}

// n is 1-based; checking one button of the pair unchecks the other through the button group, which
// is exclusive by default.
void TfrmGmNmLabor::setApplied(int n, bool applied)
{
    (applied ? rbApply : rbNotApply)[n - 1]->setChecked(true);
}

bool TfrmGmNmLabor::save()
{
    // Cleared before any check, so a refused or failed save is not tried again on every later
    // focus change.
    m_dirty = false;
    if (!isEditable() || !cdstGmLabor->isActive() || cdstGmLabor->isEmpty())
        return false;
    const QString juno = cdstGmLabor->fieldByName(QStringLiteral("ljuno")).asString();
    // A masked number would match no row on the server, so nothing is sent.
    if (juno.contains(u'*')) {
        // The number came masked: the worker cannot be named to the server.
        MsgBox(kMaskedCannotSave, kCaption, mbOk | mbIconWarning);
        return false;
    }
    const QString lp4 = choices();
    // A null member_mid means the outer join found no option row for this worker, so an insert is
    // sent instead of an update.
    const bool hasRow = !cdstGmLabor->fieldByName(QStringLiteral("member_mid")).isNull();
    Sql sql{QString::fromUtf8(hasRow ? kUpdate : kInsert)};
    sql.bind(QStringLiteral("mid"), session().memberId);
    sql.bind(QStringLiteral("bu"), session().businessUnitCode);
    sql.bind(QStringLiteral("juno"), juno);
    sql.bind(QStringLiteral("lp4"), lp4);
    try {
        data::ExecRemote(connection(), sql, kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(kSaveFailed + QStringLiteral("\r\n\r\n") + e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    // The list shows what is stored now, on the same worker.
    const int row = cdstGmLabor->currentRow();
    readList();
    if (row >= 0 && row < cdstGmLabor->recordCount())
        cdstGmLabor->locate(QStringLiteral("ljuno"), juno);
    MsgBox(kSaved, kCaption, mbOk);
    return true;
}

void TfrmGmNmLabor::setSearchKind(int kind)
{
    if (!cdstGmLabor->isActive())
        return;
    // Kind 1 orders the list by name, any other kind by resident number, matching the field
    // searchFor looks in.
    cdstGmLabor->setIndexFieldNames(kind == 1 ? QStringLiteral("lname") : QStringLiteral("ljuno"));
    // Names are typed in Hangul, numbers in digits.
    if (kind == 1)
        setTextInput(edtSearch);
    else
        setCodeInput(edtSearch);
}

void TfrmGmNmLabor::searchFor(const QString &text)
{
    // An empty search box leaves the current row where it is.
    if (!cdstGmLabor->isActive() || text.isEmpty())
        return;
    const QString field =
        cbSearch->currentIndex() == 1 ? QStringLiteral("lname") : QStringLiteral("ljuno");
    data::LocateOptions options;
    // A partial key lets the beginning typed so far, such as the first digits of a number, find a
    // row.
    options.partialKey = true;
    cdstGmLabor->locate(field, text, options);
}

void TfrmGmNmLabor::onFocusChanged(QWidget *old, QWidget *now)
{
    // Nothing to save unless the choices were changed and the focus is coming from inside the
    // right panel.
    if (!m_dirty || !old || !pnlRight->isAncestorOf(old))
        return;
    // Moving between the panel's own radio buttons is not leaving it.
    if (now && pnlRight->isAncestorOf(now))
        return;
    // 저장 saves on its own click, and 작업종료 closes the window without saving.
    if (now == btnClose || now == btnSave)
        return;
    guarded([this] { save(); });
}

} // namespace qx::modules
