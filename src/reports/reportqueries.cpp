/*
 * Loads the data for three reports. Each loader runs one SQL statement bound to the year parameter
 * and packs its rows into a named data set with column captions, plus the year as a report
 * variable. Two of the loaders append a computed Age column from the birth date and the server's
 * date. The materials report's statement is assembled per call: the boxes ticked in the parameters
 * decide which Work_kind conditions are spliced in and which parameters are bound. MaterialBoxes
 * is the single list that the condition, the binding and the title text all walk in the same
 * order.
 */
#include "reportqueries.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"

namespace {

// Age is computed from the birth date and the server's date rather than with DATEDIFF, which
// counts calendar-year boundaries and so adds a year before the birthday.
const QString &sqlStaffRatingUni = KELVARO_SQL(
    "Reports.StaffRatingUni",
    " SELECT (PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS AS FIO,  PERSON.Birth_date,"
    "  (CASE WHEN DPPU_3.Id_DPPU_3 > 0 THEN DPPU_3.__SDPU + ' ' ELSE '' END) + DPPU_2.PTPPU AS PTPPU,   STAVKA.Stavka_name, DOSU_1.__SP, DOSU_1.Code__SP,"
    "  DOSU_1_1.__SPA AS __SPA, DOSU_1_1.Code__SP as Code__F,  REJTING_NPP.Teach_years, REJTING_NPP.R,"
    " REJTING_NPP.R_n_m, REJTING_NPP.R_n_i, REJTING_NPP.R_o_v,  DVZ.__ZV, DSN.__SN, NVR_TIME.Sum_Time,"
    "  rank() OVER (ORDER BY REJTING_NPP.R DESC) AS rank FROM DVZ RIGHT OUTER JOIN PERSON LEFT OUTER JOIN SN"
    " LEFT OUTER JOIN  DSN ON SN.Id_DSN = DSN.Id_DSN ON PERSON.Person_ID = SN.Person_ID ON DVZ.Id_DVZ ="
    " PERSON.Id_DVZ LEFT OUTER JOIN  DOSU_1 RIGHT OUTER JOIN POSADA ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP LEFT"
    " OUTER JOIN  STAVKA ON POSADA.Id_Stavka = STAVKA.Stavka_ID LEFT OUTER JOIN  DPPU_3 ON POSADA.Id_DPPU_3 ="
    " DPPU_3.Id_DPPU_3 LEFT OUTER JOIN  DPPU_2 ON POSADA.Id_DPPU_2 = DPPU_2.Id_DPPU_2 ON PERSON.Person_ID ="
    " POSADA.Person_ID LEFT OUTER JOIN  REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person LEFT OUTER"
    " JOIN  DOSU_1 AS DOSU_1_1 RIGHT OUTER JOIN  DOSU_2 ON DOSU_1_1.ID_SP = DOSU_2.ID_SPP ON DOSU_1.ID_SP ="
    " DOSU_2.ID_SP LEFT OUTER JOIN   (SELECT Person_ID,          SUM(Quantity) AS Sum_Time   FROM NAVMET AS"
    " NM   WHERE (Teach_years = :NMTeachYears) AND NM.Id_NAVMET_1 IN (2, 3, 27, 28) AND     NM.Quantity IS"
    " NOT NULL   GROUP BY Person_ID) AS NVR_TIME ON PERSON.Person_ID = NVR_TIME.Person_ID   WHERE"
    " (REJTING_NPP.Teach_years = :TeachYears) AND (POSADA.Actuality = 0) AND   (REJTING_NPP.R > 0)"
    " ORDER BY rank, FIO");

// The rank is taken over the department rating in descending order, so equal ratings share a
// place. The result is ordered by that place.
const QString &sqlRatingKaf = KELVARO_SQL(
    "Reports.RatingKaf",
    "SELECT DOSU_1.__SP, DOSU_1.__SPA, DOSU_1.Code__SP, REJTING_KAF.R_kaf, REJTING_KAF.Teach_years,"
    " DOSU_2.ID_SPP, rank() over(ORDER BY REJTING_KAF.R_kaf DESC) as rank FROM DOSU_2 RIGHT OUTER JOIN "
    " DOSU_1 ON DOSU_2.ID_SP = DOSU_1.ID_SP RIGHT OUTER JOIN  POSADA ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP"
    " RIGHT OUTER JOIN  PERSON ON POSADA.Person_ID = PERSON.Person_ID LEFT OUTER JOIN REJTING_KAF ON"
    " PERSON.Person_ID = REJTING_KAF.Id_Person WHERE (REJTING_KAF.Teach_years = :TeachYears) AND"
    " (REJTING_KAF.R_kaf > 0) AND (POSADA.Actuality = 0) ORDER BY rank");

// Holds the :ParameterWhere marker instead of a bound parameter because the condition's shape
// changes with the ticked boxes. QuantRollMaterText replaces the marker with text before the query
// is built.
const QString kQuantRollMater = QStringLiteral(
    "SELECT (PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS AS FIO,"
    " ISNULL(DPPU_1.__STPP, '') + ISNULL(DPPU_2.__SPPP, '') + ISNULL(DPPU_3.__SSDP, '') AS POSADA,"
    " DOSU_1.__SP as CAFEDRA, PERSON.Birth_date, NAUINOV.Work_kind_NAUINOV, NAUINOV.Work_kind_NAUINOV_2,"
    " NAUINOV.Name_Work_kind, NAUINOV.Time,"
    " (CASE WHEN (Quantity IS NULL) THEN '' ELSE ltrim(str(Quantity)) END)  + (CASE WHEN (Quantity_Percent IS"
    " NULL) THEN '' ELSE ' [' + ltrim(str(Quantity_Percent)) + '%]' END) AS Quantity"
    " FROM POSADA INNER JOIN PERSON ON POSADA.Person_ID = PERSON.Person_ID"
    " INNER JOIN DPPU_1 ON POSADA.Id_DPPU_1 = DPPU_1.Id_DPPU_1 INNER JOIN DPPU_2 ON POSADA.Id_DPPU_2 ="
    " DPPU_2.Id_DPPU_2 INNER JOIN DPPU_3 ON POSADA.Id_DPPU_3 = DPPU_3.Id_DPPU_3 INNER JOIN DOSU_1 ON"
    " POSADA.DOSU_1_ID_SP = DOSU_1.ID_SP INNER JOIN NAUINOV ON PERSON.Person_ID = NAUINOV.Person_ID"
    " WHERE (NAUINOV.Teach_years = :TeachYears) AND (NAUINOV.Id_NAUINOV_1 IN (33, 34)) AND (POSADA.Actuality = 0)"
    "    :ParameterWhere ORDER BY FIO, NAUINOV.Id_SubTree, NAUINOV.Work_kind");

QString QuantRollMaterText(const QStringList &checked)
{
    QString text = kQuantRollMater;
    // With no boxes ticked, MaterialCondition returns an empty string, so the marker simply
    // disappears and every material kind with the listed categories is selected.
    text.replace(QStringLiteral(":ParameterWhere"), MaterialCondition(checked), Qt::CaseInsensitive);
    return text;
}

// The text takes one shape per set of boxes; the catalogue holds the two ends.
const bool registered = [] {
    // Runs once, during static initialisation. The result is kept only so that the lambda has
    // something to return.
    TStatementCatalogue::Register(QStringLiteral("Reports.QuantRollMater.All"), QuantRollMaterText({}));
    QStringList all;
    for (const TMaterialBox &b : MaterialBoxes())
        all << QString::fromLatin1(b.Name);
    TStatementCatalogue::Register(QStringLiteral("Reports.QuantRollMater.Materials"), QuantRollMaterText(all));
    return true;
}();

void AddAge(TReportDataSet &set)
{
    // Ages are measured against the server's date, not the local clock, so every client computes
    // the same age.
    const QDate today = GetServerInfo().GetServerDate();
    // After the new field is added, the loop writes the last cell of each row, which is where the
    // Age value goes.
    set.AddField(QStringLiteral("Age"), QStringLiteral("Вік"));
    for (int r = 0; r < set.Rows.size(); ++r) {
        const int years = CompletedYears(set.Value(r, QStringLiteral("Birth_date")).toDate(), today);
        // A missing or invalid birth date makes CompletedYears return -1, and a birth date after
        // today also gives a negative count. Both leave the age empty instead of showing a
        // negative number.
        set.Rows[r].last() = years < 0 ? QVariant() : QVariant(years);
    }
}

void AddYear(TReportData &data, const TReportParams &params)
{
    data.SetVariable(LocalCategory, QStringLiteral("LTeachYear"), params.value(YearKey));
}

} // namespace

