#pragma once

#include "ErrorReport.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace qx::app {

using qx::kServerBusyCaption;
using qx::kSessionExpiredCaption;
using qx::kSessionExpiredText;

using qx::kConnectionErrorCaption;
using qx::kConnectionErrorText1;
using qx::kConnectionErrorText2;

// The application's handler of errors no window catches: the common ShowError (a lost server
// gets the two connection messages, anything else its text). The program goes on.
void ShowApplicationError(const std::exception &error);
void ShowUnknownApplicationError();

// Whether errors reaching the event loop go to the handler above (the main window installs it
// when it is created). Before that they are only logged.
void InstallApplicationErrorHandler();
bool IsApplicationErrorHandlerInstalled();

// Runs an action of the shell and hands any error to the application's handler. Returns false
// when the action failed.
bool Guarded(const std::function<void()> &action);
// The handler itself, as the work windows' context reports through it.
void HandleApplicationError(const std::exception *error);

// Catches what escapes a handler anyway while Qt delivers an event.
class QxApplication : public QApplication
{
    Q_OBJECT
public:
    QxApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace qx::app
