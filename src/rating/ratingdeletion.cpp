/*
 * Carries out the deletions of the main window's menu for the current person. When this file's
 * statics are initialised, each action name is registered with a handler that asks a Yes/No
 * question, runs one operation and reports success or failure in a dialog. The data steps run
 * fixed DELETE statements through Exec inside InTransaction, binding the person as Temp1. Clearing
 * a category or the rating values also sets columns of the person's REJTING_NPP row for the
 * current teaching year to NULL. It then asks for a recalculation and tells TRatingNotice, after
 * the database has changed.
 */
#include "ratingdeletion.h"
#include "access/actionhandlers.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include "activities/ratingnotice.h"
#include "ratingserver.h"
#include <functional>

namespace {
// The person's row of the year as the panel's query reads it; the first by key when there are several.
const QString &sqlRatingRow = KELVARO_SQL("Rating.Delete.RatingRow",
    "SELECT REJTING_NPP.Id_Rejting, REJTING_NPP.R_n_m, REJTING_NPP.R_n_i, REJTING_NPP.R_o_v, REJTING_NPP.R, "
    "REJTING_NPP.K_n_m, REJTING_NPP.K_n_i, REJTING_NPP.K_o_v FROM REJTING_NPP INNER JOIN PERSON ON "
    "PERSON.Person_ID = REJTING_NPP.Id_Person WHERE PERSON.Person_ID = :Temp1 AND REJTING_NPP.Teach_years = :Temp2 "
    "ORDER BY REJTING_NPP.Id_Rejting");

const QString &sqlDelNavmet = KELVARO_SQL("Rating.Delete.NAVMET", "delete from NAVMET where NAVMET.Person_ID = :Temp1");
const QString &sqlDelNauinov =
    KELVARO_SQL("Rating.Delete.NAUINOV", "delete from NAUINOV where NAUINOV.Person_ID = :Temp1");
const QString &sqlDelOrgvyx = KELVARO_SQL("Rating.Delete.ORGVYX", "delete from ORGVYX where ORGVYX.Person_ID = :Temp1");
const QString &sqlDelNpp =
    KELVARO_SQL("Rating.Delete.REJTING_NPP", "delete from REJTING_NPP where REJTING_NPP.Id_Person = :Temp1");
const QString &sqlDelKaf =
    KELVARO_SQL("Rating.Delete.REJTING_KAF", "delete from REJTING_KAF where REJTING_KAF.Id_Person = :Temp1");
const QString &sqlDelZavKaf =
    KELVARO_SQL("Rating.Delete.REJTING_ZAVKAF", "delete from REJTING_ZAVKAF where REJTING_ZAVKAF.Id_Person = :Temp1");
const QString &sqlDelOpNavmet =
    KELVARO_SQL("Rating.Delete.OPNAVMET", "delete from OPNAVMET where OPNAVMET.Person_ID = :Temp1");
const QString &sqlDelOpNauinov =
    KELVARO_SQL("Rating.Delete.OPNAUINOV", "delete from OPNAUINOV where OPNAUINOV.Person_ID = :Temp1");
const QString &sqlDelOpOrgvyx =
    KELVARO_SQL("Rating.Delete.OPORGVYX", "delete from OPORGVYX where OPORGVYX.Person_ID = :Temp1");

// Per-category data looked up by Info: the DELETE statement for the category's own table, the
// rating and factor columns of REJTING_NPP that a clearing sets to NULL, the confirmation
// question, and the message shown when R is removed as well.
struct TCategoryInfo {
    const QString *Delete;
    const char *RatingColumn;
    const char *FactorColumn;
    const char *Field;
    QString Question;
    QString RemovedR;
};

// Indexes the table by the enum's value, so the entries must stay in the order of TWorkCategory
// (wcNavMet, wcNauiNov, wcOrgVyx); a new category needs an entry at the matching position.
const TCategoryInfo &Info(TWorkCategory c)
{
    static const TCategoryInfo infos[] = {
        {&sqlDelNavmet, "R_n_m", "K_n_m", "fc_edtRnm",
         QStringLiteral("Ви дійсно бажаєте видалити коефіцієнт навчально-методичної роботи?"),
         QStringLiteral("Рейтингове значення R - було видалене, тому що жодний коефіцієнт не обрахований")},
        {&sqlDelNauinov, "R_n_i", "K_n_i", "fc_edtRni",
         QStringLiteral("Ви дійсно бажаєте видалити коефіцієнт науково-інноваційної роботи?"),
         QStringLiteral("Рейтингове значення R - було видалене, тому що жодний коефіцієнт не обрахований")},
        {&sqlDelOrgvyx, "R_o_v", "K_o_v", "fc_edtRov",
         QStringLiteral("Ви дійсно бажаєте видалити коефіцієнт організаційно-виховної роботи?"),
         QStringLiteral("Рейтингове значення R - було видалене, тому що немає жодний коефіцієнт не обрахований")},
    };
    return infos[static_cast<int>(c)];
}

// Runs the steps in one transaction of the shared connection; rolls back and rethrows on failure.
void InTransaction(const std::function<void()> &steps)
{
    TTransaction scope(Connector().Database());
    steps();
    // Reached only when every step returned without throwing.
    scope.Commit();
}

// Binds Temp1 to the person, then binds extra as name/value pairs, e.g. {"Temp2", year} binds
// Temp2; an odd last element has no partner and is not bound.
void Exec(const QString &sql, int personId, const QVariantList &extra = {})
{
    TQuery q;
    q.SetSQL(sql);
    q.Param(QStringLiteral("Temp1"), personId);
    for (int i = 0; i + 1 < extra.size(); i += 2)
        q.Param(extra[i].toString(), extra[i + 1]);
    q.ExecSQL();
}

struct TRatingRowState {
    bool Exists = false;
    int Key = 0;
    bool RIsNull = true;
};

// Keeps only the first row's key and whether its R is NULL; an empty result returns the default
// state, which means no row.
TRatingRowState ReadRatingRow(int personId, const QString &year)
{
    TQuery q;
    q.SetSQL(sqlRatingRow);
    q.Param(QStringLiteral("Temp1"), personId).Param(QStringLiteral("Temp2"), year);
    q.Open();
    TRatingRowState s;
    if (q.IsEmpty())
        return s;
    s.Exists = true;
    s.Key = q.FieldByName(QStringLiteral("Id_Rejting")).toInt();
    s.RIsNull = q.FieldByName(QStringLiteral("R")).isNull();
    return s;
}

// Builds one UPDATE by key; for example, columns {R_n_m, K_n_m} give UPDATE REJTING_NPP SET R_n_m
// = NULL, K_n_m = NULL WHERE Id_Rejting = :Key. Callers here pass one or two columns.
void SetRowNull(int key, const QStringList &columns)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = NULL");
    // Columns come from the fixed table above, never from input.
    TQuery q;
    q.SetSQL(QStringLiteral("UPDATE REJTING_NPP SET ") + sets.join(QStringLiteral(", "))
             + QStringLiteral(" WHERE Id_Rejting = :Key"));
    q.Param(QStringLiteral("Key"), key);
    q.ExecSQL();
}

