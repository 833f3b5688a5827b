/*
 * Edits the member's gmnmconfig row: the months after which a worker counts for severance and the
 * income-tax rate for each of three allowances, whose names come from nmconf. RecordFormWindow
 * drives the work by calling readForm to load, checkForm to validate and writeForm to store. The
 * bindNumber and bindDecimal calls tie each widget to a column name, which boundToForm fills into
 * a command's parameters and loadForm fills from a row. The local-rate boxes and the two radio
 * buttons are created but hidden, so their values go back as they were read.
 */
#include "TfrmBaseNmConfig.h"

#include "CommonProcs.h"
#include "RecordSet.h"
#include "Remote.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace qx::modules::base {

using data::Sql;

namespace {

// One provider serves every read and write of this window.
const QString kProvider = QStringLiteral("dstpFind7");

QLineEdit *rateBox(const QString &name)
{
    // The box has no parent until the grid layout's addWidget places it in the form.
    auto *box = new QLineEdit;
    box->setObjectName(name);
    box->setMaximumWidth(80);
    return box;
}

} // namespace

TfrmBaseNmConfig::TfrmBaseNmConfig(WorkContext &context, QWidget *parent)
    : RecordFormWindow(context, QStringLiteral("TfrmBaseNmConfig"), parent)
{
    setWindowTitle(kCaption);
    cdstSql->setProviderName(kProvider);
    setAdminUnlock();

    QGridLayout *form = formLayout();
    form->addWidget(new QLabel(QStringLiteral("퇴직대상개월")), 0, 0);
    spnCMon = new QSpinBox;
    spnCMon->setObjectName(QStringLiteral("spnCMon"));
    spnCMon->setRange(0, 99); // two digits
    // Ten months is the value before anything is read, and also what readForm restores for a new
    // row or an empty column.
    spnCMon->setValue(10);
    form->addWidget(spnCMon, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("개월")), 0, 2);
    // The spin box is bound to ncoutmonth, so loadForm fills it and writeForm's :ncoutmonth takes
    // its value.
    bindNumber(spnCMon, QStringLiteral("ncoutmonth"));

    // Arrays of pointers to the members let one loop create all three rows; for i = 0 they are
    // PanelT1, edtNcsdGTax1 and edtNcsd1Jtax, bound to ncsd1gabtax and ncsd1jtax.
    QLabel **names[] = {&PanelT1, &PanelT2, &PanelT3};
    QLineEdit **rates[] = {&edtNcsdGTax1, &edtNcsdGTax2, &edtNcsdGTax3};
    QLineEdit **locals[] = {&edtNcsd1Jtax, &edtNcsd2Jtax, &edtNcsd3Jtax};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        *names[i] = new QLabel;
        (*names[i])->setObjectName(QStringLiteral("PanelT") + n);
        (*names[i])->setMinimumWidth(120);
        (*names[i])->setFrameShape(QFrame::Panel);
        *rates[i] = rateBox(QStringLiteral("edtNcsdGTax") + n);
        // The local rate is kept as read: the window does not show it.
        *locals[i] = rateBox(QStringLiteral("edtNcsd") + n + QStringLiteral("Jtax"));
        (*locals[i])->hide();
        // Row 0 holds the months, so allowance i sits on row i + 1; column 3 holds the hidden
        // local-rate box.
        form->addWidget(*names[i], i + 1, 0);
        form->addWidget(new QLabel(QStringLiteral("소득세율")), i + 1, 1);
        form->addWidget(*rates[i], i + 1, 2);
        form->addWidget(*locals[i], i + 1, 3);
        bindDecimal(*rates[i], QStringLiteral("ncsd") + n + QStringLiteral("gabtax"));
        bindDecimal(*locals[i], QStringLiteral("ncsd") + n + QStringLiteral("jtax"));
    }
    // Present as they always were, but not shown: the payment statements take every allowance.
    rbJi = new QRadioButton(QStringLiteral("지급조서 반영"));
    rbNoJi = new QRadioButton(QStringLiteral("지급조서 미반영"));
    rbJi->setChecked(true);
    rbJi->hide();
    rbNoJi->hide();
    form->addWidget(rbJi, 4, 0);
    form->addWidget(rbNoJi, 4, 1);
    // The empty column after the fields takes the spare width, so the boxes keep their sizes.
    form->setColumnStretch(4, 1);

    addNote(QStringLiteral("ERP 에서 등록한 수당의 소득세를 계산하기 위한 세율을 입력합니다."));
    addNote(QStringLiteral("수당항목은 반드시 전체수당으로 지정하시기 바랍니다. (일일수당일 경우 "
                           "자동 세액계산 됩니다)"));
    addNote(QStringLiteral("지방소득세율은 지방세의 10%입니다."));

    setSaveButton(QStringLiteral("SaveBtn"), QStringLiteral("저장"), kSaved);
    // SaveBtn names the base class's save button, which setSaveButton has just made.
    SaveBtn = btnSave;
    // start() comes after every widget is bound.
    start();
}

