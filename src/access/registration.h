#pragma once
// Saving a self-registration: person, login, degree and post rows in one transaction on the shared
// connection. The login and the post stay inactive until an administrator activates them.
#include "db/errors.h"
#include <QDate>
#include <QString>
#include <QVariant>

class TPerson;

struct TRegistrationData {
    int ScientificDegreesID = -1;
    int SpecialtiesID = -1;   // carried from the specialty tree; ignored for the degree entry -1
    int PostTypeID = -1;      // -1 when not chosen
    int PostSubTypeID = -1;
    int ScopeActivityID = -1;
    int SubdivisionID = -1;
    QVariant RateID;          // null when not chosen
};

// A failure already shown to the user by the layer that raised it (the window adds no second message).
class ERegistrationAborted : public EKelvaroError {
public:
    using EKelvaroError::EKelvaroError;
};

namespace RegistrationTexts {
inline QString LoginUsed() { return QStringLiteral("Введений вами логін вже використовується, спробуйте інший"); }
inline QString PasswordsDiffer() { return QStringLiteral("Введенні паролі відрізняються, спробуйте ще раз"); }
inline QString ChooseSex() { return QStringLiteral("Оберіть стать"); }
inline QString ChooseScope() { return QStringLiteral("Оберіть сферу діяльності"); }
inline QString WrongBirthDate() { return QStringLiteral("Не вірно введена дата народження"); }
inline QString Saved()
{
    return QStringLiteral("Дані вдало збережені.\r\n Тепер ви можите авторизуватися в підсистему.");
}
} // namespace RegistrationTexts

// A person may register when the server year minus the birth year is greater than 14.
bool IsBirthDateAcceptable(const QDate &birthDate, const QDate &serverDate);

// Writes the registration. `person` holds login, password, secret phrase, names, birth date,
// contacts, sex and academic rank; its FPersonID and FLoginID are set on success and its password
// is forgotten. The login's uniqueness is checked again inside the transaction. Any error rolls
// everything back and passes on (EKelvaroError; ERegistrationAborted when already reported).
void SaveRegistration(TPerson &person, const TRegistrationData &data);
