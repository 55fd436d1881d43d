/*
 * Fills a new database with a demo university: subdivisions, people with logins, posts, rate
 * totals, activity records, researcher identifiers, citations and an external staff register.
 * TDemoUniversity::Generate checks the options and that the database holds no staff, then
 * TDemoBuilder::Run writes every step inside one transaction. Every random value comes from one
 * seeded TRandom, so a seed fixes every value drawn from it. TWriter prepares each statement once,
 * and TBatchInsert groups activity rows into multi-row INSERTs. Printed logins go to the caller's
 * callback before the commit, and the key generators are synced after it.
 */
#include "demouniversity.h"
#include "schema.h"
#include "server/orcid.h"
#include "referencedata.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/transaction.h"
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

// splitmix64 with our own distributions: the same numbers on every compiler and library.
class TRandom {
public:
    // The whole sequence follows from the seed alone. TDemoBuilder seeds it with
    // TDemoOptions::Seed, so two runs with the same seed draw the same values in the same order.
    explicit TRandom(quint64 seed) : FState(seed) {}
    quint64 Next()
    {
        // The state advances by a fixed step on every call, and the two multiply-xorshift rounds
        // below mix that counter into the returned value.
        quint64 z = (FState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n), without modulo bias.
    int Below(int n)
    {
        // An n of 0 or 1 returns 0 without calling Next, so picking from a one-element list
        // consumes nothing from the sequence.
        if (n <= 1)
            return 0;
        // limit is the largest multiple of n not above the maximum value. Draws at or above it are
        // discarded, so each remainder 0..n-1 is produced by the same number of values. At most n
        // values at the very top are rejected, so the loop almost always runs once.
        const quint64 limit = ~0ULL - (~0ULL % static_cast<quint64>(n));
        quint64 x;
        do {
            x = Next();
        } while (x >= limit);
        return static_cast<int>(x % static_cast<quint64>(n));
    }
    // Inclusive at both ends: Between(1, 6) is 1 + Below(6), one of 1..6. When hi is below lo it
    // returns lo.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); } // inclusive
    // The shift keeps 53 bits, which a double holds exactly; scaling by the constant puts the
    // result in [0, 1), never 1.
    double Real() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Each call uses one draw whatever p is, so even Chance(1) advances the sequence.
    bool Chance(double p) { return Real() < p; }
    // The list must not be empty.
    template <typename T>
    const T &Pick(const QList<T> &list) { return list.at(Below(static_cast<int>(list.size()))); }
    // Index chosen with the given weights.
    int Weighted(const QList<double> &weights)
    {
        // The weights need not sum to 1, because x is drawn over their total and walked down the
        // list. With {0.45, 0.25, 0.30} and Real() = 0.6, x passes the first weight with 0.15 left
        // and stops at index 1.
        double total = 0;
        for (double w : weights)
            total += w;
        double x = Real() * total;
        for (int i = 0; i < weights.size(); ++i) {
            if (x < weights[i])
                return i;
            x -= weights[i];
        }
        // Reached only when rounding leaves x at or past the last weight; the last index is
        // returned instead of running off the end.
        return static_cast<int>(weights.size()) - 1;
    }

private:
    quint64 FState;
};

// Each male first name carries both patronymic forms, so a father's name yields the child's
// patronymic for either sex.
struct TFirstName {
    QString Name;
    QString PatronymicMale;
    QString PatronymicFemale;
};

const QList<TFirstName> &MaleNames()
{
    // Built once on first use. Pick indexes into this list, so the order of entries is part of a
    // seed's output.
    static const QList<TFirstName> names = {
        {"Олександр", "Олександрович", "Олександрівна"}, {"Андрій", "Андрійович", "Андріївна"},
        {"Сергій", "Сергійович", "Сергіївна"},         {"Володимир", "Володимирович", "Володимирівна"},
        {"Микола", "Миколайович", "Миколаївна"},       {"Іван", "Іванович", "Іванівна"},
        {"Віктор", "Вікторович", "Вікторівна"},        {"Юрій", "Юрійович", "Юріївна"},
        {"Петро", "Петрович", "Петрівна"},             {"Василь", "Васильович", "Василівна"},
        {"Дмитро", "Дмитрович", "Дмитрівна"},          {"Олег", "Олегович", "Олегівна"},
        {"Михайло", "Михайлович", "Михайлівна"},       {"Ігор", "Ігорович", "Ігорівна"},
        {"Богдан", "Богданович", "Богданівна"},        {"Тарас", "Тарасович", "Тарасівна"},
        {"Анатолій", "Анатолійович", "Анатоліївна"},   {"Валерій", "Валерійович", "Валеріївна"},
        {"Григорій", "Григорович", "Григорівна"},      {"Степан", "Степанович", "Степанівна"},
        {"Євген", "Євгенович", "Євгенівна"},           {"Ярослав", "Ярославович", "Ярославівна"},
    };
    return names;
}

const QStringList &FemaleNames()
{
    // Drawn by Pick like the male names, so reordering the list changes a seed's output.
    static const QStringList names = {"Олена", "Наталія", "Ірина", "Тетяна", "Оксана", "Світлана", "Людмила",
                                      "Галина", "Ольга", "Марія", "Юлія", "Катерина", "Вікторія", "Анна",
                                      "Лариса", "Надія", "Інна", "Алла", "Валентина", "Софія", "Ганна", "Євгенія"};
    return names;
}

// Surnames the same for both sexes, and pairs (male, female).
const QStringList &CommonSurnames()
{
    // Drawn for 80% of people in AddPerson; the same form serves both sexes.
    static const QStringList names = {
        "Шевченко", "Коваленко", "Бондаренко", "Ткаченко", "Кравченко", "Олійник", "Шевчук", "Поліщук", "Бондар",
        "Ткачук", "Марченко", "Савченко", "Руденко", "Мельник", "Кравчук", "Клименко", "Павленко", "Лисенко",
        "Петренко", "Мороз", "Гончаренко", "Лук'яненко", "Кузьменко", "Симоненко", "Іващенко", "Гаврилюк",
        "Захарченко", "Романенко", "Литвиненко", "Яковенко", "Гнатюк", "Остапчук", "Дем'янчук", "Мартинюк",
        "Федоренко", "Тимошенко", "Юрченко", "Приходько", "Костенко", "Гуменюк"};
    return names;
}

const QList<QPair<QString, QString>> &GenderedSurnames()
{
    // Each pair is (male, female), and some pairs repeat the same form.
    static const QList<QPair<QString, QString>> names = {
        {"Ковальський", "Ковальська"}, {"Левицький", "Левицька"},     {"Білий", "Біла"},
        {"Чорний", "Чорна"},           {"Зелінський", "Зелінська"},   {"Вишневський", "Вишневська"},
        {"Кучерявий", "Кучерява"},     {"Полянський", "Полянська"},   {"Стельмах", "Стельмах"},
        {"Заїка", "Заїка"},            {"Соловйов", "Соловйова"},     {"Яремчук", "Яремчук"}};
    return names;
}

const QList<QPair<QString, QString>> &Faculties()
{
    // Each pair is (full name, abbreviation). Units past the end of the list cycle back with a
    // numbered suffix in AddSubdivisions.
    static const QList<QPair<QString, QString>> list = {
        {"Факультет інформатики та обчислювальної техніки", "ФІОТ"},
        {"Факультет прикладної математики", "ФПМ"},
        {"Навчально-науковий інститут енергозбереження та енергоменеджменту", "ІЕЕ"},
        {"Факультет електроенерготехніки та автоматики", "ФЕА"},
        {"Механіко-машинобудівний факультет", "ММФ"},
        {"Навчально-науковий інститут телекомунікаційних систем", "ІТС"},
        {"Хіміко-технологічний факультет", "ХТФ"},
        {"Факультет лінгвістики", "ФЛ"},
        {"Навчально-науковий інститут прикладного системного аналізу", "ІПСА"},
        {"Факультет менеджменту та маркетингу", "ФММ"},
        {"Факультет біомедичної інженерії", "ФБМІ"},
        {"Навчально-науковий фізико-технічний інститут", "ФТІ"},
        {"Радіотехнічний факультет", "РТФ"},
        {"Факультет соціології і права", "ФСП"},
        {"Навчально-науковий інститут атомної та теплової енергетики", "ІАТЕ"},
        {"Фізико-математичний факультет", "ФМФ"},
        {"Факультет електроніки", "ФЕЛ"},
        {"Приладобудівний факультет", "ПБФ"},
        {"Інженерно-хімічний факультет", "ІХФ"},
        {"Видавничо-поліграфічний факультет", "ВПФ"}};
    return list;
}

const QStringList &DepartmentSubjects()
{
    // Each entry completes "Кафедра ...". The first letters of its words longer than two
    // characters give the department's abbreviation.
    static const QStringList list = {
        "інженерії програмного забезпечення", "комп’ютерних систем та мереж", "обчислювальної техніки",
        "автоматизованих систем обробки інформації", "прикладної математики", "вищої математики",
        "математичного моделювання", "системного програмування", "теоретичної механіки", "опору матеріалів",
        "технології машинобудування", "прикладної гідроаеромеханіки", "динаміки і міцності машин",
        "електромеханіки", "електричних станцій", "теоретичної електротехніки",
        "автоматизації електротехнічних систем", "відновлюваних джерел енергії", "теплоенергетики",
        "хімічної технології кераміки та скла", "органічної хімії", "фізичної хімії",
        "технології електрохімічних виробництв", "загальної фізики", "прикладної фізики", "оптики та фотоніки",
        "англійської мови технічного спрямування", "української мови, літератури та культури",
        "теорії, практики та перекладу німецької мови", "філософії", "історії", "економічної теорії",
        "менеджменту", "маркетингу", "міжнародної економіки", "обліку і аудиту", "права", "соціології",
        "фізичного виховання", "спортивного вдосконалення", "біомедичної інженерії", "медичної кібернетики",
        "радіотехнічних систем", "теоретичних основ радіотехніки", "телекомунікацій",
        "інформаційно-телекомунікаційних мереж", "приладобудування",
        "метрології та інформаційно-вимірювальних технологій", "зварювального виробництва",
        "ливарного виробництва", "екології та технології рослинних полімерів", "цивільної безпеки",
        "нарисної геометрії та інженерної графіки", "інформаційної безпеки", "штучного інтелекту",
        "кібернетики хіміко-технологічних процесів", "видавничої справи", "графічного дизайну",
        "конструювання електронно-обчислювальної апаратури", "мікроелектроніки"};
    return list;
}

const QStringList &Streets()
{
    // Street names for the generated home addresses.
    static const QStringList list = {"Політехнічна", "Зодчих", "Садова", "Шкільна", "Лісова", "Героїв Праці",
                                     "Соборна", "Вишнева", "Університетська", "Набережна"};
    return list;
}

const QStringList &Topics()
{
    // Subjects drawn into the description of each activity record.
    static const QStringList list = {
        "Алгоритми та структури даних", "Бази даних", "Теорія ймовірностей", "Електричні машини",
        "Технічна механіка рідини і газу", "Хімічна кінетика", "Основи економічної теорії",
        "Ділова іноземна мова", "Чисельні методи", "Комп’ютерні мережі", "Матеріалознавство",
        "Теорія автоматичного керування", "Фізика напівпровідників", "Менеджмент проєктів",
        "Інформаційна безпека", "Машинне навчання", "Теплообмін", "Операційні системи",
        "Метрологія і стандартизація", "Історія української культури"};
    return list;
}

QString Transliterate(const QString &text)
{
    // The table is built once. from and to must stay the same length, one target per source
    // character.
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        // The soft sign and both apostrophes map to empty strings, so they vanish from logins.
        const QString from = QStringLiteral("абвгґдеєжзиіїйклмнопрстуфхцчшщьюя'’");
        const QStringList to = {"a", "b", "v", "h", "g", "d", "e", "ie", "zh", "z", "y", "i", "i", "i", "k", "l",
                                "m", "n", "o", "p", "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch",
                                "", "iu", "ia", "", ""};
        for (int i = 0; i < from.size(); ++i)
            t.insert(from[i], to[i]);
        return t;
    }();
    QString r;
    // Lower-cases the text first, then maps each character. Characters outside the table are kept
    // only if they are ASCII letters or digits, so spaces and hyphens drop out: "Шевченко" gives
    // "shevchenko".
    for (const QChar c : text.toLower()) {
        const auto it = table.constFind(c);
        if (it != table.constEnd())
            r += *it;
        else if (c.isLetterOrNumber() && c.unicode() < 128)
            r += c;
    }
    return r;
}

