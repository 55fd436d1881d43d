// What the organisational-educational catalogue entries cannot say as data: database reads
// (the faculty's department count, the site-support points), the admission commission's limits
// per category, and a few choice side effects.
#include "access/person.h"
#include "activities/categorybase.h"
#include "activities/kindengine.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"
#include "ui/busyscope.h"
#include "ui/controls.h"
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace {

const QString &sqlSitePoints = KELVARO_SQL("OrgVyx.SupportSitePoints",
    " SELECT [InstSitePoint], [CafSitePoint], [ThemSitePoint] FROM [SupportSite] WHERE [PersonId] = :PersonId And [TeachYears] = :TeachYears");

const char *const kSitePoints = "ovSitePoints";

TRadioGroup *Radio(TKindEngine &e, const QString &id) { return qobject_cast<TRadioGroup *>(e.Widget(id)); }
QLineEdit *Edit(TKindEngine &e, const QString &id) { return qobject_cast<QLineEdit *>(e.Widget(id)); }

TRadioGroup *Required(TKindEngine &e, const QString &id)
{
    if (TRadioGroup *rg = Radio(e, id))
        return rg;
    throw EKelvaroError(QStringLiteral("Каталог форм: немає поля ") + id);
}

// Choosing another organ starts the body's name afresh.
[[maybe_unused]] const bool regDuties = TKindHooks::Register(QStringLiteral("ovDuties"), TKindHook{
    [](TKindEngine &e) {
        TRadioGroup *organ = Required(e, QStringLiteral("mc_rgOrganName"));
        QObject::connect(organ, &TRadioGroup::ItemIndexChanged, e.Form(), [&e] {
            if (QLineEdit *name = Edit(e, QStringLiteral("mc_edtWorkKind")))
                name->clear();
        });
    },
    {}, {}, {}});

// The tree's node name, kept for every save of the open form (the heading is rewritten at save).
[[maybe_unused]] const bool regNodeHeading = TKindHooks::Register(QStringLiteral("ovNodeHeading"), TKindHook{
    {},
    [](TKindEngine &e) {
        auto *keep = qobject_cast<QLabel *>(e.Widget(QStringLiteral("lblWorkKindOrgVyx")));
        if (keep && keep->text().isEmpty())
            keep->setText(e.Form()->Field(TRecordField::Heading).toString());
    },
    {}, {}});

// The departments of the person's faculty are counted once, when the window first shows; every
// later reset (after a save) shows the same count again.
[[maybe_unused]] const bool regFaculty = TKindHooks::Register(QStringLiteral("ovFacultyDepartments"), TKindHook{
    {},
    [](TKindEngine &e) {
        static const char *const kCount = "ovDepartmentCount";
        QLineEdit *count = Edit(e, QStringLiteral("fc_edtCountCaf"));
        auto *form = dynamic_cast<TfrmOVCustomBase *>(e.Form());
        if (!count || !form)
            return;
        if (!form->property(kCount).isValid()) {
            TBusyScope busy(QStringLiteral("Завантаження балів"));
            form->setProperty(kCount, form->GetCountCaf(CurrentPerson().FCafedraID));
        }
        count->setText(QString::number(form->property(kCount).toInt())); // the norm follows the count
    },
    {}, {}});

// A single-item choice that every new entry starts with.
[[maybe_unused]] const bool regSelectFirst = TKindHooks::Register(QStringLiteral("ovSelectFirstItem"), TKindHook{
    {},
    [](TKindEngine &e) {
        for (const QJsonValue &v : e.Spec().value(QStringLiteral("inputs")).toArray())
            if (v.toObject().value(QStringLiteral("kind")).toString() == u"radio") {
                Required(e, v.toObject().value(QStringLiteral("id")).toString())->SetItemIndex(0);
                return;
            }
    },
    {}, {}});

// Admission commission: each category has a least and a greatest number of points; a choice puts
// the least into the box, and the points are an integer (the least when the text is none).
int AdmissionMinimum(TKindEngine &e)
{
    const int c = Required(e, QStringLiteral("mc_rgCategory"))->ItemIndex();
    if (c >= 0 && c <= 3)
        return int(e.pTime1());
    if (c == 4)
        return 50;
    return 1;
}

[[maybe_unused]] const bool regAdmission = TKindHooks::Register(QStringLiteral("ovAdmission"), TKindHook{
    [](TKindEngine &e) {
        TRadioGroup *category = Required(e, QStringLiteral("mc_rgCategory"));
        QLineEdit *points = Edit(e, QStringLiteral("mc_edtCountPage"));
        if (!points)
            throw EKelvaroError(QStringLiteral("Каталог форм: немає поля mc_edtCountPage"));
        // Connected after the engine's own handlers, so the box is already capped here.
        QObject::connect(points, &QLineEdit::textChanged, e.Form(), [&e, points] {
            bool ok = false;
            const int v = points->text().toInt(&ok);
            e.Form()->SetField(TRecordField::Quantity, double(ok ? v : AdmissionMinimum(e)));
        });
        QObject::connect(category, &TRadioGroup::ItemIndexChanged, e.Form(), [&e, points](int index) {
            if (index >= 0)
                points->setText(QString::number(AdmissionMinimum(e)));
        });
    },
    {}, {}, {}});

// Site development and support: the additional points of the person's site-support row for the
// teaching year, by the kind of site chosen.
double AdditionalPoints(TKindEngine &e)
{
    const TRadioGroup *site = Radio(e, QStringLiteral("mc_rgSiteKind"));
    const QVariantList points = e.Form()->property(kSitePoints).toList();
    const int i = site ? site->ItemIndex() : -1;
    if (i < 0 || i >= points.size())
        return 0;
    return std::trunc(points.at(i).toDouble());
}

void ShowAdditional(TKindEngine &e)
{
    if (QLineEdit *box = Edit(e, QStringLiteral("fc_edtAdditionalBal")))
        box->setText(QString::number(qint64(AdditionalPoints(e))));
}

void LoadSitePoints(TKindEngine &e)
{
    QVariantList points{0.0, 0.0, 0.0};
    e.Form()->setProperty(kSitePoints, points);
    TBusyScope busy(QStringLiteral("Завантаження додаткових балів"));
    TQuery q;
    q.SetSQL(sqlSitePoints);
    q.Param(QStringLiteral("PersonId"), CurrentPerson().FPersonID);
    q.Param(QStringLiteral("TeachYears"), GetPeriodGenerator().GetTrainingPeriod());
    q.Open();
    if (q.RecordCount() > 1)
        throw EKelvaroError(QStringLiteral(
            "За поточний навчальний рік больше одного запису додаткових балів. Зверніться будь ласка до адміністрації"));
    if (!q.Eof())
        points = {q.Field(0).toDouble(), q.Field(1).toDouble(), q.Field(2).toDouble()};
    e.Form()->setProperty(kSitePoints, points);
}

[[maybe_unused]] const bool regSite = TKindHooks::Register(QStringLiteral("ovSiteSupport"), TKindHook{
    [](TKindEngine &e) {
        QObject::connect(Required(e, QStringLiteral("mc_rgSiteKind")), &TRadioGroup::ItemIndexChanged, e.Form(),
                         [&e] { ShowAdditional(e); });
    },
    [](TKindEngine &e) {
        // The reset runs while the window shows: the message is shown here rather than escaping
        // the window's event, and saving stays refused, since the additional points are unknown.
        try {
            LoadSitePoints(e);
        } catch (const EKelvaroError &err) {
            ShowError(err.Message(), e.Form());
            e.RefuseSaving(err.Message());
        }
        ShowAdditional(e);
    },
    [](TKindEngine &e, std::map<std::string, double> &vars) { vars["Additional"] = AdditionalPoints(e); },
    {QStringLiteral("Additional")}});

} // namespace
