#include "dmglobal.h"
#include "mainwindow.h"
#include "splash.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/messagedialog.h"
#include "db/settings.h"
#include "ui/formats.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr qint64 MinimumSplashMs = 3000;

int Run(QApplication &app)
{
    QElapsedTimer started;
    started.start();
    // Formats of the program, whatever the workstation's locale says.
    KelvaroFormats::Apply();

    ShowSplashInfo(QStringLiteral("Міграція налаштувань"));
    QString migrationError;
    if (!MigrateSettings(&migrationError))
        ShowWarning(QStringLiteral("Помилка: ") + migrationError);

    ShowSplashInfo(QStringLiteral("Завантаження модулів системи"));
    ShowSplashInfo(QStringLiteral("Підключення до сервера"));
    if (!Connector().ConnectToServer()) {
        CloseSplash();
        return 0;
    }

    QApplication::setApplicationDisplayName(QStringLiteral("Кельваро"));
    dmGlobal();
    TfrmMain frmMain;

    // The splash stays for a few seconds even when everything was quick.
    const qint64 left = MinimumSplashMs - started.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
    CloseSplash();
    frmMain.showMaximized();
    return app.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Кельваро"));
    try {
        return Run(app);
    } catch (const EKelvaroError &e) {
        CloseSplash();
        ShowError(QStringLiteral("Помилка: ") + e.Message());
    } catch (const std::exception &e) {
        CloseSplash();
        ShowError(QStringLiteral("Помилка: ") + QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
