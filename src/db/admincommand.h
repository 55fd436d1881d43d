#pragma once
// kelvaro-admin: one function per sub-command. Each takes the arguments after its name and
// returns the process exit code; output goes to stdout, errors to stderr.
#include <QStringList>
#include <QTextStream>

struct TAdminContext {
    QStringList Args;
    QTextStream &Out;
    QTextStream &Err;
};

using TAdminCommandFn = int (*)(TAdminContext &ctx);

struct TAdminCommand {
    QString Name;
    QString Usage;
    TAdminCommandFn Run = nullptr;
    // A command that lays out text or renders pages needs a GUI application; the tool then runs it
    // on the offscreen platform, so it still needs no display.
    bool NeedsGui = false;
    // Options its usage documents as repeatable ("--param" of sql and report); any other option
    // given twice is refused before the command runs.
    QStringList Repeatable = {};
};

// Sub-commands register themselves from their own module:
//   static const bool registered = TAdminCommands::Register({"init", "init --db FILE", AdminInit});
class TAdminCommands {
public:
    static bool Register(const TAdminCommand &command);
    static QList<TAdminCommand> All();
    // Runs the command on its arguments: an option given twice that the command does not take
    // repeatedly is refused with exit code 2 (which of the values was meant cannot be told).
    static int Run(const TAdminCommand &command, TAdminContext &ctx);
};

// Small argument helpers shared by the commands.
class TAdminArgs {
public:
    explicit TAdminArgs(const QStringList &args);
    // Value of "--name VALUE" (or "--name=VALUE"); fallback when absent.
    QString Value(const QString &name, const QString &fallback = {}) const;
    QStringList Values(const QString &name) const;
    bool Flag(const QString &name) const;
    // Arguments that are neither options nor their values.
    QStringList Positional() const { return FPositional; }
    // Options not in the given list (for "unknown option" errors).
    QStringList Unknown(const QStringList &known) const;
    // Options given more than once, each named once, except the allowed ones.
    QStringList Repeated(const QStringList &allowed = {}) const;

private:
    QList<QPair<QString, QString>> FOptions;
    QStringList FPositional;
};
