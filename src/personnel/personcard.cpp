/*
 * Reads and writes the person card. One wide read turns a person's row into TPersonCardData: for
 * each person it picks the lowest-ID login, the lowest-ID post with Actuality = 0 and the
 * lowest-ID SN row, so a person yields at most one row even when there are several. Pick lists and
 * specialty texts come from the reference tables. Each of the three saves opens an immediate
 * transaction, runs its checks inside it, writes through AuditedWrite and commits last, so a throw
 * from a check skips the commit. All methods share FQuery, so each one sets its SQL afresh and
 * closes the query before the next statement.
 */
#include "personcard.h"
#include "audit/auditedwrite.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/passwordhash.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"

namespace {
// Each subselect with MIN picks one row, so duplicate logins, posts or degree rows never multiply
// the result. Only a post with Actuality = 0 is joined. Without one, every post and access column
// is NULL.
const QString &sqlCardView = KELVARO_SQL("Personnel.Card.View",
    "SELECT PERSON.Person_ID, PERSON.Surname, PERSON.Name, PERSON.Patronymic, SEX.Sex_name, PERSON.Birth_date,"
    " PERSON.Telephon, PERSON.Address, AUTORIZACIA.Id_aut, AUTORIZACIA.Login, DSN.Id_DSN, DSN.__SN,"
    " DSZSK_3.__GNSS, DSZSK_2.G_SZSK, DSZSK_3.__SZSK, DSZSK_1.__GNZS, DSZSK_3.Id_DSZSK_3, DVZ.Id_DVZ, DVZ.__ZV,"
    " STAVKA.Stavka_ID, STAVKA.Stavka_name, POSADA.Posada_ID, POSADA.Id_DPPU4_2, DPPU_1.Id_DPPU_1, DPPU_1.T_PPU AS PostType,"
    " DPPU_2.Id_DPPU_2, DPPU_2.PTPPU, DPPU_3.Id_DPPU_3, DPPU_3.__SDPU, DOSU_1.ID_SP, DOSU_1.__SP, DOSU_1.Code__SP,"
    " DPPU4_1.T_PPU AS AccessType, DPPU4_2.PTPPU AS AccessSubType, DPPU4_3.__SDPU AS AccessThird"
    " FROM PERSON LEFT OUTER JOIN AUTORIZACIA ON AUTORIZACIA.Id_aut = (SELECT MIN(a.Id_aut) FROM AUTORIZACIA a"
    " WHERE a.Person_ID = PERSON.Person_ID)"
    " LEFT OUTER JOIN SEX ON PERSON.Sex_ID = SEX.Sex_ID"
    " LEFT OUTER JOIN DVZ ON PERSON.id_DVZ = DVZ.Id_DVZ"
    " LEFT OUTER JOIN POSADA ON POSADA.Posada_ID = (SELECT MIN(p.Posada_ID) FROM POSADA p"
    " WHERE p.Person_ID = PERSON.Person_ID AND p.Actuality = 0)"
    " LEFT OUTER JOIN SN ON SN.ID_SN = (SELECT MIN(s.ID_SN) FROM SN s WHERE s.Person_ID = PERSON.Person_ID)"
    " LEFT OUTER JOIN DSN ON SN.id_DSN = DSN.Id_DSN"
    " LEFT OUTER JOIN DSZSK_3 ON SN.id_DSZSK_3 = DSZSK_3.Id_DSZSK_3"
    " LEFT OUTER JOIN DSZSK_2 ON DSZSK_3.Id_DSZSK_2 = DSZSK_2.Id_DSZSK_2"
    " LEFT OUTER JOIN DSZSK_1 ON DSZSK_2.Id_DSZSK_1 = DSZSK_1.Id_DSZSK_1"
    " LEFT OUTER JOIN DPPU_1 ON POSADA.Id_DPPU_1 = DPPU_1.Id_DPPU_1"
    " LEFT OUTER JOIN DPPU_2 ON POSADA.Id_DPPU_2 = DPPU_2.Id_DPPU_2"
    " LEFT OUTER JOIN DPPU_3 ON POSADA.Id_DPPU_3 = DPPU_3.Id_DPPU_3"
    " LEFT OUTER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP"
    " LEFT OUTER JOIN STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID"
    " LEFT OUTER JOIN DPPU4_2 ON POSADA.Id_DPPU4_2 = DPPU4_2.id_DPPU4_2"
    " LEFT OUTER JOIN DPPU4_1 ON DPPU4_2.id_DPPU4_1 = DPPU4_1.id_DPPU4_1"
    " LEFT OUTER JOIN DPPU4_3 ON POSADA.Id_DPPU4_3 = DPPU4_3.id_DPPU4_3"
    " WHERE PERSON.Person_ID = :Temp1");
const QString &sqlSpecialty = KELVARO_SQL("Personnel.Card.Specialty",
    "SELECT DSZSK_3.__SZSK, DSZSK_3.__GNSS, DSZSK_2.G_SZSK, DSZSK_1.__GNZS FROM DSZSK_3"
    " LEFT OUTER JOIN DSZSK_2 ON DSZSK_3.Id_DSZSK_2 = DSZSK_2.Id_DSZSK_2"
    " LEFT OUTER JOIN DSZSK_1 ON DSZSK_2.Id_DSZSK_1 = DSZSK_1.Id_DSZSK_1 WHERE DSZSK_3.Id_DSZSK_3 = :Id");
const QString &sqlDegrees = KELVARO_SQL("Personnel.Card.Degrees", "SELECT Id_DSN, __SN FROM DSN ORDER BY 1");
const QString &sqlRanks = KELVARO_SQL("Personnel.Card.Ranks", "SELECT Id_DVZ, __ZV FROM DVZ ORDER BY 1");
const QString &sqlRates = KELVARO_SQL("Personnel.Card.Rates",
    "SELECT     Stavka_ID, Stavka_name FROM STAVKA order by Stavka_name ASC");
const QString &sqlPostTypes = KELVARO_SQL("Personnel.Card.PostTypes", "SELECT Id_DPPU_1, T_PPU FROM DPPU_1 ORDER BY 1");
// Rows with IsVisible NULL are also left out, because NULL <> 1 is not true in SQL.
const QString &sqlPostSubTypes = KELVARO_SQL("Personnel.Card.PostSubTypes",
    "SELECT Id_DPPU_2, PTPPU, __SPPP, CodePTPPU FROM DPPU_2 WHERE IsVisible <> 1 ORDER BY 1");
const QString &sqlScopes = KELVARO_SQL("Personnel.Card.Scopes", "SELECT Id_DPPU_3, __SDPU FROM DPPU_3 ORDER BY 1");

// Counts only other persons with this login, so keeping your own login is never reported as taken.
const QString &sqlLoginTaken = KELVARO_SQL("Personnel.Card.LoginTaken",
    "SELECT COUNT(*) FROM AUTORIZACIA WHERE Login = :Login AND Person_ID <> :Person_ID");
const QString &sqlSavePerson = KELVARO_SQL("Personnel.Card.SavePerson",
    "UPDATE PERSON SET Surname = :Surname, Name = :Name, Patronymic = :Patronymic, Birth_date = :Birth_date,"
    " Telephon = :Telephon WHERE Person_ID = :Person_ID");
const QString &sqlSaveLogin = KELVARO_SQL("Personnel.Card.SaveLogin",
    "UPDATE AUTORIZACIA SET Login = :Login WHERE Id_aut = :Id_aut");
const QString &sqlSavePassword = KELVARO_SQL("Personnel.Card.SavePassword",
    "UPDATE AUTORIZACIA SET Password = :Password WHERE Id_aut = :Id_aut");
const QString &sqlSavePhrase = KELVARO_SQL("Personnel.Card.SavePhrase",
    "UPDATE AUTORIZACIA SET Restorat = :Restorat WHERE Id_aut = :Id_aut");
const QString &sqlDegreeRow = KELVARO_SQL("Personnel.Card.DegreeRow",
    "SELECT ID_SN, id_DSZSK_3 FROM SN WHERE Person_ID = :Temp1 ORDER BY ID_SN");
const QString &sqlUpdateDegree = KELVARO_SQL("Personnel.Card.UpdateDegree",
    "UPDATE SN SET id_DSN = :Id_DSN, id_DSZSK_3 = :Id_DSZSK_3 WHERE ID_SN = :ID_SN");
const QString &sqlInsertDegree = KELVARO_SQL("Personnel.Card.InsertDegree",
    "INSERT INTO SN (Person_ID, id_DSN, id_DSZSK_3) VALUES (:Person_ID, :Id_DSN, :Id_DSZSK_3)");
const QString &sqlSaveRank = KELVARO_SQL("Personnel.Card.SaveRank",
    "UPDATE PERSON SET id_DVZ = :Id_DVZ WHERE Person_ID = :Person_ID");
const QString &sqlPostSubType = KELVARO_SQL("Personnel.Card.PostSubType",
    "SELECT Id_DPPU_2, Id_DPPU4_2 FROM POSADA WHERE Posada_ID = :Posada_ID");
// A NULL rate keeps the stored Id_Stavka through COALESCE. The other three columns take NULL as
// given and so are cleared.
const QString &sqlSavePost = KELVARO_SQL("Personnel.Card.SavePost",
    "UPDATE POSADA SET Id_Stavka = COALESCE(:Id_Stavka, Id_Stavka), Id_DPPU_1 = :Id_DPPU_1, Id_DPPU_2 = :Id_DPPU_2,"
    " Id_DPPU_3 = :Id_DPPU_3 WHERE Posada_ID = :Posada_ID");

// Maps SQL NULL (a missing join) to -1, matching the -1 defaults of TPersonCardData. A stored 0
// stays 0.
int IntOr(const QVariant &v, int none = -1)
{
    return v.isNull() ? none : v.toInt();
}

// Values that are already dates are used directly. Text is cut to its first 10 characters and
// tried first as ISO yyyy-MM-dd, then as dd.MM.yyyy. If neither matches, the result is an invalid
// QDate.
QDate StoredDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDate();
    const QString text = v.toString().left(10);
    QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return d;
}

