// The prompt service: MsgBox's flags and answers, the scripted answerer that keeps tests from
// blocking, and the real message box answered by a simulated user.
#include "CommonProcs.h"
#include "PromptScript.h"
#include "Prompter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qx;
using Icon = Prompter::Icon;
using Buttons = Prompter::Buttons;

// QTest::addColumn and QFETCH need these enums registered as metatypes.
Q_DECLARE_METATYPE(Prompter::Icon)
Q_DECLARE_METATYPE(Prompter::Buttons)
Q_DECLARE_METATYPE(ScriptedPrompter::Kind)

namespace {

// A scripted prompter whose failures are collected, not reported: for tests of the script
// itself.
struct Collecting : ScriptedPrompter
{
    // Each failure text the script reports, in order, instead of it being reported to Qt Test.
    QStringList seen;
    Collecting()
    {
        setFailureHandler([this](const QString &what) { seen += what; });
    }
};

// Should a dialog come up where none may, it is noted and closed, so that the test fails
// instead of waiting for someone to answer it.
class StrayWindows
{
public:
    // Every 50 ms it prefers the active modal widget; failing that, it takes the first visible
    // top-level QDialog.
    StrayWindows()
    {
        m_watch.setInterval(50);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget *window = QApplication::activeModalWidget();
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!window && w->isVisible() && qobject_cast<QDialog *>(w))
                    window = w;
            }
            if (window) {
                // The class name is recorded so a test can assert that the list stays empty.
                m_shown << QString::fromLatin1(window->metaObject()->className());
                window->close();
            }
        });
        m_watch.start();
    }
    QStringList shown() const { return m_shown; }

private:
    QTimer m_watch;
    QStringList m_shown;
};

} // namespace

class TestPrompter : public QObject
{
    Q_OBJECT

private slots:
    void msgBoxFlags_data();
    void msgBoxFlags();
    void unexpectedPromptsDoNotBlock_data();
    void unexpectedPromptsDoNotBlock();
    void promptWithoutScriptWhereNoOneCanAnswer_data();
    void promptWithoutScriptWhereNoOneCanAnswer();
    void promptWithoutScriptFailsTheRunningTest();
    void scriptMismatches_data();
    void scriptMismatches();
    void dialogsRunTheirScriptedAction();
    void promptScriptAnswersInOrder();
    void instanceIsReplacedAndRestored();
    void widgetPrompterReturnsThePressedButton_data();
    void widgetPrompterReturnsThePressedButton();
    void saveDialogStartsInTheReportFolder_data();
    void saveDialogStartsInTheReportFolder();
};

void TestPrompter::msgBoxFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("answer");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("defaultButton");

    // A flags value of 0 means an OK box with no icon; its default button index is 0.
    QTest::addRow("0: OK") << 0 << idOk << Icon::None << Buttons::Ok << 0;
    QTest::addRow("4: Yes/No, yes") << 4 << idYes << Icon::None << Buttons::YesNo << 0;
    QTest::addRow("4: Yes/No, no") << 4 << idNo << Icon::None << Buttons::YesNo << 0;
    // mbDefButton2 makes the second button, index 1, the default.
    QTest::addRow("question, No by default")
        << (mbYesNo | mbIconQuestion | mbDefButton2) << idNo << Icon::Question << Buttons::YesNo
        << 1;
    QTest::addRow("warning OK/Cancel") << (mbOkCancel | mbIconWarning) << idCancel
                                       << Icon::Warning << Buttons::OkCancel << 0;
    QTest::addRow("Yes/No/Cancel") << mbYesNoCancel << idCancel << Icon::None
                                   << Buttons::YesNoCancel << 0;
    QTest::addRow("error") << mbIconError << idOk << Icon::Error << Buttons::Ok << 0;
    QTest::addRow("information") << mbIconInformation << idOk << Icon::Information
                                 << Buttons::Ok << 0;
    QTest::addRow("retry") << (mbRetryCancel | mbIconError) << idRetry << Icon::Error
                           << Buttons::RetryCancel << 0;
    // 0xF is no known button set, so the box falls back to a single OK button.
    QTest::addRow("unknown button set shows OK") << 0xF << idOk << Icon::None << Buttons::Ok << 0;
}

