/*
 * Test fixtures that write persons, logins, posts and super-users straight into the test database
 * with parameterised SQL and return each new row's key. Run builds a bound query: Scalar opens it
 * for the first field and Exec executes it. Each Add helper calls Exec and then LastID, so no
 * other insert may come between them. TMessageLog replaces the message runner for its lifetime,
 * and AgeLoginFailures rewrites failure times so that elapsed time can be simulated.
 */
#include "access_helper.h"
#include "db/passwordhash.h"
#include "db/query.h"
#include <QDateTime>
#include <QTest>

namespace {
// Binds every hash entry as a named parameter, so the keys must match the :names in sql; for
// example, {"L": "Olena"} fills :L.
TQuery Run(const QString &sql, const QVariantHash &params)
{
    TQuery q;
    q.SetSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.Param(it.key(), it.value());
    return q;
}

// The key the last insert drew, through the program's own statement (it is translated per engine).
int LastID()
{
    return Scalar(QStringLiteral("SELECT @@IDENTITY AS ID")).toInt();
}
} // namespace

QVariant Scalar(const QString &sql, const QVariantHash &params)
{
    TQuery q = Run(sql, params);
    q.Open();
    // A query with no rows gives a null QVariant, so a caller's toInt() sees 0 for an empty
    // result.
    return q.Eof() ? QVariant() : q.Field(0);
}

void Exec(const QString &sql, const QVariantHash &params)
{
    TQuery q = Run(sql, params);
    q.ExecSQL();
}

void AgeLoginFailures(int seconds, const QString &login)
{
    // All rows are read first and updated only after Close, so no update runs while this select is
    // still open.
    TQuery q = Run(QStringLiteral("SELECT Scope, Login, LastFailure FROM LoginFailures"), {});
    q.Open();
    QList<QVariantHash> rows;
    for (; !q.Eof(); q.Next()) {
        const QVariant last = q.FieldByName(QStringLiteral("LastFailure"));
        // The embedded file holds the time as text, the server as a timestamp.
        QDateTime when = last.typeId() == QMetaType::QString
                             ? QDateTime::fromString(last.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             : last.toDateTime();
        QVERIFY(when.isValid());
        // An empty login ages every row. Example: with seconds = 6, a failure at 12:00:10 is
        // rewritten to 12:00:04, matched by its Scope and Login.
        if (login.isEmpty() || q.FieldByName(QStringLiteral("Login")).toString() == login)
            rows.append({{QStringLiteral("S"), q.FieldByName(QStringLiteral("Scope"))},
                         {QStringLiteral("L"), q.FieldByName(QStringLiteral("Login"))},
                         {QStringLiteral("T"), when.addSecs(-seconds)}});
    }
    q.Close();
    for (const QVariantHash &row : rows)
        Exec(QStringLiteral("UPDATE LoginFailures SET LastFailure = :T WHERE Scope = :S AND Login = :L"), row);
}

QString FastHash(const QString &password)
{
    return HashPassword(password, TPasswordHashCost::Minimal);
}

int AddPerson(const QString &surname, const QString &name, const QString &patronymic, const QDate &birth)
{
    // Sex_ID and id_DVZ are fixed to 1 and 0 for every fixture person.
    Exec(QStringLiteral("INSERT INTO PERSON (Surname, Name, Patronymic, Birth_date, Sex_ID, id_DVZ) "
                        "VALUES (:S, :N, :P, :B, 1, 0)"),
         {{QStringLiteral("S"), surname}, {QStringLiteral("N"), name}, {QStringLiteral("P"), patronymic},
          {QStringLiteral("B"), birth}});
    return LastID();
}

int AddLogin(const QString &login, const QString &stored, int personID, int actuality, const QVariant &restorat)
{
    Exec(QStringLiteral("INSERT INTO AUTORIZACIA (Login, Password, Person_ID, Restorat, Actuality) "
                        "VALUES (:L, :P, :ID, :R, :A)"),
         {{QStringLiteral("L"), login}, {QStringLiteral("P"), stored}, {QStringLiteral("ID"), personID},
          {QStringLiteral("R"), restorat}, {QStringLiteral("A"), actuality}});
    return LastID();
}

int AddPost(int personID, int postSubType, int actuality, const QVariant &dostup, const QVariant &position)
{
    // Id_DPPU_1 is always 1, Id_DPPU_3 is -1 and DOSU_1_ID_SP is NULL; only the sub-type,
    // position, DOSTUP and actuality vary.
    Exec(QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_1, Id_DPPU_2, Id_DPPU_3, Id_DPPU4_2, DOSU_1_ID_SP, "
                        "Id_Dostup, Actuality) VALUES (:ID, 1, :ST, -1, :POS, NULL, :D, :A)"),
         {{QStringLiteral("ID"), personID}, {QStringLiteral("ST"), postSubType}, {QStringLiteral("POS"), position},
          {QStringLiteral("D"), dostup}, {QStringLiteral("A"), actuality}});
    return LastID();
}

int AddSuperUser(const QString &login, const QString &stored, int actuality, int permission)
{
    Exec(QStringLiteral("INSERT INTO tbl_user (Login, Pass, Actuality, permissionID) VALUES (:L, :P, :A, :M)"),
         {{QStringLiteral("L"), login}, {QStringLiteral("P"), stored}, {QStringLiteral("A"), actuality},
          {QStringLiteral("M"), permission}});
    return LastID();
}

TMessageLog::TMessageLog(int answer)
{
    // The runner records each message and returns answer as if the user had chosen it. It captures
    // this, so the log must stay alive while messages can be shown.
    SetMessageRunner([this, answer](const TShownMessage &m) {
        Shown.append(m);
        return answer;
    });
}

TMessageLog::~TMessageLog()
{
    SetMessageRunner({});
}

QStringList TMessageLog::Texts() const
{
    QStringList r;
    for (const TShownMessage &m : Shown)
        r << m.Text;
    return r;
}

void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
