/*
 * Edits a site's lodgings: a list of lodging codes from roomadmin beside a panel with one
 * lodging's details and three attachment slots. Each move in the list reloads the panel from the
 * server through loadDetail and then loadAttachments. save writes the panel straight into the
 * stored row, not through the list. The captions of the five amounts come from the site's first
 * lodging and are shared by the panel labels, the defaults of new lodgings, and the names and
 * accounts panels. Attachment files go through AttachmentStore, with their roomusradd rows written
 * after an upload and deleted before a file is removed; TfrmGMworkPhoto shows an image attachment
 * scaled to its window.
 */
#include "TfrmBaseRoom.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "GridKeys.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"
#include "TfrmZipHelp.h"
#include "WorkRoot.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

// Provider for the lodging, names, accounts and business-number statements; kAddProvider serves
// the attachment rows.
const QString kFindProvider = QStringLiteral("dstpGmRoomFind1");
const QString kAddProvider = QStringLiteral("dstpFind8");
// Captions of the second to fifth amounts when a site has none of its own; the first amount's
// caption is fixed as 보증금.
const QStringList kDefaultNames = {QStringLiteral("월세"), QStringLiteral("관리비"),
                                   QStringLiteral("전기요금"), QStringLiteral("가스요금")};

// Keeps only the digits, so "123-45-67890" gives "1234567890"; business numbers are compared this
// way whatever their dashes.
QString digitsOf(const QString &text)
{
    QString d;
    for (const QChar c : text)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

// ---- the viewer ------------------------------------------------------------------------------

TfrmGMworkPhoto::TfrmGMworkPhoto(const QImage &image, QWidget *parent)
    : QDialog(parent), m_image(image)
{
    setObjectName(QStringLiteral("frmGMworkPhoto"));
    setWindowTitle(kTitle);
    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setAlignment(Qt::AlignCenter);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(imgPhoto);
    resize(800, 600);
}

// Each resize scales again from the kept original, so shrinking and growing lose no quality, and
// the aspect ratio is kept.
void TfrmGMworkPhoto::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (!m_image.isNull())
        imgPhoto->setPixmap(QPixmap::fromImage(
            m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// A double click anywhere closes the viewer; view sets WA_DeleteOnClose, so closing also frees it.
void TfrmGMworkPhoto::mouseDoubleClickEvent(QMouseEvent *)
{
    close();
}

// ---- the window ------------------------------------------------------------------------------

TfrmBaseRoom::TfrmBaseRoom(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmBaseRoom"), Scope::Site, parent)
{
    setWindowTitle(kCaption);
    site->setLookup(SiteSelector::standardLookupNamed());

    // The list shows only code and name; member, site and code together identify a row of
    // roomadmin.
    LedgerList rooms;
    rooms.recordSet = QStringLiteral("cdstGmRoom");
    rooms.provider = QStringLiteral("dstpGmRoom");
    rooms.grid = QStringLiteral("dgrdRoom");
    rooms.table = QStringLiteral("roomadmin");
    rooms.keys = {QStringLiteral("member_mid"), QStringLiteral("rscode"), QStringLiteral("rrcode")};
    rooms.columns = {LedgerColumn("rrcode", "숙소 코드", 70), LedgerColumn("rname", "숙소 명칭", 160)};
    // Ordering by rrcode decides which lodging is first, and afterRead takes the captions from
    // that lodging.
    rooms.command = [this] {
        return bound(Sql(" select *  from roomadmin  where member_mid = :mid "
                         "   and rscode = :site order by rrcode "));
    };
    dgrdRoom = setList(rooms);
    cdstGmRoom = list;
    // checkRoom runs before a row is posted and can stop the post by throwing.
    list->setBeforePost([this](RecordSet &rs) { checkRoom(rs); });
    // New lines get their values from newRoomDefaults; deleting a line asks first and then runs
    // deleteSavedRoom.
    setUserLines([this](RecordSet &rs) { newRoomDefaults(rs); },
                 QStringLiteral("삭제하시겠습니까?"), QStringLiteral("숙소정보 삭제"),
                 [this] { deleteSavedRoom(); });
    // Every move in the list reloads the panel from the server, so it shows the stored state of
    // the current lodging.
    connect(list, &RecordSet::afterScroll, this, [this] { guarded([this] { loadDetail(); }); });

    // ---- the right panel ----
    pnlRight = new QWidget(this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *grid = new QGridLayout(pnlRight);
    int row = 0;
    // A maxLength of 0 leaves Qt's default length; the attachment name boxes use that.
    auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(pnlRight);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    // Adds one labelled row to the grid with up to three widgets side by side, then moves on to
    // the next row.
    auto add = [&](const QString &caption, QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr) {
        grid->addWidget(new QLabel(caption, pnlRight), row, 0);
        auto *h = new QHBoxLayout;
        for (QWidget *w : {a, b, c})
            if (w)
                h->addWidget(w);
        grid->addLayout(h, row, 1);
        ++row;
    };
    edtRjuno = edit("edtRjuno", 12);
    // The mask lays out ten digits as 3-2-5, with the underscore marking blanks.
    edtRjuno->setInputMask(QStringLiteral("999-99-99999;_"));
    edtRowner = edit("edtRowner", 40);
    edtRzip = edit("edtRzip", 7);
    // The postal code is filled only through choosePostalCode.
    edtRzip->setReadOnly(true);
    edtRaddr1 = edit("edtRaddr1", 60);
    edtRaddr2 = edit("edtRaddr2", 40);
    btnZip = new QPushButton(QStringLiteral("우편번호"), pnlRight);
    btnZip->setObjectName(QStringLiteral("btnZip"));
    edtRtel = edit("edtRtel", 14);
    edtRhp = edit("edtRhp", 14);
    edtRagrman = edit("edtRagrman", 40);
    edtRusergroup = edit("edtRusergroup", 10);
    // The user group is set only through chooseCrew, which also fills the name label beside it.
    edtRusergroup->setReadOnly(true);
    lblRusername = new QLabel(pnlRight);
    lblRusername->setObjectName(QStringLiteral("lblRusername"));
    btnCrew = new QPushButton(QStringLiteral("..."), pnlRight);
    btnCrew->setObjectName(QStringLiteral("btnCrew"));
    edtRuser = edit("edtRuser", 255);
    edtRdate1 = edit("edtRdate1", 8);
    edtRdate2 = edit("edtRdate2", 8);
    edtRcdate1 = edit("edtRcdate1", 8);
    edtRcdate2 = edit("edtRcdate2", 8);
    edtRtype = edit("edtRtype", 40);
    edtRvat = edit("edtRvat", 15);
    edtRbank = edit("edtRbank", 2);
    edtRbranch = edit("edtRbranch", 3);
    // Bank and branch codes stay hidden; the user sees lblBankName and changes them through
    // chooseBank or clearBank.
    edtRbank->hide();
    edtRbranch->hide();
    lblBankName = new QLabel(pnlRight);
    lblBankName->setObjectName(QStringLiteral("lblBankName"));
    btnBank = new QPushButton(QStringLiteral("..."), pnlRight);
    btnBank->setObjectName(QStringLiteral("btnBank"));
    btnBankClear = new QPushButton(QStringLiteral("Clear"), pnlRight);
    btnBankClear->setObjectName(QStringLiteral("btnBankClear"));
    edtRbankno = edit("edtRbankno", 30);
    edtRbankname = edit("edtRbankname", 40);
    edtRbigo = edit("edtRbigo", 100);

    add(QStringLiteral("사업자번호"), edtRjuno);
    add(QStringLiteral("건물주"), edtRowner);
    add(QStringLiteral("주소"), edtRzip, btnZip);
    add(QString(), edtRaddr1);
    add(QString(), edtRaddr2);
    add(QStringLiteral("전화번호"), edtRtel);
    add(QStringLiteral("휴대폰"), edtRhp);
    add(QStringLiteral("계약자"), edtRagrman);
    add(QStringLiteral("사용자"), edtRusergroup, lblRusername, btnCrew);
    add(QString(), edtRuser);
    add(QStringLiteral("계약기간"), edtRdate1, edtRdate2);
    add(QStringLiteral("청구기간"), edtRcdate1, edtRcdate2);
    add(QStringLiteral("형태"), edtRtype);
    // Index 0 is unused, so box k matches the column rpay<k> and the caption at index k-1.
    for (int k = 1; k <= 5; ++k) {
        edtRpay[k] = edit(qPrintable(QStringLiteral("edtRpay%1").arg(k)), 15);
        edtRpay[k]->setAlignment(Qt::AlignRight);
        lblRpay[k] = new QLabel(pnlRight);
        lblRpay[k]->setObjectName(QStringLiteral("lblRpay%1").arg(k));
        grid->addWidget(lblRpay[k], row, 0);
        grid->addWidget(edtRpay[k], row, 1);
        ++row;
    }
    edtRvat->setAlignment(Qt::AlignRight);
    add(QStringLiteral("중개수수료"), edtRvat);
    // Makes two exclusive radio buttons in their own group, with the first one checked; ra and rb
    // are handed back through the references.
    auto radios = [this](const QString &a, const QString &b, QRadioButton *&ra, QRadioButton *&rb,
                         const char *na, const char *nb) {
        auto *box = new QWidget(pnlRight);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        ra = new QRadioButton(a, box);
        ra->setObjectName(QString::fromLatin1(na));
        rb = new QRadioButton(b, box);
        rb->setObjectName(QString::fromLatin1(nb));
        auto *group = new QButtonGroup(box);
        group->addButton(ra);
        group->addButton(rb);
        h->addWidget(ra);
        h->addWidget(rb);
        ra->setChecked(true);
        return box;
    };
    add(QStringLiteral("지원유무"), radios(QStringLiteral("유"), QStringLiteral("무"), rbInwon0,
                                         rbInwon1, "rbInwon0", "rbInwon1"));
    add(QStringLiteral("청구구분"), radios(QStringLiteral("노임"), QStringLiteral("전도금"), rbSum0,
                                         rbSum1, "rbSum0", "rbSum1"));
    add(QStringLiteral("월세"), radios(QStringLiteral("선불"), QStringLiteral("후불"), rbPay0, rbPay1,
                                     "rbPay0", "rbPay1"));
    add(QStringLiteral("은행/지점"), lblBankName, btnBank, btnBankClear);
    add(QStringLiteral("계좌"), edtRbankno);
    add(QStringLiteral("예금주"), edtRbankname);
    add(QStringLiteral("비고"), edtRbigo);

    // The slots are numbered 1 to 3, matching roomusradd.ruseq and the digit appended to the
    // stored name.
    grid->addWidget(new QLabel(QStringLiteral("첨부파일"), pnlRight), row++, 0);
    for (int n = 1; n <= 3; ++n) {
        Slot &s = attach[n];
        s.name = edit(qPrintable(QStringLiteral("edtFile%1").arg(n)), 0);
        s.name->setReadOnly(true);
        s.time = new QLabel(pnlRight);
        s.time->setObjectName(QStringLiteral("lblFileTime%1").arg(n));
        auto button = [this, n](const QString &text, const char *name) {
            auto *b = new QPushButton(text, pnlRight);
            b->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(n));
            return b;
        };
        s.upload = button(QStringLiteral("업로드"), "btnUpload");
        s.remove = button(QStringLiteral("삭제"), "btnFileDelete");
        s.download = button(QStringLiteral("다운로드"), "btnDownload");
        s.view = button(QStringLiteral("보기"), "btnView");
        auto *h = new QHBoxLayout;
        h->addWidget(s.name, 1);
        h->addWidget(s.time);
        for (QPushButton *b : {s.upload, s.remove, s.download, s.view})
            h->addWidget(b);
        grid->addWidget(new QLabel(QString::number(n), pnlRight), row, 0);
        grid->addLayout(h, row++, 1);
        // The slot number is captured by value, so each button acts on its own slot.
        connect(s.upload, &QPushButton::clicked, this, [this, n] { guarded([=] { upload(n); }); });
        connect(s.remove, &QPushButton::clicked, this,
                [this, n] { guarded([=] { removeAttachment(n); }); });
        connect(s.download, &QPushButton::clicked, this,
                [this, n] { guarded([=] { download(n); }); });
        connect(s.view, &QPushButton::clicked, this, [this, n] { guarded([=] { view(n); }); });
        // A read-only right may look at an attachment, not fetch, replace or delete it.
        bindEditable(s.upload);
        bindEditable(s.remove);
        bindEditable(s.download);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(pnlRight);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(560);
    addBesideGrid(scroll);

    // Amounts show their separators; on entry they go and the text is selected.
    for (QLineEdit *e : {edtRpay[1], edtRpay[2], edtRpay[3], edtRpay[4], edtRpay[5], edtRvat})
        e->installEventFilter(this);
    // A date that IsValidYmd refuses is cleared when the box is left; an empty box is allowed.
    for (QLineEdit *e : {edtRdate1, edtRdate2, edtRcdate1, edtRcdate2})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            const QString t = e->text().trimmed();
            if (!t.isEmpty() && !IsValidYmd(t)) {
                e->clear();
                MsgBox(kBadDate, kCaption, mbOk);
            }
        });
    // The filter on edtRjuno checks the business number when focus leaves the box (see
    // eventFilter).
    edtRjuno->installEventFilter(this);

    btnSave = addButton(QStringLiteral("btnSave"), QStringLiteral("저장"),
                        [this] { save(); }, true);
    btnNames = addButton(QStringLiteral("btnNames"), QStringLiteral("명칭"),
                         [this] { openNames(); }, true);
    btnAccounts = addButton(QStringLiteral("btnAccounts"), QStringLiteral("전도금계정"),
                            [this] { openAccounts(); }, true);
    // Applies the editing right: line edits, radios and pickers follow it. The panel, the
    // attachment names and the view buttons stay enabled, so a read-only user can still look at
    // attachments.
    bindEditable([this](bool editable) { pnlRight->setEnabled(true);
        for (QWidget *w : pnlRight->findChildren<QWidget *>()) {
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QRadioButton *>(w))
                w->setEnabled(editable);
        }
        for (QPushButton *b : {btnZip, btnCrew, btnBank, btnBankClear})
            b->setEnabled(editable);
        for (int n = 1; n <= 3; ++n) {
            attach[n].name->setEnabled(true);
            attach[n].view->setEnabled(true);
        }
    });
    connect(btnZip, &QPushButton::clicked, this, [this] { guarded([this] { choosePostalCode(); }); });
    connect(btnCrew, &QPushButton::clicked, this, [this] { guarded([this] { chooseCrew(); }); });
    connect(btnBank, &QPushButton::clicked, this, [this] { guarded([this] { chooseBank(); }); });
    connect(btnBankClear, &QPushButton::clicked, this, [this] { clearBank(); });

    // ---- "명칭" ----
    pnlNames = new QFrame(this);
    pnlNames->setObjectName(QStringLiteral("pnlNames"));
    pnlNames->setFrameShape(QFrame::Panel);
    pnlNames->setAutoFillBackground(true);
    {
        auto *l = new QGridLayout(pnlNames);
        l->addWidget(new QLabel(QStringLiteral("명칭입력"), pnlNames), 0, 0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            edtName[i] = new QLineEdit(pnlNames);
            edtName[i]->setObjectName(QStringLiteral("edtName%1").arg(i + 1));
            edtName[i]->setMaxLength(20);
            l->addWidget(new QLabel(QStringLiteral("명칭%1").arg(i + 1), pnlNames), i + 1, 0);
            l->addWidget(edtName[i], i + 1, 1);
        }
        btnNamesSave = new QPushButton(QStringLiteral("저장"), pnlNames);
        btnNamesSave->setObjectName(QStringLiteral("btnNamesSave"));
        btnNamesClose = new QPushButton(QStringLiteral("닫기"), pnlNames);
        btnNamesClose->setObjectName(QStringLiteral("btnNamesClose"));
        l->addWidget(btnNamesSave, 5, 0);
        l->addWidget(btnNamesClose, 5, 1);
    }
    // The names panel floats over the window; showPanel places it and shows it.
    pnlNames->hide();
    connect(btnNamesSave, &QPushButton::clicked, this, [this] { guarded([this] { saveNames(); }); });
    connect(btnNamesClose, &QPushButton::clicked, this, [this] { closePanel(pnlNames); });

    // ---- "전도금계정" ----
    pnlAccounts = new QFrame(this);
    pnlAccounts->setObjectName(QStringLiteral("pnlAccounts"));
    pnlAccounts->setFrameShape(QFrame::Panel);
    pnlAccounts->setAutoFillBackground(true);
    {
        auto *l = new QGridLayout(pnlAccounts);
        l->addWidget(new QLabel(QStringLiteral("전도금계정"), pnlAccounts), 0, 0, 1, 4);
        for (int i = 0; i < 7; ++i) {
            lblAccount[i] = new QLabel(pnlAccounts);
            lblAccount[i]->setObjectName(QStringLiteral("lblAccountName%1").arg(i));
            edtAccount[i] = new QLineEdit(pnlAccounts);
            edtAccount[i]->setObjectName(QStringLiteral("edtAccount%1").arg(i));
            edtAccount[i]->setReadOnly(true);
            edtAccount[i]->setMaxLength(20);
            auto *pick = new QPushButton(QStringLiteral("..."), pnlAccounts);
            pick->setObjectName(QStringLiteral("btnAccount%1").arg(i));
            auto *clear = new QPushButton(QStringLiteral("x"), pnlAccounts);
            clear->setObjectName(QStringLiteral("btnAccountClear%1").arg(i));
            auto *title = new QLabel(pnlAccounts);
            title->setObjectName(QStringLiteral("lblAccountTitle%1").arg(i));
            l->addWidget(title, i + 1, 0);
            l->addWidget(edtAccount[i], i + 1, 1);
            l->addWidget(lblAccount[i], i + 1, 2);
            l->addWidget(pick, i + 1, 3);
            l->addWidget(clear, i + 1, 4);
            // Each picker chooses from the member's accounts in gmitema and fills the code and its
            // name; a cancelled lookup changes nothing.
            connect(pick, &QPushButton::clicked, this, [this, i] {
                guarded([this, i] {
                    const auto row = CodeLookup(Sql("select iacode, ianame from gmitema "
                                                    " where iamid = :mid order by iacode ")
                                                    .bind("mid", session().memberId))
                                         .show(QStringLiteral("iacode"), QStringLiteral("계정코드"), 80)
                                         .show(QStringLiteral("ianame"), QStringLiteral("계정명"), 150)
                                         .choose();
                    if (row) {
                        edtAccount[i]->setText(row->value("iacode").toString());
                        lblAccount[i]->setText(row->value("ianame").toString());
                    }
                });
            });
            connect(clear, &QPushButton::clicked, this, [this, i] {
                edtAccount[i]->clear();
                lblAccount[i]->clear();
            });
        }
        btnAccountsSave = new QPushButton(QStringLiteral("저장"), pnlAccounts);
        btnAccountsSave->setObjectName(QStringLiteral("btnAccountsSave"));
        btnAccountsClose = new QPushButton(QStringLiteral("닫기"), pnlAccounts);
        btnAccountsClose->setObjectName(QStringLiteral("btnAccountsClose"));
        l->addWidget(btnAccountsSave, 8, 1);
        l->addWidget(btnAccountsClose, 8, 2);
    }
    pnlAccounts->hide();
    connect(btnAccountsSave, &QPushButton::clicked, this,
            [this] { guarded([this] { saveAccounts(); }); });
    connect(btnAccountsClose, &QPushButton::clicked, this, [this] { closePanel(pnlAccounts); });

    // Start-up captions are 보증금 followed by the defaults, with the gas caption carrying the
    // trailing space that afterRead uses for a site without lodgings.
    m_captions = QStringList{QStringLiteral("보증금")} + kDefaultNames;
    m_captions[4] = QStringLiteral("가스요금 ");
    // The panel starts empty until a lodging is read.
    clearDetail();
    resize(900, 680);
    start();
}

// ---- reading ---------------------------------------------------------------------------------

void TfrmBaseRoom::afterRead()
{
    // The item captions: the first lodging's names, or the defaults for a site without one.
    m_captions = QStringList{QStringLiteral("보증금")};
    // Captions come from rpname2 to rpname5 of the first row in list order; e.g. names A, B, C, D
    // give [보증금, A, B, C, D]. Empty names are kept as they are.
    if (list->isActive() && !list->isEmpty()) {
        const data::Record first = list->record(0);
        for (int k = 2; k <= 5; ++k)
            m_captions << first.value(QStringLiteral("rpname%1").arg(k)).toString();
    } else {
        m_captions << QStringLiteral("월세") << QStringLiteral("관리비") << QStringLiteral("전기요금")
                   << QStringLiteral("가스요금 ");
    }
    // Index k-1 keeps the caption list aligned with the boxes numbered from 1.
    for (int k = 1; k <= 5; ++k)
        lblRpay[k]->setText(m_captions.value(k - 1));
    // After each read the panel follows the list's current row.
    loadDetail();
}

QStringList TfrmBaseRoom::itemCaptions() const
{
    return m_captions;
}

QString TfrmBaseRoom::currentRoom() const
{
    // Empty when the list is closed or has no rows.
    if (!list->isActive() || list->isEmpty())
        return {};
    return list->fieldByName("rrcode").asString().trimmed();
}

bool TfrmBaseRoom::isStoredRoom() const
{
    // A lodging counts as stored only when its row is neither being inserted nor inserted but not
    // yet written. Panel reads and writes need the row to exist in roomadmin.
    return list->isActive() && !list->isEmpty() && list->state() != RecordSet::State::Insert &&
           list->rowStatus() != data::RowStatus::Inserted;
}

void TfrmBaseRoom::clearDetail()
{
    // Clears every line edit of the panel, the hidden bank codes and the attachment names
    // included.
    for (QLineEdit *e : pnlRight->findChildren<QLineEdit *>())
        e->clear();
    lblRusername->clear();
    lblBankName->clear();
    rbInwon0->setChecked(true);
    rbSum0->setChecked(true);
    // The defaults are 지원유무 유, 청구구분 노임 and 월세 후불 (rgubnpay1 = "1"), the same values
    // newRoomDefaults gives a new row.
    rbPay1->setChecked(true);
    // An empty stored number makes checkBizNo check the number's form.
    m_storedBizNo.clear();
    for (int n = 1; n <= 3; ++n) {
        attach[n].time->clear();
        attach[n].storedName.clear();
    }
}

void TfrmBaseRoom::loadDetail()
{
    // A new or unsaved row shows an empty panel.
    clearDetail();
    if (!isStoredRoom())
        return;
    RecordSet d(QStringLiteral("cdstSql"));
    // Reads the lodging afresh with the bank, branch and user-group names joined in; the outer
    // joins keep the row when a code has no match.
    OpenRemote(connection(), d, kFindProvider,
               Sql("select r.*, b.bname, br.brname, c.cname "
                   "  from roomadmin r "
                   "  left outer join bank b on b.bcode = r.rbank "
                   "  left outer join branch br on br.bank_member_mid = r.member_mid "
                   "        and br.bank_bcode = r.rbank and br.brcode = r.rbranch "
                   "  left outer join customer c on c.member_mid = r.member_mid "
                   "        and c.ccode = r.rusergroup "
                   " where r.member_mid = :mid and r.rscode = :site and r.rrcode = :room")
                   .bind("mid", session().memberId)
                   .bind("site", searchedSite())
                   .bind("room", currentRoom()));
    if (!d.isActive() || d.isEmpty())
        return;
    auto text = [&d](const char *f) { return d.fieldByName(QString::fromLatin1(f)).asString(); };
    // The stored number, as digits, decides in checkBizNo whether the form check applies.
    m_storedBizNo = digitsOf(text("rjuno"));
    edtRjuno->setText(text("rjuno"));
    edtRowner->setText(text("rowner"));
    edtRzip->setText(text("rzip"));
    edtRaddr1->setText(text("raddr1"));
    edtRaddr2->setText(text("raddr2"));
    edtRtel->setText(text("rtel"));
    edtRhp->setText(text("rhp"));
    edtRagrman->setText(text("ragrman"));
    edtRusergroup->setText(text("rusergroup"));
    lblRusername->setText(text("cname"));
    edtRuser->setText(text("ruser"));
    edtRdate1->setText(text("rdate1"));
    edtRdate2->setText(text("rdate2"));
    edtRcdate1->setText(text("rcdate1"));
    edtRcdate2->setText(text("rcdate2"));
    edtRtype->setText(text("rtype"));
    // Amounts are shown with separators; the event filter removes them on entry and amountText
    // strips them for saving.
    for (int k = 1; k <= 5; ++k)
        edtRpay[k]->setText(FormatAmount(text(qPrintable(QStringLiteral("rpay%1").arg(k))), 15));
    edtRvat->setText(FormatAmount(text("rvat"), 15));
    (d.fieldByName("rinwon").asInteger() == 1 ? rbInwon1 : rbInwon0)->setChecked(true);
    (text("rgubnsum") == u"1" ? rbSum1 : rbSum0)->setChecked(true);
    (text("rgubnpay1") == u"1" ? rbPay1 : rbPay0)->setChecked(true);
    edtRbank->setText(text("rbank"));
    edtRbranch->setText(text("rbranch"));
    // Shows the bank name with the branch in brackets, e.g. "B(BR)", and nothing when the bank
    // code has no match.
    lblBankName->setText(text("bname").isEmpty()
                             ? QString()
                             : text("bname") + u'(' + text("brname") + u')');
    edtRbankno->setText(text("rbankno"));
    edtRbankname->setText(text("rbankname"));
    edtRbigo->setText(text("rbigo"));
    // The attachment slots are filled after the detail, so they belong to the same lodging.
    loadAttachments();
}

void TfrmBaseRoom::loadAttachments()
{
    // The slots are emptied first, so a lodging with fewer rows shows no file left over from the
    // previous one.
    for (int n = 1; n <= 3; ++n) {
        attach[n].name->clear();
        attach[n].time->clear();
        attach[n].storedName.clear();
    }
    if (!isStoredRoom())
        return;
    RecordSet a(QStringLiteral("cdsAdd"));
    OpenRemote(connection(), a, kAddProvider,
               Sql("select ruseq, rufname, rusendfname, "
                   "       to_char(updatetime, 'YYYY.MM.DD HH24:MI') as uptime "
                   "  from roomusradd where member_mid = :mid and ruscode = :site "
                   "   and rurcode = :room order by ruseq")
                   .bind("mid", session().memberId)
                   .bind("site", searchedSite())
                   .bind("room", currentRoom()));
    if (!a.isActive())
        return;
    // Rows are placed by ruseq; a row whose ruseq is not a number (toInt gives 0) or lies outside
    // 1 to 3 is skipped.
    for (a.first(); !a.eof(); a.next()) {
        const int n = a.fieldByName("ruseq").asString().toInt();
        if (n < 1 || n > 3)
            continue;
        attach[n].name->setText(a.fieldByName("rufname").asString());
        attach[n].time->setText(a.fieldByName("uptime").asString());
        attach[n].storedName = a.fieldByName("rusendfname").asString();
    }
}

// ---- the list --------------------------------------------------------------------------------

void TfrmBaseRoom::newRoomDefaults(RecordSet &rs)
{
    // A new row belongs to the session's member and the searched site.
    rs.fieldByName("member_mid").setAsString(session().memberId);
    rs.fieldByName("rscode").setAsString(searchedSite());
    rs.fieldByName("rsucode").setAsString(QStringLiteral("##########"));
    rs.fieldByName("rccode").setAsString(QStringLiteral("####"));
    rs.fieldByName("rinwon").setAsInteger(0);
    rs.fieldByName("rgubnsum").setAsString(QStringLiteral("0"));
    rs.fieldByName("rgubnpay1").setAsString(QStringLiteral("1"));
    rs.fieldByName("rpname1").setAsString(QStringLiteral("보증금"));
    // The new row's names are the current captions after 보증금. If all four are blank, the defaults
    // are used, so a new lodging never gets four empty names.
    QStringList names = m_captions.mid(1);
    bool allEmpty = true;
    for (const QString &n : std::as_const(names))
        allEmpty = allEmpty && n.trimmed().isEmpty();
    if (allEmpty)
        names = kDefaultNames;
    // names.value gives an empty string past the end, so a short caption list leaves the later
    // names empty.
    for (int k = 2; k <= 5; ++k)
        rs.fieldByName(QStringLiteral("rpname%1").arg(k)).setAsString(names.value(k - 2).trimmed());
}

void TfrmBaseRoom::checkRoom(RecordSet &rs)
{
    // Only new rows are checked; a stored row's code is part of its key and is not checked again.
    if (rs.state() != RecordSet::State::Insert)
        return;
    const QString code = rs.fieldByName("rrcode").asString().trimmed();
    // An empty code, or one that HasNonAlnum refuses, stops the post with data::Abort after the
    // message.
    if (code.isEmpty() || HasNonAlnum(code)) {
        MsgBox(kCodeInvalid, kInputError, mbOk);
        throw data::Abort();
    }
    // The stored code is the trimmed code in upper case; e.g. " ab1" is stored as "AB1".
    if (code != rs.fieldByName("rrcode").asString())
        rs.fieldByName("rrcode").setAsString(code.toUpper());
    else if (code != code.toUpper())
        rs.fieldByName("rrcode").setAsString(code.toUpper());
}

void TfrmBaseRoom::deleteSavedRoom()
{
    // oldValue gives the code as stored, even if the line was edited before the delete.
    const QString room = list->fieldByName("rrcode").oldValue().toString();
    const QString mid = session().memberId;
    const QString siteCode = searchedSite();
    QStringList stored;
    // The stored names are collected before the rows go, because loadDetail clears them
    // afterwards.
    for (int n = 1; n <= 3; ++n)
        if (!attach[n].storedName.isEmpty())
            stored << attach[n].storedName;
    try {
        // The lodging and its attachment rows, together or not at all.
        ExecRemote(connection(),
                   QList<Sql>{Sql("delete from roomusradd where member_mid = :mid "
                                  "   and ruscode = :site and rurcode = :room")
                                  .bind("mid", mid)
                                  .bind("site", siteCode)
                                  .bind("room", room),
                              Sql("delete from roomadmin where member_mid = :mid "
                                  "   and rscode = :site and rrcode = :room")
                                  .bind("mid", mid)
                                  .bind("site", siteCode)
                                  .bind("room", room)},
                   kFindProvider);
    } catch (const data::RemoteError &e) {
        // On failure nothing is removed: the line and every file stay.
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return;
    }
    AttachmentStore files = store();
    for (const QString &name : std::as_const(stored))
        files.remove(mid, name); // a file left behind is harmless; its row is gone
    // The deleted line is taken out of the list, then the panel follows the new current row.
    takeOutWrittenLine();
    loadDetail();
}

// ---- the detail ------------------------------------------------------------------------------

QString TfrmBaseRoom::amountText(QLineEdit *box) const
{
    // Separators are removed and an empty box counts as "0"; e.g. "1,200,000" gives "1200000".
    QString t = box->text();
    t.remove(u',');
    t = t.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

bool TfrmBaseRoom::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // In an amount box, entering removes the separators and selects the text for overwriting;
    // leaving reformats the value with separators.
    if (box && box != edtRjuno) {
        if (event->type() == QEvent::FocusIn) {
            QString t = box->text();
            t.remove(u',');
            box->setText(t.trimmed());
            box->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            box->setText(FormatAmount(amountText(box), 15));
        }
    } else if (box == edtRjuno && event->type() == QEvent::FocusOut) {
        // Towards "작업종료" the number is not checked.
        if (QApplication::focusWidget() != btnClose)
            guarded([this] { checkBizNo(); });
    }
    // The base class still sees every event.
    return LedgerWindow::eventFilter(watched, event);
}

void TfrmBaseRoom::checkBizNo()
{
    // Nothing is checked for an empty number or when no lodging is current.
    const QString digits = digitsOf(edtRjuno->text());
    if (digits.isEmpty() || !list->isActive() || list->isEmpty())
        return;
    // A lodging whose number is not stored yet is checked for a valid number.
    if (m_storedBizNo.isEmpty() && !IsValidBizNo(digits)) {
        // Yes clears the number for entering again; No keeps the invalid number and goes on to the
        // duplicate check.
        if (MsgBox(kBizNoWrong, QStringLiteral("사업자등록번호 오류"), mbYesNo) == idYes) {
            edtRjuno->clear();
            edtRjuno->setFocus();
            return;
        }
    }
    RecordSet other(QStringLiteral("cdstSql"));
    // Counts the member's other lodgings, in any site, whose number has the same digits;
    // regexp_replace ignores dashes and spaces in the stored numbers.
    OpenRemote(connection(), other, kFindProvider,
               Sql("select count(*)::integer as n from roomadmin "
                   " where member_mid = :mid "
                   "   and regexp_replace(coalesce(rjuno, ''), '[^0-9]', '', 'g') = :juno "
                   "   and not (rscode = :site and rrcode = :room)")
                   .bind("mid", session().memberId)
                   .bind("juno", digits)
                   .bind("site", searchedSite())
                   .bind("room", currentRoom()));
    // A number already used by another lodging is cleared after the message.
    if (other.isActive() && !other.isEmpty() && other.fieldByName("n").asInteger() > 0) {
        MsgBox(kBizNoDuplicate, kInputError, mbOk);
        edtRjuno->clear();
    }
}

bool TfrmBaseRoom::save()
{
    // A site must be chosen and searched before anything is saved.
    if (!site->hasSite() || searchedSite().isEmpty()) {
        MsgBox(kNoSiteSave, kInputError, mbOk);
        return false;
    }
    // A business number is required, and only its digits count for that.
    if (digitsOf(edtRjuno->text()).isEmpty()) {
        MsgBox(kNoBizNo, kInputError, mbOk);
        return false;
    }
    // Pending list edits are posted first, and a new lodging must reach roomadmin before its
    // details can be written.
    if (!postPending() || !isStoredRoom())
        return false;
    if (MsgBox(QStringLiteral("저장하시겠습니까?"), QStringLiteral("저장"), mbYesNo) != idYes)
        return false;
    const QString digits = digitsOf(edtRjuno->text());
    // Ten digits are written as 3-2-5, e.g. "1234567890" becomes "123-45-67890"; any other count
    // is stored as typed.
    const QString juno = digits.size() == 10
                             ? digits.left(3) + u'-' + digits.mid(3, 2) + u'-' + digits.mid(5)
                             : edtRjuno->text().trimmed();
    // Updates the one stored row found by its keys; this panel never inserts a lodging.
    Sql update(" update roomadmin  set rjuno = :rjuno, rowner = :rowner, rzip = :rzip, "
               "   raddr1 = :raddr1, raddr2 = :raddr2, rtel = :rtel, rhp = :rhp, "
               "   ragrman = :ragrman, rusergroup = :rusergroup, ruser = :ruser, "
               "   rdate1 = :rdate1, rdate2 = :rdate2, rcdate1 = :rcdate1, rcdate2 = :rcdate2, "
               "   rtype = :rtype, rpay1 = :rpay1, rpay2 = :rpay2, rpay3 = :rpay3, "
               "   rpay4 = :rpay4, rpay5 = :rpay5, rvat = :rvat, rinwon = :rinwon, "
               "   rgubnsum = :rgubnsum, rgubnpay1 = :rgubnpay1, rbank = :rbank, "
               "   rbranch = :rbranch, rbankno = :rbankno, rbankname = :rbankname, "
               "   rbigo = :rbigo "
               " where member_mid = :mid and rscode = :site and rrcode = :room");
    update.bind("rjuno", juno)
        .bind("rowner", edtRowner->text().trimmed())
        .bind("rzip", edtRzip->text().trimmed())
        .bind("raddr1", edtRaddr1->text().trimmed())
        .bind("raddr2", edtRaddr2->text().trimmed())
        .bind("rtel", edtRtel->text().trimmed())
        .bind("rhp", edtRhp->text().trimmed())
        .bind("ragrman", edtRagrman->text().trimmed())
        .bind("rusergroup", edtRusergroup->text().trimmed())
        .bind("ruser", edtRuser->text().trimmed())
        .bind("rdate1", edtRdate1->text().trimmed())
        .bind("rdate2", edtRdate2->text().trimmed())
        .bind("rcdate1", edtRcdate1->text().trimmed())
        .bind("rcdate2", edtRcdate2->text().trimmed())
        .bind("rtype", edtRtype->text().trimmed())
        .bind("rinwon", rbInwon1->isChecked() ? 1 : 0)
        .bind("rgubnsum", rbSum1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))
        .bind("rgubnpay1", rbPay1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))
        .bind("rbank", edtRbank->text().trimmed())
        .bind("rbranch", edtRbranch->text().trimmed())
        .bind("rbankno", edtRbankno->text().trimmed())
        .bind("rbankname", edtRbankname->text().trimmed())
        .bind("rbigo", edtRbigo->text().trimmed())
        .bind("mid", session().memberId)
        .bind("site", searchedSite())
        .bind("room", currentRoom());
    // Amounts are sent as decimals; text that Decimal::fromString cannot read is sent as a default
    // Decimal.
    for (int k = 1; k <= 5; ++k)
        update.bind(QStringLiteral("rpay%1").arg(k),
                    Decimal::fromString(amountText(edtRpay[k])).value_or(Decimal()));
    update.bind("rvat", Decimal::fromString(amountText(edtRvat)).value_or(Decimal()));
    try {
        ExecRemote(connection(), update, kFindProvider);
    } catch (const data::RemoteError &) {
        MsgBox(kSaveFailed, kCaption, mbOk | mbIconError);
        return false;
    }
    // After a save the number counts as stored, so checkBizNo no longer checks its form.
    m_storedBizNo = digits;
    MsgBox(kSaved, kCaption, mbOk);
    return true;
}

