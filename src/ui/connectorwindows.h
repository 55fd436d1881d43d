#pragma once
// The windows behind the connector: the connection dialog, the busy window and the error message
// box. The client installs them once at start-up; tests replace the modal loop and the report.
#include "db/connectorui.h"
#include <functional>

class QWidget;

class TfrmConnection;

class TConnectorWindows : public IConnectorUi {
public:
    bool ConnectToServer() override;
    void ShowBusy(const QString &text) override;
    void HideBusy() override;
    void ReportError(const std::exception &error) override;

    // Test seams: shows the dialog instead of exec() (returns when the dialog has a result), and
    // receives the errors instead of the message box.
    std::function<void(TfrmConnection &)> DialogRunner;
    std::function<void(const std::exception &)> OnReportError;

    // Shows the dialog modally (or through DialogRunner) until it has a result other than "retry".
    void Run(TfrmConnection &dlg);
};

// Installs the windows as the connector's person side (idempotent) and returns them.
TConnectorWindows &InstallConnectorWindows();

// "Налантування підключення": the dialog in ctChange mode, once, modally; true when saved.
bool ChangeConnectionSettings(QWidget *parent);
