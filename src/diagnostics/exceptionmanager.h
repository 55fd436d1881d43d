#pragma once
// One handler for every error that nothing else handled: a lost connection gets its reconnection
// first (and the notice that the operation must be repeated); anything else becomes a bug report the
// user sees in the error window and the exception manager keeps.
#include <QApplication>
#include <exception>
#include <functional>

class TfrmError;

void HandleException(const std::exception &error, QWidget *parent = nullptr);
void HandleUnknownException(QWidget *parent = nullptr);

// Test seam: runs the error window instead of showing it modally; returns when the user is done.
void SetErrorWindowRunner(std::function<void(TfrmError &)> runner);

// Uploads stored report folders over a connection of its own (never the window's), after turning
// crash files into folders. Runs after every successful connection.
void SyncStoredReports();

// Errors escaping an event handler reach HandleException instead of ending the program.
class TKelvaroApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