QString Abbreviation(const QString &prefix, const QString &words)
{
    // Short joining words drop out because only words longer than two characters count. The prefix
    // "К" with "комп’ютерних систем та мереж" gives "ККСМ".
    QString r = prefix;
    for (const QString &w : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (w.size() > 2)
            r += w.at(0).toUpper();
    return r;
}

// Rounds to two decimals: 3 hours at a 33.33% share gives 0.9999, stored as 1.0.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// Institute decides whether the unit's departments carry it in ID_INST. Departments lists their
// ids in creation order, and AddStaff places the unit's leaders in the first two.
struct TUnit { // faculty or institute
    int Id = 0;
    bool Institute = false;
    QList<int> Departments;
};

// Id equals Person_ID, which is the FPeople index plus 1. Department is set after the person's
// first post and stays 0 for the rector's office.
struct TPersonInfo {
    int Id = 0;
    int Department = 0;
    int SubType = 2;
    QString Login;
    bool Printed = false;
};

// A leaf kind ready for a record. Time is its norm and Time2 an optional alternative. The titles
// of the kind, its parent and its root fill the record's title columns, and Weight is its share in
// the draw.
struct TKindChoice {
    int Id = 0;
    double Time = 0;
    QVariant Time2;
    QString Title;
    QString ParentTitle;
    QString TopTitle;
    double Weight = 1;
};

// Caches prepared statements by key for the life of one generation and binds their values by
// position.
class TWriter {
public:
    explicit TWriter(QSqlDatabase &db) : FDb(db) {}
    // The key alone identifies a statement. A second call with the same key returns the first
    // statement and ignores sql, so each key must always name the same text.
    QSqlQuery &Prepare(const QString &key, const QString &sql)
    {
        auto it = FQueries.find(key);
        if (it != FQueries.end())
            return *it->second;
        auto q = std::make_unique<QSqlQuery>(FDb);
        // The thrown EDatabaseError carries the driver's code and the SQL, and leaves Run before
        // its commit.
        if (!q->prepare(sql))
            throw EDatabaseError(QStringLiteral("Не вдалося підготувати запит демонстраційних даних: %1")
                                     .arg(q->lastError().text()),
                                 q->lastError().nativeErrorCode(), sql);
        // Statements are kept (and reused) until the writer goes; references stay valid.
        return *FQueries.emplace(key, std::move(q)).first->second;
    }
    void Exec(QSqlQuery &q, const QVariantList &values)
    {
        // Values bind to the placeholders in order, so the list needs one value per ? in the
        // statement.
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw EDatabaseError(QStringLiteral("Не вдалося записати демонстраційні дані: %1").arg(q.lastError().text()),
                                 q.lastError().nativeErrorCode(), q.lastQuery());
    }

private:
    QSqlDatabase &FDb;
    // std::map nodes never move, so references returned by Prepare stay valid while more
    // statements are added.
    std::map<QString, std::unique_ptr<QSqlQuery>> FQueries;
};

// Rows of one table sent many at a time: one multi-row INSERT per batch instead of one statement
// per row, which is what makes hundreds of thousands of records cheap.
class TBatchInsert {
public:
    // head is the INSERT up to VALUES, columns is the number of values per row, and batch is the
    // number of rows per statement.
    TBatchInsert(TWriter &w, const QString &head, int columns, int batch)
        : FWriter(w), FHead(head), FColumns(columns), FBatch(batch) {}
    void Add(const QVariantList &row)
    {
        // Rows are kept flattened. Each row must have exactly FColumns values, because Flush
        // derives the row count from the total; a full batch is sent at once.
        FRows += row;
        if (FRows.size() == FColumns * FBatch)
            Flush();
    }
    void Flush()
    {
        // Five rows of 12 columns are 60 values, which gives a five-row statement. An empty buffer
        // sends nothing.
        const int rows = static_cast<int>(FRows.size()) / FColumns;
        if (rows == 0)
            return;
        // Builds one "(?,?,…,?)" group from FColumns copies of "?," and turns the last comma into
        // ")": three columns give "(?,?,?)".
        QString one = QStringLiteral("(") + QStringLiteral("?,").repeated(FColumns);
        one[one.size() - 1] = QLatin1Char(')');
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << one;
        // The key adds the row count, so every full batch of 64 reuses one prepared statement and
        // the final short batch gets its own.
        QSqlQuery &q = FWriter.Prepare(FHead + QString::number(rows), FHead + all.join(QLatin1Char(',')));
        FWriter.Exec(q, FRows);
        // Cleared only after Exec succeeds, because a failure throws before reaching this step.
        FRows.clear();
    }

private:
    TWriter &FWriter;
    QString FHead;
    int FColumns;
    int FBatch;
    QVariantList FRows;
};

// The table name is formatted into the SQL text, so callers pass only fixed names. Throws when the
// query fails or returns no row.
qint64 Count(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next())
        throw EDatabaseError(QStringLiteral("Не вдалося прочитати таблицю %1: %2").arg(table, q.lastError().text()));
    return q.value(0).toLongLong();
}

} // namespace

