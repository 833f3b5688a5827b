#include "TfrmGmJunInOut.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "MonthLockGuard.h"
#include "OutputActions.h"
#include "PeriodSelector.h"
#include "PrintPanel.h"
#include "Prompter.h"
#include "RecordSet.h"
#include "RecordSetDataSource.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

const QString kAmountFormat = QStringLiteral("###,###,###,##0");
const QString kCaption = QStringLiteral("전도금 입력");
const QString kLockMenu = QStringLiteral("GMJUNINOUT");

// The columns of the cash book's lines; the joined account and sub-site names and the card
// receipt dkinput2 are shown, never written (the server writes only gmdkumk's own columns).
const char *const kLinesCommand =
    "select k.dkmid, k.dkscode, k.dksucode, k.dkdate, k.dkseq, k.dkiacode, "
    "       coalesce(k.dkjukyo, '')::varchar(100) as dkjukyo, "
    "       coalesce(k.dkinput, 0)::numeric(15, 0) as dkinput, "
    "       coalesce(k.dkoutpt, 0)::numeric(15, 0) as dkoutpt, "
    "       k.dkuser, coalesce(k.dksang, '')::varchar(30) as dksang, k.dkgubun1, k.dkgubun, "
    "       k.dkcard, k.dkrem, a.iacode, a.ianame, s.suname::varchar(40) as suname, "
    "       (case when k.dkgubun = '2' then coalesce(k.dkoutpt, 0) else 0 end)::numeric(15, 0) "
    "           as dkinput2 "
    "  from gmdkumk k "
    "  left outer join gmitema a on a.iamid = k.dkmid and a.iacode = k.dkiacode "
    "  left outer join subconst s on s.site_member_mid = k.dkmid and s.site_scode = k.dkscode "
    "                            and s.sucode = k.dksucode "
    " where k.dkmid = :mid and k.dkscode = :site and k.dksucode = '##########' "
    "   and substr(k.dkdate, 1, 6) = :yyyymm "
    " order by k.dkdate, k.dkseq, k.dkiacode ";

// Receipts of a line: dkinput, and a corporate-card payment once more as a receipt.
const char *const kBalanceCommand =
    "select (t.binkk - t.boutkk)::numeric(17, 0) as prekumk, "
    "       t.minkk::numeric(17, 0) as minkk, t.moutkk::numeric(17, 0) as moutkk, "
    "       (t.binkk - t.boutkk + t.minkk - t.moutkk)::numeric(17, 0) as jkumk "
    "  from (select coalesce(sum(case when m < :yyyymm then rin end), 0) as binkk, "
    "               coalesce(sum(case when m < :yyyymm then rout end), 0) as boutkk, "
    "               coalesce(sum(case when m = :yyyymm then rin end), 0) as minkk, "
    "               coalesce(sum(case when m = :yyyymm then rout end), 0) as moutkk "
    "          from (select substr(dkdate, 1, 6) as m, "
    "                       coalesce(dkinput, 0) + "
    "                       case when dkgubun = '2' then coalesce(dkoutpt, 0) else 0 end as rin, "
    "                       coalesce(dkoutpt, 0) as rout "
    "                  from gmdkumk "
    "                 where dkmid = :mid and dkscode = :site and dksucode = '##########' "
    "                   and substr(dkdate, 1, 6) <= :yyyymm) l) t ";

// A date that is not "yyyymmdd" as the cash book writes it: first digit 1 or 2, second 0 or 9,
// month digit 0 or 1, month up to 12, day up to 31 (29 in February), digits only, 8 long.
const char *const kDateErrorCommand =
    "select k.dkdate, k.dkjukyo, k.dkiacode, a.ianame, k.dkoutpt, k.dkuser, k.dksang, "
    "       k.dkgubun1, k.dkgubun, k.dkcard, k.dkrem, k.dkscode, k.dkseq "
    "  from gmdkumk k "
    "  left outer join gmitema a on a.iamid = k.dkmid and a.iacode = k.dkiacode "
    " where k.dkmid = :mid and k.dkscode = :site and k.dksucode = '##########' "
    "   and (k.dkdate !~ '^[12][09][0-9][0-9][01][0-9][0-3][0-9]$' "
    "        or substr(k.dkdate, 5, 2) > '12' or substr(k.dkdate, 7, 2) > '31' "
    "        or (substr(k.dkdate, 5, 2) = '02' and substr(k.dkdate, 7, 2) > '29')) "
    " order by k.dkscode, k.dkdate, k.dkiacode, k.dkseq ";

QString lastDayOf(const QString &yyyymm)
{
    if (yyyymm.size() != 6)
        return {};
    const int year = yyyymm.left(4).toInt();
    const int month = yyyymm.mid(4, 2).toInt();
    return yyyymm + QString::number(DaysInMonth(year, month)).rightJustified(2, u'0');
}

// The pick lists of the proof and payment kinds: the entry's first character is the code.
class PickListDelegate : public QStyledItemDelegate
{
public:
    PickListDelegate(const QStringList &entries, QObject *parent)
        : QStyledItemDelegate(parent), m_entries(entries)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems(m_entries);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString code = index.data(Qt::EditRole).toString().left(1);
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).left(1) == (code.isEmpty() ? QStringLiteral(" ") : code))
                box->setCurrentIndex(i);
        }
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        model->setData(index, box->currentText().left(1), Qt::EditRole);
    }

private:
    QStringList m_entries;
};

} // namespace