// ---- lookups ---------------------------------------------------------------------------------

bool TfrmBaseRoom::chooseCrew()
{
    // A read-only user cannot change the user group.
    if (!isEditable())
        return false;
    // Only customers whose cchk is '1' are offered.
    const auto row = CodeLookup(Sql("select ccode, cname from customer where member_mid = :mid "
                                    "   and cchk = '1' order by ccode ")
                                    .bind("mid", session().memberId))
                         .show(QStringLiteral("ccode"), QStringLiteral("코드"), 80)
                         .show(QStringLiteral("cname"), QStringLiteral("팀(거래처)"), 150)
                         .choose();
    if (!row)
        return false;
    edtRusergroup->setText(row->value("ccode").toString());
    lblRusername->setText(row->value("cname").toString());
    return true;
}

bool TfrmBaseRoom::chooseBank()
{
    if (!isEditable())
        return false;
    // A bank and a branch are picked together, setting both hidden codes and the visible name.
    const auto row = CodeLookup(Sql("select b.bcode, b.bname, b.brcode, b.brname   from vw_nm_bank b "
                                    " where member_mid = :mid order by bcode, brcode ")
                                    .bind("mid", session().memberId))
                         .show(QStringLiteral("bcode"), QStringLiteral("은행코드"), 50)
                         .show(QStringLiteral("bname"), QStringLiteral("은행명칭"), 62)
                         .show(QStringLiteral("brcode"), QStringLiteral("지점코드"), 50)
                         .show(QStringLiteral("brname"), QStringLiteral("지점명칭"), 62)
                         .choose();
    if (!row)
        return false;
    edtRbank->setText(row->value("bcode").toString());
    edtRbranch->setText(row->value("brcode").toString());
    lblBankName->setText(row->value("bname").toString() + u'(' + row->value("brname").toString() +
                         u')');
    return true;
}

