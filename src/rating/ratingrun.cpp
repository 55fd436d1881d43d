#include "ratingrun.h"
#include "db/connector.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "fastrecalc.h"
#include "ratingsteps.h"
#include <QHash>
#include <algorithm>

namespace {
const QString &sqlRunAllUsers = KELVARO_SQL("Rating.Run.AllUsers",
    "SELECT [Person_ID] as PersonID FROM [AUTORIZACIA] WHERE [Actuality] = 0 ORDER BY [Id_aut]");
const QString &sqlRunHeads = KELVARO_SQL("Rating.Run.Heads",
    " SELECT   PERSON.Person_ID as PersonID FROM     DPPU_2 INNER JOIN       POSADA ON DPPU_2.Id_DPPU_2 = "
    "POSADA.Id_DPPU_2 INNER JOIN       PERSON ON POSADA.Person_ID = PERSON.Person_ID INNER JOIN       AUTORIZACIA ON "
    "PERSON.Person_ID = AUTORIZACIA.Person_ID WHERE   ((DPPU_2.Id_DPPU_2 = :HeadDepartment)OR(DPPU_2.Id_DPPU_2 = "
    ":VOHeadDepartment))  AND AUTORIZACIA.Actuality = :ActiveUser ORDER BY POSADA.Posada_ID, AUTORIZACIA.Id_aut");

QSqlDatabase Resolve(const QSqlDatabase &db)
{
    return db.isValid() ? db : Connector().Database();
}
} // namespace

QList<int> LoadRunList(TRunKind kind, const QSqlDatabase &db)
{
    TQuery q(Resolve(db));
    if (kind == TRunKind::rkAllUsers) {
        q.SetSQL(sqlRunAllUsers);
    } else {
        q.SetSQL(sqlRunHeads);
        q.Param(QStringLiteral("HeadDepartment"), HeadDepartment)
            .Param(QStringLiteral("VOHeadDepartment"), VOHeadDepartment)
            .Param(QStringLiteral("ActiveUser"), 0);
    }
    q.Open();
    QList<int> persons;
    persons.reserve(q.RecordCount());
    for (int i = 0; i < q.RecordCount(); ++i)
        persons << q.Value(i, 0).toInt();
    return persons;
}

TRunResult RunRating(TRunMethod method, const QList<int> &persons, const TBeforePerson &before, IRatingSink &sink,
                     const QSqlDatabase &db)
{
    TRunResult result;
    const QSqlDatabase conn = Resolve(db);
    if (method == TRunMethod::rmPerPerson) {
        TRatingEngine engine(conn);
        for (int i = 0; i < persons.size(); ++i) {
            const QString year = before(i, persons[i]);
            if (year.isEmpty()) {
                result.Stopped = true;
                break;
            }
            // One person at a time under the write lock, so a concurrent run cannot slip a row in
            // between the engine's count and its insert.
            TTransaction person(conn, TTransaction::TLock::Immediate);
            try {
                engine.CalculatePersonRating(persons[i], year, sink);
            } catch (const ENonFiniteRating &) {
                throw; // the scope rolls back: nothing of this person is written
            } catch (...) {
                // An engine error keeps what the person's steps wrote before it, as each of the
                // engine's statements would on its own.
                person.Commit();
                throw;
            }
            person.Commit();
            ++result.Processed;
        }
        return result;
    }

    TFastRecalc fast(conn);
    try {
        for (int i = 0; i < persons.size(); ++i) {
            const QString year = before(i, persons[i]);
            if (year.isEmpty()) {
                result.Stopped = true;
                break;
            }
            if (!fast.Active() || fast.Year() != year) {
                // A year changed in the middle of a run: what is done is written, the inputs of the
                // new year are read afresh.
                fast.Flush();
                fast.Begin(year);
            }
            fast.Step(persons[i], sink);
            ++result.Processed;
        }
        fast.Flush();
    } catch (const ENonFiniteRating &) {
        // A value that cannot be stored: the pass is dropped whole.
        fast.Abandon();
        throw;
    } catch (...) {
        fast.Flush();
        throw;
    }
    result.DepartmentRows = fast.DepartmentRowsWritten();
    result.HeadRows = fast.HeadsWritten();
    return result;
}

namespace {
// Every post with its department's name, in post order: the first one of a person is the department
// the engine uses.
const QString &sqlPostDepartments = KELVARO_SQL("Rating.Run.PostDepartments",
    "SELECT POSADA.Person_ID, DOSU_1.__SP FROM POSADA LEFT OUTER JOIN DOSU_1 ON POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP"
    " ORDER BY POSADA.Person_ID, POSADA.Posada_ID");
} // namespace

void TCollectingRatingSink::Message(TMsgDlgType kind, const QString &text)
{
    if (text == RatingTexts::NoHead() || text == RatingTexts::NoDepartment())
        FWarnings.append({text, FPerson});
    else
        FTarget.Message(kind, text);
}

QString TCollectingRatingSink::Summary() const
{
    if (FWarnings.isEmpty())
        return {};
    QHash<int, QString> department;
    TQuery q(sqlPostDepartments);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const int person = q.Field(0).toInt();
        if (!department.contains(person))
            department.insert(person, q.Field(1).toString());
    }
    QStringList texts;
    QHash<QString, QStringList> names;
    for (const auto &[text, person] : FWarnings) {
        if (!texts.contains(text))
            texts << text;
        QString name = department.value(person).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("без кафедри (працівник %1)").arg(person);
        if (!names[text].contains(name))
            names[text] << name;
    }
    QStringList parts;
    for (const QString &text : texts) {
        QStringList list = names.value(text);
        std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
        parts << text.trimmed() + QStringLiteral(":\n- ") + list.join(QStringLiteral("\n- "));
    }
    return parts.join(QStringLiteral("\n\n"));
}
