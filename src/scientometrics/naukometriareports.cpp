/*
 * Supplies the two staff-wide scientometric reports and registers them, together with the window
 * for a person's own figures, with the report registry and the action handlers. Each report runs
 * one query over every current post, turns its change-date column into dates, labels columns with
 * captions, and returns a single data set. Registration happens once during static initialisation
 * through the registered flag. The report definitions are function-local statics, so they are
 * built on first call whatever the initialisation order.
 */
#include "access/actionwindow.h"
#include "naukometriareports.h"
#include "frmnaukometria.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "reports/reportdefinition.h"
#include "ui/formats.h"

namespace {

// Person, department, post and rate of every current post, as both reports show them.
#define STAFF_COLUMNS \
    " SELECT (PERSON.Surname + ' ' + PERSON.Name + ' ' + PERSON.Patronymic) COLLATE Ukrainian_CI_AS AS FIO, DOSU_1.__SP," \
    " (CASE WHEN DPPU_3.Id_DPPU_3 > 0 THEN DPPU_3.__SDPU + ' ' ELSE '' END) + ISNULL(DPPU_2.PTPPU, '') AS PTPPU, STAVKA.Stavka_name"
#define STAFF_JOINS \
    " LEFT OUTER JOIN DOSU_1 ON DOSU_1.ID_SP = POSADA.DOSU_1_ID_SP" \
    " LEFT OUTER JOIN STAVKA ON STAVKA.Stavka_ID = POSADA.Id_Stavka" \
    " LEFT OUTER JOIN DPPU_3 ON DPPU_3.Id_DPPU_3 = POSADA.Id_DPPU_3" \
    " LEFT OUTER JOIN DPPU_2 ON DPPU_2.Id_DPPU_2 = POSADA.Id_DPPU_2"

// Only current posts, databases and figures are listed, and only rows with a change date and all
// three figures present; the inner joins drop posts without figures. Rows sort by department, then
// person, then database name.
const QString &sqlCitations = KELVARO_SQL("Scientometrics.ReportCitations",
    STAFF_COLUMNS ", cScientometricDB.Name AS DBName, cCitation.CountDoc, cCitation.Citation, cCitation.hIndex,"
    " cCitation.vcChangeDate"
    " FROM PERSON INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID"
    " INNER JOIN cCitation ON cCitation.Posada_ID = POSADA.Posada_ID"
    " INNER JOIN cScientometricDB ON cScientometricDB.cScientometricDBId = cCitation.cScientometricDBId" STAFF_JOINS
    " WHERE (POSADA.Actuality = 0) AND (cScientometricDB.vcActuality = 0) AND (cCitation.vcActuality = 0)"
    " AND (cCitation.vcChangeDate IS NOT NULL) AND (cCitation.CountDoc IS NOT NULL AND cCitation.Citation IS NOT NULL"
    " AND cCitation.hIndex IS NOT NULL) ORDER BY DOSU_1.__SP, FIO, cScientometricDB.Name");

// Lists current identifier records of current posts that have a change date, sorted by department
// and then person.
const QString &sqlIdentifiers = KELVARO_SQL("Scientometrics.ReportIdentifiers",
    STAFF_COLUMNS ", SD.ORCID, SD.ProfileGoogleScholar, SD.ReasonORCID, SD.ReasonProfileGoogleScholar, SD.vcChangeDate"
    " FROM PERSON INNER JOIN POSADA ON POSADA.Person_ID = PERSON.Person_ID"
    " INNER JOIN cScientometricData SD ON SD.Posada_ID = POSADA.Posada_ID" STAFF_JOINS
    " WHERE POSADA.Actuality = 0 AND SD.vcChangeDate IS NOT NULL AND SD.vcActuality = 0 ORDER BY DOSU_1.__SP, FIO");

#undef STAFF_COLUMNS
#undef STAFF_JOINS

// Captions for the staff columns both queries share; Load adds them to each report's own captions.
const QMap<QString, QString> kStaffCaptions = {{QStringLiteral("FIO"), QStringLiteral("ПІБ")},
                                               {QStringLiteral("__SP"), QStringLiteral("Підрозділ")},
                                               {QStringLiteral("PTPPU"), QStringLiteral("Посада")},
                                               {QStringLiteral("Stavka_name"), QStringLiteral("Ставка")}};

// Change dates arrive as the engine stores them; the reports show the program's date form.
TReportData Load(const QString &sql, const QString &set, QMap<QString, QString> captions)
{
    TQuery q(sql);
    q.Open();
    TReportDataSet data = TReportDataSet::FromQuery(set, q);
    // Both queries select vcChangeDate, so the index exists for either data set. A value
    // DateFromVariant cannot read becomes Null rather than an invalid date.
    const int changed = data.FieldIndex(QStringLiteral("vcChangeDate"));
    for (QVector<QVariant> &row : data.Rows) {
        const QDate d = KelvaroFormats::DateFromVariant(row[changed]);
        row[changed] = d.isValid() ? QVariant(d) : QVariant();
    }
    // Staff captions are inserted after the report's own, so on a shared key the staff caption
    // wins; the keys given by the two callers do not overlap with them.
    for (auto it = kStaffCaptions.begin(); it != kStaffCaptions.end(); ++it)
        captions.insert(it.key(), it.value());
    data.SetCaptions(captions);
    TReportData result;
    result.DataSets << data;
    return result;
}

TReportData LoadCitations(const TReportParams &)
{
    return Load(sqlCitations, QStringLiteral("frqryNaukometriaCit"),
                {{QStringLiteral("DBName"), QStringLiteral("База даних")},
                 {QStringLiteral("CountDoc"), QStringLiteral("Усього документів")},
                 {QStringLiteral("Citation"), QStringLiteral("Цитованість")},
                 {QStringLiteral("hIndex"), QStringLiteral("h-index")},
                 {QStringLiteral("vcChangeDate"), QStringLiteral("Дата зміни")}});
}

TReportData LoadIdentifiers(const TReportParams &)
{
    return Load(sqlIdentifiers, QStringLiteral("frqryNaukometriaId"),
                {{QStringLiteral("ORCID"), QStringLiteral("ORCID")},
                 {QStringLiteral("ProfileGoogleScholar"), QStringLiteral("Профіль Google Scholar")},
                 {QStringLiteral("ReasonORCID"), QStringLiteral("Причина відсутності ORCID")},
                 {QStringLiteral("ReasonProfileGoogleScholar"), QStringLiteral("Причина відсутності профілю")},
                 {QStringLiteral("vcChangeDate"), QStringLiteral("Дата зміни")}});
}

// Staff keep their own figures (the roles that enter their own work); the window works on the
// signed-in person's current post.
const TRoleSet kOwnFiguresRoles = rlUser | rlHeadDepartment | rlDean | rlRector;

// Runs once when this file's statics are initialised; the value itself only serves to trigger the
// lambda.
const bool registered = [] {
    TReportRegistry::Register(NaukometriaCitDefinition());
    TReportRegistry::Register(NaukometriaIdDefinition());
    // Both report windows open only for rlAdmin, whereas the person's own window admits the roles
    // in kOwnFiguresRoles.
    TActionHandlers::Register(QStringLiteral("acNaukometriaCit"),
                              [](QWidget *w) { OpenActionWindow<TfrmRepNaukometriaCit>(w, rlAdmin); });
    TActionHandlers::Register(QStringLiteral("acNaukometriaId"),
                              [](QWidget *w) { OpenActionWindow<TfrmRepNaukometriaId>(w, rlAdmin); });
    TActionHandlers::Register(QStringLiteral("acNaukometia"), [](QWidget *w) { OpenActionWindow<TfrmNaukometria>(w, kOwnFiguresRoles); });
    return true;
}();

} // namespace

