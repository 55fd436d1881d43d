/*
 * Puts the connection dialog, busy window and error box behind the connector. ConnectToServer
 * shows the dialog in ctConnect mode, lets it connect by itself first when automatic connection is
 * on, and shows it again while its result is mrRetry. ChangeConnectionSettings shows it once in
 * ctChange mode.
 */
#include "connectorwindows.h"
#include "ui/connectiondialog.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ui/infowindow.h"
#include "ui/messagedialog.h"

bool TConnectorWindows::ConnectToServer()
{
    TfrmConnection dlg;
    dlg.Init(ctConnect);
    if (dlg.isAutoconnect())
        dlg.aConnectExecute(true);
    while (dlg.result() == mrRetry)
        Run(dlg);
    return dlg.result() == mrOk;
}

void TConnectorWindows::Run(TfrmConnection &dlg)
{
    if (DialogRunner)
        DialogRunner(dlg);
    else
        dlg.exec();
}

bool ChangeConnectionSettings(QWidget *parent)
{
    TfrmConnection dlg(parent);
    dlg.Init(ctChange);
    InstallConnectorWindows().Run(dlg);
    return dlg.result() == mrOk;
}

void TConnectorWindows::ShowBusy(const QString &text) { ShowInfo(text); }

void TConnectorWindows::HideBusy() { HideInfo(); }

void TConnectorWindows::ReportError(const std::exception &error)
{
    if (OnReportError) {
        OnReportError(error);
        return;
    }
    // An EKelvaroError shows its own message; any other exception shows its what() text.
    const auto *k = dynamic_cast<const EKelvaroError *>(&error);
    ShowError(k ? k->Message() : QString::fromUtf8(error.what()));
}

TConnectorWindows &InstallConnectorWindows()
{
    static TConnectorWindows windows;
    Connector().SetUi(&windows);
    return windows;
}
