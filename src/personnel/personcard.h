#pragma once
// The person card's rows: what the card shows of a person's current post, and its three saves.
// Every save writes the post and login the card shows, inside one transaction.
#include "db/coredb.h"
#include <QDate>
#include <QString>
#include <QVariant>

struct TPersonCardData {
    int PersonID = -1;
    int PosadaID = -1;  // the current post (-1: the person has none)
    int LoginID = -1;
    QString Login, Surname, Name, Patronymic, Telephon, SexName;
    QDate BirthDate;
    int DegreeID = -1, SpecialtyID = -1, RankID = -1, RateID = -1;
    int PostTypeID = -1, PostSubTypeID = -1, ScopeID = -1, SubdivisionID = -1;
    int AccessExtID = -1; // the post's leading position (DPPU4_2)
    QString DegreeName, SpecialtyName, SpecialtyCode, GroupName, BranchName, RankName, RateName;
    QString PostTypeName, PostSubTypeName, ScopeName, SubdivisionName, SubdivisionCode;
    QString AccessTypeName, AccessSubTypeName, AccessThirdName;
};

struct TSpecialtyTexts {
    QString Name, Code, Group, Branch;
};

// One row of a pick list.
struct TPickItem {
    int ID = -1;
    QString Name;
};

namespace PersonCardTexts {
inline QString Incomplete() { return QStringLiteral("Не введена уся інформація у полях введення"); }
inline QString PasswordsDiffer() { return QStringLiteral("Введенні паролі відрізняються, спробуйте ще раз"); }
inline QString LoginUsed() { return QStringLiteral("Введений вами логін вже використовується, спробуйте інший"); }
inline QString LeadingPostByAdmin() { return QStringLiteral("Зміна посади на керівну здійснюється адміністратором"); }
inline QString Saved() { return QStringLiteral("Дані були успішно змінені!"); }
inline QString PostSaved()
{
    return QStringLiteral("Дані були успішно змінені! Зміни вступлять в силу після перезаватаження акаунта системи");
}
} // namespace PersonCardTexts

// A post sub-type that would give the post a leading role it does not have now (head of
// department, acting head; a deputy's sub-type together with the post's leading position) is
// given by an administrator only. Roles are derived as the login derives them.
bool IsPostSubTypeChangeAllowed(int currentSubType, int newSubType, int accessExtID, bool byAdministrator);

class TPersonCard : public TCoreDB {
public:
    // The person with their current post; a person without one gets the person's own fields and
    // -1 for the post.
    TPersonCardData Load(int aPersonID);
    TSpecialtyTexts Specialty(int aSpecialtyID);
    // DSN, DVZ, STAVKA, DPPU_1, visible DPPU_2, DPPU_3 (by identifier; rates by name).
    enum TList { plDegree, plRank, plRate, plPostType, plPostSubType, plScope };
    QList<TPickItem> PickList(TList list);

    // Passport tab. Empty password and phrase keep the stored ones. Throws EKelvaroError with the
    // card's own texts for a used login; writes nothing then.
    void SavePassport(const TPersonCardData &card, const QString &login, const QString &newPassword,
                      const QString &newPhrase, const QString &surname, const QString &name,
                      const QString &patronymic, const QDate &birthDate, const QString &telephon);
    // Education tab: degree (-1 none: the specialty is stored as -1), specialty (-1 with a degree:
    // keep the stored one) and academic rank.
    void SaveEducation(const TPersonCardData &card, int degreeID, int specialtyID, int rankID);
    // Work tab, on the current post. rateID -1 keeps the rate. A role-bearing sub-type the post does
    // not already have is refused unless byAdministrator.
    void SavePost(const TPersonCardData &card, int rateID, int postTypeID, int postSubTypeID, int scopeID,
                  bool byAdministrator);
};
