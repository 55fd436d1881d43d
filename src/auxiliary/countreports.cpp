// The user counts as a report, so kelvaro-admin report builds them without a window.
#include "usercounter.h"
#include "reports/reportdefinition.h"

namespace {
const QString kSubdivision = QStringLiteral("Subdivision");

// Text that is not an integer, such as "12a", throws an EKelvaroError naming the key and the value
// rather than counting under 0.
int IntParam(const TReportParams &params, const QString &key)
{
    bool ok = false;
    const int v = params.value(key).toInt(&ok);
    if (!ok)
        throw EKelvaroError(QStringLiteral("Параметр %1 має бути цілим числом: %2").arg(key, params.value(key)));
    return v;
}

// The frCounts set always has the university-wide row. The two rows for a subdivision, CountUnder
// and CountIn of the same id, are added only when Subdivision is among the parameters.
TReportData LoadCounts(const TReportParams &params)
{
    TReportDataSet set;
    set.Name = QStringLiteral("frCounts");
    set.Fields = {QStringLiteral("Scope"), QStringLiteral("Persons")};
    set.Captions = {QStringLiteral("Підрозділ"), QStringLiteral("Кількість")};
    set.Rows << QVector<QVariant>{QStringLiteral("По університету"), TUserCounter::CountAll()};
    if (params.contains(kSubdivision)) {
        const int id = IntParam(params, kSubdivision);
        set.Rows << QVector<QVariant>{QStringLiteral("По інститутам (факультетам): %1").arg(id), TUserCounter::CountUnder(id)};
        set.Rows << QVector<QVariant>{QStringLiteral("По  кафедрам: %1").arg(id), TUserCounter::CountIn(id)};
    }
    TReportData data;
    data.DataSets << set;
    return data;
}

const bool registered = [] {
    TReportRegistry::Register(std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("Tcount_users"), QStringLiteral("кількість зареєстрованих користувачів"), QStringLiteral("Template"),
        QStringLiteral("Tcount_users\\CountUsers.fr3"),
        QList<TReportParam>{{kSubdivision, QStringLiteral("ідентифікатор інституту, факультету чи кафедри"), false}},
        LoadCounts));
    return true;
}();
} // namespace
