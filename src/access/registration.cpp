#include "registration.h"
#include "person.h"
#include "db/connector.h"
#include "dictionaries/dictionaries.h"
#include <QSqlError>

bool IsBirthDateAcceptable(const QDate &birthDate, const QDate &serverDate)
{
    return birthDate.isValid() && serverDate.year() - birthDate.year() > 14;
}


void SaveRegistration(TPerson &person, const TRegistrationData &data)
{
    QSqlDatabase db = Connector().Database();
    if (!db.transaction())
        throw EDatabaseError(db.lastError().text());
    try {
        // Another workstation may have taken the login since the first page was checked.
        if (person.isLoginExist(person.FLogin))
            throw EKelvaroError(RegistrationTexts::LoginUsed());
        person.SaveToDB();

        const int specialty = data.ScientificDegreesID == -1 ? -1 : data.SpecialtiesID;
        int degreeRowID = -1;
        if (!TDBPersonSpecScientDegrees().Add(person.FPersonID, data.ScientificDegreesID, specialty, degreeRowID))
            throw EKelvaroError(QStringLiteral("Не вдалося зберегти науковий ступінь"));

        // The post dictionary reports its own failure; -1 stands for "not chosen" as the other windows store it.
        QVariant postRowID;
        if (!TDBPost().Add(person.FPersonID, data.PostTypeID, data.PostSubTypeID, data.ScopeActivityID, QVariant(),
                           QVariant(), data.SubdivisionID, data.RateID, QVariant(), QStringLiteral("1"),
                           QVariant(), postRowID))
            throw ERegistrationAborted(QStringLiteral("Не вдалося зберегти посаду"));

        if (!db.commit())
            throw EDatabaseError(db.lastError().text());
    } catch (...) {
        db.rollback();
        person.FPersonID = -1;
        person.FLoginID = -1;
        throw;
    }
    person.FPassword.clear();
}
