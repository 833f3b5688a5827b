#pragma once

// The print panel every printing window shows after "출력": the signing line of the report with
// its lookup "?" and "clear", and "미리보기" / "취소". The panel keeps the report's print options
// and reads the approvers when the preview is asked for; what to print is the window's business,
// handed in as the preview handler (the report frame connects it to ShowReport).
//
//     pnlPrint->setConnection(&session.connection(), session.memberId);
//     pnlPrint->setWindowParts({pnlTop, dgrdList, pnlButtons});
//     pnlPrint->setDataSet(cdstList);
//     pnlPrint->setPreviewHandler([this](PrintHeader header) { ... ShowReport ... });
//     // "출력":
//     pnlPrint->open("33010", "전도금출납장");

#include "ReportFrame.h"

#include <QGroupBox>
#include <QList>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qx::data {
class Connection;
class RecordSet;
} // namespace qx::data

namespace qx {

class PrintPanel : public QGroupBox
{
    Q_OBJECT

public:
    using PreviewHandler = std::function<void(const PrintHeader &header)>;

    explicit PrintPanel(QWidget *parent = nullptr);

    void setConnection(data::Connection *connection, const QString &memberId);
    // The parts of the window that are disabled while the panel is shown.
    void setWindowParts(const QList<QWidget *> &parts);
    // The window's data: "미리보기" refuses when it is closed or empty. A window whose data is
    // not one record set says so with a test instead.
    void setDataSet(data::RecordSet *dataSet);
    void setHasData(std::function<bool()> hasData);
    // Called by "미리보기" with the header to print, once the data is known not to be empty.
    void setPreviewHandler(PreviewHandler handler);
    // The document title of the header; open() sets the report's title, a window that
    // composes its own (site, period) sets it before the preview.
    void setReportTitle(const QString &title) { m_title = title; }
    QString reportTitle() const { return m_title; }

    // The "출력" action: reads (or creates) the report's print options, puts the remembered
    // signing line in the box, disables the window's parts and shows the panel. False when the
    // options cannot be read; the panel then stays closed.
    bool open(const QString &reportCode, const QString &title,
              const PrintOptionDefaults &defaults = PrintOptionDefaults());
    // Hides the panel and enables the window again.
    void closePanel();

    // "?": the signing-line lookup; the choice is remembered for the report at once.
    void chooseSignLine();
    // "clear": no signing line, remembered the same way.
    void clearSignLine();
    // "미리보기": reads the approvers of the fixed and the chosen line, refuses empty data with
    // "출력할 데이터가 없습니다.", otherwise hands the header to the preview handler; the panel
    // closes in every case.
    void preview();

    QString reportCode() const { return m_reportCode; }
    // The header as the preview would print it now (after the approvers were read).
    PrintHeader header() const;
    // Extra controls of a window's panel (notes, paper choices) go here, under the buttons.
    QVBoxLayout *extraLayout() const { return m_extra; }

    QLabel *lblSign;
    QLineEdit *edtSign1;
    QToolButton *sbSign1;
    QToolButton *sbSignClear;
    QPushButton *BitBtn8;  // "미리보기"
    QPushButton *BitBtn12; // "취소"
    data::RecordSet *cdstPrtopt;
    data::RecordSet *cdstSign1;
    data::RecordSet *cdstSign2;

signals:
    void opened();
    void closed();

private:
    void storeSignLine();
    QString ownerWindowName() const;
    void enableWindowParts(bool enabled);

    data::Connection *m_connection = nullptr;
    QString m_memberId;
    QString m_reportCode, m_title;
    QList<QPointer<QWidget>> m_parts;
    QPointer<data::RecordSet> m_dataSet;
    std::function<bool()> m_hasData;
    PreviewHandler m_previewHandler;
    QStringList m_approvers1, m_approvers2;
    QVBoxLayout *m_extra;
};

} // namespace qx
