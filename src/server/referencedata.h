#pragma once
// The reference data a new database starts with: the dictionaries (ranks, degrees, posts, rates,
// specialties, ...) with their placeholder rows, and the activity kinds of the three categories with
// their trees, parameter rows and norms. The data live in data/reference/*.tsv, compiled in as
// resources, so the university changes its norms in one file.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// One row of a category's kind table (NAVMET_1, ORGVYX_1, NAUINOV_1) and, for a tree kind, its edge.
struct TKindRow {
    QString Category;   // NAVMET, ORGVYX or NAUINOV
    int Id = 0;
    bool InTree = true; // false: a parameter row that only carries norms
    int ParentId = -1;  // -1: top of the tree (tree kinds only)
    int TreeOrder = 0;  // position among its siblings, from 1
    QVariant Time1;     // NULL when the kind has no norm of its own
    QVariant Time2;
    QString Title;
    QString Note;
};

// One dictionary table: its columns and rows as they are inserted (numbers as doubles, NULL as
// a null QVariant, texts as given).
struct TDictionaryTable {
    QString Table;
    QStringList Columns;
    QList<QVariantList> Rows;
};

class TReferenceData {
public:
    // The three categories in their usual order.
    static QStringList Categories();
    // Kind rows of every category, in file order. Throws EKelvaroError when the data file is broken.
    static const QList<TKindRow> &Kinds();
    static const QList<TDictionaryTable> &Dictionaries();

    // Fills every reference table that is still empty, in one transaction; a table that already
    // holds rows is left as it is (an administrator's changes to norms and dictionaries survive), so
    // running it again adds nothing. Returns the number of rows inserted. Throws EDatabaseError and
    // rolls back on failure.
    static int Load(QSqlDatabase &db);

    // Problems (empty = fine): every table Load fills must hold rows; an empty one is exactly what
    // Load (kelvaro-admin init) fills again.
    static QStringList Check(QSqlDatabase &db);

    // The tables Load fills.
    static QStringList Tables();
};