TReportDefinitionPtr NaukometriaCitDefinition()
{
    // Built on the first call and shared afterwards, so the registry and the report window receive
    // the same definition.
    static const TReportDefinitionPtr d = std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TfrmRepNaukometriaCit"), QStringLiteral("Наукометричні дані - цитуання"), QStringLiteral("Template"),
        QStringLiteral("TfrmRepNaukometriaCit\\RepNaukometriaCit.fr3"), QList<TReportParam>{}, LoadCitations);
    return d;
}

TReportDefinitionPtr NaukometriaIdDefinition()
{
    static const TReportDefinitionPtr d = std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TfrmRepNaukometriaId"), QStringLiteral("Наукометричні дані - ідентифікатори"),
        QStringLiteral("Template"), QStringLiteral("TfrmRepNaukometriaId\\RepNaukometriaId.fr3"), QList<TReportParam>{},
        LoadIdentifiers);
    return d;
}

// Each report window is a TfrmReportBase bound to its shared definition; everything else comes
// from the base class.
TfrmRepNaukometriaCit::TfrmRepNaukometriaCit(QWidget *parent) : TfrmReportBase(NaukometriaCitDefinition(), parent) {}

TfrmRepNaukometriaId::TfrmRepNaukometriaId(QWidget *parent) : TfrmReportBase(NaukometriaIdDefinition(), parent) {}