QString CurrentYear() { return GetPeriodGenerator().GetTrainingPeriod(); }

// A clearing leaves the rating recomputed from what is left, as the panel's refresh does; roles
// without a rating of their own get none. Nothing when there is no person or year.
std::optional<TRatingRow> RecalcAfterClearing(int personId, const QString &year)
{
    // For a rating-exempt role of the current person no recalculation runs and nullopt comes back,
    // which ClearCategoryWork reads as not recalculated.
    if (IsRatingExemptRoleSet(CurrentPerson().AccessType))
        return std::nullopt;
    return RecalcRating(personId, year);
}

// --- main-window actions ---------------------------------------------------------------------------

const QString allRecordsQuestion = QStringLiteral("Ви дійсно бажаєте видалити усі Ваші записи?");
const QString deletedText = QStringLiteral("Ваші записи були успішно видалені");

// Only mrYes counts as consent.
bool Ask(const QString &question, QWidget *parent)
{
    return ShowMessageDialog(question, mtWarning, {QStringLiteral("Yes"), QStringLiteral("No")}, parent) == mrYes;
}

// After a No, nothing runs and no further dialog appears. An EKelvaroError from the operation is
// shown with its message and counts as failure, so failedText follows it; other exceptions leave
// this function. A false return, as from a refused ClearRatingValues, also ends with failedText
// after the operation's own dialog.
void RunDeletion(QWidget *parent, const QString &question, const QString &failedText,
                 const std::function<bool()> &operation)
{
    if (!Ask(question, parent))
        return;
    bool ok = false;
    try {
        ok = operation();
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, parent);
        ok = false;
    }
    ShowMessageDialog(ok ? deletedText : failedText, mtInformation, {QStringLiteral("Yes")}, parent);
}

// The first text goes with the full deletion and with the category and rating clearings; the
// second goes with the two other deletions.
const QString failedText = QStringLiteral("Записи не вдалось видалити");
const QString failedText2 = QStringLiteral("Записи невдалось видалити");

