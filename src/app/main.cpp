#include "startup.h"
#include "splash.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "ui/connectorwindows.h"
#include "ui/frmbase.h"
#include <QApplication>
#include <QElapsedTimer>

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Кельваро"));
    InstallConnectorWindows();
    InstallWindowPlacement();
    try {
        std::unique_ptr<QWidget> frmMain = StartUp(DefaultStartupSteps(), started);
        if (!frmMain)
            return 0;
        frmMain->showMaximized();
        return app.exec();
    } catch (const EKelvaroError &e) {
        CloseSplash();
        ShowError(QStringLiteral("Помилка: ") + e.Message());
    } catch (const std::exception &e) {
        CloseSplash();
        ShowError(QStringLiteral("Помилка: ") + QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
