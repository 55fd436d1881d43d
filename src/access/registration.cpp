#include "registration.h"
#include "person.h"
#include "db/connector.h"
#include "db/transaction.h"
#include "dictionaries/dictionaries.h"

bool IsBirthDateAcceptable(const QDate &birthDate, const QDate &serverDate)
{
    return birthDate.isValid() && serverDate.year() - birthDate.year() > 14;
}


void SaveRegistration(TPerson &person, const TRegistrationData &data)
{
    // The write lock before the login check, so that two registrations cannot both find the login free.
    TTransaction scope(Connector().Database(), TTransaction::TLock::Immediate);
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

        scope.Commit();
    } catch (...) {
        scope.Rollback();
        person.FPersonID = -1;
        person.FLoginID = -1;
        throw;
    }
    person.FPassword.clear();
}
