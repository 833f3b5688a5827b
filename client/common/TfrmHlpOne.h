#pragma once

// The lookup dialog behind FindCode: a list of codes and names read with the caller's command,
// a search box that moves to the nearest row (or, with "문자열 검색", reads the rows containing
// the text), and the buttons "추 가", "선 택" and "취 소".

#include "Sql.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace qx::data {
class Connection;
class RecordSet;
} // namespace qx::data

namespace qx {

class TMultiLineGrid;
class LookupModel;

class TfrmHlpOne : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 287;
    static constexpr int kHeight = 327;
    // The customer input window's lookup shows more columns.
    static constexpr int kCustomerExtraWidth = 70;
    static inline const QString kCustomerCaption = QStringLiteral("거래처정보");

    explicit TfrmHlpOne(QWidget *parent = nullptr);
    ~TfrmHlpOne() override;

    // The lookup dialog that is open now, or nullptr: only one at a time.
    static TfrmHlpOne *openInstance();

    // Reads the list through the member's server (provider dstpHOne). False when it cannot be
    // read; the dialog is then not shown.
    bool openList(data::Connection *connection, const data::Sql &command);

    // The columns, in order: code fields first, then name fields.
    void setColumns(const QStringList &codeFields, const QStringList &nameFields,
                    const QStringList &titles, const QList<int> &widths, bool showFullResidentNo);
    void setReceivers(const QStringList &receiveObjects, const QStringList &receiveFields,
                      const QStringList &resultFields);
    void setInputWindow(QPointer<QWidget> *instance, const QString &className,
                        const QString &caption, const QString &name);
    // Puts the text into the search box and runs the search once.
    void setSearchText(const QString &text);

    // The fields of the columns as they stand now; the first is the one searched and ordered.
    QStringList columnFields() const { return m_columnOrder; }
    QStringList codeFields() const { return m_codeFields; }
    QStringList nameFields() const { return m_nameFields; }
    const data::Sql &lookupFirstCommand() const { return m_firstCommand; }
    // Whether the list shows `field` masked (a resident number the user may not see whole).
    bool isMasked(const QString &field) const;
    // The current row's value of `field` as the list shows it (masked where it masks).
    QString shownValue(const QString &field) const;

    // The search of the search box: the nearest row, or with substring search on, the rows
    // whose first column contains the text (read again from the server).
    void search();
    // Moves to the first row, in the order of the first column, that is not before `text`.
    void findNearest(const QString &text);
    // Clicking a column title: order by that column and make it the first.
    void orderByColumn(const QString &field);
    // Writes the current row's result fields into the receive objects (after "선 택"). A
    // missing result field throws; a target that is not open is skipped.
    void applySelection();

    // "선 택", "취 소", "추 가".
    void selectRow();
    void cancel();
    void addNew();

    QLabel *lblSearch;
    QLineEdit *edtSearch;
    QCheckBox *cblike;
    QCheckBox *cbBlack;
    TMultiLineGrid *dgrdOne;
    data::RecordSet *cdstOne;
    QPushButton *sbtnInput;
    QPushButton *sbtnSelect;
    QPushButton *sbtnExit;
    QStatusBar *stbHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool reopen(const data::Sql &command);
    void applyColumns();
    void onLikeToggled(bool on);
    void onAltToggled(bool on);
    void onTitleClicked(int logicalIndex);
    void scrollToCurrent();

    LookupModel *m_model;
    data::Connection *m_connection = nullptr;
    data::Sql m_firstCommand; // LookupFirstCommand: the caller's command
    QStringList m_codeFields, m_nameFields, m_columnOrder;
    QHash<QString, QString> m_titles; // lower-case field → title
    QHash<QString, int> m_widths;     // lower-case field → pixels
    QStringList m_receiveObjects, m_receiveFields, m_resultFields;
    QPointer<QWidget> *m_inputInstance = nullptr;
    QString m_inputClass, m_inputCaption, m_inputName;
};

} // namespace qx
