#pragma once
// Failures are exceptions: a window catches them where it runs the work and shows
// "Помилка: " + message; what is not caught reaches the exception manager.
#include <QString>
#include <exception>
#include <QByteArray>

class EKelvaroError : public std::exception {
public:
    explicit EKelvaroError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// An error reported by the database or the data-access layer (the reconnection test treats
// these as possible connection failures).
class EDatabaseError : public EKelvaroError {
public:
    EDatabaseError(QString message, QString nativeCode = {}, QString statement = {})
        : EKelvaroError(std::move(message)), FNativeCode(std::move(nativeCode)), FStatement(std::move(statement)) {}
    const QString &NativeCode() const noexcept { return FNativeCode; }
    const QString &Statement() const noexcept { return FStatement; }

private:
    QString FNativeCode;
    QString FStatement;
};

// Whether the server refused a result beyond the range of its number type ("value out of range",
// "arithmetic overflow"): SQLSTATE 22003 on PostgreSQL and through ODBC, error 8115 on SQL Server. The
// embedded engine gives an infinity instead, which the callers treat alike.
inline bool IsNumericOverflow(const EDatabaseError &e)
{
    return e.NativeCode() == QLatin1String("22003") || e.NativeCode() == QLatin1String("8115");
}