void TfrmBaseRoom::clearBank()
{
    edtRbank->clear();
    edtRbranch->clear();
    lblBankName->clear();
}

bool TfrmBaseRoom::choosePostalCode()
{
    if (!isEditable())
        return false;
    // The dialog uses the address page from the machine's settings.
    TfrmZipHelp dialog(AttachmentSettings::current().addressPage, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TfrmZipHelp::Address a = dialog.address();
    edtRzip->setText(a.zipNo);
    // Addresses are cut to the box lengths of 60 and 40 characters, so a longer road address is
    // stored shortened.
    edtRaddr1->setText(a.roadAddrPart1.left(60));
    edtRaddr2->setText(a.addrDetail.left(40));
    return true;
}

// ---- panels ----------------------------------------------------------------------------------

void TfrmBaseRoom::showPanel(QFrame *panel)
{
    // Centred across the window and a quarter of the way down; setPanelOpen tells the window that
    // a panel is up.
    panel->adjustSize();
    panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 4);
    panel->show();
    panel->raise();
    setPanelOpen(true);
}

void TfrmBaseRoom::closePanel(QFrame *panel)
{
    panel->hide();
    setPanelOpen(false);
}

void TfrmBaseRoom::openNames()
{
    if (!site->hasSite() || searchedSite().isEmpty()) {
        MsgBox(kNoSiteClick, kCaption, mbOk);
        return;
    }
    for (int i = 0; i < 4; ++i)
        edtName[i]->setText(m_captions.value(i + 1).trimmed());
    showPanel(pnlNames);
}