int CompletedYears(const QDate &birth, const QDate &on)
{
    // Either date being invalid yields -1, which callers read as "no age".
    if (!birth.isValid() || !on.isValid())
        return -1;
    int years = on.year() - birth.year();
    // A year is subtracted until the birthday has come. For example, a birthday on 10 May seen on
    // 9 May, 24 years on, gives 24 - 1 = 23; on 10 May it gives 24.
    if (on.month() < birth.month() || (on.month() == birth.month() && on.day() < birth.day()))
        --years;
    return years;
}

const QList<TMaterialBox> &MaterialBoxes()
{
    // Name is the key used for the report parameter and the SQL parameter. Caption is the
    // Work_kind value matched in the database and also the text shown in the report title.
    static const QList<TMaterialBox> boxes = {
        {"chkBook", QStringLiteral("підручників з грифом МОН України")},
        {"chkMetod", QStringLiteral("навчальних посібників з грифом МОН України")},
        {"chkBookUniv", QStringLiteral("навчальних посібників з грифом університету")},
        {"chkMonograph", QStringLiteral("монографій")},
    };
    return boxes;
}

QString MaterialCondition(const QStringList &checkedBoxes)
{
    QString s;
    for (const TMaterialBox &b : MaterialBoxes())
        if (checkedBoxes.contains(QString::fromLatin1(b.Name)))
            s += QStringLiteral(" OR NAUINOV.Work_kind = :Param_") + QString::fromLatin1(b.Name);
    if (s.isEmpty())
        return {};
    // mid(3) drops the leading " OR". With only chkBook ticked, the result is " AND (
    // NAUINOV.Work_kind = :Param_chkBook)".
    return QStringLiteral(" AND (") + s.mid(3) + u')';
}

