#pragma once
// How the access windows run the windows they open modally. Tests replace the runner so that
// a window opened from another (registration or password reset from the login window) never blocks.
#include <functional>

class QDialog;

using TModalRunner = std::function<int(QDialog *)>;
void SetModalRunner(TModalRunner runner);
// Runs the dialog modally (through the test runner when one is set) and returns its result code.
int RunModal(QDialog *dialog);
