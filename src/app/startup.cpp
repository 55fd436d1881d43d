#include "startup.h"
#include "dmglobal.h"
#include "mainwindow.h"
#include "splash.h"
#include "db/connector.h"
#include "ui/messagedialog.h"
#include "db/settings.h"
#include "ui/formats.h"
#include <QApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QThread>
#include <QTranslator>

namespace {
Q_LOGGING_CATEGORY(lcStartup, "kelvaro.startup")
}

bool InstallQtTranslations()
{
    // Qt's own catalogue ("qt" loads its parts: qtbase and the others) speaks for the standard
    // dialogs: file, print, print preview, the buttons of message boxes.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(KelvaroFormats::Locale(), QStringLiteral("qt"), QStringLiteral("_"), dir)) {
        qCWarning(lcStartup).noquote() << "Qt's Ukrainian translations were not found in" << dir
                                       << "(package qt6-translations-l10n): standard dialogs stay in English";
        return false;
    }
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

TStartupSteps DefaultStartupSteps()
{
    TStartupSteps steps;
    steps.MigrateSettings = [] {
        QString error;
        // A failed migration keeps the legacy file; the program goes on with the settings it has.
        if (!MigrateSettings(&error))
            ShowWarning(QStringLiteral("Помилка: ") + error);
    };
    steps.ConnectToServer = [] { return Connector().ConnectToServer(); };
    steps.CreateMainWindow = []() -> QWidget * {
        dmGlobal();
        return new TfrmMain();
    };
    return steps;
}

std::unique_ptr<QWidget> StartUp(const TStartupSteps &steps, const QElapsedTimer &started)
{
    struct TSplashGuard {
        ~TSplashGuard() { CloseSplash(); }
    } guard;
    // Formats of the program, whatever the workstation's locale says.
    KelvaroFormats::Apply();
    InstallQtTranslations();

    // The connection steps report their progress on the splash while it is up (not later, when the
    // connection is changed from the main window).
    Connector().OnSplashText = [](const QString &text) {
        if (Splash())
            ShowSplashInfo(text);
    };
    ShowSplashInfo(QStringLiteral("Міграція налаштувань"));
    steps.MigrateSettings();

    ShowSplashInfo(QStringLiteral("Завантаження модулів системи"));
    ShowSplashInfo(QStringLiteral("Підключення до сервера"));
    if (!steps.ConnectToServer())
        return nullptr;

    std::unique_ptr<QWidget> main(steps.CreateMainWindow());

    // The splash stays for a few seconds even when everything was quick.
    const qint64 left = MinimumSplashMs - started.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
    return main;
}
