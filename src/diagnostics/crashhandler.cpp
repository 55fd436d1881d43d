/*
 * Records fatal signals and unhandled exceptions so that each can become a bug report.
 * InstallCrashHandlers prepares one file path per watched signal and installs FatalSignal and
 * Terminate. FatalSignal only writes raw backtrace frames into its prepared path. Terminate runs
 * outside a signal context, so it writes a full report folder through TFileStorage.
 * CollectCrashDumps, run at a later start, reads the leftover crash files, turns each into a
 * report folder and deletes the file only once the folder is stored.
 */
#include "crashhandler.h"
#include "bugreport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#include <boost/stacktrace.hpp>
#include <sstream>

namespace {

// Index i of this array pairs with gPaths[i]; FatalSignal finds its path by searching for the
// signal here.
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
// Paths are made before any crash: the handler may not allocate or format.
char gPaths[kSignalCount][4096];
bool gInstalled = false;

void FatalSignal(int sig)
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] != sig)
            continue;
        // Only open, backtrace, write and close run here. A failed open still falls through to the
        // re-raise.
        const int fd = ::open(gPaths[i], O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            void *frames[64];
            // At most 64 frames are kept; deeper stacks are cut off.
            const int n = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, n, fd);
            ::close(fd);
        }
        break;
    }
    // The handler was installed to run once; the default action ends the process as the signal would.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

QString SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return QStringLiteral("SIGSEGV: звернення до недозволеної пам’яті");
    case SIGABRT: return QStringLiteral("SIGABRT: аварійне переривання");
    case SIGFPE: return QStringLiteral("SIGFPE: арифметична помилка");
    case SIGILL: return QStringLiteral("SIGILL: недозволена інструкція");
    case SIGBUS: return QStringLiteral("SIGBUS: помилка шини");
    default: return QStringLiteral("сигнал %1").arg(sig);
    }
}

// Set by InstallCrashHandlers; Terminate writes its report folder under this root.
QString gRoot;

void Terminate()
{
    // Not a signal context: a normal report folder can be written here.
    QString message = QStringLiteral("Необроблений виняток");
    // An exception that is not a std::exception leaves the message without detail.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            message += QStringLiteral(": ") + QString::fromUtf8(e.what());
        } catch (...) {
        }
    }
    std::ostringstream stack;
    stack << boost::stacktrace::stacktrace();
    TBugReport report = MakeBugReport(message, QString::fromStdString(stack.str()));
    report.SetField(QStringLiteral("Include ScreenShot"), QStringLiteral("False"));
    TFileStorage(gRoot).Store(report);
    std::abort();
}

} // namespace

void InstallCrashHandlers(const QString &root)
{
    QDir().mkpath(root);
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    gRoot = root;
    const QByteArray base = QFile::encodeName(QDir(root).absolutePath());
    // For example, with pid 4321 and SIGSEGV (11 on Linux) the path is <root>/crash-4321-11.txt.
    // snprintf cuts any path longer than the 4096-byte buffer.
    for (int i = 0; i < kSignalCount; ++i)
        std::snprintf(gPaths[i], sizeof gPaths[i], "%s/crash-%ld-%d.txt", base.constData(), long(::getpid()), kSignals[i]);
    // backtrace() loads its unwinder on first use; do that now, outside any handler.
    void *warm[1];
    ::backtrace(warm, 1);
    // A repeated call refreshes the root and the paths, but installs the handlers only once.
    if (!gInstalled) {
        for (int sig : kSignals) {
            struct sigaction sa {};
            sa.sa_handler = FatalSignal;
            sigemptyset(&sa.sa_mask);
            // SA_RESETHAND restores the default action as the handler starts, so a second fault of
            // the same kind ends the process.
            sa.sa_flags = SA_RESETHAND;
            sigaction(sig, &sa, nullptr);
        }
        std::set_terminate(Terminate);
        gInstalled = true;
    }
}

int CollectCrashDumps(const QString &root)
{
    // Group 1 is the process id and group 2 the signal number that picks the message. Names that
    // do not match exactly are skipped.
    static const QRegularExpression name(QStringLiteral("^crash-(\\d+)-(\\d+)\\.txt$"));
    const QDir dir(root);
    int collected = 0;
    for (const QString &file : dir.entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch())
            continue;
        QFile f(dir.filePath(file));
        // An unreadable file is left in place for a later attempt.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString frames = QString::fromLocal8Bit(f.readAll());
        f.close();
        TBugReport report = MakeBugReport(QStringLiteral("Програма аварійно завершилася (%1)").arg(SignalName(m.captured(2).toInt())),
                                          frames);
        report.SetField(QStringLiteral("Include ScreenShot"), QStringLiteral("False"));
        // The crash file is removed only after its folder is written, so a failed store is retried
        // at the next start.
        if (TFileStorage(root).Store(report)) {
            QFile::remove(dir.filePath(file));
            ++collected;
        }
    }
    return collected;
}