QVariant IdOrNull(int id)
{
    // A negative id binds a typed integer NULL. Zero and positive ids are bound as they are.
    return id >= 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int));
}
} // namespace

// Both role sets are derived with the same access position and reduced to the leading roles. The
// change is allowed only when the new sub-type adds none of them. Keeping or dropping a leading
// role is allowed, and an administrator may make any change.
bool IsPostSubTypeChangeAllowed(int currentSubType, int newSubType, int accessExtID, bool byAdministrator)
{
    if (byAdministrator)
        return true;
    const TRoleSet leading = rlHeadDepartment | rlDean;
    const TRoleSet now = DeriveRoles(currentSubType, -1, accessExtID, -1) & leading;
    const TRoleSet after = DeriveRoles(newSubType, -1, accessExtID, -1) & leading;
    return (after & ~now) == TRoleSet();
}

TPersonCardData TPersonCard::Load(int aPersonID)
{
    TPersonCardData d;
    FQuery.SetSQL(sqlCardView);
    FQuery.Param(QStringLiteral("Temp1"), aPersonID);
    FQuery.Open();
    // If the person is not found, the default card is returned, so PersonID is -1 and not the id
    // that was asked for.
    if (FQuery.Eof()) {
        FQuery.Close();
        return d;
    }
    // s reads a field as text (NULL becomes empty text). i reads a field through IntOr (NULL
    // becomes -1).
    auto s = [this](const char *f) { return FQuery.FieldByName(QString::fromLatin1(f)).toString(); };
    auto i = [this](const char *f) { return IntOr(FQuery.FieldByName(QString::fromLatin1(f))); };
    d.PersonID = aPersonID;
    d.PosadaID = i("Posada_ID");
    d.LoginID = i("Id_aut");
    d.Login = s("Login");
    d.Surname = s("Surname");
    d.Name = s("Name");
    d.Patronymic = s("Patronymic");
    d.Telephon = s("Telephon");
    d.SexName = s("Sex_name");
    d.BirthDate = StoredDate(FQuery.FieldByName(QStringLiteral("Birth_date")));
    d.DegreeID = i("Id_DSN");
    d.DegreeName = s("__SN");
    d.SpecialtyID = i("Id_DSZSK_3");
    d.SpecialtyName = s("__SZSK");
    d.SpecialtyCode = s("__GNSS");
    d.GroupName = s("G_SZSK");
    d.BranchName = s("__GNZS");
    d.RankID = i("Id_DVZ");
    d.RankName = s("__ZV");
    d.RateID = i("Stavka_ID");
    d.RateName = s("Stavka_name");
    d.PostTypeID = i("Id_DPPU_1");
    d.PostTypeName = s("PostType");
    d.PostSubTypeID = i("Id_DPPU_2");
    d.PostSubTypeName = s("PTPPU");
    d.ScopeID = i("Id_DPPU_3");
    // The access position comes from the post row itself (POSADA.Id_DPPU4_2), not from the DPPU4_2
    // join.
    d.AccessExtID = i("Id_DPPU4_2");
    d.ScopeName = s("__SDPU");
    d.SubdivisionID = i("ID_SP");
    d.SubdivisionName = s("__SP");
    d.SubdivisionCode = s("Code__SP");
    d.AccessTypeName = s("AccessType");
    d.AccessSubTypeName = s("AccessSubType");
    d.AccessThirdName = s("AccessThird");
    FQuery.Close();
    return d;
}

