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
