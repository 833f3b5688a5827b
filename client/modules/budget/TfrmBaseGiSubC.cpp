#include "TfrmBaseGiSubC.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridEditors.h"
#include "GridKeys.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"
#include "Remote.h"
#include "SiteSelector.h"
#include "Sql.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

void plainMessage(const QString &text)
{
    MsgBox(text, QApplication::applicationDisplayName(), mbOk);
}

bool isEditing(const RecordSet &set)
{
    return set.state() == RecordSet::State::Edit || set.state() == RecordSet::State::Insert;
}

const QString kTeamLookup =
    QStringLiteral("select * from customer where member_mid = :mid and cchk = '1' order by ccode");

} // namespace

// One grid of the chain with everything that belongs to it.
struct TfrmBaseGiSubC::Level
{
    int number = 1;
    RecordSet *set = nullptr;
    RecordSetGrid *grid = nullptr;
    GridEditors *editors = nullptr;
    GridKeys *keys = nullptr;
    ChangeSetWriter *writer = nullptr;
    QString table;
    QString codeField;
    QString nameField;
    // The parent code the rows were read for (levels 2 and 3).
    QString readFor;
    // The window has already written what the post or deletion carries (the transfer or
    // cascade transaction): the change log entry is taken as done instead of being sent.
    bool written = false;
};

TfrmBaseGiSubC::TfrmBaseGiSubC(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmBaseGiSubC"), parent)
{
    buildWindow();
}

TfrmBaseGiSubC::~TfrmBaseGiSubC()
{
    for (Level *l : m_levels)
        delete l;
}

TfrmBaseGiSubC::Level &TfrmBaseGiSubC::level(int number)
{
    return *m_levels[number - 1];
}

QString TfrmBaseGiSubC::levelCaption(int level, const QString &what)
{
    return QString::number(level) + QStringLiteral("단계") + what;
}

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
    return QStringLiteral("부분책임계약, 전체실행, ") + QString::number(year) +
           QStringLiteral("년") + QString::number(month) + QStringLiteral("월이후 부분책임(기성)") +
           u'\r' + QStringLiteral("에 작업된 내용이 존재합니다.") + QStringLiteral("\r\r") +
           QStringLiteral("일괄 변경 작업이 진행됩니다.") + QStringLiteral("\r\r") +
           QStringLiteral("변경후 관련된 집계작업을 다시 진행하시기 바랍니다.") + u'\r' +
           QStringLiteral("(노임실행분, 노임서류갑지, 잔여예상투입)");
}

// ---- building ----------------------------------------------------------------------------------

