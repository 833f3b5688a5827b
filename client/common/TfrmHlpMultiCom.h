#pragma once

// The two-list picker of the meal statements ("일괄 옵션 적용"): on the left the class and
// restaurant combinations worked in the caller's site and month, on the right those chosen for
// printing. The chosen rows live in the server table tm_gmetctemp under the member and user, so
// that the report reads them; the caller reads them there too.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace qx::data {
class Connection;
class RecordSet;
class RecordSetModel;
} // namespace qx::data

namespace qx {

class TMultiLineGrid;

class TfrmHlpMultiCom : public QDialog
{
    Q_OBJECT

public:
    // Creating the picker forgets the user's earlier choice and reads both lists; a refused
    // delete throws (RemoteError, ConnectionLostError).
    TfrmHlpMultiCom(data::Connection &connection, const QString &memberId, const QString &userId,
                    const QString &siteCode, const QString &yyyymm, QWidget *parent = nullptr);

    // ">": the selected rows of the left list, or every combination of the current row's date
    // and site when none is selected. ">>": all of them. "<": the selected rows of the right
    // list. "<<": all of the user's rows. Each reads the right list again.
    void moveRight();
    void moveAllRight();
    void moveLeft();
    void moveAllLeft();

    void readFrom();
    void readTo();

    // Moves to (and selects) the first row whose class or restaurant name contains the text.
    void searchFrom(const QString &text);
    void searchTo(const QString &text);

    data::RecordSet *cdstFrom;
    data::RecordSet *cdstTo;
    TMultiLineGrid *dgrdFrom;
    TMultiLineGrid *dgrdTo;
    QLineEdit *edtSearchFrom;
    QLineEdit *edtSearchTo;
    QPushButton *btnRight;
    QPushButton *btnAllRight;
    QPushButton *btnLeft;
    QPushButton *btnAllLeft;
    QPushButton *btnSelect;
    QPushButton *btnCancel;
    QPushButton *btnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMultiLineGrid *makeGrid(data::RecordSet *recordSet, const QString &dateField);
    QList<int> selectedRows(TMultiLineGrid *grid) const;
    void search(TMultiLineGrid *grid, data::RecordSet *recordSet, const QString &text);
    void insertAllOfDate(const QString &date);

    data::Connection &m_connection;
    QString m_memberId, m_userId, m_siteCode, m_workDate;
};

// Opens the picker modally for the caller's site and month ("yyyymm").
void ShowHlpMultiCom(data::Connection &connection, const QString &memberId, const QString &userId,
                     const QString &siteCode, const QString &yyyymm, QWidget *parent = nullptr);

} // namespace qx