namespace {
// A function-local static that stays empty until SetRatingStep fills it; an empty step means there
// is no rating run.
TDemoUniversity::TRatingStep &RatingStepSlot()
{
    static TDemoUniversity::TRatingStep step;
    return step;
}
} // namespace

void TDemoUniversity::SetRatingStep(TRatingStep step)
{
    // Replaces any earlier step, because the whole process shares this one slot.
    RatingStepSlot() = std::move(step);
}

const TDemoUniversity::TRatingStep &TDemoUniversity::RatingStep()
{
    return RatingStepSlot();
}

QString TDemoUniversity::LastYearOf(const TDemoOptions &o)
{
    // A valid Today in the options stands in for the clock, so a run can be repeated. An empty
    // LastYear falls back to the period TPeriodGenerator gives for that date.
    const QDate today = o.Today.isValid() ? o.Today : QDate::currentDate();
    return o.LastYear.isEmpty() ? TPeriodGenerator::PeriodFor(today) : o.LastYear;
}

void TDemoUniversity::CheckOptions(const TDemoOptions &o)
{
    // The form of the year is checked first, because lastStart is read from its first four
    // characters.
    const QString lastYear = LastYearOf(o);
    if (!TPeriodGenerator::IsTeachYear(lastYear))
        throw EKelvaroError(QStringLiteral("Неправильний навчальний рік: %1 (потрібно, наприклад, 2024-2025)").arg(lastYear));
    // The first four characters are the starting year: "2024-2025" gives 2024.
    const int lastStart = lastYear.left(4).toInt();
    if (lastStart < TPeriodGenerator::FirstYear)
        throw EKelvaroError(QStringLiteral("Навчальний рік не може бути раніше %1-%2")
                                .arg(TPeriodGenerator::FirstYear).arg(TPeriodGenerator::FirstYear + 1));
    if (o.Staff < 1 || o.Staff > 200000)
        throw EKelvaroError(QStringLiteral("Кількість співробітників має бути від 1 до 200000"));
    // The earliest start is lastStart - Years + 1, and it must not precede FirstYear. With
    // lastStart 2024 and Years 3, the years start in 2022, 2023 and 2024.
    if (o.Years < 1 || lastStart - o.Years + 1 < TPeriodGenerator::FirstYear)
        throw EKelvaroError(QStringLiteral("Кількість навчальних років має бути від 1 до %1")
                                .arg(lastStart - TPeriodGenerator::FirstYear + 1));
    // These bounds are stricter than the clamps the demo command applies first, so these are the
    // limits the user is told.
    if (o.RecordsPerYear < 0 || o.RecordsPerYear > 500)
        throw EKelvaroError(QStringLiteral("Кількість записів на рік має бути від 0 до 500"));
}

namespace {

// The steps of one generation, in the order they draw from the random sequence: the order is part
// of the output of a seed, so a step never moves.
class TDemoBuilder {
public:
    // FToday and FLastStart are fixed once here, so every step sees the same date. FRnd is seeded
    // from the options, and FEngine decides how dates and times are bound.
    TDemoBuilder(QSqlDatabase &db, const TDemoOptions &o)
        : FDb(db), FOptions(o), FToday(o.Today.isValid() ? o.Today : QDate::currentDate()),
          FLastStart(TDemoUniversity::LastYearOf(o).left(4).toInt()), FRnd(o.Seed), FWriter(db), FEngine(EngineOf(db))
    {
        // Teaching years run oldest first: lastStart 2024 with Years 3 gives 2022-2023, 2023-2024
        // and 2024-2025. AddRateTotals treats the last one as the current year.
        for (int y = FLastStart - o.Years + 1; y <= FLastStart; ++y)
            FResult.TeachYears << QStringLiteral("%1-%2").arg(y).arg(y + 1);
    }

    TDemoResult Run(const std::function<void(const TDemoResult &)> &beforeCommit)
    {
        // Commit is reached only after every step and beforeCommit succeed, so a throw anywhere
        // commits none of the rows.
        TTransaction tx(FDb, TTransaction::TLock::Immediate);
        // The order matters beyond the random draws. AddStaff needs the departments, and
        // AddRateTotals needs the totals AddPost gathered. AddSuperUsers puts its logins ahead of
        // those already collected. AddScientometrics and AddStaffRegister read back posts and
        // people written earlier in this transaction.
        AddSubdivisions();
        AddRectorOffice();
        AddStaff();
        AddRateTotals();
        AddSuperUsers();
        AddRecords();
        AddScientometrics();
        AddStaffRegister();
        // A throw from the callback skips the commit, so no staff exist whose printed passwords
        // were not handed out.
        if (beforeCommit)
            beforeCommit(FResult);
        tx.Commit();
        return FResult;
    }

private:
    // Dates pass through SqlBindValue with the connection's engine rather than being bound as a
    // plain QDate.
    QVariant Date(const QDate &d) const { return SqlBindValue(d, FEngine); }

    void AddSubdivision(int id, const QString &name, const QString &abbr, int parent, int inst)
    {
        // Each subdivision is a DOSU_1 row plus a DOSU_2 link to its parent (ID_SPP) and institute
        // (ID_INST). Code__SP is 100 + id, so id 11 gets "111".
        QSqlQuery &insSub = FWriter.Prepare(QStringLiteral("dosu1"),
            QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, __SPSN, Code__SP, Topicality) VALUES (?,?,?,?,?,0)"));
        QSqlQuery &insLink = FWriter.Prepare(QStringLiteral("dosu2"),
            QStringLiteral("INSERT INTO DOSU_2 (ID_SP, ID_SPP, ID_INST) VALUES (?,?,?)"));
        FWriter.Exec(insSub, {id, name, abbr, abbr, QString::number(100 + id)});
        FWriter.Exec(insLink, {id, parent, inst});
        ++FResult.Subdivisions;
    }

