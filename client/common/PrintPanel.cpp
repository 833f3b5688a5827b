/*
 * Provides a hidden panel that a printing window shows over its own controls. open() loads the
 * report's print options into cdstPrtopt, puts the stored signing line in edtSign1 and disables
 * the window parts passed to setWindowParts. chooseSignLine and clearSignLine change the line and
 * write it back at once through storeSignLine. preview() reads both approver lists, checks the
 * window's data and calls the preview handler, and the panel closes afterwards. setConnection must
 * come first: without a connection, open() returns false and the other actions do nothing.
 */
#include "PrintPanel.h"

#include "CommonProcs.h"
#include "FindCode.h"
#include "RecordSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// These provider names go to LoadSignLine: the second is for the fixed line, the first for the
// line chosen in edtSign1.
const QString kSignProvider1 = QStringLiteral("dstpSignFind1");
const QString kSignProvider2 = QStringLiteral("dstpSignFind2");

} // namespace

PrintPanel::PrintPanel(QWidget *parent) : QGroupBox(QStringLiteral("출력 옵션"), parent)
{
    setObjectName(QStringLiteral("pnlPrint"));
    // The panel stands over the window's grid: it must hide what lies under it.
    setAutoFillBackground(true);

    lblSign = new QLabel(QStringLiteral("결재선선택"), this);
    edtSign1 = new QLineEdit(this);
    edtSign1->setObjectName(QStringLiteral("edtSign1"));
    edtSign1->setMaxLength(8);
    edtSign1->setReadOnly(true); // chosen through the lookup, never typed
    sbSign1 = new QToolButton(this);
    sbSign1->setObjectName(QStringLiteral("sbSign1"));
    sbSign1->setText(QStringLiteral("?"));
    sbSign1->setToolTip(QStringLiteral("결재선조회"));
    sbSignClear = new QToolButton(this);
    sbSignClear->setObjectName(QStringLiteral("sbSignClear"));
    sbSignClear->setText(QStringLiteral("clear"));
    BitBtn8 = new QPushButton(QStringLiteral("미리보기"), this);
    BitBtn8->setObjectName(QStringLiteral("BitBtn8"));
    BitBtn12 = new QPushButton(QStringLiteral("취소"), this);
    BitBtn12->setObjectName(QStringLiteral("BitBtn12"));

    // The record sets are children of the panel and go with it.
    cdstPrtopt = new data::RecordSet(QStringLiteral("cdstPrtopt"), this);
    cdstSign1 = new data::RecordSet(QStringLiteral("cdstSign1"), this);
    cdstSign2 = new data::RecordSet(QStringLiteral("cdstSign2"), this);

    auto *signRow = new QHBoxLayout;
    signRow->addWidget(lblSign);
    signRow->addWidget(edtSign1, 1);
    signRow->addWidget(sbSign1);
    signRow->addWidget(sbSignClear);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(BitBtn8);
    buttonRow->addWidget(BitBtn12);
    // The extra layout is added last, so a window's own controls sit below the buttons.
    m_extra = new QVBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(signRow);
    layout->addLayout(buttonRow);
    layout->addLayout(m_extra);

    connect(sbSign1, &QToolButton::clicked, this, &PrintPanel::chooseSignLine);
    connect(sbSignClear, &QToolButton::clicked, this, &PrintPanel::clearSignLine);
    connect(BitBtn8, &QPushButton::clicked, this, &PrintPanel::preview);
    connect(BitBtn12, &QPushButton::clicked, this, &PrintPanel::closePanel);

    // The panel starts hidden; only open() shows it.
    hide();
}

void PrintPanel::setConnection(data::Connection *connection, const QString &memberId)
{
    m_connection = connection;
    m_memberId = memberId;
}

void PrintPanel::setWindowParts(const QList<QWidget *> &parts)
{
    m_parts.clear();
    // The parts are held as QPointers, so a part destroyed later is skipped by enableWindowParts
    // rather than used.
    for (QWidget *w : parts)
        m_parts.append(w);
}

void PrintPanel::setDataSet(data::RecordSet *dataSet)
{
    m_dataSet = dataSet;
}

void PrintPanel::setHasData(std::function<bool()> hasData)
{
    m_hasData = std::move(hasData);
}

void PrintPanel::setPreviewHandler(PreviewHandler handler)
{
    m_previewHandler = std::move(handler);
}

void PrintPanel::enableWindowParts(bool enabled)
{
    for (const QPointer<QWidget> &w : std::as_const(m_parts)) {
        if (w)
            w->setEnabled(enabled);
    }
}

