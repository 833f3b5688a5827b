#pragma once

// "식대기초정보": which of the member's five meal kinds apply to each worker of the business unit
// (a site-bound user sees the workers of the own site). The choice is laboroption.lp4, five
// characters, "1" where the kind applies; a worker without an option row counts as "01000"
// (lunch only). The meal table's aggregation reads it.
//
// The options are stored under the worker's resident number. A user who reads the numbers
// masked cannot name the worker to the server, so the window saves only for users who see the
// full numbers and tells the others why; the server itself refuses a masked number and a worker
// of another site.

#include "WorkWindow.h"

#include <QString>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class TfrmGmNmLabor : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("식대기초정보");
    static inline const QString kSaved = QStringLiteral("근로자 추가정보가 저장되었습니다.");
    static inline const QString kSaveFailed =
        QStringLiteral("근로자 추가정보 저장 중 오류가 발생했습니다.");
    static inline const QString kMaskedCannotSave =
        QStringLiteral("주민등록번호를 모두 볼 수 있는 사용자만 식대 적용을 저장할 수 있습니다.");
    static inline const QString kDefaultOptions = QStringLiteral("01000");

    explicit TfrmGmNmLabor(WorkContext &context, QWidget *parent = nullptr);

    // Reads the workers and the meal names again.
    void readList();
    // The five choices on the right as lp4 ("1" 적용, "0" 미적용).
    QString choices() const;
    void showChoices(const QString &lp4);
    // Sets meal kind n (1 … 5) as applied or not (the radio buttons).
    void setApplied(int n, bool applied);
    // "저장": the choices of the current worker. False when nothing was written.
    bool save();
    // "검    색": by resident number (0) or name (1); moves to the nearest match.
    void setSearchKind(int kind);
    void searchFor(const QString &text);

    QComboBox *cbSearch;
    QLineEdit *edtSearch;
    RecordSetGrid *dgrdLabor;
    QFrame *pnlRight;
    QLabel *lblMeal[5];
    QRadioButton *rbApply[5];
    QRadioButton *rbNotApply[5];
    QPushButton *btnSave;
    QPushButton *btnClose;
    data::RecordSet *cdstGmLabor;
    data::RecordSet *cdstNmConf;

private:
    void onFocusChanged(QWidget *old, QWidget *now);
    bool m_dirty = false;
    bool m_showing = false;
};

} // namespace qx::modules
