/*
 * Routes every modal prompt through one current Prompter, which instance() picks: one installed
 * with setInstance, else a static WidgetPrompter where the platform lets a person answer, else an
 * unattended prompter that shows nothing. The information, warning, error and question wrappers
 * build a Message and call the virtual message(). WidgetPrompter maps the Buttons value to
 * QMessageBox standard buttons and maps the clicked button back to an Answer. ScriptedPrompter
 * keeps a queue of expectations that next() checks front first; each prompt appends a Record, and
 * each mismatch or leftover goes through fail(). The unanswered-prompt handler is a function-local
 * static shared by setUnansweredHandler and the unattended prompter.
 */
#include "Prompter.h"

#include "ExcelExport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QtDebug>

#include <utility>

namespace qx {

namespace {

// Not owned: whoever calls setInstance keeps the object alive until it puts another back. nullptr
// lets instance() choose by platform on each call.
Prompter *g_current = nullptr;

// Names a prompt kind in the texts that fail() and verify() report. The trailing empty result is
// reached only for a value outside the enum.
QString kindName(ScriptedPrompter::Kind kind)
{
    switch (kind) {
    case ScriptedPrompter::Kind::Message:
        return QStringLiteral("message");
    case ScriptedPrompter::Kind::OpenFile:
        return QStringLiteral("open-file dialog");
    case ScriptedPrompter::Kind::SaveFile:
        return QStringLiteral("save-file dialog");
    case ScriptedPrompter::Kind::Dialog:
        return QStringLiteral("dialog");
    }
    return {};
}

// The safest answer to a prompt nobody expected: back out if the message allows it.
int safestAnswer(Prompter::Buttons buttons)
{
    // Cancel, No, Abort and Ignore are tried in that order. For example, YesNoCancel gives Cancel,
    // YesNo gives No and AbortRetryIgnore gives Abort. Ok, which offers none of them, gives its
    // first answer, Ok.
    const auto answers = Prompter::answersOf(buttons);
    for (auto a : {Prompter::Cancel, Prompter::No, Prompter::Abort, Prompter::Ignore})
        if (answers.contains(a))
            return a;
    // answersOf always returns at least one answer, so the Ok fallback is only a guard.
    return answers.value(0, Prompter::Ok);
}

QWidget *parentOr(QWidget *parent)
{
    // activeWindow() can be null, for example before any window is shown; the box or dialog is
    // then top-level.
    return parent ? parent : QApplication::activeWindow();
}

// A function-local static: PromptScript.h sets it while the test program is being initialised.
Prompter::UnansweredHandler &unansweredHandler()
{
    // A function-local static is built on first use. It therefore exists even when another
    // translation unit's static initialiser (PromptScript.h) sets it before this file's globals
    // would be ready.
    static Prompter::UnansweredHandler handler;
    return handler;
}

// Stands in for the widget prompter where no one can answer: shows nothing, answers in the
// safest way and says what it was asked.
class UnattendedPrompter final : public Prompter
{
public:
    // Nothing is shown. The caption and text go to the report, and the answer is the one
    // safestAnswer picks for the offered buttons.
    int message(const Message &m) override
    {
        report(QStringLiteral("message \"%1\": \"%2\"").arg(m.caption, m.text));
        return safestAnswer(m.buttons);
    }
    QString openFileName(const FileRequest &r) override
    {
        report(QStringLiteral("open-file dialog \"%1\"").arg(r.caption));
        // An empty name is what callers treat as a cancelled file dialog.
        return {};
    }
    QString saveFileName(const FileRequest &r) override
    {
        report(QStringLiteral("save-file dialog \"%1\"").arg(r.caption));
        return {};
    }
    int runDialog(QDialog &dialog) override
    {
        report(QStringLiteral("dialog %1 \"%2\"").arg(dialog.objectName(), dialog.windowTitle()));
        // The result is set too, so code that reads dialog.result() afterwards sees the same
        // Rejected that is returned, although exec() never ran.
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }

private:
    static void report(const QString &what)
    {
        const QString text = QStringLiteral("no one can answer the %1; it was answered in the "
                                            "safest way")
                                 .arg(what);
        // With no handler set, for example outside Qt Test programs, the report goes to the log as
        // a critical message.
        if (const auto &handler = unansweredHandler())
            handler(text);
        else
            qCritical().noquote() << "qorvanex:" << text;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

QList<Prompter::Answer> Prompter::answersOf(Buttons buttons)
{
    // The order is the order the buttons appear in the box. Message::defaultButton and
    // WidgetPrompter index this list, so reordering a case changes which button is the default.
    switch (buttons) {
    case Buttons::Ok:
        return {Ok};
    case Buttons::OkCancel:
        return {Ok, Cancel};
    case Buttons::AbortRetryIgnore:
        return {Abort, Retry, Ignore};
    case Buttons::YesNoCancel:
        return {Yes, No, Cancel};
    case Buttons::YesNo:
        return {Yes, No};
    case Buttons::RetryCancel:
        return {Retry, Cancel};
    }
    // Reached only for a Buttons value outside the enum, for example one cast from an unexpected
    // MsgBox flag; such a message offers Ok alone.
    return {Ok};
}

int Prompter::information(const QString &caption, const QString &text, Buttons buttons,
                          QWidget *parent)
{
    // The default button index 0 makes the first button of the chosen set the default.
    return message({Icon::Information, caption, text, buttons, 0, parent});
}

int Prompter::warning(const QString &caption, const QString &text, Buttons buttons,
                      QWidget *parent)
{
    return message({Icon::Warning, caption, text, buttons, 0, parent});
}

int Prompter::error(const QString &caption, const QString &text, Buttons buttons, QWidget *parent)
{
    return message({Icon::Error, caption, text, buttons, 0, parent});
}

int Prompter::question(const QString &caption, const QString &text, bool withCancel,
                       QWidget *parent)
{
    // withCancel chooses between the two button sets, so the answer is Yes, No or, with Cancel
    // offered, Cancel.
    return message({Icon::Question, caption, text,
                    withCancel ? Buttons::YesNoCancel : Buttons::YesNo, 0, parent});
}

Prompter &Prompter::instance()
{
    // Both are built on the first call and live until the program ends. Neither depends on the
    // platform until personCanAnswer is asked below.
    static WidgetPrompter widgets;
    static UnattendedPrompter nobody;
    // An installed prompter wins on every platform, so a script answers even where a person could.
    if (g_current)
        return *g_current;
    // The cast gives both branches of the conditional one type; the two concrete prompters are
    // unrelated classes otherwise.
    return personCanAnswer() ? static_cast<Prompter &>(widgets) : nobody;
}

bool Prompter::personCanAnswer()
{
    const QString platform = QGuiApplication::platformName();
    // Every other platform name counts as one where a person sits at the screen.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

Prompter::UnansweredHandler Prompter::setUnansweredHandler(UnansweredHandler handler)
{
    // Returns the handler it replaced, so a caller can put it back.
    return std::exchange(unansweredHandler(), std::move(handler));
}

Prompter *Prompter::setInstance(Prompter *prompter)
{
    // No checks are made, so restoring the previous prompter in the right order is the caller's
    // job, as ScopedPrompter and PromptScript do.
    Prompter *previous = g_current;
    g_current = prompter;
    return previous;
}

// ---------------------------------------------------------------------------------------------

int WidgetPrompter::message(const Message &m)
{
    QMessageBox box(parentOr(m.parent));
    box.setWindowTitle(m.caption);
    // Messages break lines with "\r" (and sometimes "\r\n"); the box shows plain text.
    QString text = m.text;
    // "\r\n" must be replaced first. For "a\r\nb", replacing lone "\r" first would give "a\n\nb",
    // an extra empty line; this order gives "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    // Plain text keeps a "<" or "&" in a message from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (m.icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    const auto answers = answersOf(m.buttons);
    QList<QPair<QAbstractButton *, Answer>> buttons;
    for (Answer a : answers) {
        // Ok is only a starting value; answersOf never yields NoAnswer, so each real answer
        // overwrites it.
        QMessageBox::StandardButton standard = QMessageBox::Ok;
        switch (a) {
        case Ok:
            standard = QMessageBox::Ok;
            break;
        case Cancel:
            standard = QMessageBox::Cancel;
            break;
        case Abort:
            standard = QMessageBox::Abort;
            break;
        case Retry:
            standard = QMessageBox::Retry;
            break;
        case Ignore:
            standard = QMessageBox::Ignore;
            break;
        case Yes:
            standard = QMessageBox::Yes;
            break;
        case No:
            standard = QMessageBox::No;
            break;
        case NoAnswer:
            break;
        }
        // Each added button is kept with the Answer it stands for, so the click can be mapped back
        // without comparing standard button codes.
        buttons.append({box.addButton(standard), a});
    }
    // Out-of-range indices are ignored, and the box keeps its own default. For example,
    // defaultButton 2 on a YesNo message, which has two buttons, changes nothing.
    if (m.defaultButton >= 0 && m.defaultButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(m.defaultButton).first));
    box.exec();
    // clickedButton() is compared against the buttons added above; a match returns that button's
    // Answer.
    for (const auto &[button, answer] : buttons)
        if (box.clickedButton() == button)
            return answer;
    // Closed without a button (Esc where the box allows it): the box's escape answer.
    return answers.contains(Cancel) ? Cancel : (answers.contains(No) ? No : answers.first());
}

QString WidgetPrompter::openFileName(const FileRequest &r)
{
    // The directory goes to the dialog unchanged; only save dialogs are steered to the report
    // folder.
    return QFileDialog::getOpenFileName(parentOr(r.parent), r.caption, r.directory, r.filter);
}

QString WidgetPrompter::saveFileName(const FileRequest &r)
{
    // The start path comes from SaveStartPath, so a bare proposed name opens inside the report
    // folder.
    return QFileDialog::getSaveFileName(parentOr(r.parent), r.caption, SaveStartPath(r.directory),
                                        r.filter);
}

QString SaveStartPath(const QString &proposed)
{
    // An absolute path is used unchanged, and so is a relative one that names a folder. For
    // example, "report.xlsx" becomes "<report folder>/report.xlsx", and an empty proposal becomes
    // the folder itself.
    if (!proposed.isEmpty() && !QDir::isRelativePath(proposed))
        return proposed;
    // Files the program writes go to the work folder's REPORT, made on demand as the
    // spreadsheets' is; a bare name is proposed there, not wherever the program was started.
    const QString folder = ReportFolderPath();
    // mkpath creates missing parent folders too, so the dialog can open inside the folder even on
    // the first save.
    QDir().mkpath(folder);
    return proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
}

int WidgetPrompter::runDialog(QDialog &dialog)
{
    // The dialog's own exec() decides the code: Accepted, Rejected or whatever it passed to
    // done().
    return dialog.exec();
}

// ---------------------------------------------------------------------------------------------

ScriptedPrompter &ScriptedPrompter::expectMessage(const QString &text, int answer,
                                                  const QString &caption)
{
    // Expectations only append to the script. Whether the answer is one the message offers is
    // checked when the message arrives, not here.
    Expectation e;
    e.kind = Kind::Message;
    e.text = text;
    e.caption = caption;
    e.answer = answer;
    m_script.append(e);
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectOpenFile(const QString &fileName,
                                                   const QString &caption)
{
    Expectation e;
    e.kind = Kind::OpenFile;
    e.caption = caption;
    e.fileName = fileName;
    m_script.append(e);
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectSaveFile(const QString &fileName,
                                                   const QString &caption)
{
    Expectation e;
    e.kind = Kind::SaveFile;
    e.caption = caption;
    e.fileName = fileName;
    m_script.append(e);
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectDialog(const QString &name, DialogAction action)
{
    Expectation e;
    e.kind = Kind::Dialog;
    // The name goes into the text field, which next() compares against both the dialog's object
    // name and its class name.
    e.text = name;
    e.action = std::move(action);
    m_script.append(e);
    return *this;
}

// Only the first expectation is looked at, and nothing is removed here; each caller removes it on
// a match. On a mismatch it stays. If the script expects "A" and the program shows "B" then "A",
// "B" fails and "A" still matches.
const ScriptedPrompter::Expectation *ScriptedPrompter::next(Kind kind, const QString &caption,
                                                            const QString &text,
                                                            const QString &className)
{
    const QString shown = QStringLiteral("%1 \"%2\": \"%3\"").arg(kindName(kind), caption, text);
    if (m_script.isEmpty()) {
        fail(QStringLiteral("unexpected %1").arg(shown));
        return nullptr;
    }
    const Expectation &e = m_script.first();
    // For file dialogs the callers pass an empty text, and file expectations never set one, so
    // only kind and caption can decide them.
    const bool textMatches =
        e.text.isEmpty() || e.text == text || (kind == Kind::Dialog && e.text == className);
    const bool matches =
        e.kind == kind && textMatches && (e.caption.isEmpty() || e.caption == caption);
    if (!matches) {
        fail(QStringLiteral("unexpected %1; the script expected %2 \"%3\": \"%4\"")
                 .arg(shown, kindName(e.kind), e.caption, e.text));
        return nullptr;
    }
    return &e;
}

int ScriptedPrompter::message(const Message &m)
{
    Record r;
    r.kind = Kind::Message;
    r.caption = m.caption;
    r.text = m.text;
    r.icon = m.icon;
    r.buttons = m.buttons;
    r.defaultButton = m.defaultButton;
    const Expectation *e = next(Kind::Message, m.caption, m.text);
    r.expected = e != nullptr;
    // The safest answer is the default, so an unexpected or wrongly scripted message still returns
    // something the message offers.
    r.answer = safestAnswer(m.buttons);
    if (e) {
        // For example, a script that answers Yes (6) to a message offering only Ok fails here, and
        // the message is answered Ok.
        if (answersOf(m.buttons).contains(Answer(e->answer))) {
            r.answer = e->answer;
        } else {
            // The right message, a wrong script: used up, so the prompts after it still match.
            fail(QStringLiteral("the script answers %1 to the message \"%2\", which does not "
                                "offer it")
                     .arg(e->answer)
                     .arg(m.text));
            r.expected = false;
        }
        // e points into m_script, so everything needed from it is read before this removal.
        m_script.removeFirst();
    }
    m_records.append(r);
    return r.answer;
}

QString ScriptedPrompter::fileName(Kind kind, const FileRequest &request)
{
    Record r;
    r.kind = kind;
    r.caption = request.caption;
    // The record keeps the request's start directory in its text field; the expectation is matched
    // by kind and caption only.
    r.text = request.directory;
    // An unexpected file dialog leaves the record's file name empty, which callers take as
    // cancelled.
    const Expectation *e = next(kind, request.caption, QString());
    r.expected = e != nullptr;
    if (e) {
        r.fileName = e->fileName;
        m_script.removeFirst();
    }
    m_records.append(r);
    return r.fileName;
}

QString ScriptedPrompter::openFileName(const FileRequest &request)
{
    return fileName(Kind::OpenFile, request);
}

QString ScriptedPrompter::saveFileName(const FileRequest &request)
{
    return fileName(Kind::SaveFile, request);
}

int ScriptedPrompter::runDialog(QDialog &dialog)
{
    Record r;
    r.kind = Kind::Dialog;
    r.caption = dialog.windowTitle();
    r.text = dialog.objectName();
    const Expectation *e =
        next(Kind::Dialog, r.caption, r.text, QString::fromLatin1(dialog.metaObject()->className()));
    r.expected = e != nullptr;
    if (!e) {
        // An unexpected dialog is neither shown nor acted on; it is only recorded and rejected.
        r.answer = QDialog::Rejected;
        m_records.append(r);
        return r.answer;
    }
    // The action is copied first because removing the expectation destroys the object that e
    // points to.
    const DialogAction action = e->action;
    m_script.removeFirst();
    // Recorded before the action runs: the action may itself prompt.
    m_records.append(r);
    // An index is kept instead of a reference, since records appended by prompts inside the action
    // can reallocate the list.
    const qsizetype index = m_records.size() - 1;
    // With no action the dialog counts as accepted without any of its fields being touched.
    const int result = action ? action(dialog) : int(QDialog::Accepted);
    // The result is set on the dialog too, so code that reads dialog.result() after this call sees
    // the returned code.
    dialog.setResult(result);
    m_records[index].answer = result;
    return result;
}

QStringList ScriptedPrompter::messageTexts() const
{
    // Unexpected messages are included as well, in the order they were shown.
    QStringList texts;
    for (const Record &r : m_records)
        if (r.kind == Kind::Message)
            texts += r.text;
    return texts;
}

bool ScriptedPrompter::verify()
{
    for (const Expectation &e : std::as_const(m_script))
        fail(QStringLiteral("the script expected %1 \"%2\": \"%3\", which never came")
                 .arg(kindName(e.kind), e.caption, e.text.isEmpty() ? e.fileName : e.text));
    // Clearing keeps a second verify(), such as PromptScript's destructor after an explicit call,
    // from reporting the same leftovers twice.
    m_script.clear();
    // Any failure since the prompter was made counts, not only the leftovers just reported.
    return m_failures.isEmpty();
}

void ScriptedPrompter::setFailureHandler(std::function<void(const QString &)> handler)
{
    m_failureHandler = std::move(handler);
}

void ScriptedPrompter::fail(const QString &what)
{
    // Failures are kept whether or not a handler is set, so failures() lists them in every case.
    m_failures.append(what);
    if (m_failureHandler)
        m_failureHandler(what);
    else
        qWarning().noquote() << "ScriptedPrompter:" << what;
}

} // namespace qx