    int TakeSubdivisionId()
    {
        // Id 10 already belongs to the research part, so the sequence jumps from 9 to 11. Ids 1 to
        // 3 are used before FNextId starts at 4.
        if (FNextId == 10)
            ++FNextId;
        return FNextId++;
    }

    // The university, its faculties and institutes, and their departments.
    void AddSubdivisions()
    {
        // Ids 1 and 2 are the two top-level subdivisions; the rector's office (3) and the research
        // part (10) sit under the administration, so reports over departments skip them.
        AddSubdivision(1, QStringLiteral("Дарвелський політехнічний університет"), QStringLiteral("ДПУ"), -2, 0);
        AddSubdivision(2, QStringLiteral("Адміністративні підрозділи"), QStringLiteral("АП"), -2, 0);
        AddSubdivision(3, QStringLiteral("Ректорат"), QStringLiteral("Ректорат"), 2, 0);
        AddSubdivision(10, QStringLiteral("Науково-дослідна частина"), QStringLiteral("НДЧ"), 2, 0);

        // There is about one department per 18 staff, and at least four. 100 staff give (100 + 17)
        // / 18 = 6 departments. Units are a sixth of the departments and at least two, so 6
        // departments give 2 units and 56 give 10.
        FDepartments = std::max(4, (FOptions.Staff + 17) / 18);
        const int unitCount = std::max(2, (FDepartments + 5) / 6);
        for (int u = 0; u < unitCount; ++u) {
            // Past the 20 entries of Faculties() the names repeat with a copy number. Unit 20
            // becomes the first faculty with " (відокремлений підрозділ 2)" and the abbreviation
            // "ФІОТ2".
            const auto &f = Faculties().at(u % Faculties().size());
            QString name = f.first, abbr = f.second;
            if (u >= Faculties().size()) {
                name += QStringLiteral(" (відокремлений підрозділ %1)").arg(u / Faculties().size() + 1);
                abbr += QString::number(u / Faculties().size() + 1);
            }
            TUnit unit;
            unit.Id = TakeSubdivisionId();
            // The unit counts as an institute when its name contains the lower-case word
            // "інститут", as the "Навчально-науковий ... інститут" names do.
            unit.Institute = name.contains(QStringLiteral("інститут"));
            AddSubdivision(unit.Id, name, abbr, 1, 0);
            FUnits << unit;
        }
        // Departments go to units in turn (d % unitCount), so unit sizes differ by at most one.
        // Department names cycle through DepartmentSubjects() the same way and are numbered from
        // "№2" after the first round.
        for (int d = 0; d < FDepartments; ++d) {
            const int u = d % unitCount;
            const QString &subject = DepartmentSubjects().at(d % DepartmentSubjects().size());
            QString name = QStringLiteral("Кафедра ") + subject;
            QString abbr = Abbreviation(QStringLiteral("К"), subject);
            if (d >= DepartmentSubjects().size()) {
                name += QStringLiteral(" №%1").arg(d / DepartmentSubjects().size() + 1);
                abbr += QString::number(d / DepartmentSubjects().size() + 1);
            }
            const int id = TakeSubdivisionId();
            // Departments of an institute carry the institute in ID_INST; a faculty's carry 0.
            AddSubdivision(id, name, abbr, FUnits[u].Id, FUnits[u].Institute ? FUnits[u].Id : 0);
            // These lists let AddStaff go from a department index to its id, and from the id to
            // its unit.
            FUnits[u].Departments << id;
            FUnitOfDepartment.insert(id, u);
            FAllDepartments << id;
        }
    }

    QString UniqueLogin(const QString &surname, const QString &name, const QString &patronymic)
    {
        // A login is the transliterated surname, a dot and the transliterated initials, with 2, 3,
        // … appended on a clash. Шевченко Олександр Олександрович gives "shevchenko.oo", and the
        // next such person "shevchenko.oo2".
        const QString base = Transliterate(surname) + QLatin1Char('.') + Transliterate(name.left(1)) +
                             Transliterate(patronymic.left(1));
        QString login = base;
        for (int n = 2; FLogins.contains(login); ++n)
            login = base + QString::number(n);
        FLogins.insert(login);
        return login;
    }

    // One person with a login; returns its id. Rank follows the post sub-type.
    int AddPerson(int subType, int minAge, int maxAge, bool printed, const QString &role)
    {
        QSqlQuery &insPerson = FWriter.Prepare(QStringLiteral("person"),
            QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic, Birth_date, Address, Telephon, "
                           "Email, Sex_ID, id_DVZ) VALUES (?,?,?,?,?,?,?,?,?,?)"));
        QSqlQuery &insDegree = FWriter.Prepare(QStringLiteral("sn"),
            QStringLiteral("INSERT INTO SN (Person_ID, id_DSN, id_DSZSK_3) VALUES (?,?,?)"));
        QSqlQuery &insLogin = FWriter.Prepare(QStringLiteral("aut"),
            QStringLiteral("INSERT INTO AUTORIZACIA (Login, Password, Person_ID, Restorat, Actuality) VALUES (?,?,?,?,?)"));
        TPersonInfo p;
        // Ids run 1, 2, 3, … in creation order, so Id - 1 indexes FPeople; this holds only if
        // every person is created here.
        p.Id = static_cast<int>(FPeople.size()) + 1;
        p.SubType = subType;
        // The draws below run in a fixed order: sex, surname, first name, father's name, age,
        // birth day and so on. Adding or moving one draw changes every later value of a seed.
        const bool male = FRnd.Chance(0.55);
        QString surname;
        if (FRnd.Chance(0.8)) {
            surname = FRnd.Pick(CommonSurnames());
        } else {
            const auto &pair = FRnd.Pick(GenderedSurnames());
            surname = male ? pair.first : pair.second;
        }
        const QString name = male ? FRnd.Pick(MaleNames()).Name : FRnd.Pick(FemaleNames());
        const TFirstName &father = FRnd.Pick(MaleNames());
        const QString patronymic = male ? father.PatronymicMale : father.PatronymicFemale;
        const int age = FRnd.Between(minAge, maxAge);
        // Birth falls in the year FLastStart - age, on 1 January plus 0 to 364 days.
        const QDate birth = QDate(FLastStart - age, 1, 1).addDays(FRnd.Below(365));
        int rank = 0, degree = -1;
        // Rank goes to id_DVZ and degree to SN. Sub-types 4 and 5 always get a degree from {2, 4,
        // 6}. Sub-type 4 always has rank 2 because the || skips the draw; sub-type 5 has rank 2 at
        // 60%, else 1. Sub-type 3 mostly has rank 1. Other sub-types keep rank 0 and get a degree
        // 30% of the time.
        if (subType == 4 || subType == 5) {
            rank = subType == 4 || FRnd.Chance(0.6) ? 2 : 1;
            degree = FRnd.Pick(QList<int>{2, 4, 6});
        } else if (subType == 3) {
            rank = FRnd.Chance(0.85) ? 1 : (FRnd.Chance(0.5) ? 4 : 0);
            degree = FRnd.Pick(QList<int>{1, 3, 5, 7, 8, 9, 10});
        } else if (FRnd.Chance(0.3)) {
            degree = FRnd.Pick(QList<int>{1, 3, 5, 10});
        }
        p.Login = UniqueLogin(surname, name, patronymic);
        const QString address = QStringLiteral("м. Дарвел, вул. %1, буд. %2, кв. %3")
                                    .arg(FRnd.Pick(Streets()))
                                    .arg(FRnd.Between(1, 120))
                                    .arg(FRnd.Between(1, 200));
        const QString phone = QStringLiteral("(0%1)%2-%3-%4")
                                  .arg(FRnd.Pick(QList<int>{50, 63, 66, 67, 68, 73, 93, 95, 96, 97, 98}))
                                  .arg(FRnd.Between(100, 999))
                                  .arg(FRnd.Between(10, 99))
                                  .arg(FRnd.Between(10, 99));
        FWriter.Exec(insPerson, {p.Id, surname, name, patronymic, Date(birth), address, phone,
                                 p.Login + QStringLiteral("@darvel.edu.ua"), male ? 1 : 2, rank});
        // A degree of -1 means no SN row. Degree 10 takes a specialty from 8 to 15 and the others
        // from 1 to 7; 10% of specialties are stored as -1.
        if (degree > 0) {
            const int specialty = degree == 10 ? FRnd.Between(8, 15) : FRnd.Between(1, 7);
            FWriter.Exec(insDegree, {p.Id, degree, FRnd.Chance(0.9) ? specialty : -1});
        }
        // Handed-out logins get a password printed once; every other account the hash of a
        // secret nobody is told, so it cannot be used until an administrator resets it.
        QString password = GeneratePassword(printed ? 12 : 24);
        // Printed passwords have 12 characters and are hashed at the options' cost. The rest have
        // 24 characters at minimal cost, which keeps thousands of never-used accounts cheap to
        // write.
        const QString hash = HashPassword(password, printed ? FOptions.HashCost : TPasswordHashCost::Minimal);
        // Printed accounts get Actuality 0 without a draw; the others get 1 about 3% of the time.
        // Restorat is left null.
        FWriter.Exec(insLogin, {p.Login, hash, p.Id, QVariant(), printed || FRnd.Chance(0.97) ? 0 : 1});
        // Only printed logins keep their plain password, stored in FResult.Logins together with
        // the role.
        if (printed)
            FResult.Logins << TDemoLogin{p.Login, password, role};
        p.Printed = printed;
        FPeople << p;
        ++FResult.Persons;
        return p.Id;
    }

