// The manual rating windows as reports, so "kelvaro-admin report" produces what each window shows for
// a person and year (--param person=ID --year YYYY-YYYY).
#include "db/errors.h"
#include "db/query.h"
#include "manualrating.h"
#include "reports/reportdefinition.h"

namespace {

// -1 without a person: the report's data sets without rows (what its template is checked against).
int PersonParam(const TReportParams &params)
{
    // A person parameter that is empty or only spaces gives -1; text such as "12a" throws the
    // error below.
    const QString text = params.value(QStringLiteral("person")).trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int id = text.toInt(&ok);
    if (!ok)
        throw EKelvaroError(QStringLiteral("Параметр person: очікується ідентифікатор працівника (число)"));
    return id;
}

QList<TReportParam> Params()
{
    return {YearParam(), {QStringLiteral("person"), QStringLiteral("ідентифікатор працівника (Person_ID)"), true}};
}

// One row of named values, captions as the window labels them.
TReportDataSet OneRow(const QString &name, const QList<std::pair<QString, QString>> &fields, const QVector<QVariant> &row)
{
    // An empty row gives a data set with fields and captions but no rows, which the template can
    // still be checked against.
    TReportDataSet set;
    set.Name = name;
    for (const auto &f : fields) {
        set.Fields << f.first;
        set.Captions << f.second;
    }
    if (!row.isEmpty())
        set.Rows << row;
    return set;
}

QVariant Value(const std::optional<double> &v)
{
    // A missing stored value is reported as 0.0, so the report never holds an empty cell for it.
    return v ? QVariant(*v) : QVariant(0.0);
}

TReportData HeadRating(const TReportParams &params)
{
    // With person -1 every read still runs but finds no rows, and the data set below is left
    // without a row.
    const int person = PersonParam(params);
    const QString year = params.value(YearKey).trimmed();
    const TManualHeader h = ReadManualHeader(person);
    const THeadInputs in = ReadHeadInputs(person, year);
    TReportData data;
    // For example R 40.123 and R_kaf 50 give 55.123, which is formatted as "55,12" and read back
    // as 55.12, provided the parser accepts the program's separator.
    data.DataSets << OneRow(QStringLiteral("frZavKaf"),
                            {{QStringLiteral("FIO"), QStringLiteral("Викладач")},
                             {QStringLiteral("__SP"), QStringLiteral("Кафедра")},
                             {QStringLiteral("R"), QStringLiteral("Рейтинг НПП (R)")},
                             {QStringLiteral("R_kaf"), QStringLiteral("Рейтинг кафедри (R каф.)")},
                             {QStringLiteral("R_zavkaf"), QStringLiteral("Рейтинг зав. кафедри")}},
                            person < 0 ? QVector<QVariant>()
                                       : QVector<QVariant>{h.FIO, h.Department, Value(in.R), Value(in.RKaf),
                                                           // As the window shows and saves it: two decimals.
                                                           ManualFieldValue(FormatFixed2(
                                                               HeadRatingOf(in.R.value_or(0), in.RKaf.value_or(0))))});
    data.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), year);
    return data;
}

TReportData PersonRating(const TReportParams &params)
{
    const int person = PersonParam(params);
    const QString year = params.value(YearKey).trimmed();
    const TManualHeader h = ReadManualHeader(person);
    const TCategoryRatings c = ReadCategoryRatings(person, year);
    TReportData data;
    // The R column is the sum of the three categories with a missing one counted as 0, for example
    // 10 + none + 5 = 15; it is not the stored R.
    data.DataSets << OneRow(QStringLiteral("frRejtingNPP"),
                            {{QStringLiteral("FIO"), QStringLiteral("Викладач")},
                             {QStringLiteral("__SP"), QStringLiteral("Кафедра")},
                             {QStringLiteral("Stavka_name"), QStringLiteral("Частка ставки")},
                             {QStringLiteral("R_n_m"), QStringLiteral("R(н-м)")},
                             {QStringLiteral("R_n_i"), QStringLiteral("R(н-і)")},
                             {QStringLiteral("R_o_v"), QStringLiteral("R(о-в)")},
                             {QStringLiteral("R"), QStringLiteral("R=")}},
                            person < 0 ? QVector<QVariant>()
                                       : QVector<QVariant>{h.FIO, h.Department, h.Stavka, Value(c.NM), Value(c.NI), Value(c.OV),
                                                           c.NM.value_or(0) + c.NI.value_or(0) + c.OV.value_or(0)});
    data.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), year);
    return data;
}

TReportData DepartmentAverage(const TReportParams &params)
{
    const int person = PersonParam(params);
    const QString year = params.value(YearKey).trimmed();
    const TDepartmentAverage a = ReadDepartmentAverage(person, year);
    TReportData data;
    // No department (-1): the members' columns without rows.
    TQuery q;
    PrepareMembersQuery(q, a.DepartmentID, year);
    q.Open();
    // The grid's columns and captions, without the key it does not show.
    TReportDataSet members;
    members.Name = QStringLiteral("frMembers");
    QList<int> columns;
    for (const TListColumn &c : MembersColumns()) {
        members.Fields << c.Field;
        members.Captions << c.Caption;
        // Columns are located by name, so the order of the report follows MembersColumns and not
        // the statement's select list.
        columns << q.FieldIndex(c.Field);
    }
    // Each record is copied by index into a row, taking only the located columns.
    for (int r = 0; r < q.RecordCount(); ++r) {
        QVector<QVariant> row;
        for (int c : columns)
            row << q.Value(r, c);
        members.Rows << row;
    }
    data.DataSets << members;
    data.DataSets << OneRow(QStringLiteral("frTotals"),
                            {{QStringLiteral("__SP"), QStringLiteral("Кафедра")},
                             {QStringLiteral("Sum"), QStringLiteral("Сума рейтингів НПП")},
                             {QStringLiteral("Average"), QStringLiteral("Середній рейтинг викладачів кафедри")}},
                            person < 0 ? QVector<QVariant>() : QVector<QVariant>{a.Department, a.Sum, FormatFixed2(a.Average())});
    data.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), year);
    return data;
}

// Each report is registered under its window's class name with its template file, and all three
// share the year and person parameters.
const bool registered = [] {
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormRejting_ZAV_KAF"), QStringLiteral("Визначення рейтингу зав.каф."), QStringLiteral("Reports-FR"),
        QStringLiteral("Rejting_ZAV_KAF.fr3"), Params(), HeadRating));
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormRejting_NPP"), QStringLiteral("Визначення рейтингу"), QStringLiteral("Reports-FR"),
        QStringLiteral("Rejting_NPP.fr3"), Params(), PersonRating));
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TFormRejting_SA"), QStringLiteral("Визначення середнього значення рейтингів"),
        QStringLiteral("Reports-FR"), QStringLiteral("Rejting_SA.fr3"), Params(), DepartmentAverage));
    return true;
}();

} // namespace