void TfrmBaseNmConfig::readForm()
{
    // The names of the member's allowances; left as they are without a configuration.
    data::OpenRemote(connection(), *cdstSql, kProvider,
                     boundToForm(Sql("select * from nmconf where member_mid = :mid")));
    if (cdstSql->isActive() && !cdstSql->isEmpty()) {
        PanelT1->setText(cdstSql->fieldByName(QStringLiteral("ncsd1name")).asString());
        PanelT2->setText(cdstSql->fieldByName(QStringLiteral("ncsd2name")).asString());
        PanelT3->setText(cdstSql->fieldByName(QStringLiteral("ncsd3name")).asString());
    }

    // The same record set is reused for the settings row, replacing the nmconf row whose names
    // were just shown.
    const Sql settings("select gnc.* from gmnmconfig gnc where gnc.member_mid = :mid");
    if (!data::OpenRemote(connection(), *cdstSql, kProvider, boundToForm(settings)))
        return; // the user has been told; nothing is loaded, nothing can be saved
    // A member without a settings row gets one holding only its member and business-unit codes; it
    // is then read back, so the form loads the row that now exists.
    if (cdstSql->isEmpty()) {
        // A member's first visit: its row, with the months the window starts at.
        data::ExecRemote(connection(),
                         boundToForm(Sql("INSERT INTO gmnmconfig(member_mid, nccomcode) "
                                         "VALUES (:mid, :comcode)"))
                             .bind("comcode", session().businessUnitCode),
                         kProvider);
        spnCMon->setValue(10);
        if (!data::OpenRemote(connection(), *cdstSql, kProvider, boundToForm(settings)))
            return;
    }
    loadForm(*cdstSql);
    // A row without months shows 10 instead of the empty value loadForm put there.
    if (cdstSql->fieldByName(QStringLiteral("ncoutmonth")).isNull())
        spnCMon->setValue(10);
}

bool TfrmBaseNmConfig::checkForm()
{
    // Only the three shown rates are checked; the hidden local rates go back as they were read.
    for (QLineEdit *rate : {edtNcsdGTax1, edtNcsdGTax2, edtNcsdGTax3}) {
        const std::optional<Decimal> value = TryToFloat(rate->text());
        // A rate is a percentage; the column takes no more.
        if (!value || *value < Decimal() || Decimal(100) < *value) {
            MsgBox(kRateOutOfRange, kInputError, mbOk);
            rate->setFocus();
            rate->selectAll();
            return false;
        }
    }
    return true;
}

void TfrmBaseNmConfig::writeForm()
{
    const Sql update =
        boundToForm(Sql("update gmnmconfig set ncoutmonth = :ncoutmonth, "
                        "       ncsd1gabtax = :ncsd1gabtax, ncsd1jtax = :ncsd1jtax, ncsd1ji = 1, "
                        "       ncsd2gabtax = :ncsd2gabtax, ncsd2jtax = :ncsd2jtax, ncsd2ji = 1, "
                        "       ncsd3gabtax = :ncsd3gabtax, ncsd3jtax = :ncsd3jtax, ncsd3ji = 1 "
                        " where member_mid = :mid"));
    // A count above zero means the row was there and is now updated; zero means no row matched the
    // member.
    if (data::ExecRemote(connection(), update, kProvider) > 0)
        return;
    // The row went away meanwhile: the settings on screen are written anew.
    data::ExecRemote(
        connection(),
        boundToForm(Sql("insert into gmnmconfig (member_mid, nccomcode, ncoutmonth, ncsd1gabtax, "
                        "ncsd1jtax, ncsd1ji, ncsd2gabtax, ncsd2jtax, ncsd2ji, ncsd3gabtax, "
                        "ncsd3jtax, ncsd3ji) values (:mid, :comcode, :ncoutmonth, :ncsd1gabtax, "
                        ":ncsd1jtax, 1, :ncsd2gabtax, :ncsd2jtax, 1, :ncsd3gabtax, :ncsd3jtax, 1)"))
            .bind("comcode", session().businessUnitCode),
        kProvider);
}

} // namespace qx::modules::base
