#pragma once

// The site window: the member's sites with their additional data (columns of `site` and the
// site's `sitenote` row), and the closing and reopening of a site's work month for the six
// monthly ledgers that the month-closing lock guards.
//
// Sites are made elsewhere; here they are only browsed and their extra columns edited. The
// closing marks written here (`sitemagam`, menu codes in capitals) are what fbMagamChk and the
// server's ledger guard read.

#include "WorkWindow.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class PeriodSelector;

class TfrmBaseSite : public WorkWindow
{
    Q_OBJECT

public:
    // The ledgers the month closing governs, as fbMagamChk and the ledger windows name them.
    static const QStringList &ledgerMenuCodes();

    explicit TfrmBaseSite(WorkContext &context, QWidget *parent = nullptr);
    ~TfrmBaseSite() override;

    // ---- list (left) -----------------------------------------------------------------------
    QLabel *lblState;
    QGroupBox *rgState; // "전체", "진행", "마감"
    QRadioButton *rbStateAll;
    QRadioButton *rbStateIng;
    QRadioButton *rbStateEnd;
    QLabel *lblSearch;
    QComboBox *cbSearch; // "코드", "명칭"
    QLineEdit *edtSearch;
    RecordSetGrid *dgrdSite;
    data::RecordSet *cdstGmSite;
    data::RecordSet *cdstSql;

    // ---- additional data (right) -----------------------------------------------------------
    QFrame *pnlRight;
    QLineEdit *edtsccode;
    QLabel *lblSccode;
    QToolButton *sbCustomer;
    QLineEdit *edtntype1;
    QLabel *lblNtype1;
    QToolButton *sbSitetype;
    QLineEdit *edtpuname;
    QLineEdit *edtrdate1;
    QLineEdit *edtrdate2;
    QComboBox *cbNtype2;
    QLineEdit *edtSskumk;
    QLineEdit *edtSvat;
    QLineEdit *edtSbkumk;
    QLineEdit *edtsakumk;
    QLineEdit *edtspm;
    QLabel *lblSname;
    QToolButton *sbSite;
    QLineEdit *edtteam;
    QLabel *lblTname;
    QToolButton *sbTeam;
    QLineEdit *edtsframe;
    QLineEdit *edtsup;
    QLineEdit *edtsdn;
    QLineEdit *edtsysize;
    QLineEdit *edtssize;
    QPlainTextEdit *edtnote4;
    QPlainTextEdit *edtnote5;
    QRadioButton *rbRgubnC0; // "반영"
    QRadioButton *rbRgubnC1; // "미반영"
    QRadioButton *rbIng;     // "진행"
    QRadioButton *rbEnd;     // "마감"

    // ---- month closing and buttons ---------------------------------------------------------
    QFrame *pnlMagam;
    PeriodSelector *period; // spedYYf, spedMMf
    QPushButton *btnMagam;
    QPushButton *btnClear;
    QPushButton *SaveBtn;
    QPushButton *btnClose;

    // The site shown on the right ("" when the list is empty).
    QString currentSite() const { return m_site; }
    // "yyyymm" of the spinners.
    QString workMonth() const;

    // ---- actions (the buttons and events call these) ---------------------------------------
    void readList();
    void rgStateClick();
    void cbSearchChange();
    void edtSearchChange();
    void showSite();
    // True when the additional data were written.
    bool SaveBtnClick();
    void btnMagamClick();
    void btnClearClick();
    void refreshMonthButtons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildLookups();
    void clearPanel();
    void fillPanel();
    void onFocusChanged(QWidget *old, QWidget *now);
    void amountEntered(QLineEdit *box);
    void amountLeft(QLineEdit *box);
    bool inPanel(QWidget *widget) const;
    // `ask`: the question "저장하시겠습니까?" first (the close step has asked already).
    bool saveAdditionalData(bool ask = true);

    QString m_site;
    bool m_saving = false;
    // The focus left the panel for the window's frame: closing from there asks to save.
    bool m_leftToFrame = false;
    bool m_showing = false;
};

} // namespace qx::modules