void TestPrompter::msgBoxFlags()
{
    QFETCH(int, flags);
    QFETCH(int, answer);
    QFETCH(Icon, icon);
    QFETCH(Buttons, buttons);
    QFETCH(int, defaultButton);

    Collecting script;
    // ScopedPrompter installs the script for this scope only, so MsgBox goes to it instead of a
    // real box.
    ScopedPrompter installed(&script);
    script.expectMessage(u"저장하시겠습니까?"_qs, answer, u"확인"_qs);
    QCOMPARE(MsgBox(u"저장하시겠습니까?"_qs, u"확인"_qs, flags), answer);
    QVERIFY2(script.seen.isEmpty(), qPrintable(script.seen.join('\n')));
    // The script keeps one record per prompt, holding what MsgBox derived from the flags.
    QCOMPARE(script.records().size(), 1);
    const auto &r = script.records().first();
    QCOMPARE(r.icon, icon);
    QCOMPARE(r.buttons, buttons);
    QCOMPARE(r.caption, u"확인"_qs);
    QCOMPARE(r.defaultButton, defaultButton);
    // Zero pending means the single expectation was consumed.
    QCOMPARE(script.pending(), 0);
}

void TestPrompter::unexpectedPromptsDoNotBlock_data()
{
    QTest::addColumn<ScriptedPrompter::Kind>("kind");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("answer");

    // With nothing scripted, each kind gets the least committal answer: No, Cancel, Abort, an
    // empty file name, or a rejected dialog.
    QTest::addRow("OK box") << ScriptedPrompter::Kind::Message << mbOk << idOk;
    QTest::addRow("Yes/No: no") << ScriptedPrompter::Kind::Message << mbYesNo << idNo;
    QTest::addRow("Yes/No/Cancel: cancel")
        << ScriptedPrompter::Kind::Message << mbYesNoCancel << idCancel;
    QTest::addRow("OK/Cancel: cancel") << ScriptedPrompter::Kind::Message << mbOkCancel
                                       << idCancel;
    QTest::addRow("Abort/Retry/Ignore: abort")
        << ScriptedPrompter::Kind::Message << mbAbortRetryIgnore << idAbort;
    QTest::addRow("open file: none") << ScriptedPrompter::Kind::OpenFile << 0 << 0;
    QTest::addRow("save file: none") << ScriptedPrompter::Kind::SaveFile << 0 << 0;
    QTest::addRow("dialog: rejected unseen")
        << ScriptedPrompter::Kind::Dialog << 0 << int(QDialog::Rejected);
}

void TestPrompter::unexpectedPromptsDoNotBlock()
{
    QFETCH(ScriptedPrompter::Kind, kind);
    QFETCH(int, flags);
    QFETCH(int, answer);

    Collecting script;
    ScopedPrompter installed(&script);
    switch (kind) {
    case ScriptedPrompter::Kind::Message:
        QCOMPARE(MsgBox(u"삭제하시겠습니까?"_qs, u"삭제"_qs, flags), answer);
        QCOMPARE(script.records().first().text, u"삭제하시겠습니까?"_qs);
        break;
    case ScriptedPrompter::Kind::OpenFile:
        QCOMPARE(Prompter::instance().openFileName({u"열기"_qs, {}, {}, nullptr}), QString());
        break;
    case ScriptedPrompter::Kind::SaveFile:
        QCOMPARE(Prompter::instance().saveFileName({u"저장"_qs, {}, {}, nullptr}), QString());
        break;
    case ScriptedPrompter::Kind::Dialog: {
        QDialog dialog;
        dialog.setObjectName(u"frmFindCode"_qs);
        bool shown = false;
        // This timer only fires inside an event loop. If runDialog showed the dialog with exec, it
        // would set shown and end the dialog; since runDialog answers without showing it, shown
        // stays false.
        QTimer::singleShot(0, &dialog, [&] { shown = dialog.isVisible(); dialog.reject(); });
        QCOMPARE(Prompter::instance().runDialog(dialog), answer);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!shown);
        break;
    }
    }
    // Exactly one failure, worded as unexpected, and failures() holds the same list the handler
    // collected.
    QCOMPARE(script.seen.size(), 1);
    QVERIFY(script.seen.first().startsWith(u"unexpected"_qs));
    QCOMPARE(script.failures(), script.seen);
    QCOMPARE(script.records().size(), 1);
    // The record is kept but marked as not expected.
    QVERIFY(!script.records().first().expected);
    QCOMPARE(script.records().first().kind, kind);
}