    void AddPost(int person, int type, int subType, int scope, const QVariant &ext, const QVariant &ext3,
                 int subdivision, int rate, const QVariant &dostup, int actuality)
    {
        // Rate codes 1 to 6 map to fractions from 0.25 to 1.5 in steps of 0.25. Codes 4 and 2 in
        // one department add 1.0 + 0.5 = 1.5. A code outside the table adds nothing.
        static const QHash<int, double> rateValue = {{1, 0.25}, {2, 0.5}, {3, 0.75}, {4, 1.0}, {5, 1.25}, {6, 1.5}};
        QSqlQuery &insPost = FWriter.Prepare(QStringLiteral("posada"),
            QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_1, Id_DPPU_2, Id_DPPU_3, Id_DPPU4_2, Id_DPPU4_3, "
                           "DOSU_1_ID_SP, Id_Stavka, Stavka2, Id_Dostup, Actuality) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
        // Stavka2 is always null. Only current posts (actuality 0) add to FDepartmentRate, which
        // AddRateTotals later reads.
        FWriter.Exec(insPost, {person, type, subType, scope, ext, ext3, subdivision, rate, QVariant(), dostup, actuality});
        ++FResult.Posts;
        if (actuality == 0 && rateValue.contains(rate))
            FDepartmentRate[subdivision] += rateValue[rate];
    }

    // Seven of the twelve entries are code 4, so about 58% of posts get a full rate; the rest get
    // 0.75, 0.5, 1.25 or 1.5.
    int PickRate() { return FRnd.Pick(QList<int>{4, 4, 4, 4, 4, 4, 4, 3, 3, 2, 5, 6}); }

    // Rector's office: rector, first vice-rector and four vice-rectors.
    void AddRectorOffice()
    {
        const QVariant null;
        // Six people of sub-type 4 aged 50 to 68, each with a staff post in the rector's office
        // (3) at rate 4. The number paired with each role goes to Id_DPPU4_2, and only the
        // rector's login is printed.
        const QList<QPair<int, QString>> office = {{4, QStringLiteral("ректор")}, {10, QStringLiteral("перший проректор")},
                                                   {6, QStringLiteral("проректор")}, {7, QStringLiteral("проректор")},
                                                   {8, QStringLiteral("проректор")}, {9, QStringLiteral("проректор")}};
        for (int i = 0; i < office.size(); ++i) {
            const int id = AddPerson(4, 50, 68, i == 0, office[i].second);
            AddPost(id, 1, 4, -1, office[i].first, null, 3, 4, null, 0);
        }
    }

    // Academic staff: every department gets at least three people, the rest spread at random.
    void AddStaff()
    {
        const QVariant null;
        const int departments = FDepartments;
        // members[d] lists the person ids of each department index. Its size on arrival is the
        // newcomer's position, and the position picks the role.
        QList<QList<int>> members(departments);
        QList<int> assignment;
        // The first 3 × departments people go round-robin, so when Staff is at least that many,
        // each department gets three before any random placement. With 6 departments and 100
        // staff, people 0–17 fill them evenly and 18–99 are placed at random. All placements are
        // drawn before anyone is created.
        for (int i = 0; i < FOptions.Staff; ++i)
            assignment << (i < departments * 3 ? i % departments : FRnd.Below(departments));
        int printedStaff = 0;
        QSet<int> printedUnitLeaders;
        for (int i = 0; i < FOptions.Staff; ++i) {
            const int d = assignment[i];
            const int department = FAllDepartments[d];
            const int u = FUnitOfDepartment[department];
            const TUnit &unit = FUnits[u];
            const int position = static_cast<int>(members[d].size()); // 0 head, 1 deputy head, 2 responsible
            // A unit's first and second departments, in creation order, host its leaders. The
            // fourth arrival in the first department becomes dean or director, the fourth in the
            // second becomes deputy dean, and the fifth in the first becomes the unit's rating
            // officer.
            const bool firstUnitDepartment = unit.Departments.first() == department;
            const bool secondUnitDepartment = unit.Departments.size() > 1 && unit.Departments.at(1) == department;
            int subType;
            QVariant ext, ext3, dostup;
            QString role = QStringLiteral("викладач");
            int minAge = 24, maxAge = 68;
            // The role fills ext (Id_DPPU4_2), ext3 (Id_DPPU4_3) and dostup (Id_Dostup) of the
            // post. Other arrivals get a random ordinary sub-type, with half of the weight on 3.
            if (position == 0) {
                subType = FRnd.Chance(0.1) ? 6 : 5;
                role = subType == 5 ? QStringLiteral("завідувач кафедри") : QStringLiteral("в.о. завідувача кафедри");
                minAge = 38;
            } else if (position == 1) {
                subType = 3;
                ext = 2;
                role = QStringLiteral("заступник завідувача кафедри");
            } else if (position == 2) {
                subType = FRnd.Pick(QList<int>{2, 3});
                dostup = 1;
                role = QStringLiteral("відповідальний за рейтинг по кафедрі");
            } else if (position == 3 && firstUnitDepartment) {
                subType = 4;
                ext = unit.Institute ? 11 : 5;
                role = unit.Institute ? QStringLiteral("директор інституту") : QStringLiteral("декан");
                minAge = 42;
            } else if (position == 3 && secondUnitDepartment) {
                subType = 3;
                ext = 1;
                ext3 = FRnd.Between(1, 4);
                role = QStringLiteral("заступник декана");
            } else if (position == 4 && firstUnitDepartment) {
                subType = 3;
                dostup = unit.Institute ? 3 : 2;
                role = unit.Institute ? QStringLiteral("відповідальний за рейтинг по інституту")
                                      : QStringLiteral("відповідальний за рейтинг по факультету");
            } else {
                subType = FRnd.Pick(QList<int>{1, 2, 2, 3, 3, 3, 3, 4});
                if (subType == 4)
                    minAge = 40;
            }
            // Handed out: the first department's leaders, the first dean or director, and a few staff.
            bool printed = false;
            // Printed logins go to positions 0 to 2 of the first department and to the first dean
            // and the first director (printedUnitLeaders keys 0 and 1). After that, up to
            // PrintedStaff ordinary staff above position 4 are printed, in order of creation.
            if (d == 0 && position <= 2)
                printed = true;
            else if (position == 3 && firstUnitDepartment && !printedUnitLeaders.contains(unit.Institute ? 1 : 0)) {
                printed = true;
                printedUnitLeaders.insert(unit.Institute ? 1 : 0);
            } else if (position > 4 && printedStaff < FOptions.PrintedStaff) {
                printed = true;
                ++printedStaff;
            }
            const int id = AddPerson(subType, minAge, maxAge, printed, role);
            members[d] << id;
            // AddPerson has just appended this person, so last() is their entry.
            FPeople.last().Department = department;
            // Leaders hold staff posts; others are sometimes part-timers.
            const int type = position <= 4 || FRnd.Chance(0.9) ? 1 : FRnd.Pick(QList<int>{2, 3});
            // Only sub-type 2 can get scope 1, 65% of the time; everyone else gets -1.
            const int scope = subType == 2 && FRnd.Chance(0.65) ? 1 : -1;
            AddPost(id, type, subType, scope, ext, ext3, department, type == 1 ? PickRate() : FRnd.Pick(QList<int>{1, 2}),
                    dostup, 0);
            // Some teach in a second department as internal part-timers.
            if (position > 4 && departments > 1 && FRnd.Chance(0.05)) {
                // 5% of ordinary staff get a type 3 post elsewhere. A draw of their own department
                // moves to the next index, which differs because there are at least two
                // departments.
                int other = FAllDepartments[FRnd.Below(departments)];
                if (other == department)
                    other = FAllDepartments[(d + 1) % departments];
                AddPost(id, 3, subType == 4 ? 3 : subType, subType == 2 ? scope : -1, null, null, other,
                        FRnd.Pick(QList<int>{1, 2}), null, 0);
            }
            // Past posts: a lower post held before, or a post in another department.
            if (FRnd.Chance(0.15)) {
                // Sub-types 2 to 4 step down one, while 1, 5 and 6 take 2 or 3. Actuality 1 keeps
                // these past posts out of FDepartmentRate.
                const int pastSubType = subType > 1 && subType < 5 ? subType - 1 : FRnd.Pick(QList<int>{2, 3});
                const int pastDepartment = FRnd.Chance(0.7) ? department : FAllDepartments[FRnd.Below(departments)];
                AddPost(id, 1, pastSubType, pastSubType == 2 ? 1 : -1, null, null, pastDepartment, PickRate(), null, 1);
            }
        }
    }

    // Department rate totals per teaching year: this year's posts, earlier years a little different.
    void AddRateTotals()
    {
        QSqlQuery &insRate = FWriter.Prepare(QStringLiteral("stavkakaf"),
            QStringLiteral("INSERT INTO STAVKA_KAF (DOSU_1_ID_SP, Teach_years, Stavka_kaf) VALUES (?,?,?)"));
        // Departments form the outer loop and years the inner one; that order fixes the draws.
        for (int department : FAllDepartments) {
            for (int y = 0; y < FResult.TeachYears.size(); ++y) {
                // The last year gets the exact current total. Earlier years move it by 0.25 ×
                // (-4..4), but never below 0.25: a total of 3.5 with a draw of -2 gives 3.0. A
                // department with no current post has 0 in its last year.
                double total = FDepartmentRate.value(department);
                if (y + 1 < FResult.TeachYears.size())
                    total = std::max(0.25, total + 0.25 * FRnd.Between(-4, 4));
                FWriter.Exec(insRate, {department, FResult.TeachYears[y], total});
            }
        }
    }

    // Super-users of the program (no person behind them); their logins come first in the list.
    void AddSuperUsers()
    {
        // permissionID runs 1 to 4 in list order. Each super-user gets a 14-character password
        // hashed at the options' cost.
        QSqlQuery &insUser = FWriter.Prepare(QStringLiteral("tbluser"),
            QStringLiteral("INSERT INTO tbl_user (Login, Pass, Actuality, permissionID) VALUES (?,?,0,?)"));
        const QList<QPair<QString, QString>> superUsers = {
            {QStringLiteral("su.user"), QStringLiteral("суперкористувач (користувач)")},
            {QStringLiteral("admin"), QStringLiteral("суперкористувач (адміністратор АІС Кельваро)")},
            {QStringLiteral("admin.nmv"), QStringLiteral("суперкористувач (адміністратор НМВ)")},
            {QStringLiteral("su.level4"), QStringLiteral("суперкористувач (рівень 4)")}};
        QList<TDemoLogin> superLogins;
        for (int i = 0; i < superUsers.size(); ++i) {
            const QString password = GeneratePassword(14);
            FWriter.Exec(insUser, {superUsers[i].first, HashPassword(password, FOptions.HashCost), i + 1});
            superLogins << TDemoLogin{superUsers[i].first, password, superUsers[i].second};
        }
        // Prepended, so the super-users head the login list, ahead of the rector and the staff.
        FResult.Logins = superLogins + FResult.Logins;
    }

    // Leaf kinds of each tree with a norm of their own; penalties are rare.
    static QHash<QString, QList<TKindChoice>> KindChoices()
    {
        // Keys join the category and the id as text, so "NAVMET" with id 12 gives "NAVMET12".
        // byKey holds pointers to the rows of TReferenceData::Kinds().
        QHash<QString, QList<TKindChoice>> choices;
        QHash<QString, const TKindRow *> byKey;
        QSet<QString> parents;
        for (const TKindRow &k : TReferenceData::Kinds()) {
            byKey.insert(k.Category + QString::number(k.Id), &k);
            // parents collects every key named as some tree kind's parent, so a leaf is a tree
            // kind whose own key is absent from it.
            if (k.InTree)
                parents.insert(k.Category + QString::number(k.ParentId));
        }
        for (const TKindRow &k : TReferenceData::Kinds()) {
            // Skips kinds outside the tree, inner nodes, and kinds without a non-zero Time1 norm.
            if (!k.InTree || parents.contains(k.Category + QString::number(k.Id)) || k.Time1.isNull() ||
                k.Time1.toDouble() == 0)
                continue;
            TKindChoice c;
            c.Id = k.Id;
            c.Time = k.Time1.toDouble();
            c.Time2 = k.Time2;
            c.Title = k.Title;
            const TKindRow *parent = byKey.value(k.Category + QString::number(k.ParentId));
            // When the parent is not in byKey, the kind's own title stands for its parent and its
            // root.
            c.ParentTitle = parent ? parent->Title : k.Title;
            const TKindRow *top = parent;
            // Climbs until it reaches a node whose ParentId is -1. A link missing from byKey ends
            // the climb with no top, and the kind's own title is used.
            while (top && top->ParentId != -1)
                top = byKey.value(k.Category + QString::number(top->ParentId));
            c.TopTitle = top ? top->Title : k.Title;
            // A negative norm weighs 0.02 against 1.0. With one such kind among ten, it is drawn
            // about once in 450.
            c.Weight = c.Time < 0 ? 0.02 : 1.0;
            choices[k.Category] << c;
        }
        return choices;
    }

    // The external staff register: a unit per department and an employee for most of the staff,
    // named as in the rating system so that the link windows can pair them; every ninth person is
    // missing from it and a few employees have no account in the rating system. Draws nothing from
    // the random sequence, so the rest of a seed's output stays as it was.
    void AddStaffRegister()
    {
        // Each person is paired with the lowest Posada_ID among their current posts, so people
        // without a current post are left out. PTPPU comes through a LEFT JOIN and may be null.
        QSqlQuery staff(FDb);
        staff.setForwardOnly(true);
        if (!staff.exec(QStringLiteral(
                "SELECT pe.Person_ID, pe.Surname, pe.Name, pe.Patronymic, p.DOSU_1_ID_SP, d1.__SP, d2.PTPPU "
                "FROM PERSON pe INNER JOIN POSADA p ON p.Posada_ID = (SELECT MIN(p2.Posada_ID) FROM POSADA p2 "
                "WHERE p2.Person_ID = pe.Person_ID AND p2.Actuality = 0) "
                "INNER JOIN DOSU_1 d1 ON d1.ID_SP = p.DOSU_1_ID_SP LEFT JOIN DPPU_2 d2 ON d2.Id_DPPU_2 = p.Id_DPPU_2 "
                "ORDER BY pe.Person_ID")))
            throw EDatabaseError(QStringLiteral("Не вдалося прочитати співробітників: %1").arg(staff.lastError().text()));
        // Read first, write after: one statement at a time on the connection (on a server, preparing
        // another statement while rows are still streaming in discards them).
        QList<QVariantList> people;
        while (staff.next())
            people << QVariantList{staff.value(0), staff.value(1), staff.value(2), staff.value(3), staff.value(4),
                                   staff.value(5), staff.value(6)};
        staff.finish();
        QSqlQuery &insUnit = FWriter.Prepare(QStringLiteral("senvitunit"),
            QStringLiteral("INSERT INTO SenvitSubdivisions (ID_Subdivision, Name, DOSU1Id) VALUES (?,?,?)"));
        QSqlQuery &insEmployee = FWriter.Prepare(QStringLiteral("senvitemployee"),
            QStringLiteral("INSERT INTO SenvitEmployees (ID, FIO, Position, ID_Subdivision, ChangeStatus, ChangeDate) "
                           "VALUES (?,?,?,?,?,?)"));
        const QString today = FToday.toString(Qt::ISODate);
        QList<int> units;
        for (const QVariantList &row : people) {
            const int department = row.at(4).toInt();
            // Register units get ids 5000 + department id, so department 11 maps to unit 5011. A
            // unit is written the first time one of its people appears, in person order.
            const int unit = 5000 + department;
            if (!units.contains(unit)) {
                FWriter.Exec(insUnit, {unit, row.at(5), department});
                units << unit;
            }
            const int person = row.at(0).toInt();
            // Persons 4, 13, 22, … stay out of the register, though their unit is still written.
            if (person % 9 == 4)
                continue;
            // FIO joins surname, name and patronymic with single spaces.
            const QString fio = QStringList{row.at(1).toString(), row.at(2).toString(), row.at(3).toString()}.join(
                QLatin1Char(' '));
            // Employee ids are 100000 + person id, so they never meet the newcomers' ids for fewer
            // than 100001 people.
            FWriter.Exec(insEmployee, {100000 + person, fio, row.at(6), unit, QStringLiteral("Працює"), today});
        }
        static const char *const newcomers[] = {"Олійник Тарас Богданович", "Гуменюк Леся Степанівна",
                                                "Присяжнюк Андрій Олегович", "Кучер Діана Вікторівна",
                                                "Савчук Ігор Миколайович", "Тимошенко Віра Андріївна"};
        // Six extra employees, ids 200001 to 200006, are spread over the units in turn, so with
        // two units they alternate. None is written when there are no units.
        for (int i = 0; i < 6 && !units.isEmpty(); ++i)
            FWriter.Exec(insEmployee, {200001 + i, QString::fromUtf8(newcomers[i]), QStringLiteral("асистент"),
                                       units.at(i % units.size()), QStringLiteral("Прийнятий"), today});
    }

    // Activity records of every person over the teaching years, many rows per statement.
    void AddRecords()
    {
        // weights[category] runs parallel to choices[category], so Weighted returns an index into
        // that same list.
        QHash<QString, QList<TKindChoice>> choices = KindChoices();
        QHash<QString, QList<double>> weights;
        for (auto it = choices.cbegin(); it != choices.cend(); ++it)
            for (const TKindChoice &c : it.value())
                weights[it.key()] << c.Weight;

        const QStringList categories = TReferenceData::Categories();
        std::vector<std::unique_ptr<TBatchInsert>> insRecord;
        for (const QString &c : categories) {
            // The 13-column head is chosen here by name, but the extra title is added below by
            // index 2, so NAUINOV must be the third entry of Categories().
            const bool ni = c == QLatin1String("NAUINOV");
            const QString head = QStringLiteral("INSERT INTO %1 (Teach_years, Person_ID, Work_kind_%1, %2Id_%1_1, Work_kind, "
                                                "Name_Work_kind, Time, Quantity, Quantity_Percent, Result, Date_system, "
                                                "Id_SubTree) VALUES ")
                                     .arg(c, ni ? QStringLiteral("Work_kind_NAUINOV_2, ") : QString());
            // One batcher per category, in the order of categories, with 64 rows per statement.
            insRecord.push_back(std::make_unique<TBatchInsert>(FWriter, head, ni ? 13 : 12, 64));
        }
        // Three weights, so ci is always 0, 1 or 2.
        const QList<double> categoryWeights = {0.45, 0.25, 0.30};
        const QSet<int> hourKinds = {2, 3, 27, 28};
        for (const QString &year : FResult.TeachYears) {
            const int start = year.left(4).toInt();
            const QDate from(start, 9, 1);
            // Records fall between 1 September and 31 August, cut at today for the current year.
            // Before 1 September only that day remains, and span is 1.
            const QDate to = std::min(QDate(start + 1, 8, 31), std::max(from, FToday));
            const int span = static_cast<int>(from.daysTo(to)) + 1;
            for (const TPersonInfo &p : FPeople) {
                // A RecordsPerYear of zero skips without a draw; otherwise 4% of people record
                // nothing in a year.
                if (FOptions.RecordsPerYear == 0 || FRnd.Chance(0.04))
                    continue; // some people record nothing in a year
                // Between half and one and a half times RecordsPerYear, and at least 1: 20 with
                // Real() at 0.3 gives int(20 × 0.8) = 16.
                const int n = std::max(1, static_cast<int>(FOptions.RecordsPerYear * (0.5 + FRnd.Real())));
                for (int r = 0; r < n; ++r) {
                    const int ci = FRnd.Weighted(categoryWeights);
                    const QString &category = categories[ci];
                    const QList<TKindChoice> &list = choices[category];
                    // A category without leaf kinds loses this record, although its draw has
                    // already been used.
                    if (list.isEmpty())
                        continue;
                    const TKindChoice &k = list[FRnd.Weighted(weights[category])];
                    double time = k.Time;
                    // Where a positive second norm exists, it replaces the first 30% of the time.
                    if (!k.Time2.isNull() && k.Time2.toDouble() > 0 && FRnd.Chance(0.3))
                        time = k.Time2.toDouble();
                    QVariant quantity, percent;
                    double result1;
                    // Hour-based NAVMET kinds get an even count of 20 to 320 hours and a result of
                    // time × hours / 10: a norm of 0.5 over 120 hours gives 6. Percent stays null
                    // here.
                    if (category == QLatin1String("NAVMET") && hourKinds.contains(k.Id)) {
                        const int hours = FRnd.Between(10, 160) * 2;
                        quantity = hours;
                        result1 = time * hours / 10.0;
                    } else {
                        // Quantity stays 1 and null unless drawn (1 to 6, 40% of the time), and
                        // the share stays 100% unless drawn (30%). A norm of 4 with quantity 3 and
                        // a 25% share gives 3.0.
                        double q = 1;
                        if (FRnd.Chance(0.4)) {
                            q = FRnd.Between(1, 6);
                            quantity = q;
                        }
                        double pct = 100;
                        if (FRnd.Chance(0.3))
                            pct = FRnd.Pick(QList<double>{50, 33.33, 25, 75});
                        percent = pct;
                        result1 = time * q * pct / 100.0;
                    }
                    const QDate when = from.addDays(FRnd.Below(span));
                    // A time from 8:00 to 19:59 stamps the record's day. The protocol date in the
                    // description falls up to 29 days before it.
                    const QDateTime stamp(when, QTime(FRnd.Between(8, 19), FRnd.Below(60), FRnd.Below(60)));
                    const QString description = QStringLiteral("Назва: %1; Протокол № %2; дата %3")
                                                    .arg(FRnd.Pick(Topics()))
                                                    .arg(FRnd.Between(1, 15))
                                                    .arg(when.addDays(-FRnd.Below(30)).toString(QStringLiteral("dd.MM.yyyy")));
                    // Values follow the head's columns: year, person, kind title(s), kind id, the
                    // other title, description, time, quantity, percent, result, timestamp and a
                    // null Id_SubTree. For ci 2 the root and parent titles fill the kind columns,
                    // and the leaf's own title fills Work_kind.
                    QVariantList values = {year, p.Id};
                    if (ci == 2)
                        values << k.TopTitle << k.ParentTitle;
                    else
                        values << k.Title;
                    values << k.Id << (ci == 2 ? k.Title : k.ParentTitle) << description << time << quantity << percent
                           << Round2(result1) << SqlBindValue(stamp, FEngine) << QVariant();
                    insRecord[ci]->Add(values);
                    ++FResult.Records;
                }
            }
        }
        // Sends what is left of each category, fewer than 64 rows, through a statement sized to
        // it.
        for (auto &batch : insRecord)
            batch->Flush();
    }

    // Identifiers for most current posts (a few give a reason instead) and citation figures in the
    // system databases, dated today so the scientometric reports list them.
    void AddScientometrics()
    {
        QSqlQuery posts(FDb);
        // All current posts, including second posts, are read before anything is written, in
        // Posada_ID order so the draws follow a fixed sequence.
        if (!posts.exec(QStringLiteral("SELECT Posada_ID FROM POSADA WHERE Actuality = 0 ORDER BY Posada_ID")))
            throw EDatabaseError(posts.lastError().text(), posts.lastError().nativeErrorCode(), posts.lastQuery());
        QList<int> ids;
        while (posts.next())
            ids << posts.value(0).toInt();
        QSqlQuery &insData = FWriter.Prepare(QStringLiteral("scidata"),
            QStringLiteral("INSERT INTO cScientometricData (Posada_ID, ORCID, ProfileGoogleScholar, ReasonORCID, "
                           "ReasonProfileGoogleScholar, vcActuality, vcChangeDate) VALUES (?,?,?,?,?,0,?)"));
        QSqlQuery &insCitation = FWriter.Prepare(QStringLiteral("citation"),
            QStringLiteral("INSERT INTO cCitation (Posada_ID, cScientometricDBId, CountDoc, Citation, hIndex, vcActuality, "
                           "vcChangeDate) VALUES (?,?,?,?,?,0,?)"));
        const QVariant today = SqlBindValue(QDateTime(FToday, QTime(10, 0)), FEngine);
        for (int post : ids) {
            // About 75% of posts get a row; the rest get no identifiers and no citations.
            if (!FRnd.Chance(0.75))
                continue;
            QVariant orcid, orcidReason, profile, profileReason;
            if (FRnd.Chance(0.8)) {
                // Seven zeros and eight random digits make 15 characters. OrcidCheckCharacter
                // appends the 16th, and the result is grouped 4-4-4-4 into the URL.
                QString digits = QStringLiteral("0000000");
                for (int i = 0; i < 8; ++i)
                    digits += QChar(u'0' + FRnd.Below(10));
                digits += OrcidCheckCharacter(digits);
                orcid = QStringLiteral("https://orcid.org/%1-%2-%3-%4")
                            .arg(digits.mid(0, 4), digits.mid(4, 4), digits.mid(8, 4), digits.mid(12, 4));
            } else {
                // Where an identifier is absent, its reason column is filled and the identifier
                // stays null.
                orcidReason = QStringLiteral("Ідентифікатор оформлюється");
            }
            if (FRnd.Chance(0.6)) {
                QString user;
                for (int i = 0; i < 12; ++i)
                    user += QChar(u'A' + FRnd.Below(26));
                profile = QStringLiteral("https://scholar.google.com/citations?user=") + user;
            } else {
                profileReason = QStringLiteral("Немає публікацій, індексованих системою");
            }
            FWriter.Exec(insData, {post, orcid, profile, orcidReason, profileReason, today});
            // Each of the three databases, ids 1 to 3, has a 70% chance of a citation row.
            for (int db = 1; db <= 3; ++db) {
                if (!FRnd.Chance(0.7))
                    continue;
                const int docs = FRnd.Between(1, 120);
                const int citations = docs * FRnd.Between(0, 8);
                // h never exceeds the document count or 40. For example, 30 documents cited twice
                // each give 60 citations and an h drawn from 0 to 7.
                const int h = std::min({docs, 40, FRnd.Between(0, 1 + citations / 10)});
                FWriter.Exec(insCitation, {post, db, docs, citations, h, today});
            }
        }
    }

    QSqlDatabase &FDb;
    // Held by reference, so the builder must not outlive the options given to Generate.
    const TDemoOptions &FOptions;
    const QDate FToday;
    const int FLastStart;
    TRandom FRnd;
    TWriter FWriter;
    const TSqlEngine FEngine;
    TDemoResult FResult;
    // The next free subdivision id: 4 follows the fixed ids 1 to 3, and TakeSubdivisionId steps
    // over 10.
    int FNextId = 4;
    int FDepartments = 0;
    QList<TUnit> FUnits;
    QHash<int, int> FUnitOfDepartment; // department -> index in FUnits
    QList<int> FAllDepartments;
    // AddPost sums the current posts here, and AddRateTotals reads the totals per department.
    QHash<int, double> FDepartmentRate; // current rate total per department
    // Every login issued so far, so UniqueLogin can add a number on a clash.
    QSet<QString> FLogins;
    // People in creation order, where index i holds person id i + 1.
    QList<TPersonInfo> FPeople;
};

} // namespace

