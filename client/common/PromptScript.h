#pragma once

// For Qt Test programs only (it includes QTest; the library itself never does): a scripted
// prompter that is installed for the lifetime of the object and fails the running test on a
// prompt the script did not expect, on a wrong answer in the script, and on expectations left
// unused when it goes out of scope.
//
//     qx::PromptScript prompts;
//     prompts.expectMessage(" 저장작업이 완료되었습니다. ");
//     window.btnExe->click();

#include "Prompter.h"

#include <QTest>

namespace qx {

namespace detail {

// Set up in every Qt Test program that includes this header, before its first test runs: a
// prompt that comes where no script answers it and no one can (offscreen) fails the running
// test at once, instead of waiting for Qt Test's time limit on a box nobody sees.
inline const bool unansweredPromptsFailTheTest = [] {
    Prompter::setUnansweredHandler([](const QString &what) {
        QTest::qFail(qPrintable(QStringLiteral("prompt: ") + what), __FILE__, __LINE__);
    });
    return true;
}();

} // namespace detail

class PromptScript : public ScriptedPrompter
{
public:
    PromptScript() : m_previous(Prompter::setInstance(this))
    {
        setFailureHandler([](const QString &what) {
            QTest::qFail(qPrintable(QStringLiteral("prompt: ") + what), __FILE__, __LINE__);
        });
    }
    ~PromptScript() override
    {
        verify();
        Prompter::setInstance(m_previous);
    }
    PromptScript(const PromptScript &) = delete;
    PromptScript &operator=(const PromptScript &) = delete;

private:
    Prompter *m_previous;
};

} // namespace qx
