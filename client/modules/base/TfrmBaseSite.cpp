/*
 * Lists the member's sites on the left and edits the chosen site's additional data (columns of
 * site and sitenote) on the right, with month closing for the site's ledgers below. The
 * constructor builds the controls and lookups, sets the work month from the server and reads the
 * list. Moving through the list runs showSite, which reads a joined detail row into cdstSql,
 * creating a missing sitenote row, and fills the panel. Saving starts from the save button, from
 * the focus leaving the panel, or from closing through the frame; m_saving keeps these from
 * running inside one another. Closing a month writes sitemagam rows for each ledgerMenuCodes
 * entry, and refreshMonthButtons counts them to enable the two month buttons. m_site holds the
 * code shown in the panel; m_showing mutes list scrolling while the list is being reopened.
 */
#include "TfrmBaseSite.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "FieldValue.h"
#include "FindCode.h"
#include "PeriodSelector.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "Sql.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qx::modules {

namespace {

using data::Sql;

const QString kSaved = QStringLiteral("현장정보가 저장되었습니다.");
const QString kSaveFailed = QStringLiteral("현장정보 저장 중 오류가 발생했습니다.");
const QString kFloorsTooLong = QStringLiteral(" \"3\" 자리까지만 입력가능 합니다.");
const QString kClosed = QStringLiteral("현장 작업 마감되었습니다");
const QString kReopened = QStringLiteral("현장 작업 마감이 해제되었습니다");
// The button is not shown to a site user; the action refuses them as well, and so does the
// server.
const QString kReopenHeadOfficeOnly =
    QStringLiteral("작업 마감 해제는 본사 사용자만 할 수 있습니다.");
const QString kNoSite = QStringLiteral("현장을 선택하세요.");
const QString kAddRefused = QStringLiteral("현장은 추가할 수 없습니다.\r");
const QString kDeleteRefused = QStringLiteral("현장은 삭제할 수 없습니다.\r");

// The plain message box of the program: its caption is the application's name.
void plainMessage(const QString &text)
{
    MsgBox(text, kApplicationTitle, mbOk);
}

QLineEdit *codeBox(QWidget *parent, const QString &name)
{
    // Code boxes are read only; only the lookups beside them fill them.
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMaxLength(10);
    WorkWindow::setCodeInput(box);
    return box;
}

QLineEdit *textBox(QWidget *parent, const QString &name, int maxLength = 0)
{
    // A maxLength of 0 leaves the box's default limit.
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    WorkWindow::setTextInput(box);
    return box;
}

QLineEdit *numberBox(QWidget *parent, const QString &name, int maxLength = 0)
{
    // A number box is a text box aligned to the right and then switched to code input.
    auto *box = textBox(parent, name, maxLength);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WorkWindow::setCodeInput(box);
    return box;
}

QLabel *nameLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(150);
    return label;
}

QToolButton *lookupButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    return button;
}

// A number box as the commands take it: what ToFloat keeps of the text ("" is 0).
Decimal numberOf(const QLineEdit *box)
{
    return ToFloat(box->text());
}

// An amount box: its separators and blanks removed; "" is 0.
Decimal amountOf(const QLineEdit *box)
{
    // Only commas are stripped before conversion, so "1,234,000" becomes 1234000.
    const QString digits = StripChar(box->text(), u',');
    return ToFloat(digits);
}

// The eight digits of a masked date box ("yyyy.MM.dd" shown).
QString dateOf(const QLineEdit *box)
{
    // The mask shows "yyyy.MM.dd"; removing the dots leaves "yyyyMMdd", the form the note columns
    // take.
    QString text = box->text();
    text.remove(u'.');
    return text.trimmed();
}

QString amountText(const QString &value)
{
    return FormatAmount(value.trimmed(), 15);
}

} // namespace

const QStringList &TfrmBaseSite::ledgerMenuCodes()
{
    // These six ledgers make a fully closed month; the closing, the reopening check and the button
    // state all use this list and its size.
    static const QStringList codes = {QStringLiteral("GMETC"),     QStringLiteral("GMWORKROOM"),
                                      QStringLiteral("GMBUDEM"),   QStringLiteral("GMJUNINOUT"),
                                      QStringLiteral("GMNOIMDEM"), QStringLiteral("GMPAY")};
    return codes;
}