TReportData LoadStaffRatingUni(const TReportParams &params)
{
    TQuery q(sqlStaffRatingUni);
    // The statement uses the year twice, once for the workload subquery and once for the rating
    // filter, so both parameters get the same value.
    q.Param(QStringLiteral("NMTeachYears"), params.value(YearKey));
    q.Param(QStringLiteral("TeachYears"), params.value(YearKey));
    q.Open();
    TReportData data;
    TReportDataSet set = TReportDataSet::FromQuery(QStringLiteral("frqryStaffRatingUni"), q);
    // Age is added before the captions are set so that the caption list can cover it too.
    AddAge(set);
    set.SetCaptions({{QStringLiteral("FIO"), QStringLiteral("ПІБ")},
                     {QStringLiteral("Birth_date"), QStringLiteral("Дата народження")},
                     {QStringLiteral("PTPPU"), QStringLiteral("Посада")},
                     {QStringLiteral("Stavka_name"), QStringLiteral("Ставка")},
                     {QStringLiteral("__SP"), QStringLiteral("Кафедра")},
                     {QStringLiteral("Code__SP"), QStringLiteral("Код кафедри")},
                     {QStringLiteral("__SPA"), QStringLiteral("Факультет")},
                     {QStringLiteral("Code__F"), QStringLiteral("Код факультету")},
                     {QStringLiteral("Teach_years"), QStringLiteral("Навчальний рік")},
                     {QStringLiteral("R"), QStringLiteral("Рейтинг")},
                     {QStringLiteral("R_n_m"), QStringLiteral("Рейтинг н-м")},
                     {QStringLiteral("R_n_i"), QStringLiteral("Рейтинг н-і")},
                     {QStringLiteral("R_o_v"), QStringLiteral("Рейтинг о-в")},
                     {QStringLiteral("__ZV"), QStringLiteral("Вчене звання")},
                     {QStringLiteral("__SN"), QStringLiteral("Науковий ступінь")},
                     {QStringLiteral("Sum_Time"), QStringLiteral("Навчальне навантаження")},
                     {QStringLiteral("rank"), QStringLiteral("Місце")},
                     {QStringLiteral("Age"), QStringLiteral("Вік")}});
    data.DataSets << set;
    AddYear(data, params);
    return data;
}