void TestPrompter::promptWithoutScriptWhereNoOneCanAnswer_data()
{
    QTest::addColumn<ScriptedPrompter::Kind>("kind");
    QTest::addColumn<int>("answer");
    // A caption for boxes and file dialogs, or the object name for a dialog.
    QTest::addColumn<QString>("named"); // what the report names

    QTest::addRow("Yes/No: no") << ScriptedPrompter::Kind::Message << int(idNo) << u"삭제"_qs;
    QTest::addRow("open file: none") << ScriptedPrompter::Kind::OpenFile << 0 << u"열기"_qs;
    QTest::addRow("save file: none") << ScriptedPrompter::Kind::SaveFile << 0 << u"저장"_qs;
    QTest::addRow("dialog: rejected unseen")
        << ScriptedPrompter::Kind::Dialog << int(QDialog::Rejected) << u"frmHlpOne"_qs;
}

// No script installed, offscreen: nothing is shown (a modal box there waits for nobody until Qt
// Test's time limit), the safest answer comes at once and the prompt is reported.
void TestPrompter::promptWithoutScriptWhereNoOneCanAnswer()
{
    QFETCH(ScriptedPrompter::Kind, kind);
    QFETCH(int, answer);
    QFETCH(QString, named);
    // Precondition: this run is offscreen, with no person to answer.
    QVERIFY(!Prompter::personCanAnswer());
    // Passing nullptr restores the default prompter, as instanceIsReplacedAndRestored checks.
    Prompter::setInstance(nullptr);

    QStringList reported;
    // The handler returns the previous one; the scope guard puts it back even when a check below
    // fails.
    const auto previous =
        Prompter::setUnansweredHandler([&](const QString &what) { reported << what; });
    auto restore = qScopeGuard([&] { Prompter::setUnansweredHandler(previous); });
    StrayWindows stray;

    switch (kind) {
    case ScriptedPrompter::Kind::Message:
        QCOMPARE(MsgBox(u"삭제하시겠습니까?"_qs, u"삭제"_qs, mbYesNo), answer);
        break;
    case ScriptedPrompter::Kind::OpenFile:
        QCOMPARE(Prompter::instance().openFileName({u"열기"_qs, {}, {}, nullptr}), QString());
        break;
    case ScriptedPrompter::Kind::SaveFile:
        QCOMPARE(Prompter::instance().saveFileName({u"저장"_qs, {}, {}, nullptr}), QString());
        break;
    case ScriptedPrompter::Kind::Dialog: {
        QDialog dialog;
        dialog.setObjectName(u"frmHlpOne"_qs);
        QCOMPARE(Prompter::instance().runDialog(dialog), answer);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        break;
    }
    }
    // Nothing may appear on screen, and the single report must name the prompt.
    QCOMPARE(stray.shown(), QStringList());
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().contains(named), qPrintable(reported.first()));
}

// In a Qt Test program the report is a failure of the running test.
void TestPrompter::promptWithoutScriptFailsTheRunningTest()
{
    Prompter::setInstance(nullptr);
    StrayWindows stray;
    // With Continue, the failure raised inside MsgBox counts as expected and the checks after it
    // still run; the answer itself is still No.
    QEXPECT_FAIL("", "a prompt no script answers fails the test", Continue);
    QCOMPARE(MsgBox(u"저장하시겠습니까?"_qs, u"저장"_qs, mbYesNo), idNo);
    QCOMPARE(stray.shown(), QStringList());
}

void TestPrompter::scriptMismatches_data()
{
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedCaption");
    QTest::addColumn<int>("scriptedAnswer");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("failures");

    // The leading and trailing blanks are part of the text the box shows.
    const QString text = u" 저장작업이 완료되었습니다. "_qs;
    QTest::addRow("exact text, any caption") << text << QString() << idOk << mbOk << idOk << 0;
    QTest::addRow("any text") << QString() << QString() << idOk << mbOk << idOk << 0;
    QTest::addRow("caption matches") << text << u"확인"_qs << idOk << mbOk << idOk << 0;
    // A mismatch fails twice: the prompt nobody expected, and the expectation never met.
    QTest::addRow("blanks count") << text.trimmed() << QString() << idOk << mbOk << idOk << 2;
    QTest::addRow("other caption") << text << u"EXCEL 저장"_qs << idOk << mbOk << idOk << 2;
    // Scripting Yes for an OK box is one failure; the expectation is still consumed and the box
    // answers OK.
    QTest::addRow("answer the box does not offer")
        << text << QString() << idYes << mbOk << idOk << 1;
}

void TestPrompter::scriptMismatches()
{
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedCaption);
    QFETCH(int, scriptedAnswer);
    QFETCH(int, flags);
    QFETCH(int, answer);
    QFETCH(int, failures);

    Collecting script;
    ScopedPrompter installed(&script);
    script.expectMessage(expectedText, scriptedAnswer, expectedCaption);
    QCOMPARE(MsgBox(u" 저장작업이 완료되었습니다. "_qs, u"확인"_qs, flags), answer);
    // verify reports each expectation still pending as a further failure.
    script.verify();
    QCOMPARE(script.failures().size(), failures);
}