TDemoResult TDemoUniversity::Generate(QSqlDatabase &db, const TDemoOptions &o,
                                      const std::function<void(const TDemoResult &)> &beforeCommit)
{
    // Checked here too, so a caller that skips CheckOptions still gets the same errors.
    CheckOptions(o);
    // Runs only on a database with no person and no subdivision, because the demo writes fixed
    // ids.
    if (Count(db, QStringLiteral("PERSON")) > 0 || Count(db, QStringLiteral("DOSU_1")) > 0)
        throw EKelvaroError(QStringLiteral("База даних уже містить співробітників або підрозділи: демонстраційний "
                                           "університет створюється лише в новій базі (kelvaro-admin init)"));
    // An empty NAVMET_1 is taken to mean the reference data is missing.
    if (Count(db, QStringLiteral("NAVMET_1")) == 0)
        throw EKelvaroError(QStringLiteral("У базі даних немає довідкових даних: спершу виконайте kelvaro-admin init"));
    TDemoBuilder builder(db, o);
    // If Run throws, including from beforeCommit, the keys are not synced and the exception
    // reaches the caller.
    const TDemoResult result = builder.Run(beforeCommit);
    // The demo writes its own keys; a server's key generators must move past them, or the first
    // person the program adds collides with one of the demo's.
    TSchema::SyncKeys(db);
    return result;
}