void TfrmBaseGiSubC::buildWindow()
{
    setWindowTitle(QStringLiteral("실행입력"));
    resize(1100, 560);

    cdstSql = new RecordSet(QStringLiteral("cdstSql"), this);
    cdstSql->setConnection(&connection());
    cdstSql->setProviderName(QStringLiteral("dstpGmGisubCFind1"));
    cdstSql2 = new RecordSet(QStringLiteral("cdstSql2"), this);
    cdstSql2->setConnection(&connection());
    cdstSql2->setProviderName(QStringLiteral("dstpGmGisubCFind2"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    site = new SiteSelector(this, top);
    topLayout->addWidget(site);
    topLayout->addSpacing(20);
    topLayout->addWidget(new QLabel(QStringLiteral("검    색"), top));
    cbSearch = new QComboBox(top);
    cbSearch->setObjectName(QStringLiteral("cbSearch"));
    cbSearch->addItems({QStringLiteral("코드"), QStringLiteral("명칭")});
    topLayout->addWidget(cbSearch);
    edtSearch = new QLineEdit(top);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    topLayout->addWidget(edtSearch);
    topLayout->addStretch();
    layout->addWidget(top);

    auto *grids = new QHBoxLayout;
    layout->addLayout(grids, 1);

    // Level 1.
    auto *box1 = new QGroupBox(QStringLiteral("1단계"), this);
    auto *l1 = new QVBoxLayout(box1);
    dgrdsub1 = new RecordSetGrid(box1);
    dgrdsub1->setObjectName(QStringLiteral("dgrdsub1"));
    l1->addWidget(dgrdsub1);
    grids->addWidget(box1, 4);

    // Level 2 with the team base month.
    auto *box2 = new QGroupBox(QStringLiteral("2단계"), this);
    auto *l2 = new QVBoxLayout(box2);
    lblSub2Parent = new QLabel(box2);
    lblSub2Parent->setObjectName(QStringLiteral("lblSub2Parent"));
    l2->addWidget(lblSub2Parent);
    auto *month = new QHBoxLayout;
    month->addWidget(new QLabel(QStringLiteral("팀 작업기준월"), box2));
    spedYYf = new QSpinBox(box2);
    spedYYf->setObjectName(QStringLiteral("spedYYf"));
    spedYYf->setRange(1990, 2999);
    month->addWidget(spedYYf);
    month->addWidget(new QLabel(QStringLiteral("년"), box2));
    spedMMf = new QSpinBox(box2);
    spedMMf->setObjectName(QStringLiteral("spedMMf"));
    spedMMf->setRange(1, 12);
    month->addWidget(spedMMf);
    month->addWidget(new QLabel(QStringLiteral("월"), box2));
    month->addStretch();
    l2->addLayout(month);
    dgrdsub2 = new RecordSetGrid(box2);
    dgrdsub2->setObjectName(QStringLiteral("dgrdsub2"));
    dgrdsub2->setToolTip(kTeamHint);
    l2->addWidget(dgrdsub2);
    grids->addWidget(box2, 5);

    // Level 3.
    auto *box3 = new QGroupBox(QStringLiteral("3단계"), this);
    auto *l3 = new QVBoxLayout(box3);
    lblSub3Parent = new QLabel(box3);
    lblSub3Parent->setObjectName(QStringLiteral("lblSub3Parent"));
    lblSub3Parent->setWordWrap(true);
    l3->addWidget(lblSub3Parent);
    dgrdsub3 = new RecordSetGrid(box3);
    dgrdsub3->setObjectName(QStringLiteral("dgrdsub3"));
    l3->addWidget(dgrdsub3);
    grids->addWidget(box3, 3);

    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    buildLevel(1, QStringLiteral("1단계"));
    buildLevel(2, QStringLiteral("2단계"));
    buildLevel(3, QStringLiteral("3단계"));

    // The team reset of the level-2 grid's menu writes, so it follows the window's right.
    mnuSub2 = new QMenu(dgrdsub2);
    mitmTeamReset = mnuSub2->addAction(QStringLiteral("팀 초기화"));
    mitmTeamReset->setObjectName(QStringLiteral("mitmTeamReset"));
    connect(mitmTeamReset, &QAction::triggered, this, [this] { guarded([this] { resetTeam(); }); });
    dgrdsub2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dgrdsub2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuSub2->popup(dgrdsub2->viewport()->mapToGlobal(pos)); });
    bindEditable(mitmTeamReset);

    connect(site, &SiteSelector::siteChanged, this, [this] { guarded([this] { readLevel1(); }); });
    connect(cbSearch, &QComboBox::currentIndexChanged, this,
            [this](int index) { guarded([this, index] { orderLevel1(index, true); }); });
    connect(edtSearch, &QLineEdit::textEdited, this,
            [this](const QString &text) { guarded([this, text] { searchLevel1(text); }); });

    // The team base month starts at the server's month.
    guarded([this] {
        const QString today = data::ServerToday(connection());
        spedYYf->setValue(today.left(4).toInt());
        spedMMf->setValue(today.mid(4, 2).toInt());
    });
    guarded([this] { site->applySession(); });
}

