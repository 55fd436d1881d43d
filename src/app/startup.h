#pragma once
// The start-up sequence up to the main window: fixed formats, settings migration, connection, the
// main window, and a splash kept for at least three seconds in all.
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>

struct TStartupSteps {
    // Each step may throw; the caller reports the error and ends the program.
    std::function<void()> MigrateSettings;
    std::function<bool()> ConnectToServer;
    std::function<QWidget *()> CreateMainWindow;
};

// The program's own steps.
TStartupSteps DefaultStartupSteps();

inline constexpr qint64 MinimumSplashMs = 3000;

// Loads Qt's Ukrainian translations of its standard dialogs once; false (and a warning in the log)
// when they are not installed.
bool InstallQtTranslations();

// Runs the steps with the splash; returns the main window (not yet shown), or null when the
// connection was not made and the program should end. started: when the program began.
std::unique_ptr<QWidget> StartUp(const TStartupSteps &steps, const QElapsedTimer &started);
