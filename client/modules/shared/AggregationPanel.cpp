/*
 * Builds a framed panel that starts hidden and holds an optional title, an optional question, a
 * column of check boxes and the buttons "집계작업" and "취소". Each box is paired with a function that
 * makes its commands. execute() first checks for data, then the ticks and the questions. It then
 * makes the commands of the ticked boxes in box order and hands them to runCommands(), which sends
 * them in one remote call, shows the done text and calls the after-run hook. run() takes the same
 * path without the panel, and open() and closePanel() tell the window whether the panel is up.
 */
#include "AggregationPanel.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "Remote.h"
#include "WorkWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::modules {

// The provider is data::kDefaultProvider until setProvider() replaces it.
AggregationPanel::AggregationPanel(WorkWindow *window, QWidget *parent)
    : QFrame(parent), m_window(window), m_provider(data::kDefaultProvider)
{
    setObjectName(QStringLiteral("pnlAgg"));
    setFrameShape(QFrame::Panel);
    auto *layout = new QVBoxLayout(this);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblAggTitle"));
    lblTitle->setTextFormat(Qt::PlainText);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->hide();
    layout->addWidget(lblTitle);
    lblQuestion = new QLabel(this);
    lblQuestion->setObjectName(QStringLiteral("lblAggQuestion"));
    lblQuestion->setTextFormat(Qt::PlainText);
    lblQuestion->hide();
    layout->addWidget(lblQuestion);
    // The boxes get their own inner layout, so boxes added at any time sit between the heading and
    // the buttons.
    m_boxLayout = new QVBoxLayout;
    layout->addLayout(m_boxLayout);
    auto *buttons = new QHBoxLayout;
    btnRun = new QPushButton(kCaption, this);
    btnRun->setObjectName(QStringLiteral("btnAggRun"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnAggCancel"));
    buttons->addWidget(btnRun);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The run goes through the window's guarded(); once the window is gone the QPointer is null
    // and the click does nothing.
    connect(btnRun, &QPushButton::clicked, this, [this] {
        if (m_window)
            m_window->guarded([this] { execute(); });
    });
    connect(btnCancel, &QPushButton::clicked, this, &AggregationPanel::closePanel);
    hide();
}

QCheckBox *AggregationPanel::addBox(const QString &caption, Commands commands)
{
    auto *box = new QCheckBox(caption, this);
    m_boxLayout->addWidget(box);
    // Both lists grow together, so index i names the same box in m_boxes and m_commands; execute()
    // relies on this pairing.
    m_boxes << box;
    m_commands << std::move(commands);
    return box;
}

void AggregationPanel::setHeading(const QString &title, const QString &question)
{
    lblTitle->setText(title);
    lblTitle->setVisible(!title.isEmpty());
    lblQuestion->setText(question);
    lblQuestion->setVisible(!question.isEmpty());
}

void AggregationPanel::setBoxQuestion(QCheckBox *box, const QString &question,
                                      const QString &caption)
{
    m_boxQuestions.insert(box, BoxQuestion{question, caption});
}

bool AggregationPanel::open()
{
    // Without a hasData function the data counts as present.
    if (m_hasData && !m_hasData()) {
        MsgBox(m_noData, QString(), mbOk);
        return false;
    }
    if (m_window)
        m_window->setPanelOpen(true);
    show();
    raise();
    return true;
}

void AggregationPanel::closePanel()
{
    hide();
    if (m_window)
        m_window->setPanelOpen(false);
}

bool AggregationPanel::execute()
{
    if (m_hasData && !m_hasData()) {
        MsgBox(m_noData, QString(), mbOk);
        return false;
    }
    bool ticked = false;
    for (const QCheckBox *box : std::as_const(m_boxes))
        ticked = ticked || box->isChecked();
    // With nothing ticked and setRunWithNothingTicked(true), the list of commands stays empty.
    // runCommands() then sends nothing but still reports done and calls the after-run hook.
    if (!ticked && !m_runWithNothingTicked) {
        MsgBox(kNothingTicked, kCaption, mbOk);
        return false;
    }
    if (ticked && m_askBeforeRun &&
        MsgBox(m_runQuestion, m_runCaption, mbYesNo | mbIconQuestion) != idYes)
        return false;
    // The commands are made only now: some read the figures they need (names, items) first.
    QList<data::Sql> commands;
    for (int i = 0; i < m_boxes.size(); ++i) {
        QCheckBox *box = m_boxes.at(i);
        // A ticked box whose command function is empty adds nothing.
        if (!box->isChecked() || !m_commands.at(i))
            continue;
        const auto extra = m_boxQuestions.constFind(box);
        if (extra != m_boxQuestions.cend()
            && MsgBox(extra->question, extra->caption, mbYesNo | mbIconQuestion) != idYes)
            continue;
        // The function is called only for a ticked box the user did not decline. Its commands are
        // appended, so the boxes' commands follow the order of the boxes.
        commands << m_commands.at(i)();
    }
    const bool ran = runCommands(commands);
    if (ran && !m_keepOpen)
        closePanel();
    return ran;
}

bool AggregationPanel::run(const QString &question, const QString &caption,
                           const QList<data::Sql> &commands)
{
    if (m_hasData && !m_hasData()) {
        MsgBox(m_noData, QString(), mbOk);
        return false;
    }
    // Unlike execute(), run() always asks its question.
    if (MsgBox(question, caption, mbYesNo | mbIconQuestion) != idYes)
        return false;
    return runCommands(commands);
}

bool AggregationPanel::runCommands(const QList<data::Sql> &commands)
{
    // Without the window there is no connection to send on, so the run fails without a message.
    if (!m_window)
        return false;
    try {
        // One request, one transaction: the figures of the boxes come in together or not at all.
        if (!commands.isEmpty())
            data::ExecRemote(m_window->connection(), commands, m_provider);
    } catch (const data::RemoteError &e) {
        // The error caption is always kCaption, even when run() was given another caption.
        MsgBox(e.text(), kCaption, mbOk | mbIconError);
        return false;
    }
    // A window whose run ends in its re-read says nothing more (an empty done text).
    if (!m_done.isEmpty())
        MsgBox(m_done, QString(), mbOk);
    if (m_after)
        m_after();
    return true;
}

} // namespace qx::modules