TfrmGmJunInOut::TfrmGmJunInOut(WorkContext &context, QWidget *parent)
    : WorkWindow(context, QStringLiteral("TfrmGmJunInOut"), parent)
{
    setWindowTitle(kCaption);
    cdstGmJunInOut = new RecordSet(QStringLiteral("cdstGmJunInOut"), this);
    cdstGmdsum = new RecordSet(QStringLiteral("cdstGmdsum"), this);
    cdstGmdseq = new RecordSet(QStringLiteral("cdstGmdseq"), this);
    cdstGmJunInOuterror = new RecordSet(QStringLiteral("cdstGmJunInOuterror"), this);
    cdstGmJunInOutFind1 = new RecordSet(QStringLiteral("cdstGmJunInOutFind1"), this);
    cdstPic = new RecordSet(QStringLiteral("cdstPic"), this);

    buildControls();

    cdstGmJunInOut->setBeforePost([this](RecordSet &rs) { checkLine(rs); });
    cdstGmJunInOut->setOnNewRecord([this](RecordSet &rs) { newLineDefaults(rs); });

    writer = new ChangeSetWriter(this, cdstGmJunInOut, QStringLiteral("gmdkumk"),
                                 {QStringLiteral("dkmid"), QStringLiteral("dkscode"),
                                  QStringLiteral("dksucode"), QStringLiteral("dkdate"),
                                  QStringLiteral("dkseq")},
                                 dgrdList);
    writer->setCaption(kCaption);
    // A taken sequence number comes back as the database's duplicate key.
    writer->setRefusalText([](const data::RowError &e) {
        if (e.isDuplicateKey() || e.message.startsWith(QLatin1String("Key ")) ||
            e.detail.startsWith(QLatin1String("Key ")))
            return kDuplicate;
        return e.text();
    });
    // A line goes with its receipt image, in one transaction of its own (deleteLine).
    writer->setSendAfterDelete(false);
    writer->setReread([this] { btnExeClick(); });
    writer->setAfterSend([this] { readBalance(); });
    connect(cdstGmJunInOut, &RecordSet::afterPost, this, [this] { showTotals(); });
    connect(cdstGmJunInOut, &RecordSet::afterScroll, this, [this] {
        if (isPhotoPaneOpen())
            guarded([this] { loadPhoto(); });
    });

    lock = new MonthLockGuard(this, kLockMenu);
    stale = new StaleFilterCheck(
        this, [this] { return filterText(); }, [this] { btnExeClick(); });

    print = new PrintAction(this, pnlPrint);
    print->setReport(QStringLiteral("33010"), QStringLiteral("전도금출납장"),
                     reports::TfrmGMQ31010::code);
    print->setTitle(
        [this] { return reports::TfrmGMQ31010::title(period->year(), period->month()); });
    print->setArguments([this] { return reportContext().arguments(); });
    print->setStaleCheck(stale);

    excel = new ExcelAction(this, dgrdList, [this] { return excelBaseName(); });
    excel->setStaleCheck(stale);

    // One rule decides whether lines and receipts may change. A read-only right still lets the
    // person choose a site and a month to look at: reading is what that right is for.
    bindEditable(dgrdList);
    bindEditable(actAttach);
    bindEditable(actDeletePhoto);
    bindEditable([this](bool) { actErrorDelete->setEnabled(!hasReadOnlyRight()); });

    period->setFromSessionToday(session().today);
    site->applySession();
}

TfrmGmJunInOut::~TfrmGmJunInOut() = default;