TSpecialtyTexts TPersonCard::Specialty(int aSpecialtyID)
{
    TSpecialtyTexts t;
    FQuery.SetSQL(sqlSpecialty);
    FQuery.Param(QStringLiteral("Id"), aSpecialtyID);
    FQuery.Open();
    // The fields follow the SELECT order (specialty, code, group, branch). When there is no row,
    // all four texts are empty.
    if (!FQuery.Eof())
        t = {FQuery.Field(0).toString(), FQuery.Field(1).toString(), FQuery.Field(2).toString(),
             FQuery.Field(3).toString()};
    FQuery.Close();
    return t;
}

QList<TPickItem> TPersonCard::PickList(TList list)
{
    // Indexed by the TList value, so this array must keep the enum's order. Any value outside the
    // six entries reads past the array.
    static const QString *const statements[] = {&sqlDegrees, &sqlRanks, &sqlRates, &sqlPostTypes, &sqlPostSubTypes,
                                                &sqlScopes};
    FQuery.SetSQL(*statements[list]);
    FQuery.Open();
    QList<TPickItem> items;
    for (FQuery.First(); !FQuery.Eof(); FQuery.Next())
        items << TPickItem{FQuery.Field(0).toInt(), FQuery.Field(1).toString()};
    FQuery.Close();
    return items;
}