void TfrmBaseGiSubC::buildLevel(int number, const QString &caption)
{
    auto *l = new Level;
    m_levels[number - 1] = l;
    l->number = number;
    QList<GridColumn> columns;
    auto column = [&](const QString &field, const QString &title, int width,
                      bool readOnly = false) {
        GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.width = width;
        c.readOnly = readOnly;
        columns.append(c);
    };
    switch (number) {
    case 1:
        l->set = cdstGmSub1 = new RecordSet(QStringLiteral("cdstGmSub1"), this);
        l->grid = dgrdsub1;
        l->table = QStringLiteral("gmsubconstup");
        l->codeField = QStringLiteral("gsusucode");
        l->nameField = QStringLiteral("gsusuname");
        l->set->setProviderName(QStringLiteral("dstpGmSub1"));
        column(QStringLiteral("gsusucode"), QStringLiteral("공종코드"), 60);
        column(QStringLiteral("gsusuname"), QStringLiteral("공종명"), 150);
        column(QStringLiteral("gsuorder"), QStringLiteral("순위"), 30);
        column(QStringLiteral("gsucbcode"), QStringLiteral("노임청구계정"), 75);
        column(QStringLiteral("gsupcode"), QStringLiteral("전도금분류"), 65);
        break;
    case 2:
        l->set = cdstGmSub2 = new RecordSet(QStringLiteral("cdstGmSub2"), this);
        l->grid = dgrdsub2;
        l->table = QStringLiteral("gmsubconst");
        l->codeField = QStringLiteral("gssucode");
        l->nameField = QStringLiteral("gssuname");
        l->set->setProviderName(QStringLiteral("dstpGmSub2"));
        column(QStringLiteral("gssucode"), QStringLiteral("공종코드"), 60);
        column(QStringLiteral("gssuname"), QStringLiteral("세부공종명칭"), 150);
        column(QStringLiteral("gsunit"), QStringLiteral("단위"), 45);
        column(QStringLiteral("gsqty"), QStringLiteral("순서"), 35);
        column(QStringLiteral("gslsucodeup"), QStringLiteral("부분책임(팀)"), 70, true);
        column(QStringLiteral("gssunameup"), QStringLiteral("부분책임명"), 80);
        break;
    default:
        l->set = cdstGmSub3 = new RecordSet(QStringLiteral("cdstGmSub3"), this);
        l->grid = dgrdsub3;
        l->table = QStringLiteral("gmsubconstup");
        l->codeField = QStringLiteral("gsusucode");
        l->nameField = QStringLiteral("gsusuname");
        l->set->setProviderName(QStringLiteral("dstpGmSub3"));
        column(QStringLiteral("gsusucode"), QStringLiteral("공종코드"), 60);
        column(QStringLiteral("gsusuname"), QStringLiteral("상세공종명칭"), 150);
        break;
    }
    l->set->setConnection(&connection());
    l->grid->setMessageCaption(caption);
    l->grid->setRecordSet(l->set);
    l->grid->setColumns(columns);
    // A double-click opens the lookups rather than the cell editor.
    l->grid->setEditTriggers(l->grid->editTriggers() & ~QAbstractItemView::DoubleClicked);
    connect(l->grid, &QAbstractItemView::doubleClicked, this,
            [this, number] { guarded([this, number] { gridDoubleClick(number); }); });

    l->editors = new GridEditors(l->grid);
    l->editors->setColumn({l->codeField, 10, true, {}, 0});
    l->editors->setColumn({l->nameField, 40, false, {}, 0});
    if (number == 1) {
        l->editors->setColumn({QStringLiteral("gsucbcode"), 6, true, {}, 0});
        l->editors->setColumn({QStringLiteral("gsupcode"), 2, true, {}, 0});
    } else if (number == 2) {
        l->editors->setColumn({QStringLiteral("gsunit"), 10, false, {}, 0});
        l->editors->setColumn({QStringLiteral("gssunameup"), 40, false, {}, 0});
    }
    l->editors->setCanEdit(
        [this, number](int row, const QString &field) { return canEditCell(number, row, field); });
    l->editors->setCheckValue([this, number](int, const QString &field, QString &value) {
        return checkCell(number, field, value);
    });
    // The input method follows the column: codes alphanumeric, everything else Hangul.
    connect(l->grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, l](const QModelIndex &current) {
                const int field = l->grid->recordSetModel()->fieldIndexOfColumn(current.column());
                const bool code = field >= 0 && l->set->fieldDef(field).name.compare(
                                                    l->codeField, Qt::CaseInsensitive) == 0;
                SetHangulInput(code ? 0 : 1, l->grid);
            });
    l->keys = new GridKeys(l->grid);
    l->keys->setInsert([this, number] { insertRow(number); });
    l->keys->setDelete([this, number] { deleteRow(number); });
    l->keys->setPost([this, number] { postRow(number); });
    bindEditable(l->grid);

    l->set->setOnNewRecord([this, number](RecordSet &) { onNewRecord(number); });
    l->set->setBeforePost([this, number](RecordSet &) { beforePost(number); });
    l->set->setBeforeDelete([this, number](RecordSet &) { beforeDelete(number); });

    addCloseStep([l] { return l->editors->commitOpenEditor(); });
    if (number == 1) {
        l->writer = new ChangeSetWriter(this, l->set, l->table,
                                        {QStringLiteral("member_mid"), QStringLiteral("gsuscode"),
                                         QStringLiteral("gsugubn"), QStringLiteral("gsusucodeup"),
                                         QStringLiteral("gsusucode")},
                                        l->grid);
    } else if (number == 2) {
        l->writer = new ChangeSetWriter(this, l->set, l->table,
                                        {QStringLiteral("member_mid"), QStringLiteral("gsscode"),
                                         QStringLiteral("gslsucode"), QStringLiteral("gssucode")},
                                        l->grid);
    } else {
        l->writer = new ChangeSetWriter(this, l->set, l->table,
                                        {QStringLiteral("member_mid"), QStringLiteral("gsuscode"),
                                         QStringLiteral("gsugubn"), QStringLiteral("gsusucodeup"),
                                         QStringLiteral("gsusucode")},
                                        l->grid);
    }
    l->writer->setCaption(caption);
    // What the window wrote itself (a transfer, a cascade) is not sent again.
    l->writer->setWrittenByWindow([l] { return std::exchange(l->written, false); });
    // After the writer has sent the row: a row just saved may be a new parent.
    if (number == 1)
        connect(l->set, &RecordSet::afterPost, this, [this] { guarded([this] { readLevel2(); }); });
    else if (number == 2)
        connect(l->set, &RecordSet::afterPost, this, [this] { guarded([this] { readLevel3(); }); });

    if (number == 1) {
        l->writer->setReread([this] { readLevel1(); });
        connect(l->set, &RecordSet::afterScroll, this,
                [this] { guarded([this] { readLevel2(); }); });
    } else if (number == 2) {
        l->writer->setReread([this] { readLevel2(); });
        connect(l->set, &RecordSet::afterScroll, this,
                [this] { guarded([this] { readLevel3(); }); });
    } else {
        l->writer->setReread([this] { readLevel3(); });
    }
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
    return QStringLiteral("%1%2")
        .arg(spedYYf->value(), 4, 10, QLatin1Char('0'))
        .arg(spedMMf->value(), 2, 10, QLatin1Char('0'));
}

