#pragma once
// Runs a kelvaro-admin sub-command in the test process, capturing what it prints.
#include <QString>
#include <QStringList>

int RunAdminCommand(const QString &command, const QStringList &args, QString *out = nullptr, QString *err = nullptr);