TReportData LoadRatingKaf(const TReportParams &params)
{
    TQuery q(sqlRatingKaf);
    q.Param(QStringLiteral("TeachYears"), params.value(YearKey));
    q.Open();
    TReportData data;
    TReportDataSet set = TReportDataSet::FromQuery(QStringLiteral("frqryRatingKaf"), q);
    set.SetCaptions({{QStringLiteral("__SP"), QStringLiteral("Кафедра")},
                     {QStringLiteral("__SPA"), QStringLiteral("Абревіатура")},
                     {QStringLiteral("Code__SP"), QStringLiteral("Код")},
                     {QStringLiteral("R_kaf"), QStringLiteral("Рейтинг кафедри")},
                     {QStringLiteral("Teach_years"), QStringLiteral("Навчальний рік")},
                     {QStringLiteral("ID_SPP"), QStringLiteral("Код факультету")},
                     {QStringLiteral("rank"), QStringLiteral("Місце")}});
    data.DataSets << set;
    AddYear(data, params);
    return data;
}

TReportData LoadQuantRollMater(const TReportParams &params)
{
    QStringList checked;
    for (const TMaterialBox &b : MaterialBoxes()) {
        // A value is trimmed before it is read, so " 1 " counts as ticked. An empty value or "0"
        // means unticked, and anything else is rejected rather than guessed.
        const QString v = params.value(QString::fromLatin1(b.Name)).trimmed();
        if (v == QStringLiteral("1"))
            checked << QString::fromLatin1(b.Name);
        else if (!v.isEmpty() && v != QStringLiteral("0"))
            throw EKelvaroError(QStringLiteral("Параметр %1: очікується 0 або 1").arg(QString::fromLatin1(b.Name)));
    }
    // The text is built from the same ticked list that drives the bindings below, so every :Param_
    // placeholder in the statement gets exactly one value.
    TQuery q(QuantRollMaterText(checked));
    q.Param(QStringLiteral("TeachYears"), params.value(YearKey));
    for (const TMaterialBox &b : MaterialBoxes())
        if (checked.contains(QString::fromLatin1(b.Name)))
            q.Param(QStringLiteral("Param_") + QString::fromLatin1(b.Name), b.Caption);
    q.Open();
    TReportData data;
    TReportDataSet set = TReportDataSet::FromQuery(QStringLiteral("frqryUniversity"), q);
    AddAge(set);
    set.SetCaptions({{QStringLiteral("FIO"), QStringLiteral("ПІБ")},
                     {QStringLiteral("POSADA"), QStringLiteral("Посада")},
                     {QStringLiteral("CAFEDRA"), QStringLiteral("Кафедра")},
                     {QStringLiteral("Birth_date"), QStringLiteral("Дата народження")},
                     {QStringLiteral("Work_kind_NAUINOV"), QStringLiteral("Вид роботи")},
                     {QStringLiteral("Work_kind_NAUINOV_2"), QStringLiteral("Підвид роботи")},
                     {QStringLiteral("Name_Work_kind"), QStringLiteral("Опис")},
                     {QStringLiteral("Time"), QStringLiteral("Норма")},
                     {QStringLiteral("Quantity"), QStringLiteral("Кількість")},
                     {QStringLiteral("Age"), QStringLiteral("Вік")}});
    data.DataSets << set;
    AddYear(data, params);
    QStringList chosen;
    for (const TMaterialBox &b : MaterialBoxes())
        if (checked.contains(QString::fromLatin1(b.Name)))
            chosen << b.Caption;
    // What the report covers, for its title.
    data.Texts.insert(QStringLiteral("MaterialsMemo"), chosen.isEmpty() ? QStringLiteral("усі матеріали") : chosen.join(QStringLiteral(", ")));
    return data;
}
