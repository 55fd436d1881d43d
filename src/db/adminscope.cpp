/*
 * Opens and closes the database of one admin command from its value and access mode. Exists checks
 * for the file before anything opens. Open uses the shared connection when no name was given and a
 * named one otherwise. Close, also run by the destructor, closes only what Open marked as opened.
 */
#include "adminscope.h"
#include "admindatabase.h"
#include "connector.h"
#include <QFileInfo>

TAdminScope::TAdminScope(const QString &value, TAccess access, const QString &connectionName)
    : FValue(value), FAccess(access), FName(connectionName)
{
}

TAdminScope::~TAdminScope() { Close(); }

bool TAdminScope::Exists(QTextStream &err) const
{
    if (FAccess == TAccess::Create || TAdminDatabase::IsUri(FValue) || QFileInfo(FValue).isFile())
        return true;
    err << "Файл бази даних не знайдено: " << FValue << "\n";
    return false;
}

QSqlDatabase TAdminScope::Open()
{
    const bool mayCreate = FAccess == TAccess::Create;
    const bool readOnly = FAccess == TAccess::Read;
    FOpened = true;
    if (FName.isEmpty()) {
        TAdminDatabase::OpenShared(FValue, mayCreate, readOnly);
        return Connector().Database();
    }
    if (!FAllowNewerSchema)
        return TAdminDatabase::Open(FValue, FName, mayCreate, readOnly);
    // With a newer schema allowed, the connection info is built here so its flag can be set. An
    // embedded file's path is made absolute.
    TConnectionInfo info = TAdminDatabase::Parse(FValue);
    if (info.FKind == TSqlEngine::seSQLite)
        info.FServer = QFileInfo(FValue).absoluteFilePath();
    info.FReadOnly = readOnly;
    info.FAllowNewerSchema = true;
    return TConnector::OpenNamed(info, FName, mayCreate);
}

void TAdminScope::Close()
{
    if (!FOpened)
        return;
    FOpened = false;
    if (FName.isEmpty())
        Connector().Close();
    else
        TConnector::CloseNamed(FName);
}