TfrmBaseSite::TfrmBaseSite(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmBaseSite"), parent)
{
    setWindowTitle(QStringLiteral("현장추가정보 "));

    // cdstGmSite holds the list; cdstSql holds one site's joined detail row and lends its provider
    // to the writes.
    cdstGmSite = new data::RecordSet(QStringLiteral("cdstGmSite"), this);
    cdstGmSite->setProviderName(QStringLiteral("dstpGmSite"));
    cdstSql = new data::RecordSet(QStringLiteral("cdstSql"), this);
    cdstSql->setProviderName(QStringLiteral("dstpGmSiteFind1"));

    buildControls();
    buildLookups();

    // The read-only right leaves the list to browse and nothing to change.
    bindEditable(SaveBtn);
    bindEditable(pnlRight);
    bindEditable(pnlMagam);

    connect(cdstGmSite, &data::RecordSet::afterScroll, this, [this] {
        // While readList reopens the list, every scroll is ignored; readList calls showSite once
        // at the end.
        if (m_showing)
            return;
        const QString site = cdstGmSite->isEmpty()
                                 ? QString()
                                 : cdstGmSite->fieldByName(QStringLiteral("scode")).asString();
        // Scrolling back to the site already shown does not reload it, since a reload would
        // overwrite what was typed in the panel.
        if (site != m_site)
            guarded([this] { showSite(); });
    });
    // The signal is application-wide, so the slot sees every focus change, including those in
    // other windows.
    connect(qApp, &QApplication::focusChanged, this, &TfrmBaseSite::onFocusChanged);
    // Closing from the window's frame (its ×) with the typing still in the panel asks the
    // question the panel's leaving asks, and then closes whatever the answer, as the user
    // asked; a failed save keeps the window.
    addCloseStep([this] {
        // The flag is used once: it is reset whether or not a question follows.
        const bool ask = m_leftToFrame || inPanel(QApplication::focusWidget());
        m_leftToFrame = false;
        // Nothing is asked during a save, for a read-only user, or when no site is shown.
        if (!ask || m_saving || !isEditable() || m_site.isEmpty())
            return true;
        m_saving = true;
        bool saved = true;
        // Answering no leaves saved true and the window closes; only a failed save returns false
        // and keeps the window open.
        guarded([this, &saved] {
            if (MsgBox(QStringLiteral("저장하시겠습니까?"), QStringLiteral("저장"), mbYesNo) ==
                idYes)
                saved = saveAdditionalData(false);
        });
        m_saving = false;
        return saved;
    });

    // Reopening is head office's; a site user may only close the own site's months.
    btnClear->setVisible(!session().isSiteBound());

    guarded([this] {
        // The work month is set before the list is read, because showSite ends in
        // refreshMonthButtons, which reads that month.
        period->setFromServerToday(connection());
        readList();
    });
}

TfrmBaseSite::~TfrmBaseSite()
{
    // The connection is dropped here because Qt's automatic disconnection comes only after the
    // child widgets are destroyed, and their removal can move the focus.
    disconnect(qApp, &QApplication::focusChanged, this, &TfrmBaseSite::onFocusChanged);
}

void TfrmBaseSite::buildControls()
{
    auto *outer = new QHBoxLayout(this);

    // ---- left: filter, search and list --------------------------------------------------
    auto *left = new QVBoxLayout;
    auto *stateRow = new QHBoxLayout;
    lblState = new QLabel(QStringLiteral("진행상태"), this);
    rgState = new QGroupBox(this);
    rgState->setObjectName(QStringLiteral("rgState"));
    auto *stateLayout = new QHBoxLayout(rgState);
    rbStateAll = new QRadioButton(QStringLiteral("전체"), rgState);
    rbStateIng = new QRadioButton(QStringLiteral("진행"), rgState);
    rbStateEnd = new QRadioButton(QStringLiteral("마감"), rgState);
    auto *stateGroup = new QButtonGroup(rgState);
    // The group's IDs follow the order of the buttons, but readList reads the buttons' checked
    // states and not these IDs.
    int id = 0;
    for (QRadioButton *b : {rbStateAll, rbStateIng, rbStateEnd}) {
        stateGroup->addButton(b, id++);
        stateLayout->addWidget(b);
    }
    rbStateAll->setChecked(true);
    connect(stateGroup, &QButtonGroup::idClicked, this,
            [this](int) { guarded([this] { rgStateClick(); }); });
    stateRow->addWidget(lblState);
    stateRow->addWidget(rgState, 1);
    left->addLayout(stateRow);

    auto *searchRow = new QHBoxLayout;
    lblSearch = new QLabel(QStringLiteral("검    색"), this);
    cbSearch = new QComboBox(this);
    cbSearch->setObjectName(QStringLiteral("cbSearch"));
    cbSearch->addItems({QStringLiteral("코드"), QStringLiteral("명칭")});
    // Searching by name is the default, matching the name order readList sets.
    cbSearch->setCurrentIndex(1);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    setTextInput(edtSearch);
    connect(cbSearch, &QComboBox::currentIndexChanged, this,
            [this](int) { guarded([this] { cbSearchChange(); }); });
    connect(edtSearch, &QLineEdit::textChanged, this,
            [this](const QString &) { guarded([this] { edtSearchChange(); }); });
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(cbSearch);
    searchRow->addWidget(edtSearch, 1);
    left->addLayout(searchRow);

    dgrdSite = new RecordSetGrid(this);
    dgrdSite->setObjectName(QStringLiteral("dgrdSite"));
    dgrdSite->setColumns({{QStringLiteral("scode"), QStringLiteral("현장코드"), 71},
                          {QStringLiteral("sname"), QStringLiteral("현장명"), 146}});
    dgrdSite->setRecordSet(cdstGmSite);
    dgrdSite->setReadOnly(true);
    // The grid's keys pass through eventFilter, which refuses Insert and Ctrl+Delete.
    dgrdSite->installEventFilter(this);
    left->addWidget(dgrdSite, 1);
    outer->addLayout(left);

    // ---- right: the site's additional data ----------------------------------------------
    auto *right = new QVBoxLayout;
    pnlRight = new QFrame(this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    pnlRight->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(pnlRight);
    int row = 0;
    // Each call puts a label in column 0 and the controls, followed by a stretch, in column 1 of
    // the next row.
    auto addLine = [&](const QString &label, std::initializer_list<QWidget *> controls) {
        grid->addWidget(new QLabel(label, pnlRight), row, 0);
        auto *line = new QHBoxLayout;
        for (QWidget *c : controls)
            line->addWidget(c);
        line->addStretch(1);
        grid->addLayout(line, row, 1);
        ++row;
    };

    edtsccode = codeBox(pnlRight, QStringLiteral("edtsccode"));
    lblSccode = nameLabel(pnlRight, QStringLiteral("lblSccode"));
    sbCustomer = lookupButton(pnlRight, QStringLiteral("sbCustomer"));
    addLine(QStringLiteral("건설사"), {edtsccode, sbCustomer, lblSccode});

    edtntype1 = codeBox(pnlRight, QStringLiteral("edtntype1"));
    lblNtype1 = nameLabel(pnlRight, QStringLiteral("lblNtype1"));
    sbSitetype = lookupButton(pnlRight, QStringLiteral("sbSitetype"));
    addLine(QStringLiteral("공사유형"), {edtntype1, sbSitetype, lblNtype1});

    edtpuname = textBox(pnlRight, QStringLiteral("edtpuname"), 40);
    addLine(QStringLiteral("현장소장"), {edtpuname});

    edtrdate1 = new QLineEdit(pnlRight);
    edtrdate1->setObjectName(QStringLiteral("edtrdate1"));
    edtrdate2 = new QLineEdit(pnlRight);
    edtrdate2->setObjectName(QStringLiteral("edtrdate2"));
    for (QLineEdit *d : {edtrdate1, edtrdate2}) {
        // Both period boxes take eight digits shown as "yyyy.MM.dd".
        d->setInputMask(QStringLiteral("9999.99.99"));
        setCodeInput(d);
    }
    addLine(QStringLiteral("공사기간"),
            {edtrdate1, new QLabel(QStringLiteral("~"), pnlRight), edtrdate2});

    cbNtype2 = new QComboBox(pnlRight);
    cbNtype2->setObjectName(QStringLiteral("cbNtype2"));
    // Item i stands for the code i + 1: 진행 for '1' through 기타 for '5'; fillPanel and the save both
    // rely on this order.
    cbNtype2->addItems({QStringLiteral("진행"), QStringLiteral("신규"), QStringLiteral("준공"),
                        QStringLiteral("금융권"), QStringLiteral("기타")});
    addLine(QStringLiteral("공사진행"), {cbNtype2});

    edtSskumk = numberBox(pnlRight, QStringLiteral("edtSskumk"));
    edtSvat = numberBox(pnlRight, QStringLiteral("edtSvat"));
    edtSbkumk = numberBox(pnlRight, QStringLiteral("edtSbkumk"));
    edtsakumk = numberBox(pnlRight, QStringLiteral("edtsakumk"));
    addLine(QStringLiteral("공급가액"), {edtSskumk});
    addLine(QStringLiteral("부가세액"), {edtSvat});
    addLine(QStringLiteral("매입세액"), {edtSbkumk});
    addLine(QStringLiteral("노무계약금액"), {edtsakumk});
    for (QLineEdit *amount : {edtSskumk, edtSvat, edtSbkumk, edtsakumk}) {
        // Focus events of the amount boxes reach amountEntered and amountLeft through the filter.
        amount->installEventFilter(this);
        // The widest amount the column holds, whole, with the box's frame and margins.
        amount->setMinimumWidth(amount->fontMetrics().horizontalAdvance(
                                    QStringLiteral(" 9,999,999,999,999")) +
                                16);
    }

    edtspm = codeBox(pnlRight, QStringLiteral("edtspm"));
    lblSname = nameLabel(pnlRight, QStringLiteral("lblSname"));
    sbSite = lookupButton(pnlRight, QStringLiteral("sbSite"));
    addLine(QStringLiteral("PM"), {edtspm, sbSite, lblSname});

    edtteam = codeBox(pnlRight, QStringLiteral("edtteam"));
    lblTname = nameLabel(pnlRight, QStringLiteral("lblTname"));
    sbTeam = lookupButton(pnlRight, QStringLiteral("sbTeam"));
    addLine(QStringLiteral("팀"), {edtteam, sbTeam, lblTname});

    edtsframe = textBox(pnlRight, QStringLiteral("edtsframe"), 40);
    // Forty characters of structure shown whole where the window's width allows.
    edtsframe->setMinimumWidth(edtsframe->fontMetrics().horizontalAdvance(QString(24, u'가')));
    addLine(QStringLiteral("건물구조"), {edtsframe});

    // The boxes take more than the three characters the floors may have, so that the save can
    // say what is wrong instead of the box silently cutting the number.
    edtsup = numberBox(pnlRight, QStringLiteral("edtsup"), 5);
    edtsdn = numberBox(pnlRight, QStringLiteral("edtsdn"), 5);
    addLine(QStringLiteral("건물규모"), {new QLabel(QStringLiteral("지상"), pnlRight), edtsup,
                                         new QLabel(QStringLiteral("지하"), pnlRight), edtsdn});

    edtsysize = numberBox(pnlRight, QStringLiteral("edtsysize"));
    edtssize = numberBox(pnlRight, QStringLiteral("edtssize"));
    addLine(QStringLiteral("면적"), {new QLabel(QStringLiteral("연면적"), pnlRight), edtsysize,
                                     new QLabel(QStringLiteral("건축면적"), pnlRight), edtssize});

    edtnote4 = new QPlainTextEdit(pnlRight);
    edtnote4->setObjectName(QStringLiteral("edtnote4"));
    edtnote5 = new QPlainTextEdit(pnlRight);
    edtnote5->setObjectName(QStringLiteral("edtnote5"));
    for (QPlainTextEdit *note : {edtnote4, edtnote5}) {
        note->setTabChangesFocus(true);
        note->setMaximumHeight(60);
        setTextInput(note);
        keepEnter(note);
    }
    addLine(QStringLiteral("설비내용"), {edtnote4});
    addLine(QStringLiteral("지급자재"), {edtnote5});

    auto *printChoice = new QWidget(pnlRight);
    auto *printLayout = new QHBoxLayout(printChoice);
    printLayout->setContentsMargins(0, 0, 0, 0);
    rbRgubnC0 = new QRadioButton(QStringLiteral("반영"), printChoice);
    rbRgubnC0->setObjectName(QStringLiteral("rbRgubnC0"));
    rbRgubnC1 = new QRadioButton(QStringLiteral("미반영"), printChoice);
    rbRgubnC1->setObjectName(QStringLiteral("rbRgubnC1"));
    printLayout->addWidget(rbRgubnC0);
    printLayout->addWidget(rbRgubnC1);
    rbRgubnC0->setChecked(true);
    addLine(QStringLiteral("출력"), {printChoice});

    auto *stateChoice = new QWidget(pnlRight);
    auto *stateChoiceLayout = new QHBoxLayout(stateChoice);
    stateChoiceLayout->setContentsMargins(0, 0, 0, 0);
    rbIng = new QRadioButton(QStringLiteral("진행"), stateChoice);
    rbIng->setObjectName(QStringLiteral("rbIng"));
    rbEnd = new QRadioButton(QStringLiteral("마감"), stateChoice);
    rbEnd->setObjectName(QStringLiteral("rbEnd"));
    stateChoiceLayout->addWidget(rbIng);
    stateChoiceLayout->addWidget(rbEnd);
    rbIng->setChecked(true);
    addLine(QStringLiteral("진행상태"), {stateChoice});
    right->addWidget(pnlRight, 1);

    // ---- bottom: month closing and the window's buttons ---------------------------------
    auto *bottom = new QHBoxLayout;
    pnlMagam = new QFrame(this);
    pnlMagam->setObjectName(QStringLiteral("pnlMagam"));
    pnlMagam->setFrameShape(QFrame::StyledPanel);
    auto *magam = new QHBoxLayout(pnlMagam);
    magam->addWidget(new QLabel(QStringLiteral("작업년월"), pnlMagam));
    period = new PeriodSelector(pnlMagam);
    period->setSpinnerNames(QStringLiteral("spedYYf"), QStringLiteral("spedMMf"));
    magam->addWidget(period);
    btnMagam = new QPushButton(QStringLiteral(" 작업  마감"), pnlMagam);
    btnMagam->setObjectName(QStringLiteral("btnMagam"));
    btnMagam->setToolTip(QStringLiteral(
        "식대표작성,현장숙소현황,부분책임공사기성청구,전도금입력,노임서류갑지,계좌관리 적용"));
    btnClear = new QPushButton(QStringLiteral(" 작업  해제"), pnlMagam);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    magam->addWidget(btnMagam);
    magam->addWidget(btnClear);
    bottom->addWidget(pnlMagam);
    bottom->addStretch(1);
    // The save button and 작업종료 sit outside the panel, so the focus moving to them never counts as
    // leaving for another field.
    SaveBtn = new QPushButton(QStringLiteral("저장"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(SaveBtn);
    bottom->addWidget(btnClose);
    right->addLayout(bottom);
    outer->addLayout(right, 1);

    // A different work month changes which sitemagam rows are counted.
    connect(period, &PeriodSelector::periodChanged, this,
            [this] { guarded([this] { refreshMonthButtons(); }); });
    connect(btnMagam, &QPushButton::clicked, this,
            [this] { guarded([this] { btnMagamClick(); }); });
    connect(btnClear, &QPushButton::clicked, this,
            [this] { guarded([this] { btnClearClick(); }); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { guarded([this] { SaveBtnClick(); }); });
    // close() runs the close steps, including the save question added in the constructor.
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmBaseSite::buildLookups()
{
    // Each lookup writes code and name into the window's boxes; the focus goes into the code
    // box first, so that leaving the panel afterwards saves what the lookup brought.
    struct Lookup
    {
        // The whole lookup is captured by value in its click handler below, so this list may go
        // out of scope.
        QToolButton *button;
        QLineEdit *codeBox;
        QString command, fields, titles, targets;
    };
    const QString users =
        QStringLiteral("select puid, puname from puser where member_mid = :mid order by puid");
    // The targets name a code box and a name label in the form "form.control;form.control", one
    // for each returned field.
    const QList<Lookup> lookups = {
        {sbCustomer, edtsccode,
         QStringLiteral("select ccode, cname from customer where member_mid = :mid order by ccode"),
         QStringLiteral("ccode;cname"), QStringLiteral("코드;명칭"),
         QStringLiteral("frmBaseSite.edtsccode;frmBaseSite.lblSccode")},
        {sbSitetype, edtntype1,
         QStringLiteral(
             "select stycode, styname from sitetype where member_mid = :mid order by stycode"),
         QStringLiteral("stycode;styname"), QStringLiteral("코드;명칭"),
         QStringLiteral("frmBaseSite.edtntype1;frmBaseSite.lblNtype1")},
        {sbSite, edtspm, users, QStringLiteral("puid;puname"), QStringLiteral("사용자ID;사용자명"),
         QStringLiteral("frmBaseSite.edtspm;frmBaseSite.lblSname")},
        {sbTeam, edtteam, users, QStringLiteral("puid;puname"), QStringLiteral("사용자ID;사용자명"),
         QStringLiteral("frmBaseSite.edtteam;frmBaseSite.lblTname")},
    };
    for (const Lookup &l : lookups) {
        connect(l.button, &QToolButton::clicked, this, [this, l] {
            guarded([this, l] {
                l.codeBox->setFocus();
                // The receive objects name this window by its component name.
                const QString targets =
                    QString(l.targets).replace(QStringLiteral("frmBaseSite"), objectName());
                // The member's ID is bound into the lookup's command; the fields are passed both
                // as the shown columns and as the returned ones, with column widths of 80 and 150.
                FindCode(Sql(l.command).bind("mid", session().memberId), l.fields, l.titles,
                         nullptr, {}, {}, {}, {}, targets, {}, l.fields, QStringLiteral("80;150"));
            });
        });
    }
}

QString TfrmBaseSite::workMonth() const
{
    // The month as "yyyymm", the form sitemagam's yyyymm column is compared with.
    return period->yyyymm();
}

// ---- list ------------------------------------------------------------------------------------

void TfrmBaseSite::readList()
{
    Sql command(QStringLiteral("select * from site where member_mid = :mid "));
    // Every query is limited to the session's member.
    command.bind("mid", session().memberId);
    // A site user sees the own site only.
    if (session().isSiteBound()) {
        command += QStringLiteral(" and scode = :site ");
        command.bind("site", session().siteCode.trimmed());
    }
    if (rbStateIng->isChecked())
        command += QStringLiteral(" and coalesce(seuse, '') <> '1' ");
    else if (rbStateEnd->isChecked())
        command += QStringLiteral(" and coalesce(seuse, '') = '1' ");
    command += QStringLiteral(" order by scode, sname");

    // The guard covers the close, the open and the move to the first row, so none of their scrolls
    // runs showSite.
    m_showing = true;
    cdstGmSite->close();
    // The result is not checked; setIndexFieldNames below runs only when the list opened.
    data::OpenRemote(connection(), *cdstGmSite, cdstGmSite->providerName(), command);
    // Signals are blocked so that resetting the search to names does not run cbSearchChange; the
    // order is set directly below instead.
    cbSearch->blockSignals(true);
    cbSearch->setCurrentIndex(1);
    cbSearch->blockSignals(false);
    if (cdstGmSite->isActive())
        cdstGmSite->setIndexFieldNames(QStringLiteral("sname;scode"));
    cdstGmSite->first();
    m_showing = false;
    // Always called, so the panel matches the first row, or clears when the list is empty or did
    // not open.
    showSite();
}

void TfrmBaseSite::rgStateClick()
{
    readList();
}

void TfrmBaseSite::cbSearchChange()
{
    if (!cdstGmSite->isActive())
        return;
    // Index 0 sorts by code, any other by name, so edtSearchChange can assume the rows stand in
    // the order of the searched field.
    cdstGmSite->setIndexFieldNames(cbSearch->currentIndex() == 0 ? QStringLiteral("scode;sname")
                                                                 : QStringLiteral("sname;scode"));
}

void TfrmBaseSite::edtSearchChange()
{
    if (!cdstGmSite->isActive() || cdstGmSite->isEmpty())
        return;
    const QString field =
        cbSearch->currentIndex() == 0 ? QStringLiteral("scode") : QStringLiteral("sname");
    const data::FieldType type = cdstGmSite->fieldByName(field).type();
    // Each row's value is compared with the typed text using the field's own type.
    const QVariant wanted(edtSearch->text());
    // The rows stand in the order of the search field; the nearest is the first not before
    // the text, else the last.
    int row = cdstGmSite->recordCount() - 1;
    for (int r = 0; r < cdstGmSite->recordCount(); ++r) {
        if (data::values::compare(cdstGmSite->record(r).value(field), wanted, type) >= 0) {
            row = r;
            break;
        }
    }
    // Rows are counted from 0 here, but setRecNo takes a record number from 1.
    cdstGmSite->setRecNo(row + 1);
}

bool TfrmBaseSite::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dgrdSite && event->type() == QEvent::KeyPress) {
        // The list only browses the sites; they are made and removed elsewhere.
        auto *key = static_cast<QKeyEvent *>(event);
        // Insert and Ctrl+Delete are refused with a message and swallowed; other keys of the grid
        // return false for the grid to handle.
        if (key->key() == Qt::Key_Insert) {
            MsgBox(kAddRefused, QStringLiteral("추가오류"), mbOk);
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            MsgBox(kDeleteRefused, QStringLiteral("삭제오류"), mbOk);
            return true;
        }
        return false;
    }
    // Every watched line edit passes through here; amountEntered and amountLeft ignore boxes other
    // than the four amounts.
    if (auto *box = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::FocusIn)
            amountEntered(box);
        else if (event->type() == QEvent::FocusOut)
            amountLeft(box);
    }
    return WorkWindow::eventFilter(watched, event);
}

// ---- showing a site --------------------------------------------------------------------------

void TfrmBaseSite::clearPanel()
{
    // All of the panel's line edits are cleared, code and date boxes included, before the defaults
    // are set.
    for (QLineEdit *box : pnlRight->findChildren<QLineEdit *>())
        box->clear();
    for (QLabel *label : {lblSccode, lblNtype1, lblSname, lblTname})
        label->clear();
    edtnote4->clear();
    edtnote5->clear();
    // Index 1 (신규) is also the choice fillPanel falls back to for an unknown code.
    cbNtype2->setCurrentIndex(1);
    rbRgubnC0->setChecked(true);
    rbIng->setChecked(true);
    for (QLineEdit *amount : {edtSskumk, edtSvat, edtSbkumk, edtsakumk})
        amount->setText(amountText(QString()));
}

void TfrmBaseSite::showSite()
{
    // m_site is the code compared by the scroll handler, and it decides whether saving and closing
    // apply at all.
    m_site = cdstGmSite->isActive() && !cdstGmSite->isEmpty()
                 ? cdstGmSite->fieldByName(QStringLiteral("scode")).asString()
                 : QString();
    cdstSql->close();
    if (m_site.isEmpty()) {
        clearPanel();
        // With no site, refreshMonthButtons disables both month buttons.
        refreshMonthButtons();
        return;
    }
    // The site is joined to its note row by an outer join, so a site without one still gives a
    // row, with snmid null.
    const Sql detail(QStringLiteral(
        "select si.member_mid, si.scode, si.sname as sname, si.sccode, cu.cname, sn.ntype1, "
        "sit.styname, sn.ntype2, si.ssdate, si.scdate, si.smanager, sn.ndate1, sn.ndate2, "
        "sn.sskumk, sn.svat, sn.sbkumk, sn.sakumk, si.sframe, si.sup, si.sdn, si.sysize, "
        "si.ssize, si.spm, si.seuse, pu.puname, sn.member_mid as snmid, sn.note4, sn.note5, "
        "coalesce(sn.nhgubn,'0')::varchar(1) nhgubn, sn.nteam, put.puname as tname "
        "from site si "
        "left outer join sitenote sn on si.member_mid = sn.member_mid and si.scode = sn.scode "
        "left outer join puser pu on si.member_mid = pu.member_mid and si.spm = pu.puid "
        "left outer join puser put on si.member_mid = put.member_mid and sn.nteam = put.puid "
        "left outer join customer cu on si.member_mid = cu.member_mid and si.sccode = cu.ccode "
        "left outer join sitetype sit on sn.member_mid = sit.member_mid "
        "  and sn.ntype1 = sit.stycode "
        "where si.member_mid = :mid and si.scode = :site "
        "order by si.scode, si.sname"));
    // The command is rebuilt from the same text with the current member and site bound, so the
    // second read sees the inserted note row.
    auto readDetail = [&] {
        cdstSql->close();
        cdstSql->setConnection(&connection());
        cdstSql->setCommandText(Sql(detail).bind("mid", session().memberId).bind("site", m_site));
        cdstSql->open();
    };
    readDetail();
    // A blank snmid means the join found no sitenote row for this site.
    if (!cdstSql->isEmpty() && IsBlank(cdstSql->fieldByName(QStringLiteral("snmid")).asString())) {
        // The note row is made on the first visit. A refusal is left alone: the panel shows the
        // site's own columns all the same, and saving then finds no note row to update.
        try {
            data::ExecRemote(connection(),
                             Sql("insert into sitenote( member_mid, scode ) values( :mid, :site)")
                                 .bind("mid", session().memberId)
                                 .bind("site", m_site),
                             cdstSql->providerName());
        } catch (const data::RemoteError &) {
        }
        // Read again, so the note columns and snmid come from the new row when the insert
        // succeeded.
        readDetail();
    }
    fillPanel();
    refreshMonthButtons();
}

void TfrmBaseSite::fillPanel()
{
    // Clearing first keeps the previous site's values out of fields this site leaves empty.
    clearPanel();
    if (cdstSql->isEmpty())
        return;
    auto text = [this](const char *field) {
        return cdstSql->fieldByName(QString::fromLatin1(field)).asString();
    };
    auto codeAndName = [&](QLineEdit *box, QLabel *label, const char *code, const char *name) {
        box->setText(text(code));
        // A name is shown only beside a code that is not blank.
        label->setText(IsBlank(box->text()) ? QString() : text(name));
    };
    codeAndName(edtsccode, lblSccode, "sccode", "cname");
    codeAndName(edtntype1, lblNtype1, "ntype1", "styname");
    codeAndName(edtspm, lblSname, "spm", "puname");
    codeAndName(edtteam, lblTname, "nteam", "tname");

    const QString progress = text("ntype2").trimmed();
    static const QStringList progressCodes = {QStringLiteral("1"), QStringLiteral("2"),
                                              QStringLiteral("3"), QStringLiteral("4"),
                                              QStringLiteral("5")};
    // Codes '1' to '5' select items 0 to 4, so '3' shows 준공; a blank or unknown code shows item 1.
    const int index = progressCodes.indexOf(progress);
    cbNtype2->setCurrentIndex(index >= 0 ? index : 1);

    edtSskumk->setText(amountText(text("sskumk")));
    edtSvat->setText(amountText(text("svat")));
    edtSbkumk->setText(amountText(text("sbkumk")));
    edtsakumk->setText(amountText(text("sakumk")));

    edtpuname->setText(text("smanager"));
    edtrdate1->setText(text("ndate1"));
    edtrdate2->setText(text("ndate2"));
    edtsframe->setText(text("sframe"));
    edtsup->setText(text("sup"));
    edtsdn->setText(text("sdn"));
    edtsysize->setText(text("sysize"));
    edtssize->setText(text("ssize"));
    edtnote4->setPlainText(text("note4"));
    edtnote5->setPlainText(text("note5"));
    (text("nhgubn") == QLatin1String("1") ? rbRgubnC1 : rbRgubnC0)->setChecked(true);
    (text("seuse") == QLatin1String("1") ? rbEnd : rbIng)->setChecked(true);
    // A text longer than its box shows from its beginning (a box shows the end after
    // setText), and an amount from its first digit.
    for (QLineEdit *box : pnlRight->findChildren<QLineEdit *>())
        box->setCursorPosition(0);
}

// ---- amount boxes ----------------------------------------------------------------------------

void TfrmBaseSite::amountEntered(QLineEdit *box)
{
    if (box != edtSskumk && box != edtSvat && box != edtSbkumk && box != edtsakumk)
        return;
    // Commas and surrounding blanks go on entry, so "1,234,000" is edited as "1234000", and all of
    // it is selected so typing replaces it.
    box->setText(box->text().remove(u',').trimmed());
    box->selectAll();
}

void TfrmBaseSite::amountLeft(QLineEdit *box)
{
    if (box != edtSskumk && box != edtSvat && box != edtSbkumk && box != edtsakumk)
        return;
    // A text that is no amount stays as typed; the save says what is wrong with it.
    try {
        // The commas are removed again before formatting, so a value typed with separators is
        // formatted the same way.
        box->setText(amountText(box->text().remove(u',')));
    } catch (const ConversionError &) {
    }
}

// ---- saving ----------------------------------------------------------------------------------

bool TfrmBaseSite::inPanel(QWidget *widget) const
{
    // A null widget, as the focus may be when none has it, is never in the panel.
    return widget && (widget == pnlRight || pnlRight->isAncestorOf(widget));
}

void TfrmBaseSite::onFocusChanged(QWidget *old, QWidget *now)
{
    // Leaving the panel for another control of this window saves, except towards the buttons
    // that close the window or save anyway. A dialog taking the focus is no leaving.
    if (inPanel(now))
        m_leftToFrame = false;
    // Nothing happens during a save, when the focus did not come from the panel, when it stays
    // inside it, when no widget has it, or when it went to another top-level window such as a
    // message box.
    if (m_saving || !inPanel(old) || inPanel(now) || !now || now->window() != window())
        return;
    // The window's own frame (its title bar, its ×) is no control of the window: leaving for it
    // asks nothing now, and closing from there asks (the close step).
    if (now == this || !isAncestorOf(now)) {
        // The focus went to the window itself or to something outside its children; the close step
        // asks later if the window is closed.
        m_leftToFrame = true;
        return;
    }
    // A read-only user and an empty panel have nothing to save.
    if (now == btnClose || now == SaveBtn || !isEditable() || m_site.isEmpty())
        return;
    // The save asks first, since SaveBtnClick calls saveAdditionalData with its default question.
    guarded([this] { SaveBtnClick(); });
}

bool TfrmBaseSite::SaveBtnClick()
{
    if (!isEditable() || m_site.isEmpty() || m_saving)
        return false;
    // The flag stays set through the question and the messages, so their focus changes do not
    // start a second save in onFocusChanged.
    m_saving = true;
    bool saved = false;
    const bool ok = guarded([this, &saved] { saved = saveAdditionalData(); });
    m_saving = false;
    // True only when guarded ran the save without an error escaping and the save reported success.
    return ok && saved;
}

bool TfrmBaseSite::saveAdditionalData(bool ask)
{
    // Each floor box takes up to three characters: "123" passes, while "1234" in either box is
    // refused before the question; the boxes accept five so that this check can fire.
    if (edtsdn->text().length() >= 4 || edtsup->text().length() > 3) {
        plainMessage(kFloorsTooLong);
        return false;
    }
    // With ask false, as the close step calls it, the question has already been answered.
    if (ask &&
        MsgBox(QStringLiteral("저장하시겠습니까?"), QStringLiteral("저장"), mbYesNo) != idYes)
        return false;

    // Every value travels as a parameter: a quote in the manager's name or in a note is just a
    // character of it.
    Sql siteUpdate(QStringLiteral(
        "update site set sccode = :sccode, smanager = :smanager, spm = :spm, sframe = :sframe, "
        "sup = :sup, sdn = :sdn, ssize = :ssize, sysize = :sysize, seuse = :seuse "
        "where member_mid = :mid and scode = :site"));
    siteUpdate.bind("sccode", edtsccode->text().trimmed())
        .bind("smanager", edtpuname->text().trimmed())
        .bind("spm", edtspm->text().trimmed())
        .bind("sframe", edtsframe->text().trimmed())
        .bind("sup", numberOf(edtsup))
        .bind("sdn", numberOf(edtsdn))
        .bind("ssize", numberOf(edtssize))
        .bind("sysize", numberOf(edtsysize))
        .bind("seuse", rbEnd->isChecked() ? "1" : "0")
        .bind("mid", session().memberId)
        .bind("site", m_site);

    // The progress goes as the number it is (1 to 5), stored in the text column as '1' ... '5',
    // which is what the billing and revenue windows compare it with.
    Sql noteUpdate(QStringLiteral(
        "update sitenote set ntype1 = :ntype1, ntype2 = :ntype2, nteam = :nteam, "
        "nhgubn = :nhgubn, note4 = :note4, note5 = :note5, ndate1 = :ndate1, ndate2 = :ndate2, "
        "sskumk = :sskumk, svat = :svat, sbkumk = :sbkumk, sakumk = :sakumk "
        "where member_mid = :mid and scode = :site"));
    noteUpdate.bind("ntype1", edtntype1->text().trimmed())
        .bind("ntype2", cbNtype2->currentIndex() + 1)
        .bind("nteam", edtteam->text().trimmed())
        .bind("nhgubn", rbRgubnC1->isChecked() ? "1" : "0")
        .bind("note4", edtnote4->toPlainText().trimmed())
        .bind("note5", edtnote5->toPlainText().trimmed())
        .bind("ndate1", dateOf(edtrdate1))
        .bind("ndate2", dateOf(edtrdate2))
        .bind("sskumk", amountOf(edtSskumk))
        .bind("svat", amountOf(edtSvat))
        .bind("sbkumk", amountOf(edtSbkumk))
        .bind("sakumk", amountOf(edtsakumk))
        .bind("mid", session().memberId)
        .bind("site", m_site);

    // The note row may be missing (its first insert was refused, or someone removed it since
    // the site was shown): it is made in the same transaction, so that the update below has a
    // row to write.
    Sql noteRow(QStringLiteral(
        "insert into sitenote( member_mid, scode ) select cast(:mid as varchar), "
        "cast(:site as varchar) where not exists (select 1 from sitenote "
        "where member_mid = cast(:mid as varchar) and scode = cast(:site as varchar))"));
    // The insert does nothing when the note row exists; its count, 0 or 1, is not checked.
    noteRow.bind("mid", session().memberId).bind("site", m_site);

    // All in one transaction: a failure leaves nothing half written. An update that wrote no
    // row saved nothing, and is no success to report.
    try {
        // The counts come back in the order the statements were sent: the note insert, the site
        // update and the note update.
        const QList<qint64> counts = data::ExecRemote(
            connection(), QList<Sql>{noteRow, siteUpdate, noteUpdate}, cdstSql->providerName());
        // Both updates must have written a row; a count of 0 means the site or its note row did
        // not match.
        if (counts.size() < 3 || counts.at(1) < 1 || counts.at(2) < 1) {
            plainMessage(kSaveFailed);
            return false;
        }
    } catch (const data::RemoteError &) {
        plainMessage(kSaveFailed);
        return false;
    }
    plainMessage(kSaved);
    return true;
}

// ---- month closing ---------------------------------------------------------------------------

void TfrmBaseSite::btnMagamClick()
{
    // Read-only users get no reaction, not even a message.
    if (!isEditable())
        return;
    if (m_site.isEmpty()) {
        plainMessage(kNoSite);
        return;
    }
    // The month is taken once, so both statements use the same yyyymm.
    const QString yyyymm = workMonth();
    // Every ledger of the month gets its mark: the ones without a row are added, and every row
    // of the month is set closed, in one transaction. The codes are the capital ones the lock
    // and the ledger windows ask for.
    QString codes;
    // With six codes this gives "(:code0), (:code1), ... (:code5)", one VALUES row per ledger.
    for (int i = 0; i < ledgerMenuCodes().size(); ++i)
        codes += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(:code%1)").arg(i);
    // A row, already closed, is inserted for each ledger code the month does not have yet.
    Sql insertMissing(
        QStringLiteral(
            "insert into sitemagam ( member_mid, scode, menucode, yyyymm, flag, euserid, edate ) "
            "select cast(:mid as varchar), cast(:site as varchar), c.code, "
            "  cast(:yyyymm as varchar), '1', cast(:user as varchar), current_timestamp "
            "from (values %1) as c(code) "
            "where not exists (select 1 from sitemagam m where m.member_mid = :mid "
            "  and m.scode = :site and m.menucode = c.code and m.yyyymm = :yyyymm)")
            .arg(codes));
    for (int i = 0; i < ledgerMenuCodes().size(); ++i)
        insertMissing.bind(QStringLiteral("code%1").arg(i), ledgerMenuCodes().at(i));
    // The update closes every sitemagam row of the site and month, whatever its menucode, not only
    // the six in the list.
    Sql closeAll(QStringLiteral(
        "update sitemagam set flag = '1', euserid = :user, edate = current_timestamp "
        "where member_mid = :mid and scode = :site and yyyymm = :yyyymm"));
    for (Sql *command : {&insertMissing, &closeAll}) {
        // Both statements take the same four values, so the insert and the update cover the same
        // site and month.
        command->bind("mid", session().memberId)
            .bind("site", m_site)
            .bind("yyyymm", yyyymm)
            .bind("user", session().userId);
    }
    // A refusal (another site's month, for a site user) reaches the user with the server's
    // message, and nothing is written.
    data::ExecRemote(connection(), QList<Sql>{insertMissing, closeAll}, cdstSql->providerName());
    // The message comes only when ExecRemote returns; an error it throws goes to the guarded
    // caller instead.
    plainMessage(kClosed);
    refreshMonthButtons();
}

void TfrmBaseSite::btnClearClick()
{
    if (!isEditable())
        return;
    // The site-bound check comes before the site check, so a site user hears the head-office
    // message even with no site chosen.
    if (session().isSiteBound()) {
        plainMessage(kReopenHeadOfficeOnly);
        return;
    }
    if (m_site.isEmpty()) {
        plainMessage(kNoSite);
        return;
    }
    // Ledgers without a row are open already; the rows there are reopened, and the server
    // refuses it to anyone but head office.
    data::ExecRemote(connection(),
                     Sql("update sitemagam set flag = '0', cuserid = :user, "
                         "cdate = current_timestamp "
                         "where member_mid = :mid and scode = :site and yyyymm = :yyyymm")
                         .bind("user", session().userId)
                         .bind("mid", session().memberId)
                         .bind("site", m_site)
                         .bind("yyyymm", workMonth()),
                     cdstSql->providerName());
    // Reopening sets flag '0' on every row of the site's month and records the reopening user and
    // time in cuserid and cdate.
    plainMessage(kReopened);
    refreshMonthButtons();
}

void TfrmBaseSite::refreshMonthButtons()
{
    if (m_site.isEmpty()) {
        btnMagam->setEnabled(false);
        btnClear->setEnabled(false);
        return;
    }
    // The month counts as closed when every ledger's mark says so; a month closed for some
    // ledgers only can be closed for the rest and reopened for those.
    QString codes;
    // Here the placeholders are bare, ":code0, :code1, ...", for an IN list.
    for (int i = 0; i < ledgerMenuCodes().size(); ++i)
        codes += (i ? QStringLiteral(", ") : QString()) + QStringLiteral(":code%1").arg(i);
    // Only rows with flag '1' among the six ledgers are counted; rows for other menucodes are not
    // counted.
    Sql state(QStringLiteral("select count(*) filter (where flag = '1') as closed "
                             "from sitemagam where member_mid = :mid and scode = :site "
                             "and yyyymm = :yyyymm and menucode in (%1)")
                  .arg(codes));
    for (int i = 0; i < ledgerMenuCodes().size(); ++i)
        state.bind(QStringLiteral("code%1").arg(i), ledgerMenuCodes().at(i));
    state.bind("mid", session().memberId).bind("site", m_site).bind("yyyymm", workMonth());
    // The count uses a temporary record set, so cdstSql keeps the detail row the panel was filled
    // from.
    data::RecordSet closing;
    closing.setConnection(&connection());
    closing.setProviderName(cdstSql->providerName());
    closing.setCommandText(state);
    closing.open();
    const qint64 closed =
        closing.isEmpty() ? 0 : closing.fieldByName(QStringLiteral("closed")).asInteger();
    // With six ledgers, 0 closed enables only 작업 마감, 2 enable both buttons, and 6 enable only 작업
    // 해제.
    btnMagam->setEnabled(closed < ledgerMenuCodes().size());
    btnClear->setEnabled(closed > 0);
}

} // namespace qx::modules
