#include "db/serverobjects.h"
#include <QCollator>
#include <QLocale>
#include <QString>
#include <sqlite3.h>

// The schema declares name columns with the collations UKR (Ukrainian order) and UKR_CI (the same,
// case-insensitive). The database layer registers the real ones on every embedded connection; a
// table that names a collation cannot even be created or read without it, so this registers a
// fallback under the same names when a connection has none yet. The database layer's own
// registration replaces it, whichever installer runs first.
namespace {

bool HasCollation(sqlite3 *handle, const char *name)
{
    bool found = false;
    struct TCtx {
        const char *Name;
        bool *Found;
    } ctx{name, &found};
    sqlite3_exec(
        handle, "PRAGMA collation_list",
        [](void *p, int argc, char **argv, char **) -> int {
            auto *c = static_cast<TCtx *>(p);
            if (argc >= 2 && argv[1] && sqlite3_stricmp(argv[1], c->Name) == 0)
                *c->Found = true;
            return 0;
        },
        &ctx, nullptr);
    return found;
}

int Compare(void *arg, int la, const void *a, int lb, const void *b)
{
    const bool caseSensitive = arg != nullptr;
    thread_local QCollator cs = [] {
        QCollator c(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local QCollator ci = [] {
        QCollator c(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const QString sa = QString::fromUtf8(static_cast<const char *>(a), la);
    const QString sb = QString::fromUtf8(static_cast<const char *>(b), lb);
    const int r = (caseSensitive ? cs : ci).compare(sa, sb);
    if (r != 0 || !caseSensitive)
        return r;
    // Ordering must be total for a case-sensitive collation: texts the collator ties stay distinct.
    return sa.compare(sb);
}

void InstallFallbackCollations(sqlite3 *handle)
{
    static int caseSensitiveTag = 1;
    if (!HasCollation(handle, "UKR"))
        sqlite3_create_collation(handle, "UKR", SQLITE_UTF8, &caseSensitiveTag, Compare);
    if (!HasCollation(handle, "UKR_CI"))
        sqlite3_create_collation(handle, "UKR_CI", SQLITE_UTF8, nullptr, Compare);
}

const bool registered = [] {
    TServerObjects::AddSqliteInstaller(QStringLiteral("schema.fallback-collations"), InstallFallbackCollations);
    return true;
}();

} // namespace