bool PrintPanel::open(const QString &reportCode, const QString &title,
                      const PrintOptionDefaults &defaults)
{
    // Without a connection nothing changes: code, title and approvers keep their old values.
    if (!m_connection)
        return false;
    m_reportCode = reportCode;
    m_title = title;
    // The approvers are cleared so that header() before a preview does not carry over the previous
    // report's approvers.
    m_approvers1.clear();
    m_approvers2.clear();
    // When loading fails, the code and title have already been replaced, but the panel stays
    // hidden and the window stays enabled.
    if (!LoadPrintOptions(*m_connection, *cdstPrtopt, m_memberId, reportCode, title, defaults))
        return false;
    edtSign1->setText(cdstPrtopt->isEmpty()
                          ? QString()
                          : cdstPrtopt->fieldByName(QStringLiteral("posign1")).asString());
    // The window is disabled before the panel appears, so it cannot be used while the panel is up.
    enableWindowParts(false);
    show();
    raise();
    emit opened();
    return true;
}

void PrintPanel::closePanel()
{
    hide();
    enableWindowParts(true);
    emit closed();
}

// The window the panel belongs to: the work window inside the main window's workspace, or the
// top-level window the panel sits in. The lookup finds the box through its name.
QString PrintPanel::ownerWindowName() const
{
    const QWidget *w = this;
    // The climb stops at a top-level widget, or at the widget placed directly in an MDI subwindow.
    // For a panel in a form inside a QMdiSubWindow, it gives the form's name.
    while (w->parentWidget() && !w->isWindow() &&
           !qobject_cast<const QMdiSubWindow *>(w->parentWidget()))
        w = w->parentWidget();
    return w->objectName();
}

void PrintPanel::chooseSignLine()
{
    if (!m_connection)
        return;
    QString target = ownerWindowName() + QStringLiteral(".edtSign1");
    // A window without a name, or another open window of the same name found first, would
    // send the choice elsewhere: the panel then answers to a name of its own for the lookup.
    struct NameKeeper
    {
        // NameKeeper puts the original name back when the function returns, after the lookup and
        // the store, so the temporary name lasts only for this call.
        PrintPanel *panel;
        QString name;
        ~NameKeeper() { panel->setObjectName(name); }
    } keeper{this, objectName()};
    // The window's own name is kept only when the target resolves to this panel's edtSign1.
    if (FindReceiveObject(target) != edtSign1) {
        // The temporary name is built from the panel's address in hex, which no other live object
        // shares.
        setObjectName(QStringLiteral("pnlPrint_%1").arg(quintptr(this), 0, 16));
        target = objectName() + QStringLiteral(".edtSign1");
    }
    FindCode(SignLineLookupCommand(m_memberId), QStringLiteral("sicode;siname"),
             QStringLiteral("결재선코드;결재선명"), nullptr, {}, {}, {}, edtSign1->text(), target,
             {}, QStringLiteral("sicode"), QStringLiteral("100;120"));
    // It is called whether or not the lookup changed the text; storeSignLine itself skips an
    // unchanged line.
    storeSignLine();
}

void PrintPanel::clearSignLine()
{
    edtSign1->clear();
    storeSignLine();
}

void PrintPanel::storeSignLine()
{
    if (!m_connection)
        return;
    const QString line = edtSign1->text().trimmed();
    // The trimmed box text is compared with the stored posign1 exactly as stored.
    if (cdstPrtopt->isActive() && !cdstPrtopt->isEmpty() &&
        cdstPrtopt->fieldByName(QStringLiteral("posign1")).asString() == line)
        return; // nothing new to remember
    const data::ApplyResult result = StorePrintSignLine(*m_connection, *cdstPrtopt, line);
    // Only the first failed row is reported, titled with the label's text.
    if (const data::ApplyRowResult *failure = result.firstFailure())
        MsgBox(failure->error.text(), lblSign->text(), mbOk | mbIconError);
}

PrintHeader PrintPanel::header() const
{
    PrintHeader h;
    h.title = m_title;
    h.approvers1 = m_approvers1;
    h.approvers2 = m_approvers2;
    h.today = DateToYmd(SessionToday());
    return h;
}

void PrintPanel::preview()
{
    // However the preview ends, the panel goes and the window is usable again.
    struct Closer
    {
        PrintPanel *panel;
        // Closer runs on every return below, including the early ones.
        ~Closer() { panel->closePanel(); }
    } closer{this};

    if (!m_connection)
        return;
    // The fixed line is read first, then the line chosen in the box, with its blanks trimmed.
    m_approvers2 =
        LoadSignLine(*m_connection, *cdstSign2, kSignProvider2, m_memberId, kFixedSignLine);
    m_approvers1 = LoadSignLine(*m_connection, *cdstSign1, kSignProvider1, m_memberId,
                                edtSign1->text().trimmed());
    // An explicit test, when one is set, takes priority over the data set. With neither, there is
    // no data and the preview is refused.
    const bool hasData =
        m_hasData ? m_hasData() : (m_dataSet && m_dataSet->isActive() && !m_dataSet->isEmpty());
    if (!hasData) {
        MsgBox(noPrintDataText, QString());
        return;
    }
    // Without a handler, the preview ends here and the panel simply closes.
    if (m_previewHandler)
        m_previewHandler(header());
}

} // namespace qx
