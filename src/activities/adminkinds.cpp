/*
 * Implements the admin "kinds" command. One SQL text per tree is built from a shared template and
 * registered in the statement catalogue when the program loads. The command checks its arguments
 * and opens the database for reading. For each category it runs that tree's query, prints every
 * kind with the form the category's catalogue maps it to, and collects the catalogue's dispatched
 * kinds that the query did not return. All collected lines are printed after the three trees, and
 * any such line makes the exit code 1.
 */
#include "kindcatalogue.h"
#include "db/admincommand.h"
#include "db/adminscope.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include <QFileInfo>
#include <QMap>
#include <QSet>

// kelvaro-admin kinds --db FILE|URI: every kind of the three trees with the form its double-click opens
// ("-" for none), then every dispatched form whose kinds the trees lack. Exit code 1 when such a
// form exists, so a changed tree cannot silently orphan a form.
namespace {

QString TreeKindsSql(const QString &t)
{
    QString s = QStringLiteral(
        " SELECT T_1.Id_T_1 AS ID FROM T_2 INNER JOIN T_1 ON T_2.Id_T_1 = T_1.Id_T_1 WHERE (T_1.InTree = 0) AND "
        "(T_1.ActualityType = 0) ORDER BY T_1.Id_T_1");
    // Every "T_" becomes the tree prefix. For example, with "NAVMET", "T_1.Id_T_1" becomes
    // "NAVMET_1.Id_NAVMET_1". The template contains "T_" only in table and key names, so nothing
    // else is touched.
    return s.replace(QStringLiteral("T_"), t + QStringLiteral("_"));
}

// Registration runs during static initialisation. The returned references are what the category
// table in AdminKinds points at.
const QString &sqlKindsNM = TStatementCatalogue::Register(QStringLiteral("Kinds.TreeKindsNAVMET"), TreeKindsSql(QStringLiteral("NAVMET")));
const QString &sqlKindsOV = TStatementCatalogue::Register(QStringLiteral("Kinds.TreeKindsORGVYX"), TreeKindsSql(QStringLiteral("ORGVYX")));
const QString &sqlKindsNI = TStatementCatalogue::Register(QStringLiteral("Kinds.TreeKindsNAUINOV"), TreeKindsSql(QStringLiteral("NAUINOV")));

int AdminKinds(TAdminContext &ctx)
{
    TAdminArgs a(ctx.Args);
    const QString path = a.Value(QStringLiteral("db"));
    // Exit code 2 covers usage errors: a missing or empty --db, any option other than db, or any
    // positional argument.
    if (path.isEmpty() || !a.Unknown({QStringLiteral("db")}).isEmpty() || !a.Positional().isEmpty()) {
        ctx.Err << "Використання: kelvaro-admin kinds --db FILE|URI\n";
        return 2;
    }
    // Read access only: the command never writes to the database it checks.
    TAdminScope scope(path, TAdminScope::TAccess::Read, QStringLiteral("kelvaro.admin.kinds"));
    if (!scope.Exists(ctx.Err))
        return 1;
    // rc stays 0 unless an orphaned form is found or a database error is caught.
    int rc = 0;
    try {
        QSqlDatabase db = scope.Open();
        QStringList missingLines;
        // Pairs each category with its tree query, so one loop serves all three trees.
        const std::pair<TCategory, const QString *> cats[] = {
            {TCategory::NavMet, &sqlKindsNM}, {TCategory::OrgVyx, &sqlKindsOV}, {TCategory::NauiNov, &sqlKindsNI}};
        for (const auto &[category, sql] : cats) {
            const TKindCatalogue &cat = TKindCatalogue::Get(category);
            const QString table = CategoryTable(category);
            TQuery q(db);
            q.SetSQL(*sql);
            q.Open();
            // Each id the tree returns is remembered here, so the dispatch table can be checked
            // against this tree only.
            QSet<int> inTree;
            for (; !q.Eof(); q.Next()) {
                const int id = q.Field(0).toInt();
                inTree.insert(id);
                const QString form = cat.FormForKind(id);
                ctx.Out << table << '\t' << id << '\t' << (form.isEmpty() ? QStringLiteral("-") : form) << '\n';
            }
            // Keyed by form name, so the report is sorted by form, and all ids of one form share a
            // line.
            QMap<QString, QStringList> missing;
            for (auto it = cat.Dispatch().cbegin(); it != cat.Dispatch().cend(); ++it)
                if (!inTree.contains(it.key()))
                    missing[it.value()] << QString::number(it.key());
            for (auto it = missing.cbegin(); it != missing.cend(); ++it)
                missingLines << table + QLatin1Char('\t') + it.key() + QStringLiteral("\tвідсутні в дереві види: ")
                                    + it.value().join(QStringLiteral(", "));
        }
        // These lines are printed only after every tree's kind list, so they come together at the
        // end of the output.
        for (const QString &l : missingLines)
            ctx.Out << l << '\n';
        if (!missingLines.isEmpty()) {
            ctx.Err << "Форм, чиїх видів немає в деревах: " << missingLines.size() << "\n";
            rc = 1;
        }
    } catch (const EKelvaroError &e) {
        // Kind lines already written to Out stay printed; only the exit code and this message show
        // the failure.
        ctx.Err << "Помилка: " << e.Message() << "\n";
        rc = 1;
    }
    return rc;
}

// The variable exists to force the registration call at load time.
const bool registered = TAdminCommands::Register({QStringLiteral("kinds"), QStringLiteral("kinds --db FILE|URI"), AdminKinds});

} // namespace
