#pragma once

// The aggregation of a ledger: a panel of boxes, each standing for ordered commands that pull
// figures from other ledgers (update ... from (select ...) a where ..., or delete + insert). The
// user ticks boxes, confirms, and the commands of every ticked box run in the order of the
// boxes, all in one transaction: a statement the server refuses leaves every table as it was
// and the server's message is shown.
//
//     agg = new AggregationPanel(this, pnlButtons->parentWidget());
//     agg->addBox("계약집계", [this] { return QList<data::Sql>{contractPull()}; });
//     agg->setNoDataText("자료를 선택 후 작업을 진행하세요.");
//     agg->setHasData([this] { return cdsX->isActive(); });
//     agg->setDoneText("작업이 완료 되었습니다.");
//     agg->setAfterRun([this] { readList(); });
//     btnAgg -> agg->open();   // "집계작업" -> agg->execute()
//
// A window whose aggregation is a single action without boxes calls run() with its own
// question instead of showing the panel.
//
//     agg->setHeading("집계작업", "집계작업을 하시겠습니까?");     // shown above the boxes
//     reset = agg->addBox("모든 금액 초기화", ...);
//     agg->setBoxQuestion(reset, "금액 초기화 작업을 하시겠습니까?", "초기화"); // No skips only it
//     agg->setRunWithNothingTicked(true);   // nothing ticked: no question, re-read and done

#include "Sql.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qx::modules {

class WorkWindow;

class AggregationPanel : public QFrame
{
    Q_OBJECT

public:
    using Commands = std::function<QList<data::Sql>()>;

    static inline const QString kNothingTicked = QStringLiteral("집계할 내용을 선택하세요.");
    static inline const QString kQuestion = QStringLiteral("집계작업을 하시겠습니까?");
    static inline const QString kCaption = QStringLiteral("집계작업");

    AggregationPanel(WorkWindow *window, QWidget *parent = nullptr);

    QCheckBox *addBox(const QString &caption, Commands commands);
    QList<QCheckBox *> boxes() const { return m_boxes; }

    void setProvider(const QString &provider) { m_provider = provider; }
    void setHasData(std::function<bool()> hasData) { m_hasData = std::move(hasData); }
    void setNoDataText(const QString &text) { m_noData = text; }
    void setDoneText(const QString &text) { m_done = text; }
    void setAfterRun(std::function<void()> after) { m_after = std::move(after); }
    // The panel's title and the question shown under it (either may be empty).
    void setHeading(const QString &title, const QString &question = QString());
    // A second question asked, after the panel's own, before the commands of `box` are taken;
    // No leaves that box out and the others run.
    void setBoxQuestion(QCheckBox *box, const QString &question, const QString &caption);
    // With nothing ticked the run asks nothing, runs nothing, reports done and re-reads
    // (instead of "집계할 내용을 선택하세요.").
    void setRunWithNothingTicked(bool run) { m_runWithNothingTicked = run; }
    // The question asked before the commands run (by default kQuestion under kCaption).
    void setRunQuestion(const QString &question, const QString &caption)
    {
        m_runQuestion = question;
        m_runCaption = caption;
    }
    // A panel whose heading already asks the question takes its run button as the answer.
    void setAskBeforeRun(bool ask) { m_askBeforeRun = ask; }
    // Keep the panel open after a run (some windows aggregate box by box).
    void setKeepOpen(bool keep) { m_keepOpen = keep; }

    // Shows the panel over the window (the window is not editable meanwhile); false without
    // data (the user is told).
    bool open();
    void closePanel();
    // "집계작업": the commands of the ticked boxes after the question. True when they ran.
    bool execute();

    // Without a panel: the no-data check, `question` (Yes/No under `caption`), the commands in
    // one transaction, the completion message and the window's re-read. True when they ran.
    bool run(const QString &question, const QString &caption, const QList<data::Sql> &commands);

    QPushButton *btnRun;
    QPushButton *btnCancel;
    QLabel *lblTitle;
    QLabel *lblQuestion;

private:
    bool runCommands(const QList<data::Sql> &commands);

    QPointer<WorkWindow> m_window;
    QVBoxLayout *m_boxLayout;
    QList<QCheckBox *> m_boxes;
    QList<Commands> m_commands;
    struct BoxQuestion { QString question, caption; };
    QHash<QCheckBox *, BoxQuestion> m_boxQuestions;
    bool m_runWithNothingTicked = false;
    bool m_askBeforeRun = true;
    QString m_runQuestion = kQuestion;
    QString m_runCaption = kCaption;
    QString m_provider;
    std::function<bool()> m_hasData;
    QString m_noData = QStringLiteral("자료를 선택후 작업을 진행하세요.");
    QString m_done = QStringLiteral("작업이 완료되었습니다.");
    std::function<void()> m_after;
    bool m_keepOpen = false;
};

} // namespace qx::modules