Sql TfrmBaseGiSubC::bound(Sql command) const
{
    const QStringList names = command.placeholderNames();
    auto bindIf = [&](const char *name, const QString &value) {
        if (names.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            command.bind(QString::fromLatin1(name), value);
    };
    bindIf("mid", session().memberId);
    bindIf("site", siteCode());
    bindIf("l1", code1());
    bindIf("l2", code2());
    bindIf("l3", code3());
    bindIf("month", teamBaseMonth() + QStringLiteral("01"));
    return command;
}

QString TfrmBaseGiSubC::code1() const
{
    const RecordSet *s = cdstGmSub1;
    return s->isActive() && !s->isEmpty() ? s->fieldByName(QStringLiteral("gsusucode")).asString()
                                          : QString();
}

QString TfrmBaseGiSubC::code2() const
{
    const RecordSet *s = cdstGmSub2;
    return s->isActive() && !s->isEmpty() ? s->fieldByName(QStringLiteral("gssucode")).asString()
                                          : QString();
}

QString TfrmBaseGiSubC::code3() const
{
    const RecordSet *s = cdstGmSub3;
    return s->isActive() && !s->isEmpty() ? s->fieldByName(QStringLiteral("gsusucode")).asString()
                                          : QString();
}

// ---- reading ---------------------------------------------------------------------------------

void TfrmBaseGiSubC::readLevel1()
{
    // What was typed in any grid goes out before another site is read.
    for (int n = 3; n >= 1; --n) {
        Level &l = level(n);
        if (l.set->isActive() && (!l.editors->commitOpenEditor() || !l.writer->postAndSend()))
            return;
    }
    cdstGmSub3->close();
    cdstGmSub2->close();
    level(2).readFor.clear();
    level(3).readFor.clear();
    if (IsBlank(siteCode())) {
        cdstGmSub1->close();
        updateParentLabels();
        return;
    }
    m_reading = true;
    data::OpenRemote(connection(), *cdstGmSub1, QStringLiteral("dstpGmSub1"),
                     bound("select * from gmsubconstup where member_mid = :mid and gsuscode = :site"
                           " and gsugubn = '1' order by gsusucode"));
    orderLevel1(cbSearch->currentIndex(), false);
    m_reading = false;
    readLevel2();
}

void TfrmBaseGiSubC::readLevel2()
{
    if (m_reading)
        return;
    Level &l = level(2);
    const QString parent = code1();
    // A new level-1 row not saved yet has no children to show.
    const bool parentSaved = cdstGmSub1->isActive() && !cdstGmSub1->isEmpty() && !IsBlank(parent) &&
                             cdstGmSub1->rowStatus() != data::RowStatus::Inserted;
    const QString key = parentSaved ? parent : QString();
    if (l.set->isActive() && key == l.readFor && !key.isEmpty()) {
        updateParentLabels();
        return;
    }
    if (l.set->isActive()) {
        if (!l.editors->commitOpenEditor() || !l.writer->postAndSend())
            return;
        Level &l3 = level(3);
        if (l3.set->isActive() && (!l3.editors->commitOpenEditor() || !l3.writer->postAndSend()))
            return;
    }
    l.readFor = key;
    if (key.isEmpty()) {
        l.set->close();
        cdstGmSub3->close();
        level(3).readFor.clear();
        updateParentLabels();
        return;
    }
    m_reading = true;
    // All rows share the level-1 code; the work-type code keeps their order stable.
    data::OpenRemote(connection(), *l.set, QStringLiteral("dstpGmSub2"),
                     bound("select * from gmsubconst where member_mid = :mid and gsscode = :site"
                           " and gslsucode = :l1 order by gslsucode, gssucode"));
    m_reading = false;
    level(3).readFor.clear();
    readLevel3();
}

void TfrmBaseGiSubC::readLevel3()
{
    if (m_reading)
        return;
    Level &l = level(3);
    const QString parent = code2();
    const bool parentSaved = cdstGmSub2->isActive() && !cdstGmSub2->isEmpty() && !IsBlank(parent) &&
                             cdstGmSub2->rowStatus() != data::RowStatus::Inserted;
    const QString key = parentSaved ? parent : QString();
    updateParentLabels();
    if (l.set->isActive() && key == l.readFor && !key.isEmpty())
        return;
    if (l.set->isActive() && (!l.editors->commitOpenEditor() || !l.writer->postAndSend()))
        return;
    l.readFor = key;
    if (key.isEmpty()) {
        l.set->close();
        return;
    }
    m_reading = true;
    data::OpenRemote(connection(), *l.set, QStringLiteral("dstpGmSub3"),
                     bound("select gsup.* from gmsubconstup gsup where gsup.member_mid = :mid"
                           " and gsup.gsuscode = :site and gsup.gsusucodeup = :l2"
                           " and gsup.gsugubn = '3' order by gsusucode"));
    m_reading = false;
}

void TfrmBaseGiSubC::updateParentLabels()
{
    auto name = [](const RecordSet *s, const char *field) {
        return s->isActive() && !s->isEmpty()
                   ? s->fieldByName(QString::fromLatin1(field)).asString()
                   : QString();
    };
    const QString p1 = code1() + u' ' + name(cdstGmSub1, "gsusuname");
    const QString p2 = code2() + u' ' + name(cdstGmSub2, "gssuname");
    lblSub2Parent->setText(p1.trimmed());
    lblSub3Parent->setText((p1.trimmed() + QStringLiteral(" / ") + p2.trimmed()).trimmed());
}

// ---- new rows and editing ----------------------------------------------------------------------

bool TfrmBaseGiSubC::insertRow(int number)
{
    Level &l = level(number);
    if (!l.set->isActive() || !isEditable() || !l.editors->commitOpenEditor())
        return false;
    bool inserted = false;
    guarded([&] {
        try {
            l.set->append();
            inserted = true;
        } catch (const data::Abort &) {
        }
    });
    if (inserted)
        focusField(number, l.codeField);
    return inserted;
}

void TfrmBaseGiSubC::onNewRecord(int number)
{
    if (!isEditable() || IsBlank(siteCode()))
        throw data::Abort();
    RecordSet &s = *level(number).set;
    s.fieldByName(QStringLiteral("member_mid")).setAsString(session().memberId);
    switch (number) {
    case 1:
        s.fieldByName(QStringLiteral("gsuscode")).setAsString(siteCode());
        s.fieldByName(QStringLiteral("gsugubn")).setAsString(QStringLiteral("1"));
        break;
    case 2:
        if (IsBlank(level(2).readFor))
            throw data::Abort(); // no saved level-1 row to hang it under
        s.fieldByName(QStringLiteral("gsscode")).setAsString(siteCode());
        s.fieldByName(QStringLiteral("gslsucode")).setAsString(level(2).readFor);
        break;
    default:
        if (IsBlank(level(3).readFor))
            throw data::Abort();
        s.fieldByName(QStringLiteral("gsuscode")).setAsString(siteCode());
        s.fieldByName(QStringLiteral("gsugubn")).setAsString(QStringLiteral("3"));
        s.fieldByName(QStringLiteral("gsusucodeup")).setAsString(level(3).readFor);
        break;
    }
}

bool TfrmBaseGiSubC::canEditCell(int number, int row, const QString &field)
{
    Level &l = level(number);
    if (!isEditable() || row < 0 || row >= l.set->recordCount())
        return false;
    const data::Record record = l.set->record(row);
    // A row the server does not have yet may still get its code; level 3 has no guard.
    if (number == 3 || record.status() == data::RowStatus::Inserted)
        return true;
    if (field.compare(l.codeField, Qt::CaseInsensitive) == 0 ||
        IsBlank(record.value(l.codeField).toString())) {
        MsgBox(kCodeChange, kInputError);
        return false;
    }
    return true;
}

bool TfrmBaseGiSubC::checkCell(int number, const QString &field, QString &value)
{
    if (field.compare(level(number).codeField, Qt::CaseInsensitive) != 0)
        return true;
    if (!isValidCode(value)) {
        MsgBox(kCodeFormat, levelCaption(number, QStringLiteral(" 입력오류")));
        return false;
    }
    value = value.toUpper();
    return true;
}

void TfrmBaseGiSubC::focusField(int number, const QString &field)
{
    Level &l = level(number);
    const int column = l.grid->modelColumnOf(field);
    if (column < 0 || l.set->currentRow() < 0)
        return;
    l.grid->setCurrentIndex(l.grid->model()->index(l.set->currentRow(), column));
    l.grid->setFocus(Qt::OtherFocusReason);
}

bool TfrmBaseGiSubC::postRow(int number)
{
    Level &l = level(number);
    if (!l.editors->commitOpenEditor())
        return false;
    return l.grid->postPending();
}

void TfrmBaseGiSubC::beforePost(int number)
{
    Level &l = level(number);
    RecordSet &s = *l.set;
    l.written = false;
    data::Field code = s.fieldByName(l.codeField);
    if (s.rowStatus() == data::RowStatus::Inserted) {
        if (!isValidCode(code.asString())) {
            MsgBox(kCodeFormat, levelCaption(number, QStringLiteral(" 입력오류")));
            focusField(number, l.codeField);
            throw data::Abort();
        }
        if (!code.isNull() && code.asString() != code.asString().toUpper())
            code.setAsString(code.asString().toUpper());
    }
    if (code.asString().isEmpty()) {
        MsgBox(levelCaption(number, QStringLiteral("_공종코드를 입력해 주세요")), kInputError);
        focusField(number, l.codeField);
        throw data::Abort();
    }
    if (IsBlank(s.fieldByName(l.nameField).asString())) {
        MsgBox(levelCaption(number, QStringLiteral("_공종명을 입력해 주세요.")), kInputError);
        focusField(number, l.nameField);
        throw data::Abort();
    }
    if (number == 2)
        l.written = transferTeam();
}

bool TfrmBaseGiSubC::hasRows(const Sql &command)
{
    cdstSql->close();
    cdstSql->setCommandText(bound(command));
    cdstSql->open();
    const bool any = !cdstSql->isEmpty();
    cdstSql->close();
    return any;
}

// The team of a level-2 row changed: the old team's work on this work type goes to the new
// team. The old team is the row's team as it was read, so neither a lookup on another row nor
// a reset can make this move someone else's rows. Moving to no team (a reset) leaves the
// ledgers alone: the rows keep their team until a new one is chosen.
bool TfrmBaseGiSubC::transferTeam()
{
    RecordSet &s = *cdstGmSub2;
    // A new row has no team to move work from.
    if (s.state() != RecordSet::State::Edit || s.rowStatus() == data::RowStatus::Inserted)
        return false;
    data::Field team = s.fieldByName(QStringLiteral("gslsucodeup"));
    const QString oldTeam = team.oldValue().toString().trimmed();
    const QString newTeam = team.asString().trimmed();
    if (oldTeam.isEmpty() || newTeam.isEmpty() || oldTeam == newTeam)
        return false;

    const QString month = teamBaseMonth() + QStringLiteral("01");
    auto withTeams = [&](Sql command) {
        command = bound(command);
        const QStringList names = command.placeholderNames();
        if (names.contains(QStringLiteral("old")))
            command.bind(QStringLiteral("old"), oldTeam);
        if (names.contains(QStringLiteral("new")))
            command.bind(QStringLiteral("new"), newTeam);
        return command;
    };

    // The old team's work anywhere on the site, its billing of the base month only.
    cdstSql2->close();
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
                MsgBox(kTransferClosedMonth + QStringLiteral(" (") + m.left(4) + u'.' + m.mid(4) +
                           u')',
                       kInputError);
                throw data::Abort();
            }
        }
    }

    plainMessage(transferNotice(spedYYf->value(), spedMMf->value()));

    const QString where = QStringLiteral(" and bcsucode1 = :l1 and bcsucode2 = :l2");
    QList<Sql> commands;
    commands << withTeams("delete from gmbucon where member_mid = :mid and bcscode = :site"
                          " and bccode = :new" +
                          where);
    commands << withTeams(
        "insert into gmbucon (member_mid, bcscode, bccode, bcsucode1, bcsucode2, bcsucode3,"
        " bcqty, bcupr, bckumk) select member_mid, bcscode, cast(:new as varchar), bcsucode1,"
        " bcsucode2, bcsucode3, bcqty, bcupr, bckumk from gmbucon where member_mid = :mid"
        " and bcscode = :site and bccode = :old" +
        where);
    commands << withTeams("update gmdemexe set decode = :new where member_mid = :mid"
                          " and descode = :site and decode = :old and desucode1 = :l1"
                          " and desucode2 = :l2");
    const QString billing =
        QStringLiteral(" and bdsucode1 = :l1 and bdsucode2 = :l2 and bddate >= :month");
    commands << withTeams("delete from gmbudem where member_mid = :mid and bdscode = :site"
                          " and bdccode = :new" +
                          billing);
    commands << withTeams(
        "insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, bdsucode2,"
        " bdsucode3, bdqty, bdkumk) select member_mid, bdscode, bddate, cast(:new as varchar),"
        " bdsucode1, bdsucode2, bdsucode3, bdqty, bdkumk from gmbudem where member_mid = :mid"
        " and bdscode = :site and bdccode = :old" +
        billing);
    commands << withTeams("update gmbudem set bdqty = 0, bdkumk = 0 where member_mid = :mid"
                          " and bdscode = :site and bdccode = :old" +
                          billing);
    // The row itself goes in the same transaction: the ledgers never point at a team the
    // breakdown does not show.
    Sql row("update gmsubconst set gssuname = :name, gsunit = :unit, gsqty = :qty,"
            " gsupr = :upr, gslsucodeup = :new, gssunameup = :newname"
            " where member_mid = :mid and gsscode = :site and gslsucode = :l1 and gssucode = :l2");
    row.bind(QStringLiteral("name"), s.fieldByName(QStringLiteral("gssuname")).value());
    row.bind(QStringLiteral("unit"), s.fieldByName(QStringLiteral("gsunit")).value());
    row.bind(QStringLiteral("qty"), s.fieldByName(QStringLiteral("gsqty")).value());
    row.bind(QStringLiteral("upr"), s.fieldByName(QStringLiteral("gsupr")).value());
    row.bind(QStringLiteral("newname"), s.fieldByName(QStringLiteral("gssunameup")).value());
    commands << withTeams(row);

    try {
        data::ExecRemote(connection(), commands, QStringLiteral("dstpGmGisubCFind2"));
    } catch (const data::RemoteError &e) {
        MsgBox(kTransferFailed + QStringLiteral("\r\n\r\n") + e.text(), kInputError);
        throw data::Abort();
    }
    return true;
}

