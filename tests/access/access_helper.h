#pragma once
// Rows for the access tests, written straight into the test database.
#include "ui/messagedialog.h"
#include <QDate>
#include <QStringList>
#include <QVariant>

int AddPerson(const QString &surname, const QString &name, const QString &patronymic,
              const QDate &birth = QDate(1975, 5, 13));
// stored: the Password column as it is (a hash, or clear text for an old row).
int AddLogin(const QString &login, const QString &stored, int personID, int actuality,
             const QVariant &restorat = QVariant());
int AddPost(int personID, int postSubType, int actuality, const QVariant &dostup = QVariant(),
            const QVariant &position = QVariant());
int AddSuperUser(const QString &login, const QString &stored, int actuality, int permission);
QVariant Scalar(const QString &sql, const QVariantHash &params = {});
void Exec(const QString &sql, const QVariantHash &params = {});
// Moves the last failure of every login (or of one) back by seconds, as if that time had passed.
void AgeLoginFailures(int seconds, const QString &login = {});
// A cheap hash for fixtures.
QString FastHash(const QString &password);

// Records every message dialog instead of showing it; answers with `answer`.
struct TMessageLog {
    QList<TShownMessage> Shown;
    explicit TMessageLog(int answer = mrOk);
    ~TMessageLog();
    QStringList Texts() const;
};

class QWidget;
// Types text key by key (QTest::keyClicks takes only Latin-1 characters).
void TypeText(QWidget *widget, const QString &text);