bool TfrmBaseRoom::saveNames()
{
    // The names are written to every lodging of the site, so all of them carry the same captions.
    Sql update(" update roomadmin  set rpname2 = :n2, rpname3 = :n3, rpname4 = :n4, "
               "   rpname5 = :n5 where member_mid = :mid and rscode = :site");
    for (int i = 0; i < 4; ++i)
        update.bind(QStringLiteral("n%1").arg(i + 2), edtName[i]->text().trimmed());
    update.bind("mid", session().memberId).bind("site", searchedSite());
    try {
        ExecRemote(connection(), update, kFindProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    closePanel(pnlNames);
    // A new search reads the captions again from the first lodging through afterRead.
    search();
    // A site without lodgings keeps the names for its first one.
    if (list->isEmpty()) {
        // These names are held only in memory; newRoomDefaults then writes them into the site's
        // first new lodging.
        for (int i = 0; i < 4; ++i)
            m_captions[i + 1] = edtName[i]->text().trimmed();
        for (int k = 2; k <= 5; ++k)
            lblRpay[k]->setText(m_captions.value(k - 1));
    }
    return true;
}

void TfrmBaseRoom::openAccounts()
{
    if (!site->hasSite() || searchedSite().isEmpty()) {
        MsgBox(kNoSiteClick, kCaption, mbOk);
        return;
    }
    // Pending list edits are posted before the panel opens.
    if (!postPending())
        return;
    RecordSet a(QStringLiteral("cdstSql"));
    // One roomitem row per member holds seven account codes; each is joined to its name in
    // gmitema, and the outer joins keep a code that has no name.
    OpenRemote(connection(), a, kFindProvider,
               Sql("select i.*, a1.ianame as n1, a2.ianame as n2, a3.ianame as n3, "
                   "       a4.ianame as n4, a5.ianame as n5, a6.ianame as n6, a7.ianame as n7 "
                   "  from roomitem i "
                   "  left outer join gmitema a1 on a1.iamid = i.member_mid and a1.iacode = i.rpay1acode "
                   "  left outer join gmitema a2 on a2.iamid = i.member_mid and a2.iacode = i.rpay2acode "
                   "  left outer join gmitema a3 on a3.iamid = i.member_mid and a3.iacode = i.rpay3acode "
                   "  left outer join gmitema a4 on a4.iamid = i.member_mid and a4.iacode = i.rpay4acode "
                   "  left outer join gmitema a5 on a5.iamid = i.member_mid and a5.iacode = i.rpay5acode "
                   "  left outer join gmitema a6 on a6.iamid = i.member_mid and a6.iacode = i.rpaysacode "
                   "  left outer join gmitema a7 on a7.iamid = i.member_mid and a7.iacode = i.rpaytacode "
                   " where i.member_mid = :mid")
                   .bind("mid", session().memberId));
    const QStringList codes = {"rpay1acode", "rpay2acode", "rpay3acode", "rpay4acode",
                               "rpay5acode", "rpaysacode", "rpaytacode"};
    // The titles are 보증금, the four current captions, then 중개수수료 and 부가세, in the order of the seven
    // codes.
    const QStringList titles = QStringList{QStringLiteral("보증금")} + m_captions.mid(1, 4) +
                               QStringList{QStringLiteral("중개수수료"), QStringLiteral("부가세")};
    // A member without a roomitem row sees seven empty accounts.
    const bool has = a.isActive() && !a.isEmpty();
    for (int i = 0; i < 7; ++i) {
        pnlAccounts->findChild<QLabel *>(QStringLiteral("lblAccountTitle%1").arg(i))
            ->setText(titles.value(i).trimmed());
        edtAccount[i]->setText(has ? a.fieldByName(codes[i]).asString() : QString());
        lblAccount[i]->setText(has ? a.fieldByName(QStringLiteral("n%1").arg(i + 1)).asString()
                                   : QString());
    }
    showPanel(pnlAccounts);
}

bool TfrmBaseRoom::saveAccounts()
{
    if (MsgBox(kAccountQuestion, QStringLiteral("전도금계정저장"), mbYesNo) != idYes)
        return false;
    // The member's row is changed, or made when the member has none (one transaction).
    Sql update("update roomitem set rpay1acode = :a0, rpay2acode = :a1, rpay3acode = :a2, "
               "   rpay4acode = :a3, rpay5acode = :a4, rpaysacode = :a5, rpaytacode = :a6 "
               " where member_mid = :mid");
    Sql insert("insert into roomitem (member_mid, rpay1acode, rpay2acode, rpay3acode, rpay4acode, "
               "   rpay5acode, rpaysacode, rpaytacode) "
               "select cast(:mid as varchar(10)), cast(:a0 as varchar(3)), cast(:a1 as varchar(3)), "
               "       cast(:a2 as varchar(3)), cast(:a3 as varchar(3)), cast(:a4 as varchar(3)), "
               "       cast(:a5 as varchar(3)), cast(:a6 as varchar(3)) "
               " where not exists (select 1 from roomitem where member_mid = :mid)");
    // Both statements get the same values. The insert's select adds a row only when the member has
    // none, and the casts give its parameters fixed types.
    for (Sql *s : {&update, &insert}) {
        s->bind("mid", session().memberId);
        for (int i = 0; i < 7; ++i)
            s->bind(QStringLiteral("a%1").arg(i), edtAccount[i]->text().trimmed());
    }
    try {
        ExecRemote(connection(), QList<Sql>{update, insert}, kFindProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    MsgBox(kDone, kCaption, mbOk);
    closePanel(pnlAccounts);
    return true;
}

// ---- attachments -----------------------------------------------------------------------------

AttachmentStore TfrmBaseRoom::store() const
{
    // A new store for each action, built from the current settings.
    return AttachmentStore(AttachmentSettings::current());
}

QString TfrmBaseRoom::downloadFolder() const
{
    // Downloads go to a fixed folder under the work root.
    return WorkRootPath() + QStringLiteral("/download");
}

bool TfrmBaseRoom::upload(int slot)
{
    // Uploading needs an editable window, posted edits and a lodging stored in roomadmin.
    if (slot < 1 || slot > 3 || !isEditable() || !postPending() || !isStoredRoom())
        return false;
    // An empty slot asks whether to upload; an occupied slot asks whether to replace.
    const bool occupied = !attach[slot].storedName.isEmpty();
    if (!occupied) {
        if (MsgBox(kUploadQuestion, QStringLiteral("발주품의서 첨부파일"), mbYesNo) != idYes) {
            MsgBox(kUploadCancelled, kCaption, mbOk);
            return false;
        }
    } else if (MsgBox(kReplaceQuestion, QStringLiteral("파일 업로드"), mbYesNo) != idYes) {
        return false;
    }
    // chooseUploadFile, when set, takes the place of the file dialog.
    const QString path = chooseUploadFile
                             ? chooseUploadFile(this)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("업로드 파일선택"));
    if (path.isEmpty()) {
        MsgBox(kChooseFile, kCaption, mbOk);
        return false;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        MsgBox(kChooseFile, kCaption, mbOk);
        return false;
    }
    // Files larger than kMaxUpload bytes are refused before any connection is made.
    if (info.size() > kMaxUpload) {
        MsgBox(kTooLarge, kCaption, mbOk);
        return false;
    }
    AttachmentStore files = store();
    // The settings are read again here, and an unconfigured machine is told so before any
    // transfer.
    if (!AttachmentSettings::current().isConfigured()) {
        MsgBox(kNotConfigured, kCaption, mbOk);
        return false;
    }
    const QString room = currentRoom();
    // The stored name is the lodging code plus the slot, e.g. lodging "A01" slot 2 gives "A012"; a
    // replacement goes to the same name.
    const QString stored = room + QString::number(slot);
    // The new file arrives whole before it replaces the stored one; a failure leaves that.
    if (files.upload(path, session().memberId, stored) != AttachmentStore::Result::Ok) {
        MsgBox(kUploadFailed, kCaption, mbOk);
        // Reloading shows the slot as the server's rows still list it.
        loadAttachments();
        return false;
    }
    const QString mid = session().memberId;
    const QString seq = QString::number(slot);
    try {
        // The slot's row is replaced by a delete and an insert in one request, keeping the user's
        // file name and the stored name.
        ExecRemote(connection(),
                   QList<Sql>{Sql("delete from roomusradd  where member_mid = :mid "
                                  "   and ruscode = :site   and rurcode = :room "
                                  "   and ruseq = :seq")
                                  .bind("mid", mid)
                                  .bind("site", searchedSite())
                                  .bind("room", room)
                                  .bind("seq", seq),
                              Sql("insert into roomusradd(member_mid, ruscode, rurcode, ruseq, "
                                  "   rufname, rusendfname, updatetime) "
                                  " values (:mid, :site, :room, :seq, :fname, :sendname, now()) ")
                                  .bind("mid", mid)
                                  .bind("site", searchedSite())
                                  .bind("room", room)
                                  .bind("seq", seq)
                                  .bind("fname", info.fileName())
                                  .bind("sendname", stored)},
                   kAddProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        // The file is already on the server; the slots are shown again from the rows as they
        // stand.
        loadAttachments();
        return false;
    }
    loadAttachments();
    return true;
}

bool TfrmBaseRoom::removeAttachment(int slot)
{
    if (slot < 1 || slot > 3 || !isEditable() || !isStoredRoom())
        return false;
    if (attach[slot].storedName.isEmpty()) {
        MsgBox(kNothingToDelete, kCaption, mbOk);
        return false;
    }
    if (MsgBox(kDeleteQuestion, QStringLiteral("업로드파일 삭제"), mbYesNo) != idYes)
        return false;
    const QString stored = attach[slot].storedName;
    try {
        // The row first: the server decides whether this user may; the file follows.
        ExecRemote(connection(),
                   Sql("delete from roomusradd  where member_mid = :mid "
                       "   and ruscode = :site   and rurcode = :room   and ruseq = :seq")
                       .bind("mid", session().memberId)
                       .bind("site", searchedSite())
                       .bind("room", currentRoom())
                       .bind("seq", QString::number(slot)),
                   kAddProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    store().remove(session().memberId, stored); // errors ignored: the row is gone
    loadAttachments();
    return true;
}

// False with an empty path when the user has already been told why.
bool TfrmBaseRoom::fetch(int slot, QString &localPath)
{
    const QString folder = downloadFolder();
    // A folder that cannot be made throws instead of showing a message.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("Cannot create " + QDir::toNativeSeparators(folder)).toStdString());
    // The user's file name is preferred, with the stored name as the fallback.
    QString name = SafeDownloadName(attach[slot].name->text());
    if (name.isEmpty())
        name = SafeDownloadName(attach[slot].storedName);
    // A stored name with nothing usable left fails like a failed transfer.
    localPath = folder + u'/' + name;
    // An empty name returns false with the path set, so the caller shows its own failure message.
    if (name.isEmpty())
        return false;
    const AttachmentSettings settings = AttachmentSettings::current();
    if (!settings.isConfigured()) {
        MsgBox(kNotConfigured, kCaption, mbOk);
        localPath.clear();
        return false;
    }
    AttachmentStore files(settings);
    // The local file is replaced only by a complete download; a file of that name already in the
    // folder is overwritten.
    const auto result = files.download(session().memberId, attach[slot].storedName, localPath);
    // No connection gets its own message and an empty path, so the caller says nothing more; other
    // failures keep the path for the caller's message.
    if (result == AttachmentStore::Result::NoConnection) {
        MsgBox(kNoConnection, kCaption, mbOk);
        localPath.clear();
        return false;
    }
    return result == AttachmentStore::Result::Ok;
}

bool TfrmBaseRoom::download(int slot)
{
    // Downloading needs the editing right; viewing does not.
    if (slot < 1 || slot > 3 || !isEditable() || attach[slot].storedName.isEmpty())
        return false;
    // The question names the file and the download folder and warns that a file already there is
    // overwritten; only OK goes on.
    if (MsgBox(attach[slot].name->text() + QStringLiteral(" 파일을 ") + QStringLiteral("\r\r") +
                   u' ' + QDir::toNativeSeparators(downloadFolder()) +
                   QStringLiteral(" 에 저장하며 이미 존재할 경우 겹쳐 씁니다. "),
               QStringLiteral("다운로드"), mbOkCancel) != idOk)
        return false;
    QString path;
    if (!fetch(slot, path)) {
        if (!path.isEmpty())
            MsgBox(kDownloadFailed, kCaption, mbOk);
        return false;
    }
    MsgBox(kDownloaded, kCaption, mbOk);
    return true;
}

bool TfrmBaseRoom::view(int slot)
{
    if (slot < 1 || slot > 3 || attach[slot].storedName.isEmpty())
        return false;
    // The kind is judged by the extension of the user's file name, in any case.
    const QString ext = QFileInfo(attach[slot].name->text()).suffix().toLower();
    static const QStringList viewable{"pdf", "jpg", "jpeg", "bmp", "png"};
    if (!viewable.contains(ext)) {
        MsgBox(kViewOnly, kCaption, mbOk);
        return false;
    }
    QString path;
    if (!fetch(slot, path)) {
        if (!path.isEmpty())
            MsgBox(kViewFailed, kCaption, mbOk);
        return false;
    }
    // A PDF opens through openExternally when it is set, otherwise in the system viewer; the file
    // stays in the download folder.
    if (ext == u"pdf") {
        const bool opened = openExternally ? openExternally(path)
                                           : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        if (!opened)
            MsgBox(kViewFailed, kCaption, mbOk);
        return opened;
    }
    QImageReader reader(path);
    // Applies the orientation stored in the image, so photos show upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        MsgBox(kViewFailed, kCaption, mbOk);
        return false;
    }
    // The viewer is not modal and frees itself when closed.
    auto *viewer = new TfrmGMworkPhoto(image, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    return true;
}

} // namespace qx::modules