void TestPrompter::dialogsRunTheirScriptedAction()
{
    Collecting script;
    ScopedPrompter installed(&script);
    // The action runs in place of showing the dialog, and its return value becomes runDialog's
    // result.
    script.expectDialog(u"frmFindCode"_qs, [](QDialog &d) {
        d.findChild<QLineEdit *>()->setText(u"S001"_qs);
        // A prompt raised from inside the dialog comes after it, in order.
        MsgBox(u"선택하였습니다."_qs, u"확인"_qs);
        return int(QDialog::Accepted);
    });
    script.expectMessage(u"선택하였습니다."_qs);
    script.expectDialog(u"QDialog"_qs); // by class name, accepted without an action
    script.expectSaveFile(u"/tmp/out.xlsx"_qs, u"저장"_qs);
    // Left pending on purpose, so verify must fail on it.
    script.expectMessage(u"never asked"_qs);

    QDialog lookup;
    lookup.setObjectName(u"frmFindCode"_qs);
    lookup.setWindowTitle(u"현장 찾기"_qs);
    auto *edit = new QLineEdit(&lookup);
    QCOMPARE(Prompter::instance().runDialog(lookup), int(QDialog::Accepted));
    QCOMPARE(edit->text(), u"S001"_qs);
    QCOMPARE(lookup.result(), int(QDialog::Accepted));

    QDialog plain;
    QCOMPARE(Prompter::instance().runDialog(plain), int(QDialog::Accepted));
    QCOMPARE(Prompter::instance().saveFileName({u"저장"_qs, u"/tmp"_qs, {}, nullptr}),
             u"/tmp/out.xlsx"_qs);

    QVERIFY(script.seen.isEmpty());
    // Four records in call order: the lookup dialog, the nested message, the plain dialog and the
    // save prompt.
    QCOMPARE(script.records().size(), 4);
    // A dialog's record takes its window title as caption.
    QCOMPARE(script.records().at(0).caption, u"현장 찾기"_qs);
    QCOMPARE(script.records().at(1).text, u"선택하였습니다."_qs);
    QCOMPARE(script.messageTexts(), QStringList{u"선택하였습니다."_qs});
    QCOMPARE(script.pending(), 1);
    QVERIFY(!script.verify());
    QCOMPARE(script.seen.size(), 1);
    QVERIFY(script.seen.first().contains(u"never asked"_qs));
}

void TestPrompter::promptScriptAnswersInOrder()
{
    PromptScript prompts;
    prompts.expectMessage(u"저장하시겠습니까?"_qs, idNo, u"확인"_qs)
        .expectMessage(u"저장하시겠습니까?"_qs, idYes, u"확인"_qs);
    // Constructing a PromptScript installs it as the current prompter.
    QCOMPARE(&Prompter::instance(), static_cast<Prompter *>(&prompts));
    // Identical prompts take their answers in the order they were scripted.
    QCOMPARE(MsgBox(u"저장하시겠습니까?"_qs, u"확인"_qs, mbYesNo), idNo);
    QCOMPARE(MsgBox(u"저장하시겠습니까?"_qs, u"확인"_qs, mbYesNo), idYes);
}

void TestPrompter::instanceIsReplacedAndRestored()
{
    Prompter &original = Prompter::instance();
    // Message boxes where a person can answer them; nothing shown where no one can.
    QCOMPARE(dynamic_cast<WidgetPrompter *>(&original) != nullptr, Prompter::personCanAnswer());
    {
        ScriptedPrompter outer;
        ScopedPrompter a(&outer);
        QCOMPARE(&Prompter::instance(), static_cast<Prompter *>(&outer));
        {
            ScriptedPrompter inner;
            ScopedPrompter b(&inner);
            QCOMPARE(&Prompter::instance(), static_cast<Prompter *>(&inner));
        }
        // Leaving the inner scope restores the outer script, not the default, so installs nest
        // like a stack.
        QCOMPARE(&Prompter::instance(), static_cast<Prompter *>(&outer));
    }
    QCOMPARE(&Prompter::instance(), &original);
    Prompter::setInstance(nullptr);
    QCOMPARE(&Prompter::instance(), &original);
}