void TPersonCard::SavePassport(const TPersonCardData &card, const QString &login, const QString &newPassword,
                               const QString &newPhrase, const QString &surname, const QString &name,
                               const QString &patronymic, const QDate &birthDate, const QString &telephon)
{
    // Hashing takes a moment; it is done before the write lock is taken.
    const QString passwordHash = newPassword.isEmpty() ? QString() : HashPassword(newPassword);
    // The phrase is normalised before hashing, so the stored hash matches a phrase later entered
    // in any form the normaliser accepts.
    const QString phraseHash = newPhrase.isEmpty() ? QString() : HashPassword(NormaliseSecretPhrase(newPhrase));
    TTransaction scope(Connector().Database(), TTransaction::TLock::Immediate);
    // Without a login row (LoginID -1), only PERSON is written, and the login, password and phrase
    // arguments are ignored.
    if (card.LoginID >= 0) {
        FQuery.SetSQL(sqlLoginTaken);
        FQuery.Param(QStringLiteral("Login"), login);
        FQuery.Param(QStringLiteral("Person_ID"), card.PersonID);
        FQuery.Open();
        // The check runs inside the transaction, after the lock is taken, so the count still holds
        // when the login is written below.
        const bool taken = FQuery.Field(0).toInt() > 0;
        FQuery.Close();
        // Throws before any write and before Commit, so nothing of this save is committed.
        if (taken)
            throw EKelvaroError(PersonCardTexts::LoginUsed());
    }
    FQuery.SetSQL(sqlSavePerson);
    FQuery.Param(QStringLiteral("Surname"), surname);
    FQuery.Param(QStringLiteral("Name"), name);
    FQuery.Param(QStringLiteral("Patronymic"), patronymic);
    // An invalid date is stored as a typed date NULL.
    FQuery.Param(QStringLiteral("Birth_date"), birthDate.isValid() ? QVariant(birthDate) : QVariant(QMetaType(QMetaType::QDate)));
    FQuery.Param(QStringLiteral("Telephon"), telephon);
    FQuery.Param(QStringLiteral("Person_ID"), card.PersonID);
    AuditedWrite(FQuery, QStringLiteral("PERSON"), TAuditOp::Update, card.PersonID);
    if (card.LoginID >= 0) {
        FQuery.SetSQL(sqlSaveLogin);
        FQuery.Param(QStringLiteral("Login"), login);
        FQuery.Param(QStringLiteral("Id_aut"), card.LoginID);
        AuditedWrite(FQuery, QStringLiteral("AUTORIZACIA"), TAuditOp::Update, card.LoginID);
        // An empty hash (no new password typed) leaves the stored password as it is. The phrase
        // below works the same way.
        if (!passwordHash.isEmpty()) {
            FQuery.SetSQL(sqlSavePassword);
            FQuery.Param(QStringLiteral("Password"), passwordHash);
            FQuery.Param(QStringLiteral("Id_aut"), card.LoginID);
            AuditedWrite(FQuery, QStringLiteral("AUTORIZACIA"), TAuditOp::Update, card.LoginID);
        }
        if (!phraseHash.isEmpty()) {
            FQuery.SetSQL(sqlSavePhrase);
            FQuery.Param(QStringLiteral("Restorat"), phraseHash);
            FQuery.Param(QStringLiteral("Id_aut"), card.LoginID);
            AuditedWrite(FQuery, QStringLiteral("AUTORIZACIA"), TAuditOp::Update, card.LoginID);
        }
    }
    scope.Commit();
}