void TfrmGmJunInOut::buildControls()
{
    auto *main = new QVBoxLayout(this);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    site = new SiteSelector(this, pnlTop);
    site->setLookup(SiteSelector::advanceLookup());
    site->edtScode->installEventFilter(this);
    top->addWidget(site);
    auto *lblOrder = new QLabel(QStringLiteral("순 서"), pnlTop);
    top->addWidget(lblOrder);
    cbOrder = new QComboBox(pnlTop);
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems(
        {QStringLiteral("입력순"), QStringLiteral("날짜순"), QStringLiteral("전도금코드순")});
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    top->addWidget(cbOrder);
    top->addWidget(new QLabel(QStringLiteral("작업년월"), pnlTop));
    period = new PeriodSelector(pnlTop);
    top->addWidget(period);
    btnExe = new QPushButton(QStringLiteral("조 회"), pnlTop);
    btnExe->setObjectName(QStringLiteral("btnExe"));
    connect(btnExe, &QPushButton::clicked, this, [this] { guarded([this] { btnExeClick(); }); });
    top->addWidget(btnExe);

    auto *kinds = new QButtonGroup(this);
    rbAll = new QRadioButton(QStringLiteral("전체"), pnlTop);
    rbCash = new QRadioButton(QStringLiteral("현금"), pnlTop);
    rbPersonal = new QRadioButton(QStringLiteral("개인카드"), pnlTop);
    rbCorporate = new QRadioButton(QStringLiteral("법인카드"), pnlTop);
    rbCards = new QRadioButton(QStringLiteral("카드(전체)"), pnlTop);
    int id = 0;
    for (QRadioButton *rb : {rbAll, rbCash, rbPersonal, rbCorporate, rbCards}) {
        kinds->addButton(rb, id++);
        top->addWidget(rb);
    }
    rbAll->setChecked(true);
    connect(kinds, &QButtonGroup::idClicked, this, [this](int) { applyKindFilter(); });
    btnDateError = new QPushButton(QStringLiteral("날짜오류조회"), pnlTop);
    btnDateError->setObjectName(QStringLiteral("btnDateError"));
    connect(btnDateError, &QPushButton::clicked, this,
            [this] { guarded([this] { showDateErrors(); }); });
    top->addWidget(btnDateError);
    top->addStretch();
    main->addWidget(pnlTop);

    auto *middle = new QHBoxLayout;
    dgrdList = new RecordSetGrid(this);
    dgrdList->setObjectName(QStringLiteral("dgrdList"));
    dgrdList->setMessageCaption(kCaption);
    auto column = [](const char *field, const char *title, int width, bool readOnly = false) {
        GridColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.readOnly = readOnly;
        return c;
    };
    dgrdList->setColumns({column("dkdate", "날짜", 70), column("dkjukyo", "적요", 200),
                          column("dkiacode", "코드", 40, true),
                          column("ianame", "전도금계정", 100, true),
                          column("dkinput", "수입금액", 90), column("dkoutpt", "지출금액", 90),
                          column("dkuser", "지출자", 70), column("dksang", "상호", 110),
                          column("dkgubun1", "영수증", 80), column("dkgubun", "구분", 80),
                          column("dkcard", "카드번호", 130), column("dkrem", "비고", 150)});
    dgrdList->setRecordSet(cdstGmJunInOut);
    dgrdList->installEventFilter(this);
    dgrdList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dgrdList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString field = dgrdList->columnAt(index.column()).fieldName.toLower();
        if (field == u"dkiacode" || field == u"ianame")
            guarded([this] { chooseAccount(); });
    });
    middle->addWidget(dgrdList, 1);

    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setFixedWidth(180);
    imgPhoto->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    imgPhoto->setFrameShape(QFrame::Box);
    imgPhoto->installEventFilter(this);
    imgPhoto->hide();
    middle->addWidget(imgPhoto);
    main->addLayout(middle, 1);

    pmPhoto = new QMenu(this);
    actAttach = pmPhoto->addAction(QStringLiteral("영수증첨부"));
    actDeletePhoto = pmPhoto->addAction(QStringLiteral("영수증삭제"));
    actShowPhoto = pmPhoto->addAction(QStringLiteral("영수증조회"));
    connect(actAttach, &QAction::triggered, this, [this] { guarded([this] { attachPhoto(); }); });
    connect(actDeletePhoto, &QAction::triggered, this,
            [this] { guarded([this] { deletePhoto(); }); });
    connect(actShowPhoto, &QAction::triggered, this,
            [this] { guarded([this] { togglePhotoPane(); }); });
    connect(dgrdList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmPhoto->popup(dgrdList->viewport()->mapToGlobal(pos)); });

    // The enlarged receipt floats over the window; a click closes it, a drag moves it.
    pnlZoom = new QLabel(this);
    pnlZoom->setObjectName(QStringLiteral("pnlZoom"));
    pnlZoom->setFrameShape(QFrame::Box);
    pnlZoom->setAutoFillBackground(true);
    pnlZoom->installEventFilter(this);
    pnlZoom->hide();

    auto *totals = new QHBoxLayout;
    auto amountLabel = [this, totals](const char *caption, const char *name) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        auto *value = new QLabel(this);
        value->setObjectName(QString::fromUtf8(name));
        value->setMinimumWidth(100);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::StyledPanel);
        totals->addWidget(value);
        return value;
    };
    lblPreKumk = amountLabel("전월이월", "lblPreKumk");
    lblMInkk = amountLabel("당월수입", "lblMInkk");
    lblMoutkk = amountLabel("당월지출", "lblMoutkk");
    lblJkumk = amountLabel("월말잔액", "lblJkumk");
    totals->addStretch();
    auto amountBox = [this, totals](const char *caption, const char *name) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromUtf8(name));
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(140);
        totals->addWidget(box);
        return box;
    };
    edtTotalIn = amountBox("수입", "edtTotalIn");
    edtTotalOut = amountBox("당월출금", "edtTotalOut");
    edtTotalMargin = amountBox("잔액", "edtTotalMargin");
    main->addLayout(totals);

    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->addStretch();
    btnExcel = new QPushButton(QStringLiteral("엑셀저장"), pnlButtons);
    btnPrint = new QPushButton(QStringLiteral("출력"), pnlButtons);
    btnClose = new QPushButton(QStringLiteral("작업종료"), pnlButtons);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnExcel);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    connect(btnExcel, &QPushButton::clicked, this,
            [this] { guarded([this] { btnExcelClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { guarded([this] { btnPrintClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    main->addWidget(pnlButtons);
    lblStatus = new QLabel(kStatusText, this);
    main->addWidget(lblStatus);

    pnlPrint = new PrintPanel(this);
    pnlPrint->hide();
    pnlPrint->setWindowParts({pnlTop, dgrdList, pnlButtons});
    pnlPrint->setDataSet(cdstGmJunInOut);
    connect(pnlPrint, &PrintPanel::opened, this, [this] {
        pnlPrint->adjustSize();
        pnlPrint->move(width() - pnlPrint->width() - 20, pnlButtons->y() - pnlPrint->height());
        pnlPrint->raise();
    });

    // The lines with malformed dates, over the window.
    pnlError = new QFrame(this);
    pnlError->setObjectName(QStringLiteral("pnlError"));
    pnlError->setFrameShape(QFrame::Panel);
    pnlError->setAutoFillBackground(true);
    auto *errorLayout = new QVBoxLayout(pnlError);
    dgrdError = new RecordSetGrid(pnlError);
    dgrdError->setObjectName(QStringLiteral("dgrdError"));
    dgrdError->setColumns(
        {column("dkdate", "날짜", 70, true), column("dkjukyo", "적요", 160, true),
         column("dkiacode", "코드", 40, true), column("ianame", "경비항목", 90, true),
         column("dkoutpt", "지출금액", 80, true), column("dkuser", "지출자", 60, true),
         column("dksang", "상  호", 90, true), column("dkgubun1", "영수증", 45, true),
         column("dkgubun", "구분", 40, true), column("dkcard", "카드번호", 100, true),
         column("dkrem", "비고", 100, true)});
    dgrdError->setRecordSet(cdstGmJunInOuterror);
    dgrdError->setReadOnly(true);
    dgrdError->setContextMenuPolicy(Qt::CustomContextMenu);
    errorLayout->addWidget(dgrdError);
    auto *errorFoot = new QHBoxLayout;
    errorFoot->addWidget(new QLabel(
        QStringLiteral("※ 해당 라인에 마우스 오른쪽 클릭하면 자료를 삭제할 수 있습니다."),
        pnlError));
    errorFoot->addStretch();
    btnErrorClose = new QPushButton(QStringLiteral("닫기"), pnlError);
    btnErrorClose->setObjectName(QStringLiteral("btnErrorClose"));
    errorFoot->addWidget(btnErrorClose);
    errorLayout->addLayout(errorFoot);
    pmError = new QMenu(this);
    actErrorDelete = pmError->addAction(QStringLiteral("삭제하기"));
    connect(actErrorDelete, &QAction::triggered, this,
            [this] { guarded([this] { deleteErrorDate(); }); });
    connect(dgrdError, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmError->popup(dgrdError->viewport()->mapToGlobal(pos)); });
    connect(btnErrorClose, &QPushButton::clicked, this, [this] { closeDateErrors(); });
    pnlError->resize(860, 300);
    pnlError->hide();

    connect(dgrdList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (previous.isValid() && current.row() == previous.row() &&
                    current.column() != previous.column())
                    onCurrentCellChanged(previous.column());
            });
}

// ---- search ------------------------------------------------------------------------------

QString TfrmGmJunInOut::filterText() const
{
    return site->siteCode().trimmed() + u'|' + period->yyyymm();
}

bool TfrmGmJunInOut::postPendingLine()
{
    if (!cdstGmJunInOut->isActive())
        return true;
    return writer->postAndSend();
}

void TfrmGmJunInOut::btnExeClick()
{
    if (!site->hasSite()) {
        MsgBox(kChooseSite, kCaption, mbOk);
        return;
    }
    // What the user typed goes to the server before the month is read again.
    if (!postPendingLine())
        return;
    const QString yyyymm = period->yyyymm();
    lock->check(site->siteCode(), yyyymm);
    m_searchedYm = yyyymm;
    m_searchedSite = site->siteCode().trimmed();
    readBalance();
    readLines();
    applyKindFilter();
    stale->remember();
    if (isPhotoPaneOpen())
        loadPhoto();
}

void TfrmGmJunInOut::readBalance()
{
    cdstGmdsum->close();
    if (m_searchedSite.isEmpty())
        return;
    OpenRemote(connection(), *cdstGmdsum, QStringLiteral("dstpGmJunInOutFind2"),
               Sql(kBalanceCommand)
                   .bind("mid", session().memberId)
                   .bind("site", m_searchedSite)
                   .bind("yyyymm", m_searchedYm));
    showTotals();
}

void TfrmGmJunInOut::readLines()
{
    OpenRemote(connection(), *cdstGmJunInOut, QStringLiteral("dstpGmJunInOut"),
               Sql(kLinesCommand)
                   .bind("mid", session().memberId)
                   .bind("site", m_searchedSite)
                   .bind("yyyymm", m_searchedYm));
    cdstGmJunInOut->setConnection(&connection());
    formatLineFields();
    setOrder(cbOrder->currentIndex());
}

void TfrmGmJunInOut::formatLineFields()
{
    if (!cdstGmJunInOut->isActive())
        return;
    for (const char *name : {"dkinput", "dkoutpt", "dkinput2"})
        cdstGmJunInOut->fieldByName(QString::fromLatin1(name)).setDisplayFormat(kAmountFormat);
    for (const char *name : {"iacode", "ianame", "suname", "dkinput2"})
        cdstGmJunInOut->fieldByName(QString::fromLatin1(name)).setInUpdate(false);
    for (const char *name :
         {"iacode", "suname", "dkinput2", "dkmid", "dkscode", "dksucode", "dkseq"})
        cdstGmJunInOut->fieldByName(QString::fromLatin1(name)).setVisible(false);
    // The pick lists of the two kinds, on the columns the grid shows them in.
    const QStringList proofs{QStringLiteral("  : 없음"), QStringLiteral("1 : 영수증"),
                             QStringLiteral("2 : 세금계산서"), QStringLiteral("3 : 계산서")};
    const QStringList kinds{QStringLiteral("0 : 현금"), QStringLiteral("1 : 개인카드"),
                            QStringLiteral("2 : 법인카드")};
    const int proofColumn = dgrdList->modelColumnOf(QStringLiteral("dkgubun1"));
    const int kindColumn = dgrdList->modelColumnOf(QStringLiteral("dkgubun"));
    if (proofColumn >= 0)
        dgrdList->setItemDelegateForColumn(proofColumn, new PickListDelegate(proofs, dgrdList));
    if (kindColumn >= 0)
        dgrdList->setItemDelegateForColumn(kindColumn, new PickListDelegate(kinds, dgrdList));
}

void TfrmGmJunInOut::setOrder(int index)
{
    if (cbOrder->currentIndex() != index)
        cbOrder->setCurrentIndex(index);
    if (!cdstGmJunInOut->isActive())
        return;
    static const QStringList orders{QStringLiteral("dkdate;dkseq;dkiacode"),
                                    QStringLiteral("dkdate"), QStringLiteral("dkiacode")};
    cdstGmJunInOut->setIndexFieldNames(orders.value(index, orders.first()));
}

TfrmGmJunInOut::KindFilter TfrmGmJunInOut::kindFilter() const
{
    if (rbCash->isChecked())
        return Cash;
    if (rbPersonal->isChecked())
        return PersonalCard;
    if (rbCorporate->isChecked())
        return CorporateCard;
    if (rbCards->isChecked())
        return AnyCard;
    return AllKinds;
}

void TfrmGmJunInOut::setKindFilter(KindFilter filter)
{
    QRadioButton *buttons[] = {rbAll, rbCash, rbPersonal, rbCorporate, rbCards};
    buttons[filter]->setChecked(true);
    applyKindFilter();
}

void TfrmGmJunInOut::applyKindFilter()
{
    if (!cdstGmJunInOut->isActive())
        return;
    const QString field = QStringLiteral("dkgubun");
    switch (kindFilter()) {
    case AllKinds:
        cdstGmJunInOut->clearFilter();
        break;
    case Cash:
        cdstGmJunInOut->setFilter(QList<RecordSet::FieldFilter>{{field, {QStringLiteral("0")}}});
        break;
    case PersonalCard:
        cdstGmJunInOut->setFilter(QList<RecordSet::FieldFilter>{{field, {QStringLiteral("1")}}});
        break;
    case CorporateCard:
        cdstGmJunInOut->setFilter(QList<RecordSet::FieldFilter>{{field, {QStringLiteral("2")}}});
        break;
    case AnyCard:
        cdstGmJunInOut->setFilter(
            QList<RecordSet::FieldFilter>{{field, {QStringLiteral("1"), QStringLiteral("2")}}});
        break;
    }
    showTotals();
}

void TfrmGmJunInOut::showTotals()
{
    auto amount = [](const Decimal &value) { return FormatMask(value, kAmountFormat); };
    const bool balance = cdstGmdsum->isActive() && !cdstGmdsum->isEmpty();
    lblPreKumk->setText(balance ? amount(cdstGmdsum->fieldByName("prekumk").asDecimal())
                                : QString());
    lblMInkk->setText(balance ? amount(cdstGmdsum->fieldByName("minkk").asDecimal()) : QString());
    lblMoutkk->setText(balance ? amount(cdstGmdsum->fieldByName("moutkk").asDecimal()) : QString());
    lblJkumk->setText(balance ? amount(cdstGmdsum->fieldByName("jkumk").asDecimal()) : QString());
    if (!cdstGmJunInOut->isActive()) {
        edtTotalIn->clear();
        edtTotalOut->clear();
        edtTotalMargin->clear();
        return;
    }
    const Decimal in = cdstGmJunInOut->sum(QStringLiteral("dkinput"));
    const Decimal out = cdstGmJunInOut->sum(QStringLiteral("dkoutpt"));
    const Decimal card = cdstGmJunInOut->sum(QStringLiteral("dkinput2"));
    edtTotalIn->setText(amount(in));
    edtTotalOut->setText(amount(out));
    edtTotalMargin->setText(FormatAmount((out - in - card).toPlainString(), 19));
}

// ---- lines -------------------------------------------------------------------------------

void TfrmGmJunInOut::newLineDefaults(RecordSet &rs)
{
    // The kind follows the filter on screen, so that a new line stays in view; "카드(전체)"
    // takes the personal card.
    static const QString kinds[] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                                    QStringLiteral("2"), QStringLiteral("1")};
    rs.fieldByName("dkmid").setAsString(session().memberId);
    rs.fieldByName("dkscode").setAsString(m_searchedSite);
    rs.fieldByName("dksucode").setAsString(kSiteOwn);
    rs.fieldByName("suname").setAsString(QString());
    // The last day of the month searched: a line dated there always passes the month check.
    rs.fieldByName("dkdate").setAsString(lastDayOf(m_searchedYm));
    rs.fieldByName("dkseq").setAsInteger(0);
    rs.fieldByName("dkinput").setAsDecimal(Decimal());
    rs.fieldByName("dkoutpt").setAsDecimal(Decimal());
    rs.fieldByName("dkinput2").setAsDecimal(Decimal());
    rs.fieldByName("dkjukyo").setAsString(QString());
    rs.fieldByName("dkgubun1").setAsString(QStringLiteral(" "));
    rs.fieldByName("dkgubun").setAsString(kinds[kindFilter()]);
}

void TfrmGmJunInOut::checkLine(RecordSet &rs)
{
    auto refuse = [this](const QString &text, const QString &caption = kCaption) {
        MsgBox(text, caption, mbOk);
        dgrdList->setFocus();
        throw data::Abort();
    };
    const QString date = rs.fieldByName("dkdate").asString();
    if (IsBlank(date))
        refuse(kDateBlank);
    if (!IsValidYmd(date))
        refuse(kDateInvalid);
    if (date.left(6) != m_searchedYm)
        refuse(kDateOtherMonth);
    if (IsBlank(rs.fieldByName("dkiacode").asString()))
        refuse(kCodeBlank);
    rs.fieldByName("dksang").setAsString(rs.fieldByName("dksang").asString().trimmed());
    const QString proof = rs.fieldByName("dkgubun1").asString().trimmed();
    rs.fieldByName("dkgubun1").setAsString(proof);
    if (!proof.isEmpty() && proof != u"1" && proof != u"2" && proof != u"3")
        refuse(kProofInvalid, kInputError);
    const QString kind = rs.fieldByName("dkgubun").asString();
    if (kind != u"0" && kind != u"1" && kind != u"2")
        refuse(kKindInvalid, kInputError);

    if (rs.fieldByName("dkseq").asInteger() < 1)
        rs.fieldByName("dkseq").setAsInteger(nextSeq(date));
    for (const char *name : {"dkinput", "dkoutpt"}) {
        if (rs.fieldByName(QString::fromLatin1(name)).isNull())
            rs.fieldByName(QString::fromLatin1(name)).setAsDecimal(Decimal());
    }
    rs.fieldByName("dkinput2")
        .setAsDecimal(kind == u"2" ? rs.fieldByName("dkoutpt").asDecimal() : Decimal());
}

int TfrmGmJunInOut::nextSeq(const QString &date)
{
    cdstGmdseq->close();
    cdstGmdseq->setConnection(&connection());
    cdstGmdseq->setProviderName(QStringLiteral("dstpGmJunInOutFind1"));
    cdstGmdseq->setCommandText(Sql("select max(dkseq)::numeric as seq from gmdkumk "
                                   " where dkmid    = :mid "
                                   "   and dkscode  = :site "
                                   "   and dksucode  = :sucode "
                                   "   and substr(dkdate,1,6) = :yyyymm ")
                                   .bind("mid", session().memberId)
                                   .bind("site", m_searchedSite)
                                   .bind("sucode", kSiteOwn)
                                   .bind("yyyymm", date.left(6)));
    // A failed read stops the post: a guessed number could take another line's place.
    cdstGmdseq->open();
    if (cdstGmdseq->isEmpty() || cdstGmdseq->fieldByName("seq").isNull())
        return 1;
    return int(cdstGmdseq->fieldByName("seq").asInteger()) + 1;
}

void TfrmGmJunInOut::renumberNewLine()
{
    RecordSet *rs = cdstGmJunInOut;
    if (rs->state() != RecordSet::State::Insert || IsBlank(rs->fieldByName("dkiacode").asString()))
        return;
    rs->fieldByName("dkseq").setAsInteger(nextSeq(rs->fieldByName("dkdate").asString()));
}

void TfrmGmJunInOut::onCurrentCellChanged(int previousColumn)
{
    if (cdstGmJunInOut->state() != RecordSet::State::Insert || !isEditable())
        return;
    const QString field = dgrdList->columnAt(previousColumn).fieldName.toLower();
    if (IsBlank(cdstGmJunInOut->fieldByName("dkiacode").asString())) {
        // Leaving the code of a new line without one asks for it.
        if (field == u"dkiacode")
            QTimer::singleShot(0, this, [this] { guarded([this] { chooseAccount(); }); });
        return;
    }
    guarded([this] { renumberNewLine(); });
}

bool TfrmGmJunInOut::chooseAccount()
{
    if (!isEditable() || !cdstGmJunInOut->isActive())
        return false;
    const QString target = objectName() + QStringLiteral(".cdstGmJunInOut");
    const QString seed =
        cdstGmJunInOut->isEmpty() ? QString() : cdstGmJunInOut->fieldByName("dkiacode").asString();
    return FindCode(Sql("select iacode,ianame from gmitema where iamid = :mid ")
                        .bind("mid", session().memberId),
                    QStringLiteral("iacode;ianame"), QStringLiteral("코드;경비항목"), nullptr, {},
                    {}, {}, seed.trimmed(), target + u';' + target,
                    QStringLiteral("dkiacode;ianame"), QStringLiteral("iacode;ianame"),
                    QStringLiteral("55;155"));
}

void TfrmGmJunInOut::appendLine()
{
    if (!isEditable() || !cdstGmJunInOut->isActive())
        return;
    if (!dgrdList->postPending())
        return;
    cdstGmJunInOut->append();
    const int codeColumn = dgrdList->modelColumnOf(QStringLiteral("dkdate"));
    if (codeColumn >= 0 && dgrdList->model())
        dgrdList->setCurrentIndex(
            dgrdList->model()->index(cdstGmJunInOut->currentRow(), codeColumn));
}

bool TfrmGmJunInOut::savedKey(QString &sucode, QString &date, qint64 &seq) const
{
    RecordSet *rs = cdstGmJunInOut;
    if (!rs->isActive() || rs->isEmpty() || rs->state() == RecordSet::State::Insert ||
        rs->rowStatus() == data::RowStatus::Inserted)
        return false;
    sucode = rs->fieldByName("dksucode").oldValue().toString();
    date = rs->fieldByName("dkdate").oldValue().toString();
    seq = rs->fieldByName("dkseq").oldValue().toLongLong();
    return true;
}

void TfrmGmJunInOut::deleteLine()
{
    RecordSet *rs = cdstGmJunInOut;
    if (!isEditable() || !rs->isActive() || rs->isEmpty())
        return;
    // A new line the server has never seen is simply given up.
    if (rs->state() == RecordSet::State::Insert) {
        // The grid would move to a neighbour row while the new one goes, and that move would
        // post the row being given up; without a view nothing moves.
        dgrdList->setRecordSet(nullptr);
        rs->cancel();
        dgrdList->setRecordSet(rs);
        showTotals();
        return;
    }
    if (MsgBox(kDeleteQuestion, kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    if (rs->state() == RecordSet::State::Edit)
        rs->cancel();
    if (rs->rowStatus() == data::RowStatus::Inserted) {
        // Refused when it was sent: it exists only here.
        rs->deleteRecord();
        rs->mergeChangeLog();
        showTotals();
        return;
    }
    // Other lines still waiting for the server go first, so that taking this deletion into the
    // record set below cannot take their changes along unsent.
    if (rs->hasChanges() && !writer->send())
        return;
    QString sucode, date;
    qint64 seq = 0;
    if (!savedKey(sucode, date, seq))
        return;
    const QString mid = session().memberId;
    try {
        ExecRemote(connection(),
                   QList<Sql>{Sql(" delete from gmdkumkphoto where dkpmid   = :mid "
                                  "   and dkpscode = :site and dkpsucode = :sucode "
                                  "   and dkpdate  = :date and dkpseq   = :seq ")
                                  .bind("mid", mid)
                                  .bind("site", m_searchedSite)
                                  .bind("sucode", sucode)
                                  .bind("date", date)
                                  .bind("seq", seq),
                              Sql(" delete from gmdkumk where dkmid = :mid "
                                  "   and dkscode = :site and dksucode = :sucode "
                                  "   and dkdate  = :date and dkseq   = :seq ")
                                  .bind("mid", mid)
                                  .bind("site", m_searchedSite)
                                  .bind("sucode", sucode)
                                  .bind("date", date)
                                  .bind("seq", seq)},
                   QStringLiteral("dstpGmJunInOutFind7"));
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return;
    }
    rs->deleteRecord();
    rs->mergeChangeLog();
    readBalance();
    if (isPhotoPaneOpen())
        loadPhoto();
}

// ---- receipt images ----------------------------------------------------------------------

bool TfrmGmJunInOut::isPhotoPaneOpen() const
{
    return !imgPhoto->isHidden();
}

void TfrmGmJunInOut::togglePhotoPane()
{
    const bool open = !isPhotoPaneOpen();
    imgPhoto->setVisible(open);
    actShowPhoto->setText(open ? QStringLiteral("영수증닫기") : QStringLiteral("영수증조회"));
    if (open)
        loadPhoto();
    else
        pnlZoom->hide();
}

void TfrmGmJunInOut::loadPhoto()
{
    cdstPic->close();
    m_photo = QImage();
    QString sucode, date;
    qint64 seq = 0;
    if (savedKey(sucode, date, seq)) {
        OpenRemote(connection(), *cdstPic, QStringLiteral("dstpGmJunInOutP"),
                   Sql("select * from gmdkumkphoto where dkpmid   = :mid "
                       "   and dkpscode = :site "
                       "   and dkpsucode= :sucode "
                       "   and dkpdate  = :date "
                       "   and dkpseq   = :seq ")
                       .bind("mid", session().memberId)
                       .bind("site", m_searchedSite)
                       .bind("sucode", sucode)
                       .bind("date", date)
                       .bind("seq", seq));
    }
    showPhoto(cdstPic->isActive() && !cdstPic->isEmpty()
                  ? cdstPic->fieldByName("dkpphoto").asBytes()
                  : QByteArray());
}

void TfrmGmJunInOut::showPhoto(const QByteArray &bytes)
{
    m_photo = QImage();
    if (!bytes.isEmpty()) {
        // JPEG, PNG or bitmap, whichever the bytes are; anything else is not shown.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        m_photo = reader.read();
    }
    if (m_photo.isNull()) {
        imgPhoto->clear();
        return;
    }
    // Large scans are drawn down to the pane; the enlarged view shows them whole.
    imgPhoto->setPixmap(
        QPixmap::fromImage(m_photo.scaledToWidth(imgPhoto->width() - 4, Qt::SmoothTransformation)));
}

void TfrmGmJunInOut::attachPhoto()
{
    if (!isEditable())
        return;
    if (!postPendingLine())
        return;
    QString sucode, date;
    qint64 seq = 0;
    if (!savedKey(sucode, date, seq)) {
        MsgBox(kLineNotSaved, kCaption, mbOk);
        return;
    }
    loadPhoto();
    if (cdstPic->isActive() && !cdstPic->isEmpty()) {
        MsgBox(kPhotoExists, kCaption, mbOk);
        return;
    }
    const QString fileName = Prompter::instance().openFileName(
        {QStringLiteral("사진찾기"), QString(),
         QStringLiteral("그림 파일 (*.jpg *.jpeg *.png *.bmp);;모든 파일 (*)"), this});
    if (fileName.isEmpty()) {
        MsgBox(kPhotoChoose, kCaption, mbOk);
        return;
    }
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (bytes.isEmpty() || reader.read().isNull()) {
        MsgBox(kPhotoUnreadable, kCaption, mbOk);
        return;
    }
    // The bytes are kept as the file has them; "M" tells the other clients a JPEG is stored.
    try {
        ExecRemote(connection(),
                   Sql("insert into gmdkumkphoto (dkpmid, dkpscode, dkpsucode, dkpdate, dkpseq, "
                       "                          dkpphoto, dkphotodate, dkpmflag) "
                       "values (:mid, :site, :sucode, :date, :seq, :photo, "
                       "        localtimestamp(0), :flag)")
                       .bind("mid", session().memberId)
                       .bind("site", m_searchedSite)
                       .bind("sucode", sucode)
                       .bind("date", date)
                       .bind("seq", seq)
                       .bind("photo", bytes)
                       .bind("flag", format == "jpeg" ? QVariant(QStringLiteral("M")) : QVariant()),
                   QStringLiteral("dstpGmJunInOutP"));
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return;
    }
    if (!isPhotoPaneOpen())
        togglePhotoPane();
    else
        loadPhoto();
    MsgBox(kPhotoSaved, kCaption, mbOk);
}

void TfrmGmJunInOut::deletePhoto()
{
    if (!isEditable())
        return;
    QString sucode, date;
    qint64 seq = 0;
    if (savedKey(sucode, date, seq))
        loadPhoto();
    if (!cdstPic->isActive() || cdstPic->isEmpty()) {
        MsgBox(kPhotoNone, kCaption, mbOk);
        return;
    }
    if (MsgBox(kDeleteQuestion, QStringLiteral("영수증삭제"), mbYesNo | mbIconQuestion) != idYes)
        return;
    try {
        ExecRemote(connection(),
                   Sql(" delete from gmdkumkphoto where dkpmid   = :mid "
                       "   and dkpscode = :site and dkpsucode = :sucode "
                       "   and dkpdate  = :date and dkpseq   = :seq ")
                       .bind("mid", session().memberId)
                       .bind("site", m_searchedSite)
                       .bind("sucode", sucode)
                       .bind("date", date)
                       .bind("seq", seq),
                   QStringLiteral("dstpGmJunInOutP"));
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return;
    }
    loadPhoto();
    pnlZoom->hide();
}

void TfrmGmJunInOut::showZoom()
{
    if (m_photo.isNull())
        return;
    QImage image = m_photo;
    const QSize room = size() - QSize(40, 40);
    if (image.width() > room.width() || image.height() > room.height())
        image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pnlZoom->setPixmap(QPixmap::fromImage(image));
    pnlZoom->resize(image.size() + QSize(4, 4));
    pnlZoom->move((width() - pnlZoom->width()) / 2, (height() - pnlZoom->height()) / 2);
    pnlZoom->show();
    pnlZoom->raise();
}

bool TfrmGmJunInOut::eventFilter(QObject *watched, QEvent *event)
{
    static QPoint dragStart;
    static bool dragged = false;
    if (watched == dgrdList && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool lastRow = cdstGmJunInOut->isActive() &&
                             (cdstGmJunInOut->isEmpty() ||
                              cdstGmJunInOut->currentRow() == cdstGmJunInOut->recordCount() - 1);
        if (!dgrdList->isEditingCell()) {
            if (key->key() == Qt::Key_Insert ||
                (key->key() == Qt::Key_Down && lastRow &&
                 cdstGmJunInOut->state() == RecordSet::State::Browse)) {
                guarded([this] { appendLine(); });
                return true;
            }
            if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
                guarded([this] { deleteLine(); });
                return true;
            }
        }
    } else if (watched == imgPhoto && event->type() == QEvent::MouseButtonDblClick) {
        showZoom();
        return true;
    } else if (watched == pnlZoom) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            dragStart = mouse->globalPosition().toPoint();
            dragged = false;
            return true;
        case QEvent::MouseMove: {
            const QPoint now = mouse->globalPosition().toPoint();
            if ((now - dragStart).manhattanLength() > 3 || dragged) {
                pnlZoom->move(pnlZoom->pos() + now - dragStart);
                dragStart = now;
                dragged = true;
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!dragged)
                pnlZoom->hide();
            return true;
        default:
            break;
        }
    } else if (watched == site->edtScode && event->type() == QEvent::FocusOut) {
        // Leaving the empty site box asks for the site, except on the way out of the window.
        if (site->edtScode->isEnabled() && !site->isFixed() && !site->hasSite() &&
            QApplication::focusWidget() != btnClose)
            QTimer::singleShot(0, this, [this] { guarded([this] { site->chooseSite(); }); });
    }
    return WorkWindow::eventFilter(watched, event);
}

// ---- malformed dates ---------------------------------------------------------------------

void TfrmGmJunInOut::showDateErrors()
{
    if (!site->hasSite()) {
        MsgBox(kChooseSite, kCaption, mbOk);
        return;
    }
    if (!postPendingLine())
        return;
    readDateErrors();
    setDateErrorPanelOpen(true);
}

void TfrmGmJunInOut::readDateErrors()
{
    OpenRemote(connection(), *cdstGmJunInOuterror, QStringLiteral("dstpGmJunInOutFind3"),
               Sql(kDateErrorCommand)
                   .bind("mid", session().memberId)
                   .bind("site", site->siteCode().trimmed()));
    if (cdstGmJunInOuterror->isActive())
        cdstGmJunInOuterror->fieldByName("dkoutpt").setDisplayFormat(kAmountFormat);
}

void TfrmGmJunInOut::setDateErrorPanelOpen(bool open)
{
    for (QWidget *part : {static_cast<QWidget *>(pnlTop), static_cast<QWidget *>(dgrdList),
                          static_cast<QWidget *>(pnlButtons)})
        part->setEnabled(!open);
    if (open) {
        pnlError->move(qMax(0, (width() - pnlError->width()) / 2),
                       qMax(0, (height() - pnlError->height()) / 2));
        pnlError->show();
        pnlError->raise();
    } else {
        pnlError->hide();
    }
}

void TfrmGmJunInOut::closeDateErrors()
{
    setDateErrorPanelOpen(false);
    cdstGmJunInOuterror->close();
}

void TfrmGmJunInOut::deleteErrorDate()
{
    RecordSet *rs = cdstGmJunInOuterror;
    if (hasReadOnlyRight() || !rs->isActive() || rs->isEmpty())
        return;
    // The exact text as stored, blanks and all: every line of the site with that text goes.
    const QString date = rs->fieldByName("dkdate").asString();
    const QString siteCode = site->siteCode().trimmed();
    if (MsgBox(kDeleteQuestion, kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    if (session().isSiteBound() && context().isMonthClosed(siteCode, kLockMenu, date.left(6))) {
        MsgBox(kMonthClosedDelete, kCaption, mbOk);
        return;
    }
    const QString mid = session().memberId;
    try {
        ExecRemote(connection(),
                   QList<Sql>{Sql(" delete from gmdkumkphoto where dkpmid = :mid "
                                  "   and dkpscode = :site and dkpsucode = :sucode "
                                  "   and dkpdate = :date ")
                                  .bind("mid", mid)
                                  .bind("site", siteCode)
                                  .bind("sucode", kSiteOwn)
                                  .bind("date", date),
                              Sql("delete from gmdkumk   where dkmid    = :mid "
                                  "   and dkscode = :site and dksucode = :sucode "
                                  "   and dkdate = :date ")
                                  .bind("mid", mid)
                                  .bind("site", siteCode)
                                  .bind("sucode", kSiteOwn)
                                  .bind("date", date)},
                   QStringLiteral("dstpGmJunInOutFind7"));
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return;
    }
    readDateErrors();
    // A malformed date may still begin with the month on screen.
    if (!m_searchedYm.isEmpty() && siteCode == m_searchedSite) {
        readBalance();
        readLines();
        applyKindFilter();
    }
}

// ---- output ------------------------------------------------------------------------------

reports::GMQ31010Context TfrmGmJunInOut::reportContext() const
{
    reports::GMQ31010Context c;
    c.siteCode = site->siteCode().trimmed();
    c.siteName = site->siteName();
    c.year = period->year();
    c.month = period->month();
    if (cdstGmdsum->isActive() && !cdstGmdsum->isEmpty())
        c.broughtForward = cdstGmdsum->fieldByName("prekumk").asDecimal();
    c.lines = SnapshotOf(*cdstGmJunInOut);
    return c;
}

QString TfrmGmJunInOut::excelBaseName() const
{
    return site->siteName() + u'_' + QString::number(period->year()) + QStringLiteral("년 ") +
           QString::number(period->month()).rightJustified(2, u'0') +
           QStringLiteral("월_전도금출납관리");
}

void TfrmGmJunInOut::btnPrintClick()
{
    if (!postPendingLine())
        return;
    pnlPrint->setConnection(&connection(), session().memberId);
    print->run();
}

void TfrmGmJunInOut::btnExcelClick()
{
    if (!postPendingLine())
        return;
    excel->run();
}

} // namespace qx::modules
