#pragma once
// A named report the program can build with or without a window: its template, its parameters and
// how it loads its data. Every report window registers its definition under its class name, so
// "kelvaro-admin report --name TfrmRepRatingKaf" builds what the window prints. A later report
// registers with a few lines:
//
//   const bool registered = TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
//       "TFormZvit6", "Рейтинговий список завідувачів кафедр", "Reports-FR", "Zvit6.fr3",
//       QList<TReportParam>{YearParam()}, [](const TReportParams &p) { ...return data; }));
#include "reportdata.h"
#include "db/errors.h"
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

using TReportParams = QMap<QString, QString>;

struct TReportParam {
    QString Key;         // "TeachYear" comes from --year; others from --param KEY=VALUE
    QString Description;
    bool Required = true;
};

// The selected teaching year, the parameter of most reports.
TReportParam YearParam();
inline const QString YearKey = QStringLiteral("TeachYear");

class TReportDefinition {
public:
    virtual ~TReportDefinition() = default;
    virtual QString Name() const = 0;           // the window's class name
    virtual QString Caption() const = 0;
    virtual QString TemplateFolder() const = 0; // "Template" or "Reports-FR" (with "\" between folders)
    virtual QString TemplateName() const = 0;   // below the folder, as messages show it
    virtual QList<TReportParam> Params() const = 0;
    // The data sets and the report's own (local) variables; throws on a database error.
    virtual TReportData LoadData(const TReportParams &params) const = 0;
    // A report whose template depends on its parameters (one of several lists) returns the
    // definition that serves them; null when this one does. Throws EKelvaroError for a bad value.
    virtual std::shared_ptr<const TReportDefinition> ForParams(const TReportParams &) const { return nullptr; }
    // Every definition ForParams can return (their templates ship with this one).
    virtual QList<std::shared_ptr<const TReportDefinition>> Variants() const { return {}; }

    // Relative path of the template below a data folder ("Template/TfrmRepRatingKaf/RepRatingKaf.fr3").
    QString TemplatePath() const;
    // Validates params against Params(); the Ukrainian problem, empty when all is well.
    QString CheckParams(const TReportParams &params) const;
};
using TReportDefinitionPtr = std::shared_ptr<const TReportDefinition>;

// A definition from plain values and a loading function.
class TSimpleReportDefinition : public TReportDefinition {
public:
    using TLoader = std::function<TReportData(const TReportParams &)>;
    TSimpleReportDefinition(QString name, QString caption, QString folder, QString templateName,
                            QList<TReportParam> params, TLoader loader);
    QString Name() const override { return FName; }
    QString Caption() const override { return FCaption; }
    QString TemplateFolder() const override { return FFolder; }
    QString TemplateName() const override { return FTemplateName; }
    QList<TReportParam> Params() const override { return FParams; }
    TReportData LoadData(const TReportParams &params) const override { return FLoader(params); }

private:
    QString FName, FCaption, FFolder, FTemplateName;
    QList<TReportParam> FParams;
    TLoader FLoader;
};

class TReportRegistry {
public:
    static bool Register(TReportDefinitionPtr definition);
    static QList<TReportDefinitionPtr> All(); // by name
    static TReportDefinitionPtr Find(const QString &name);
};

// The template file is not where the program looks for it.
class ETemplateMissing : public EKelvaroError {
public:
    using EKelvaroError::EKelvaroError;
};

// Where templates are looked up: folders set here first (tests), then the user's data folder (the
// designer's copies), then the program's folder and its installed data folder.
void SetTemplateSearchDirs(const QStringList &dirs);
QStringList TemplateUserDirs();
// The full path of a definition's template; empty when there is none.
QString FindTemplate(const TReportDefinition &definition);
// "Файл шаблону Template\..." — the message of a missing template.
QString MissingTemplateMessage(const TReportDefinition &definition);

// Adds the global variables (category " Глобальні змінні користувача"): GPersonID, GPersonFullName,
// GTeachYear (the current teaching year).
void AddGlobalVariables(TReportData &data);
inline const QString GlobalCategory = QStringLiteral("Глобальні змінні користувача");
inline const QString LocalCategory = QStringLiteral("Локальні змінні користувача");
