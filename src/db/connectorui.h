#pragma once
// What the database layer needs from a person: the connection dialog, the busy window of long
// database work and the report of an error. The window layer implements it and installs it at
// start-up (TConnector::SetUi). A program without windows installs none: the connector then asks
// nothing, ConnectToServer throws and errors go to the error log instead of a message box.
#include <QString>
#include <exception>

class IConnectorUi {
public:
    virtual ~IConnectorUi() = default;
    // Runs the connection dialog until the person connects (true) or leaves (false). An error of an
    // automatic connection reaches the caller.
    virtual bool ConnectToServer() = 0;
    // The waiting indicator ("Перепідключення до сервера [1/5]"); HideBusy closes it.
    virtual void ShowBusy(const QString &text) = 0;
    virtual void HideBusy() = 0;
    // Tells the person about an error that nobody up the call chain will report.
    virtual void ReportError(const std::exception &error) = 0;
};