// ---- deleting ----------------------------------------------------------------------------------

bool TfrmBaseGiSubC::deleteRow(int number)
{
    Level &l = level(number);
    if (!l.set->isActive() || l.set->isEmpty() || !isEditable())
        return false;
    if (QWidget *editor = l.editors->openEditor())
        emit l.editors->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    bool deleted = false;
    guarded([&] {
        try {
            l.set->deleteRecord();
            deleted = true;
        } catch (const data::Abort &) {
        }
    });
    return deleted;
}

void TfrmBaseGiSubC::beforeDelete(int number)
{
    Level &l = level(number);
    l.written = false;
    if (!isEditable())
        throw data::Abort();
    // A row the server does not have yet just goes.
    if (l.set->rowStatus() == data::RowStatus::Inserted)
        return;

    QList<Sql> cascade;
    QString question, failure;
    switch (number) {
    case 1:
        if (hasRows("select 1 from gmsubconst where member_mid = :mid and gsscode = :site"
                    " and gslsucode = :l1 limit 1")) {
            MsgBox(kHasLevel2, kDeleteError);
            throw data::Abort();
        }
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
            MsgBox(kHasLevel3, kDeleteError);
            throw data::Abort();
        }
        if (hasRows("select 1 from gmdemexe where member_mid = :mid and descode = :site"
                    " and desucode1 = :l1 and desucode2 = :l2"
                    " union all select 1 from gmbucon where member_mid = :mid and bcscode = :site"
                    " and bcsucode1 = :l1 and bcsucode2 = :l2"
                    " union all select 1 from gmbudem where member_mid = :mid and bdscode = :site"
                    " and bdsucode1 = :l1 and bdsucode2 = :l2")) {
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
        if (hasRows("select 1 from gmbucon where member_mid = :mid and bcscode = :site"
                    " and bcsucode1 = :l1 and bcsucode2 = :l2 and bcsucode3 = :l3"
                    " union all select 1 from gmbudem where member_mid = :mid and bdscode = :site"
                    " and bdsucode1 = :l1 and bdsucode2 = :l2 and bdsucode3 = :l3")) {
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
    if (cascade.isEmpty())
        return; // nothing depends on it: deleted without a question, through the change set

    const QString caption = number == 1 ? QStringLiteral("1단계삭제") : QStringLiteral("2단계삭제");
    if (MsgBox(question, caption, mbYesNo | mbIconQuestion) != idYes)
        throw data::Abort();
    // The dependent rows and the work type go together or not at all.
    try {
        data::ExecRemote(connection(), cascade, QStringLiteral("dstpGmGisubCFind1"));
    } catch (const data::RemoteError &e) {
        plainMessage(failure + QStringLiteral("\r\n\r\n") + e.text());
        throw data::Abort();
    }
    l.written = true;
}

// ---- lookups, team reset, search
// -----------------------------------------------------------------

void TfrmBaseGiSubC::gridDoubleClick(int number)
{
    Level &l = level(number);
    if (!isEditable() || !l.set->isActive() || l.set->isEmpty())
        return;
    const int field = l.grid->recordSetModel()->fieldIndexOfColumn(l.grid->currentIndex().column());
    const QString name = field >= 0 ? l.set->fieldDef(field).name : QString();
    if (number == 1 && name.compare(QStringLiteral("gsucbcode"), Qt::CaseInsensitive) == 0)
        openLookup(1, 0);
    else if (number == 1 && name.compare(QStringLiteral("gsupcode"), Qt::CaseInsensitive) == 0)
        openLookup(1, 1);
    else if (number == 2 &&
             (name.compare(QStringLiteral("gslsucodeup"), Qt::CaseInsensitive) == 0 ||
              IsBlank(l.set->fieldByName(QStringLiteral("gslsucodeup")).asString())))
        openLookup(2, 0);
}

bool TfrmBaseGiSubC::openLookup(int number, int lookup)
{
    RecordSet &s = *level(number).set;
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
    const bool byName = comboIndex == 1;
    if (cdstGmSub1->isActive()) {
        cdstGmSub1->checkBrowseMode();
        cdstGmSub1->setIndexFieldNames(byName ? QStringLiteral("gsusuname")
                                              : QStringLiteral("gsusucode"));
    }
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
    const QString field =
        cbSearch->currentIndex() == 1 ? QStringLiteral("gsusuname") : QStringLiteral("gsusucode");
    int row = s.recordCount() - 1;
    for (int r = 0; r < s.recordCount(); ++r) {
        if (s.record(r).value(field).toString() >= text) {
            row = r;
            break;
        }
    }
    s.setRecNo(row + 1);
}

} // namespace qx::modules