void TestPrompter::widgetPrompterReturnsThePressedButton_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or 0 for Esc
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("defaultButton");

    QTest::addRow("OK") << mbOk << int(QMessageBox::Ok) << idOk << int(QMessageBox::Ok);
    QTest::addRow("Yes") << mbYesNo << int(QMessageBox::Yes) << idYes << int(QMessageBox::Yes);
    QTest::addRow("No, the second button by default")
        << (mbYesNo | mbDefButton2 | mbIconQuestion) << int(QMessageBox::No) << idNo
        << int(QMessageBox::No);
    QTest::addRow("Cancel") << mbYesNoCancel << int(QMessageBox::Cancel) << idCancel
                            << int(QMessageBox::Yes);
    // Esc on a box with Cancel answers Cancel.
    QTest::addRow("Esc on Yes/No/Cancel") << mbYesNoCancel << 0 << idCancel
                                          << int(QMessageBox::Yes);
    // Without a default-button flag, the first button of the set is the default: Yes, or Abort
    // here.
    QTest::addRow("Retry") << mbAbortRetryIgnore << int(QMessageBox::Retry) << idRetry
                           << int(QMessageBox::Abort);
}

void TestPrompter::widgetPrompterReturnsThePressedButton()
{
    QFETCH(int, flags);
    QFETCH(int, press);
    QFETCH(int, answer);
    QFETCH(int, defaultButton);

    QString shownText;
    QString shownCaption;
    int shownDefault = -1;
    int attempts = 0;
    // The simulated user: answers the box once it is up. After many tries it closes whatever
    // modal window is open, so a broken prompter fails the test instead of hanging it.
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ++attempts;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            shownText = box->text();
            shownCaption = box->windowTitle();
            // 0 when the box has no default button.
            shownDefault = box->defaultButton() ? int(box->standardButton(box->defaultButton()))
                                                : 0;
            if (press)
                box->button(QMessageBox::StandardButton(press))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        } else if (modal && attempts > 500) {
            modal->close();
        }
    });
    user.start();

    // The real box, with the simulated user above to answer it.
    WidgetPrompter widgets;
    ScopedPrompter real(&widgets);
    // The \r in the text must reach the box as a line break, \n.
    QCOMPARE(MsgBox(u"첫 줄\r둘째 줄"_qs, u"확인"_qs, flags), answer);
    user.stop();
    QCOMPARE(shownText, u"첫 줄\n둘째 줄"_qs);
    QCOMPARE(shownCaption, u"확인"_qs);
    QCOMPARE(shownDefault, defaultButton);
}

void TestPrompter::saveDialogStartsInTheReportFolder_data()
{
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("folder"); // below the work root; empty: the proposed one
    QTest::addColumn<QString>("file");
    QTest::addRow("a report's name, as the preview proposes it")
        << u"전도금 출납부.pdf"_qs << u"REPORT"_qs << u"전도금 출납부.pdf"_qs;
    QTest::addRow("nothing proposed") << QString() << u"REPORT"_qs << QString();
    QTest::addRow("a full path stays")
        << u"elsewhere/file.pdf"_qs << u"elsewhere"_qs << u"file.pdf"_qs;
}

// The real save dialog, looked at by a simulated user and cancelled.
void TestPrompter::saveDialogStartsInTheReportFolder()
{
    QFETCH(QString, proposed);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Points the work root at the temporary folder; the guard clears the variable again.
    qputenv("QORVANEX_HOME", home.path().toUtf8());
    auto unset = qScopeGuard([] { qunsetenv("QORVANEX_HOME"); });
    QString request = proposed;
    // Only the full-path case creates its folder and passes an absolute path.
    if (folder == u"elsewhere"_qs) {
        QVERIFY(QDir().mkpath(home.filePath(folder)));
        request = home.filePath(proposed);
    }

    QString shownFolder, shownFile;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            shownFolder = dialog->directory().absolutePath();
            const QStringList selected = dialog->selectedFiles();
            shownFile = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
            // Rejecting the dialog makes saveFileName return an empty string.
            dialog->reject();
        }
    });
    user.start();
    WidgetPrompter widgets;
    ScopedPrompter real(&widgets);
    QCOMPARE(
        Prompter::instance().saveFileName({u"PDF로 저장"_qs, request, u"PDF (*.pdf)"_qs, nullptr}),
        QString());
    user.stop();
    // Relative or empty proposals start in REPORT under the work root, and a full path starts in
    // its own folder.
    QCOMPARE(shownFolder, QDir(home.path()).absoluteFilePath(folder));
    // With nothing proposed, the preselected file name is not checked.
    if (!file.isEmpty())
        QCOMPARE(shownFile, file);
}

QTEST_MAIN(TestPrompter)
#include "test_prompter.moc"
