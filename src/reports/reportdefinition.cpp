/*
 * Keeps the registry of report definitions, finds their templates and checks their parameters. The
 * registry and the search folders are function-local statics, built on first use, so Register can
 * run while other files' globals are initialised. SetTemplateSearchDirs must be called before
 * FindTemplate for its folders to be searched.
 */
#include "reportdefinition.h"
#include "access/person.h"
#include "db/datapaths.h"
#include "db/serverinfo.h"
#include <QDir>
#include <algorithm>

TReportParam YearParam()
{
    return {YearKey, QStringLiteral("навчальний рік, --year YYYY-YYYY"), true};
}

QString TReportDefinition::TemplatePath() const
{
    QString p = TemplateFolder() + u'/' + TemplateName();
    p.replace(u'\\', u'/');
    return p;
}

// Returns only the first problem found. It first rejects any key that Params() does not declare,
// then checks each declared parameter. For example, {"TeachYear":" "} trims to empty and yields
// the missing-year message.
QString TReportDefinition::CheckParams(const TReportParams &params) const
{
    const QList<TReportParam> known = Params();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Keys are compared case-sensitively.
        const bool found = std::any_of(known.cbegin(), known.cend(), [&](const TReportParam &p) { return p.Key == it.key(); });
        if (!found)
            return QStringLiteral("Звіт %1 не має параметра \"%2\"").arg(Name(), it.key());
    }
    for (const TReportParam &p : known) {
        const QString value = params.value(p.Key).trimmed();
        if (p.Required && value.isEmpty())
            return p.Key == YearKey ? QStringLiteral("Звіт %1: не вказано навчальний рік (--year YYYY-YYYY)").arg(Name())
                                    : QStringLiteral("Звіт %1: не вказано параметр %2").arg(Name(), p.Key);
        // An optional year parameter is still checked when a value is given.
        if (p.Key == YearKey && !value.isEmpty() && !TPeriodGenerator::IsTeachYear(value))
            return QStringLiteral("Невірний навчальний рік \"%1\" (очікується YYYY-YYYY)").arg(value);
    }
    return {};
}

TSimpleReportDefinition::TSimpleReportDefinition(QString name, QString caption, QString folder, QString templateName,
                                                 QList<TReportParam> params, TLoader loader)
    : FName(std::move(name)), FCaption(std::move(caption)), FFolder(std::move(folder)),
      FTemplateName(std::move(templateName)), FParams(std::move(params)), FLoader(std::move(loader))
{
}

namespace {

QMap<QString, TReportDefinitionPtr> &Registry()
{
    static QMap<QString, TReportDefinitionPtr> r;
    return r;
}

QStringList &SearchDirs()
{
    static QStringList d;
    return d;
}

} // namespace

bool TReportRegistry::Register(TReportDefinitionPtr definition)
{
    // A second definition with the same name replaces the first. The result is always true, so it
    // can initialise a static.
    Registry().insert(definition->Name(), std::move(definition));
    return true;
}

QList<TReportDefinitionPtr> TReportRegistry::All()
{
    // A QMap keeps its keys sorted, so the list comes back in case-sensitive name order.
    return Registry().values();
}

TReportDefinitionPtr TReportRegistry::Find(const QString &name)
{
    // Gives a null pointer for an unknown name.
    return Registry().value(name);
}

void SetTemplateSearchDirs(const QStringList &dirs)
{
    SearchDirs() = dirs;
}

QStringList TemplateUserDirs()
{
    // Folders set for tests come first; the user's data folder is appended only when it is known.
    QStringList dirs = SearchDirs();
    const QString user = UserDataDir();
    if (!user.isEmpty())
        dirs << user;
    return dirs;
}

QString FindTemplate(const TReportDefinition &definition)
{
    return FindShippedFile(definition.TemplatePath(), TemplateUserDirs());
}

QString MissingTemplateMessage(const TReportDefinition &definition)
{
    // Joins the folder and the name with a backslash, as messages show them, unlike the forward
    // slashes in TemplatePath.
    return QStringLiteral("Файл шаблону ") + definition.TemplateFolder() + u'\\' + definition.TemplateName()
           + QStringLiteral(" не знайдено.") + u'\n' + QStringLiteral(" Зверніться в тех. підтримку, або оновіть програму");
}

void AddGlobalVariables(TReportData &data)
{
    const TPerson &person = CurrentPerson();
    data.SetVariable(GlobalCategory, QStringLiteral("GPersonID"), person.FPersonID);
    // The full name is set only for a positive person id; otherwise it is an empty string.
    data.SetVariable(GlobalCategory, QStringLiteral("GPersonFullName"), person.FPersonID > 0 ? person.GetFullName() : QString());
    data.SetVariable(GlobalCategory, QStringLiteral("GTeachYear"), GetPeriodGenerator().GetTrainingPeriod());
}
