#pragma once

// Every modal question the program asks passes through one Prompter: message boxes (MsgBox),
// file dialogs and the lookup dialogs. The program runs with the widget prompter; tests install
// a ScriptedPrompter that answers from a script, so no test ever waits on a dialog.
//
// Where no one can answer (the offscreen and minimal platforms: tests and scripts), a prompt
// nothing scripted is not shown at all: a modal box there would wait forever. It is answered in
// the safest way at once and reported to the unanswered-prompt handler; in Qt Test programs
// (PromptScript.h) that fails the running test.

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace qx {

class Prompter
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    // Numbered like the button part of MsgBox's flags.
    enum class Buttons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
                         RetryCancel = 5 };
    // The pressed button, numbered as MsgBox returns it.
    enum Answer { NoAnswer = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6,
                  No = 7 };

    struct Message
    {
        Icon icon = Icon::None;
        QString caption;
        QString text;
        Buttons buttons = Buttons::Ok;
        int defaultButton = 0; // 0 the first button, 1 the second, 2 the third
        QWidget *parent = nullptr;
    };

    struct FileRequest
    {
        QString caption;
        QString directory;
        QString filter;
        QWidget *parent = nullptr;
    };

    virtual ~Prompter() = default;

    // Shows the message modally; returns the pressed button (an Answer).
    virtual int message(const Message &message) = 0;
    // The chosen file name, or the empty text when the user cancelled.
    virtual QString openFileName(const FileRequest &request) = 0;
    virtual QString saveFileName(const FileRequest &request) = 0;
    // Runs a modal dialog (a lookup, a small form) and returns its result code
    // (QDialog::Accepted / Rejected or what the dialog passed to done()).
    virtual int runDialog(QDialog &dialog) = 0;

    int information(const QString &caption, const QString &text, Buttons buttons = Buttons::Ok,
                    QWidget *parent = nullptr);
    int warning(const QString &caption, const QString &text, Buttons buttons = Buttons::Ok,
                QWidget *parent = nullptr);
    int error(const QString &caption, const QString &text, Buttons buttons = Buttons::Ok,
              QWidget *parent = nullptr);
    // Yes / No, or Yes / No / Cancel; returns Yes, No or Cancel.
    int question(const QString &caption, const QString &text, bool withCancel = false,
                 QWidget *parent = nullptr);

    // The buttons a message offers, in order.
    static QList<Answer> answersOf(Buttons buttons);

    // The prompter in use: the one last installed, else the widget prompter where a person can
    // answer, else the one that answers for nobody (see above).
    static Prompter &instance();
    // Whether a person can answer a modal prompt: false on the offscreen and minimal platforms.
    static bool personCanAnswer();
    // Told about each prompt that came where no one could answer it, with its kind, caption and
    // text. The default writes it to the log. Returns the handler it replaces.
    using UnansweredHandler = std::function<void(const QString &what)>;
    static UnansweredHandler setUnansweredHandler(UnansweredHandler handler);
    // Installs a prompter (not owned; nullptr goes back to the widget prompter) and returns the
    // one it replaces, so a test can put it back.
    static Prompter *setInstance(Prompter *prompter);
};

// The real one: QMessageBox and QFileDialog, modal over the given or the active window.
class WidgetPrompter final : public Prompter
{
public:
    int message(const Message &message) override;
    QString openFileName(const FileRequest &request) override;
    QString saveFileName(const FileRequest &request) override;
    int runDialog(QDialog &dialog) override;
};

// Where a save dialog starts for the proposed name or folder of a request: a bare file name (or
// nothing) in the work folder's REPORT, made when missing; a full path as it is.
QString SaveStartPath(const QString &proposed);

// Answers prompts from a script of expected prompts, in order, and records every prompt. A
// prompt that does not match the next expectation is answered in the safest way (Cancel, else
// No, else Ok; no file; the dialog rejected without being shown) and reported to the failure
// handler, so a test fails instead of blocking. Qt Test programs use PromptScript
// (PromptScript.h), which reports through QTest; GoogleTest programs set a handler that calls
// ADD_FAILURE().
class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Message, OpenFile, SaveFile, Dialog };

    struct Record
    {
        Kind kind = Kind::Message;
        QString caption;   // message caption, file dialog caption, dialog window title
        QString text;      // message text; for a dialog its object name
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        int defaultButton = 0;
        int answer = 0;    // the answer given to a message or the dialog's result
        QString fileName;  // the file name given to a file dialog
        bool expected = true;
    };

    using DialogAction = std::function<int(QDialog &)>;

    // An empty text or caption matches any. The answer must be one of the message's buttons.
    ScriptedPrompter &expectMessage(const QString &text, int answer = Ok,
                                    const QString &caption = {});
    ScriptedPrompter &expectOpenFile(const QString &fileName, const QString &caption = {});
    ScriptedPrompter &expectSaveFile(const QString &fileName, const QString &caption = {});
    // A dialog with that object name or class name (empty: any). The action fills it in as a
    // user would and returns the result code; without an action the dialog is accepted.
    ScriptedPrompter &expectDialog(const QString &name, DialogAction action = {});

    int message(const Message &message) override;
    QString openFileName(const FileRequest &request) override;
    QString saveFileName(const FileRequest &request) override;
    int runDialog(QDialog &dialog) override;

    const QList<Record> &records() const { return m_records; }
    QStringList messageTexts() const;
    qsizetype pending() const { return m_script.size(); }
    const QStringList &failures() const { return m_failures; }
    // Reports every expectation not yet used as a failure and clears the script; true when
    // nothing has failed.
    bool verify();

    // Called with a description of each failure as it happens (besides being kept in
    // failures()). Without one, failures are written as warnings.
    void setFailureHandler(std::function<void(const QString &)> handler);

private:
    struct Expectation
    {
        Kind kind = Kind::Message;
        QString text;
        QString caption;
        int answer = Ok;
        QString fileName;
        DialogAction action;
    };

    const Expectation *next(Kind kind, const QString &caption, const QString &text,
                            const QString &className = {});
    void fail(const QString &what);
    QString fileName(Kind kind, const FileRequest &request);

    QList<Expectation> m_script;
    QList<Record> m_records;
    QStringList m_failures;
    std::function<void(const QString &)> m_failureHandler;
};

// Installs a prompter for the lifetime of the object and puts the previous one back.
class ScopedPrompter
{
public:
    explicit ScopedPrompter(Prompter *prompter) : m_previous(Prompter::setInstance(prompter)) {}
    ~ScopedPrompter() { Prompter::setInstance(m_previous); }
    ScopedPrompter(const ScopedPrompter &) = delete;
    ScopedPrompter &operator=(const ScopedPrompter &) = delete;

private:
    Prompter *m_previous;
};

} // namespace qx