// Runs once during static initialisation; the bool only serves to run the lambda. Each handler
// uses the widget it is invoked with as the dialog parent.
const bool handlersRegistered = [] {
    TActionHandlers::Register(QStringLiteral("acDeleteAll"), [](QWidget *w) {
        RunDeletion(w, allRecordsQuestion, failedText, [] { return DeleteAllPersonData(); });
    });
    TActionHandlers::Register(QStringLiteral("Action26"), [](QWidget *w) {
        RunDeletion(w, allRecordsQuestion, failedText2, [] { return DeletePersonWorkAndRatings(); });
    });
    TActionHandlers::Register(QStringLiteral("acQuestionScores"), [](QWidget *w) {
        RunDeletion(w, allRecordsQuestion, failedText2, [] { return DeleteQuestionScores(); });
    });
    const struct {
        const char *Action;
        TWorkCategory Category;
    } categories[] = {{"Action30", TWorkCategory::wcNavMet},
                      {"Action31", TWorkCategory::wcNauiNov},
                      {"Action32", TWorkCategory::wcOrgVyx}};
    // Each category handler captures its own copy of the category rather than the loop variable.
    for (const auto &c : categories) {
        const TWorkCategory category = c.Category;
        TActionHandlers::Register(QLatin1String(c.Action), [category](QWidget *w) {
            RunDeletion(w, Info(category).Question, failedText,
                        [category, w] { return ClearCategoryWork(category, w); });
        });
    }
    TActionHandlers::Register(QStringLiteral("Action33"), [](QWidget *w) {
        RunDeletion(w,
                    QStringLiteral("Ви дійсно бажаєте видалити рейтингові значення - R, R-кафедри, "
                                   "R-завідувача кафедри?"),
                    failedText, [w] { return ClearRatingValues(w); });
    });
    return true;
}();
} // namespace

void DeletePersonRecords(int personId, bool withQuestionScores)
{
    // All deletions for the person share one transaction, so a failing statement leaves none of
    // them applied.
    InTransaction([&] {
        for (const QString *sql : {&sqlDelNavmet, &sqlDelNauinov, &sqlDelOrgvyx, &sqlDelNpp, &sqlDelKaf, &sqlDelZavKaf})
            Exec(*sql, personId);
        if (withQuestionScores)
            for (const QString *sql : {&sqlDelOpNavmet, &sqlDelOpNauinov, &sqlDelOpOrgvyx})
                Exec(*sql, personId);
    });
}

void DeleteQuestionScoreRows(int personId)
{
    InTransaction([&] {
        for (const QString *sql : {&sqlDelOpNavmet, &sqlDelOpNauinov, &sqlDelOpOrgvyx})
            Exec(*sql, personId);
    });
}

// Returns true whenever DeletePersonRecords returns; a failure arrives as an exception instead.
// The notice is sent only after the commit.
bool DeleteAllPersonData()
{
    const int personId = CurrentPerson().FPersonID;
    DeletePersonRecords(personId, true);
    TRatingNotice::Instance().NotifyDeleted(personId);
    return true;
}

bool DeletePersonWorkAndRatings()
{
    const int personId = CurrentPerson().FPersonID;
    DeletePersonRecords(personId, false);
    TRatingNotice::Instance().NotifyDeleted(personId);
    return true;
}

bool DeleteQuestionScores()
{
    DeleteQuestionScoreRows(CurrentPerson().FPersonID);
    return true;
}

// The row is read before the transaction, so its key and whether R was set are still known
// afterwards. Example: R was 12.5 and the current role is rating-exempt, so no recalculation runs,
// removeR is true, R is set to NULL, the notice goes out, and then info.RemovedR is shown. When a
// recalculation ran, R keeps what it wrote; when no row existed, only the category table is
// emptied.
bool ClearCategoryWork(TWorkCategory category, QWidget *dialogParent)
{
    const int personId = CurrentPerson().FPersonID;
    const QString year = CurrentYear();
    const TCategoryInfo &info = Info(category);
    const TRatingRowState row = ReadRatingRow(personId, year);
    InTransaction([&] {
        Exec(*info.Delete, personId);
        if (row.Exists)
            SetRowNull(row.Key, {QLatin1String(info.RatingColumn), QLatin1String(info.FactorColumn)});
    });
    // Without a recomputed rating the categories stay empty, and so must the sum.
    const bool recalculated = RecalcAfterClearing(personId, year).has_value();
    const bool removeR = row.Exists && !recalculated && !row.RIsNull;
    if (removeR)
        SetRowNull(row.Key, {QStringLiteral("R")});
    // The notice comes before the message, so listeners see the change before the dialog appears.
    TRatingNotice::Instance().NotifyCleared(personId, year);
    if (removeR)
        ShowMessageDialog(info.RemovedR, mtInformation, {QStringLiteral("Yes")}, dialogParent);
    return true;
}

// Refuses with a warning and returns false when the current year has no row or its R is already
// NULL. Otherwise one transaction deletes the person's REJTING_KAF and REJTING_ZAVKAF rows and
// sets R of the row read to NULL. Then a recalculation is requested, with its result unused, and
// the notice is sent.
bool ClearRatingValues(QWidget *dialogParent)
{
    const int personId = CurrentPerson().FPersonID;
    const QString year = CurrentYear();
    const TRatingRowState row = ReadRatingRow(personId, year);
    if (!row.Exists || row.RIsNull) {
        ShowMessageDialog(QStringLiteral("Видалення є неможливе, рейтинг не обраховано"), mtWarning,
                          {QStringLiteral("Yes")}, dialogParent);
        return false;
    }
    InTransaction([&] {
        Exec(sqlDelKaf, personId);
        Exec(sqlDelZavKaf, personId);
        SetRowNull(row.Key, {QStringLiteral("R")});
    });
    RecalcAfterClearing(personId, year);
    TRatingNotice::Instance().NotifyCleared(personId, year);
    return true;
}