void TPersonCard::SaveEducation(const TPersonCardData &card, int degreeID, int specialtyID, int rankID)
{
    TTransaction scope(Connector().Database(), TTransaction::TLock::Immediate);
    FQuery.SetSQL(sqlDegreeRow);
    FQuery.Param(QStringLiteral("Temp1"), card.PersonID);
    FQuery.Open();
    // The first row by ID_SN is the one Load shows. With no SN row, row is -1 and the degree is
    // inserted.
    const int row = FQuery.Eof() ? -1 : FQuery.Field(0).toInt();
    const int stored = FQuery.Eof() ? -1 : IntOr(FQuery.Field(1));
    FQuery.Close();
    // No degree: no specialty. A degree without a new choice keeps the stored specialty.
    const int specialty = degreeID == -1 ? -1 : (specialtyID >= 0 ? specialtyID : stored);
    FQuery.SetSQL(row >= 0 ? sqlUpdateDegree : sqlInsertDegree);
    // degreeID is bound as it is, so "no degree" is stored as -1, unlike the rank, which goes
    // through IdOrNull. For example, degree 3 with specialtyID -1 and a stored specialty of 7
    // writes 7, while degree -1 always writes specialty -1.
    FQuery.Param(QStringLiteral("Id_DSN"), degreeID);
    FQuery.Param(QStringLiteral("Id_DSZSK_3"), specialty);
    if (row >= 0)
        FQuery.Param(QStringLiteral("ID_SN"), row);
    else
        FQuery.Param(QStringLiteral("Person_ID"), card.PersonID);
    // For an insert, row is -1, and that is the id handed to the audit.
    AuditedWrite(FQuery, QStringLiteral("SN"), row >= 0 ? TAuditOp::Update : TAuditOp::Insert, row);
    FQuery.SetSQL(sqlSaveRank);
    FQuery.Param(QStringLiteral("Id_DVZ"), IdOrNull(rankID));
    FQuery.Param(QStringLiteral("Person_ID"), card.PersonID);
    AuditedWrite(FQuery, QStringLiteral("PERSON"), TAuditOp::Update, card.PersonID);
    scope.Commit();
}

void TPersonCard::SavePost(const TPersonCardData &card, int rateID, int postTypeID, int postSubTypeID, int scopeID,
                           bool byAdministrator)
{
    // Checked before the transaction starts, so a person without a post causes no lock and no
    // write.
    if (card.PosadaID < 0)
        throw EKelvaroError(QStringLiteral("У особи немає поточної посади, дані місця роботи не змінено"));
    TTransaction scope(Connector().Database(), TTransaction::TLock::Immediate);
    // The sub-type the post has now, read under the lock: not the one the card loaded earlier.
    FQuery.SetSQL(sqlPostSubType);
    FQuery.Param(QStringLiteral("Posada_ID"), card.PosadaID);
    FQuery.Open();
    // A post row that has gone missing counts as sub-type -1. The access position is also taken
    // from the database, not from the card.
    const int current = FQuery.Eof() ? -1 : IntOr(FQuery.Field(0));
    const int accessExt = FQuery.Eof() ? -1 : IntOr(FQuery.Field(1));
    FQuery.Close();
    // A refused sub-type throws before the UPDATE, so the rate, type and scope stay unchanged too.
    if (!IsPostSubTypeChangeAllowed(current, postSubTypeID, accessExt, byAdministrator))
        throw EKelvaroError(PersonCardTexts::LeadingPostByAdmin());
    FQuery.SetSQL(sqlSavePost);
    // rateID -1 becomes NULL, which the statement's COALESCE turns into "keep the rate". A -1 in
    // the other three ids clears that column.
    FQuery.Param(QStringLiteral("Id_Stavka"), IdOrNull(rateID));
    FQuery.Param(QStringLiteral("Id_DPPU_1"), IdOrNull(postTypeID));
    FQuery.Param(QStringLiteral("Id_DPPU_2"), IdOrNull(postSubTypeID));
    FQuery.Param(QStringLiteral("Id_DPPU_3"), IdOrNull(scopeID));
    FQuery.Param(QStringLiteral("Posada_ID"), card.PosadaID);
    AuditedWrite(FQuery, QStringLiteral("POSADA"), TAuditOp::Update, card.PosadaID);
    scope.Commit();
}
