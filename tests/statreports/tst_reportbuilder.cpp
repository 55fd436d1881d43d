// The report builder: which nodes become fields, the counting statement against a direct count on
// the demo university (one row per person, whatever their posts or missing counts), the filters with
// names a statement must not break on, the window's messages, the headless report and the report text.
#include "common/adminrun.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "statreports/form43.h"
#include "reports/reportdocument.h"
#include "reports/reportexport.h"
#include "ui/messagedialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The data and golden paths are fixed at build time from the source directory.
const QString kDataDir = QStringLiteral(KELVARO_SOURCE_DIR "/data");
const QString kGolden = QStringLiteral(KELVARO_SOURCE_DIR "/tests/statreports/golden/Zvit7.txt");

// Category -1 marks a reference that has not been found yet. initTestCase's search loops stop once
// it is set.
struct TKindRef {
    int Category = -1;
    int Id = 0;
};

// Person -> count per field, counted straight from the record tables.
QMap<int, QVector<int>> DirectCounts(const QList<TReportField> &fields)
{
    // For each field, the matching category table is counted per person by kind id, over every
    // year. Rows are sized to the number of fields, so kinds a person lacks count 0. For example,
    // with three fields and records only of the third, a person's row is {0, 0, n}. Persons with
    // no record of any field do not appear.
    QMap<int, QVector<int>> counts;
    for (int i = 0; i < fields.size(); ++i) {
        const QString t = BuilderCategoryTable(fields[i].Category);
        // The category table name is used for both the table and the kind column Id_<table>_1.
        TQuery q(QStringLiteral("SELECT Person_ID, COUNT(*) FROM %1 WHERE Id_%1_1 = :Kind AND Person_ID IS NOT NULL "
                                "GROUP BY Person_ID").arg(t));
        q.Param(QStringLiteral("Kind"), fields[i].KindId).Open();
        for (; !q.Eof(); q.Next()) {
            QVector<int> &row = counts[q.Field(0).toInt()];
            row.resize(fields.size());
            row[i] = q.Field(1).toInt();
        }
    }
    for (QVector<int> &row : counts)
        row.resize(fields.size());
    return counts;
}

// Tree items store the kind's index in the LoadKindTree list, not its id, under UserRole + 1. The
// first matching item is returned, or nullptr if none matches.
QTreeWidgetItem *FindItem(QTreeWidget *tree, int kindIndex)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toInt() == kindIndex)
            return *it;
    return nullptr;
}

// Returns the list position of the kind with this id, or -1 if it is absent.
int IndexOfKind(const QList<TBuilderKind> &kinds, int id)
{
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].Id == id)
            return i;
    return -1;
}

} // namespace

// Registering the type lets QList<TReportField> be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<TReportField>)

class TestReportBuilder : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // This path is passed to the headless command as --db and reopened after it runs.
    QString FDbPath;
    // Messages are recorded instead of shown, and init clears them before every test.
    QList<TShownMessage> FMessages;
    // This counts preview calls, since the preview itself is replaced by a counter in
    // initTestCase.
    int FPreviews = 0;
    // Kinds picked from the demo data: the three most used leaves of the teaching category and the most
    // used of the scientific one; a node with children; an id that is a leaf in two categories.
    QList<TReportField> FBusy;
    TKindRef FParent, FShared;
    // This person is added in initTestCase, with two current posts and a gap in their counts.
    int FExtraPerson = 0;

    // The fields keep the order of the indexes passed in, and at() asserts each index is in range.
    QList<TReportField> Fields(std::initializer_list<int> busyIndexes)
    {
        QList<TReportField> list;
        for (int i : busyIndexes)
            list << FBusy.at(i);
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The database file is created here, and headlessReport later opens it through this path.
        FDbPath = CreateTestDatabase(FDir.path(), true);
        SetTemplateSearchDirs({kDataDir});
        // No dialog blocks the tests. Each message is recorded and answered with mrOk.
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m;
            return int(mrOk);
        });
        // The preview is replaced by a counter, so a built report opens no window.
        TForm43::SetPreview([this](QWidget *, const TReportData &) { ++FPreviews; });

        // The busiest leaf kinds, so the counts are not all ones.
        for (int category : {1, 0}) {
            const QString t = BuilderCategoryTable(category);
            const QList<TBuilderKind> tree = LoadKindTree(category);
            // Kinds are ordered by record count, then by id, so the choice is the same on every
            // run. Ids missing from the tree, or nodes with children, are skipped without counting
            // toward the limit.
            TQuery q(QStringLiteral("SELECT Id_%1_1, COUNT(*) FROM %1 GROUP BY Id_%1_1 ORDER BY 2 DESC, 1").arg(t));
            q.Open();
            int taken = 0;
            for (; !q.Eof() && taken < (category == 1 ? 3 : 1); q.Next()) {
                const int index = IndexOfKind(tree, q.Field(0).toInt());
                if (index >= 0 && tree[index].Children.isEmpty()) {
                    FBusy << TReportField{tree[index].Id, category, KindTitle(tree, index)};
                    ++taken;
                }
            }
        }
        // Three teaching kinds and one scientific kind must have been found, or the tests below
        // index past the list.
        QCOMPARE(FBusy.size(), 4);
        const QList<TBuilderKind> nm = LoadKindTree(1);
        const QList<TBuilderKind> ni = LoadKindTree(0);
        // The first teaching node that has children becomes FParent.
        for (int i = 0; i < nm.size() && FParent.Category < 0; ++i)
            if (!nm[i].Children.isEmpty())
                FParent = {1, nm[i].Id};
        // FShared becomes the first id that is a leaf in both trees. It is stored as category 1,
        // and fieldAddRules builds the scientific twin as {0, FShared.Id}.
        for (int i = 0; i < nm.size() && FShared.Category < 0; ++i) {
            const int other = IndexOfKind(ni, nm[i].Id);
            if (nm[i].Children.isEmpty() && other >= 0 && ni[other].Children.isEmpty())
                FShared = {1, nm[i].Id};
        }
        QVERIFY(FParent.Category >= 0);
        QVERIFY(FShared.Category >= 0);

        // A person with two current posts in different departments, with records of the first and the
        // third busy kind but none of the second: a chained outer join lists them twice.
        FExtraPerson = ScalarSql(QStringLiteral("SELECT MAX(Person_ID) + 1 FROM PERSON")).toInt();
        ExecSql(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (:p0, 'Яремчук', 'Ірина', 'Олегівна')"),
                {FExtraPerson});
        // The two departments are the smallest id above 10 and the largest id used by any post.
        const QVariantList departments = {ScalarSql(QStringLiteral("SELECT MIN(DOSU_1_ID_SP) FROM POSADA WHERE DOSU_1_ID_SP > 10")),
                                          ScalarSql(QStringLiteral("SELECT MAX(DOSU_1_ID_SP) FROM POSADA"))};
        for (const QVariant &d : departments)
            ExecSql(QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_1, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (:p0, 1, 3, :p1, 0)"),
                    {FExtraPerson, d});
        // The records are one of FBusy[0] and two of FBusy[2], giving DirectCounts {1, 0, 2} for
        // fields {0, 1, 2}.
        for (int i : {0, 2, 2})
            ExecSql(QStringLiteral("INSERT INTO NAVMET (Teach_years, Person_ID, Id_NAVMET_1) VALUES ('2025-2026', :p0, :p1)"),
                    {FExtraPerson, FBusy[i].KindId});
    }
    void cleanupTestCase() { Connector().Close(); }
    // Each test starts with no recorded messages and a preview count of 0.
    void init()
    {
        FMessages.clear();
        FPreviews = 0;
    }

    // Adding through the window: leaf nodes only, one field per kind and category.
    void fieldAddRules_data()
    {
        QTest::addColumn<QString>("adds");   // "busy0", "parent", "sharedNM", "sharedNI", each once per step
        QTest::addColumn<QString>("via");    // button, double click or Enter
        QTest::addColumn<int>("fields");
        QTest::newRow("a leaf by the button") << "busy0" << "button" << 1;
        QTest::newRow("a leaf by double click") << "busy0" << "double" << 1;
        QTest::newRow("a leaf by Enter") << "busy0" << "enter" << 1;
        QTest::newRow("a node with children is no field") << "parent" << "button" << 0;
        QTest::newRow("the same kind twice is one field") << "busy0 busy0" << "button" << 1;
        QTest::newRow("the same id in another category is another field") << "sharedNM sharedNI" << "double" << 2;
        QTest::newRow("three kinds, one repeated") << "busy0 busy1 busy0 busy2" << "enter" << 3;
    }
    void fieldAddRules()
    {
        QFETCH(QString, adds);
        QFETCH(QString, via);
        QFETCH(int, fields);
        std::unique_ptr<TForm43> w(CreateForm<TForm43>());
        w->show();
        for (const QString &step : adds.split(u' ')) {
            // "busyN" takes index N from its last digit. "sharedNI" falls to the last branch and
            // becomes the scientific kind with FShared's id.
            TKindRef k = step.startsWith(QStringLiteral("busy")) ? TKindRef{FBusy[step.back().digitValue()].Category,
                                                                             FBusy[step.back().digitValue()].KindId}
                : step == QStringLiteral("parent")             ? FParent
                : step == QStringLiteral("sharedNM")           ? FShared
                                                               : TKindRef{0, FShared.Id};
            // This relies on the category combo's index being the category number.
            w->CategoryBox()->setCurrentIndex(k.Category);
            const QList<TBuilderKind> kinds = LoadKindTree(k.Category);
            // The item is found by the kind's position in the list that LoadKindTree returns, the
            // same list the tree holds.
            QTreeWidgetItem *item = FindItem(w->Tree(), IndexOfKind(kinds, k.Id));
            QVERIFY(item);
            w->Tree()->setCurrentItem(item);
            if (via == QStringLiteral("button"))
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
            else if (via == QStringLiteral("double"))
                emit w->Tree()->itemDoubleClicked(item, 0);
            else
                QTest::keyClick(w->Tree(), Qt::Key_Return);
        }
        // Repeated kinds add one field, and the same id in another category adds a second. The
        // field list and the list box must agree.
        QCOMPARE(w->Fields().Count(), fields);
        QCOMPARE(w->FieldBox()->count(), fields);
        for (int i = 0; i < fields; ++i) {
            const TReportField &f = w->Fields().Fields()[i];
            const QList<TBuilderKind> kinds = LoadKindTree(f.Category);
            QCOMPARE(f.Title, KindTitle(kinds, IndexOfKind(kinds, f.KindId)));
            QCOMPARE(w->FieldBox()->item(i)->text(), f.Title);
        }
        QVERIFY(w->isVisible()); // Enter added a field; it did not press a button that closes
        // Clear must empty both the field list and the list box.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnClear")), Qt::LeftButton);
        QCOMPARE(w->Fields().Count(), 0);
        QCOMPARE(w->FieldBox()->count(), 0);
    }

    // The title is the path from the top level, read here from the hierarchy table itself; the tree
    // holds only current kinds, each once.
    void titleIsThePath()
    {
        // This looks for a kind with a parent and a grandparent, so the path has at least three
        // parts.
        const QList<TBuilderKind> kinds = LoadKindTree(0);
        int deep = -1;
        for (int i = 0; i < kinds.size() && deep < 0; ++i)
            if (kinds[i].Parent >= 0 && kinds[kinds[i].Parent].Parent >= 0)
                deep = i;
        QVERIFY(deep >= 0);
        // NAUINOV_2 links a kind (Id_NAUINOV_1) to its parent (Id_NAUINOVV_1). Joining it twice
        // builds "grandparent/parent/kind" from the tables, independent of LoadKindTree.
        TQuery q(QStringLiteral(
            "SELECT g.Work_kind || '/' || p.Work_kind || '/' || k.Work_kind FROM NAUINOV_2 t "
            "JOIN NAUINOV_1 k ON k.Id_NAUINOV_1 = t.Id_NAUINOV_1 JOIN NAUINOV_1 p ON p.Id_NAUINOV_1 = t.Id_NAUINOVV_1 "
            "JOIN NAUINOV_2 pt ON pt.Id_NAUINOV_1 = p.Id_NAUINOV_1 JOIN NAUINOV_1 g ON g.Id_NAUINOV_1 = pt.Id_NAUINOVV_1 "
            "WHERE k.Id_NAUINOV_1 = :Kind"));
        q.Param(QStringLiteral("Kind"), kinds[deep].Id).Open();
        QCOMPARE(KindTitle(kinds, deep), q.Field(0).toString());
        // Each id must occur once in the tree.
        QSet<int> ids;
        for (const TBuilderKind &kind : kinds)
            ids << kind.Id;
        QCOMPARE(ids.size(), kinds.size());
        // The tree size must equal the number of linked kinds with ActualityType 0, so only
        // current kinds are loaded.
        QCOMPARE(kinds.size(), ScalarSql(QStringLiteral("SELECT COUNT(*) FROM NAUINOV_2 t INNER JOIN NAUINOV_1 k ON "
                                                         "k.Id_NAUINOV_1 = t.Id_NAUINOV_1 WHERE k.ActualityType = 0"))
                                   .toInt());
    }

    // One row per person with each count once, equal to counting the records directly.
    void countsMatchDirectCount_data()
    {
        QTest::addColumn<QList<TReportField>>("fields");
        QTest::newRow("one kind") << Fields({0});
        QTest::newRow("two kinds of one category") << Fields({0, 1});
        QTest::newRow("a gap in the middle of three") << Fields({0, 1, 2});
        // The first field is scientific here, so the order of categories in the statement differs
        // from the other rows.
        QTest::newRow("two categories") << Fields({3, 0, 2});
    }
    void countsMatchDirectCount()
    {
        QFETCH(QList<TReportField>, fields);
        // Empty filters give every person counted by the statement.
        const TReportData data = LoadBuilderReport(fields, {});
        const TReportDataSet &set = data.DataSets.at(0);
        // The dataset must carry this name for the report template.
        QCOMPARE(set.Name, QStringLiteral("frxDBDataset1"));
        QMap<int, QVector<int>> actual;
        for (int r = 0; r < set.Rows.size(); ++r) {
            const int person = set.Value(r, QStringLiteral("Person_ID")).toInt();
            // A person listed a second time fails the test at once, which catches joins that
            // multiply rows.
            QVERIFY2(!actual.contains(person), qPrintable(QStringLiteral("person %1 listed twice").arg(person)));
            QVector<int> counts;
            for (int k = 0; k < fields.size(); ++k)
                counts << set.Value(r, QStringLiteral("K%1").arg(k)).toInt();
            actual.insert(person, counts);
        }
        // The maps must be equal, so the report lists exactly the persons with at least one
        // counted record and no persons whose counts are all zero.
        QCOMPARE(actual, DirectCounts(fields));
        // The person with two posts and a missing middle count is one row.
        if (fields.size() == 3 && fields[1].Category == 1)
            QVERIFY(actual.contains(FExtraPerson));
        // The report's variables.
        QCOMPARE(data.Variable(QStringLiteral("Count")).toInt(), fields.size());
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(data.Variable(QStringLiteral("FieldList%1").arg(i)).toString(), fields[i].Title);
        // Without filters, the four filter flags are all 0.
        for (const char *fi : {"fi1", "fi2", "fi3", "fi4"})
            QCOMPARE(data.Variable(QString::fromLatin1(fi)).toInt(), 0);
    }

    // A filter narrows to the persons whose view column equals the chosen name, bound as a value.
    void filters_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rename"); // a department renamed to this first (empty: none)
        QTest::newRow("department") << "__SP" << "" << "";
        QTest::newRow("department with an apostrophe") << "__SP" << "Кафедра ім. Дем'яненка" << "Кафедра ім. Дем'яненка";
        QTest::newRow("a wildcard matches only itself") << "__SP" << "Кафедра%" << "";
        QTest::newRow("academic rank") << "__ZV" << "" << "";
        QTest::newRow("scientific degree") << "__SN" << "" << "";
        QTest::newRow("post") << "PTPPU" << "" << "";
    }
    void filters()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, rename);
        const QList<TReportField> fields = Fields({0, 3});
        // The unfiltered report supplies both the value to filter on and the count to compare
        // against.
        const TReportData all = LoadBuilderReport(fields, {});
        const TReportDataSet &allSet = all.DataSets.at(0);
        // The rename is made inside a transaction, which is rolled back when it goes out of scope,
        // as in queryErrorKeepsWindow.
        TTransaction tx(Connector().Database());
        // The department renamed is the one from the earliest post of the first listed person, so
        // the new name shows up in the report.
        if (!rename.isEmpty())
            ExecSql(QStringLiteral("UPDATE DOSU_1 SET __SP = :p0 WHERE ID_SP = (SELECT DOSU_1_ID_SP FROM POSADA WHERE Person_ID = :p1 "
                                   "ORDER BY Posada_ID LIMIT 1)"),
                    {rename, allSet.Value(0, QStringLiteral("Person_ID"))});
        // An empty value takes the first non-empty value of this column among the unfiltered rows.
        for (int r = 0; value.isEmpty() && r < allSet.Rows.size(); ++r)
            value = allSet.Value(r, column).toString();
        QVERIFY(!value.isEmpty());
        TReportFilters f;
        // The column's position selects both the filter member to set and, later, which of fi1 to
        // fi4 must be 1.
        const int fi = QStringList{"__SP", "__ZV", "__SN", "PTPPU"}.indexOf(column);
        std::optional<QString> *target[4] = {&f.Department, &f.Rank, &f.Degree, &f.Post};
        *target[fi] = value;
        const TReportData data = LoadBuilderReport(fields, f);
        const TReportDataSet &set = data.DataSets.at(0);
        int expected = 0;
        // After a rename, the unfiltered report is rebuilt so the expected count sees the new
        // name.
        const TReportData again = rename.isEmpty() ? all : LoadBuilderReport(fields, {});
        for (int r = 0; r < again.DataSets[0].Rows.size(); ++r)
            expected += again.DataSets[0].Value(r, column).toString() == value;
        QCOMPARE(set.Rows.size(), expected);
        // No department is literally named "Кафедра%", so 0 rows shows the value is compared as is
        // and not as a pattern.
        QVERIFY(value.endsWith(u'%') ? expected == 0 : expected > 0);
        // Every filter must drop at least one row.
        QVERIFY(set.Rows.size() < allSet.Rows.size());
        for (int r = 0; r < set.Rows.size(); ++r)
            QCOMPARE(set.Value(r, column).toString(), value);
        // Only the flag of the filter that was set is 1.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(data.Variable(QStringLiteral("fi%1").arg(i + 1)).toInt(), i == fi ? 1 : 0);
    }

    // The window's filter lists: departments of the chosen faculty; the choice reaches the statement.
    void windowFilters()
    {
        std::unique_ptr<TForm43> w(CreateForm<TForm43>());
        QVERIFY(w->FacultyBox()->count() > 0);
        // The department list stays disabled until its check box is on.
        QVERIFY(!w->FilterBox(0)->isEnabled());
        w->FilterCheck(0)->setChecked(true);
        QVERIFY(w->FacultyBox()->isEnabled() && w->FilterBox(0)->isEnabled());
        // A department of somebody with records of the kind, found through the faculty lists.
        const QString department = LoadBuilderReport(Fields({0}), {}).DataSets[0].Value(0, QStringLiteral("__SP")).toString();
        // Faculties are tried in turn until the department's list contains that department.
        for (int i = 0; i < w->FacultyBox()->count() && w->FilterBox(0)->findText(department) < 0; ++i)
            w->FacultyBox()->setCurrentIndex(i);
        QVERIFY(w->FilterBox(0)->findText(department) >= 0);
        // Changing faculty leaves no department chosen.
        QCOMPARE(w->FilterBox(0)->currentIndex(), -1);
        w->CategoryBox()->setCurrentIndex(FBusy[0].Category);
        const QList<TBuilderKind> kinds = LoadKindTree(FBusy[0].Category);
        emit w->Tree()->itemDoubleClicked(FindItem(w->Tree(), IndexOfKind(kinds, FBusy[0].KindId)), 0);
        // On without a choice: asked for, nothing built.
        QVERIFY(!w->BuildReport());
        QCOMPARE(FMessages.size(), 1);
        QVERIFY(FMessages[0].Text.contains(QStringLiteral("Кафедра")));
        QCOMPARE(FPreviews, 0);
        w->FilterBox(0)->setCurrentIndex(w->FilterBox(0)->findText(department));
        // Once a department is chosen, the report is built and previewed once.
        const auto data = w->BuildReport();
        QVERIFY(data);
        QVERIFY(!data->DataSets[0].Rows.isEmpty());
        QCOMPARE(FPreviews, 1);
        QCOMPARE(data->Variable(QStringLiteral("fi1")).toInt(), 1);
        for (int r = 0; r < data->DataSets[0].Rows.size(); ++r)
            QCOMPARE(data->DataSets[0].Value(r, QStringLiteral("__SP")).toString(), w->FilterBox(0)->currentText());
        // Switched off, the filter is gone whatever stays chosen.
        w->FilterCheck(0)->setChecked(false);
        // An unchecked filter gives no department, even though a choice is still selected in the
        // list.
        QVERIFY(!w->Filters().Department.has_value());
    }

    // The objects of a second database: named only on SQL Server and only by a setting, quoted by
    // the driver; a name the driver would not quote is refused.
    void serverObjectNames_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("qualifier"); // "!" for a refused name
        QTest::newRow("embedded, setting ignored") << int(TSqlEngine::seSQLite) << "Kelvaro_Zvit" << "";
        QTest::newRow("server, no setting") << int(TSqlEngine::seSqlServer) << "" << "";
        QTest::newRow("server, plain name") << int(TSqlEngine::seSqlServer) << "Kelvaro_Zvit" << "\"Kelvaro_Zvit\".dbo.";
        QTest::newRow("server, Cyrillic name with a blank") << int(TSqlEngine::seSqlServer) << "Звіти 2" << "\"Звіти 2\".dbo.";
        // The quote would end the quoted name and append more SQL, so the name must be refused.
        QTest::newRow("server, a quote closing the name") << int(TSqlEngine::seSqlServer) << "x\".dbo.PERSON; --" << "!";
        QTest::newRow("server, a three-part name") << int(TSqlEngine::seSqlServer) << "a.b" << "!";
        // Already-bracketed names are refused rather than quoted a second time.
        QTest::newRow("server, already quoted") << int(TSqlEngine::seSqlServer) << "[x]" << "!";
    }
    void serverObjectNames()
    {
        QFETCH(int, engine);
        QFETCH(QString, setting);
        QFETCH(QString, qualifier);
        // Only the QODBC driver's quoting is needed, so the test is skipped without it.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("the ODBC driver of Qt is not installed");
        QString actual;
        {
            // No connection is opened. The block ends the database object's life before
            // removeDatabase is called.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("names"));
            try {
                actual = ServerObjectQualifier(TSqlEngine(engine), db.driver(), setting);
            } catch (const EKelvaroError &e) {
                // A refused name raises an error that names the SecondDatabase setting, recorded
                // here as "!".
                QVERIFY(e.Message().contains(QStringLiteral("SecondDatabase")));
                actual = QStringLiteral("!");
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("names"));
        QCOMPARE(actual, qualifier);
        // An empty or refused qualifier has no statement to check.
        if (qualifier.isEmpty() || qualifier == u'!')
            return;
        // The first field is a teaching kind and goes through Kilkist_robit2 as f1. The second is
        // scientific and goes through Kilkist_robit1 as f2. Each name, and the view, must carry
        // the qualifier.
        const QString sql = BuildCountStatement(Fields({0, 3}), {}, qualifier).Sql;
        QVERIFY(sql.contains(qualifier + QStringLiteral("View_Zvit7 z")));
        QVERIFY(sql.contains(qualifier + QStringLiteral("Kilkist_robit2(:Kind1) f1")));
        QVERIFY(sql.contains(qualifier + QStringLiteral("Kilkist_robit1(:Kind2) f2")));
    }

    void emptyListMessage()
    {
        std::unique_ptr<TForm43> w(CreateForm<TForm43>());
        // Building with no fields shows one message and no preview.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnBuild")), Qt::LeftButton);
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages[0].Text, QStringLiteral("Список полів пустий!"));
        QCOMPARE(FPreviews, 0);
    }

    // A failing statement: a plain message box, the window and its fields stay.
    void queryErrorKeepsWindow()
    {
        std::unique_ptr<TForm43> w(CreateForm<TForm43>());
        w->show();
        w->CategoryBox()->setCurrentIndex(FBusy[0].Category);
        const QList<TBuilderKind> kinds = LoadKindTree(FBusy[0].Category);
        // AddNode returns true for a leaf.
        QVERIFY(w->AddNode(FindItem(w->Tree(), IndexOfKind(kinds, FBusy[0].KindId))));
        {
            TTransaction tx(Connector().Database());
            // Dropping the view makes the counting statement fail inside BuildReport.
            ExecDdl(QStringLiteral("DROP VIEW View_Zvit7"));
            QVERIFY(!w->BuildReport());
        } // rolled back: the view is there again
        QCOMPARE(FMessages.size(), 1);
        // The error is shown as a custom message whose text names the missing view.
        QCOMPARE(FMessages[0].Kind, mtCustom);
        QVERIFY2(FMessages[0].Text.contains(QStringLiteral("View_Zvit7"), Qt::CaseInsensitive), qPrintable(FMessages[0].Text));
        QCOMPARE(FPreviews, 0);
        QVERIFY(w->isVisible());
        QCOMPARE(w->Fields().Count(), 1);
        // After the rollback, the same window and field build successfully.
        QVERIFY(w->BuildReport());
    }

    void headlessReport_data()
    {
        QTest::addColumn<QString>("fieldsParam");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("two kinds") << "BUSY" << 0 << "";
        QTest::newRow("a kind with children") << "PARENT" << 1 << "лише кінцеві види";
        QTest::newRow("no such kind") << "1:987654" << 1 << "не знайдено";
        QTest::newRow("malformed item") << "навчальна:5" << 1 << "категорія:код виду";
    }
    void headlessReport()
    {
        QFETCH(QString, fieldsParam);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QList<TReportField> fields = Fields({0, 3});
        // The parameter format is "category:kind id", with items separated by commas.
        if (fieldsParam == QStringLiteral("BUSY"))
            fieldsParam = QStringLiteral("%1:%2, %3:%4").arg(fields[0].Category).arg(fields[0].KindId).arg(fields[1].Category).arg(fields[1].KindId);
        if (fieldsParam == QStringLiteral("PARENT"))
            fieldsParam = QStringLiteral("%1:%2").arg(FParent.Category).arg(FParent.Id);
        const QString out = FDir.filePath(QStringLiteral("zvit7.csv"));
        QString err;
        const int rc = RunAdminCommand(QStringLiteral("report"), {"--db", FDbPath, "--name", "TForm43", "--param",
                                                                   "Fields=" + fieldsParam, "--out", out, "--force"},
                                       nullptr, &err);
        OpenTestDatabase(FDbPath); // the command closes the shared connection
        // On success the expected message is empty, which any error text contains.
        QVERIFY2(err.contains(message), qPrintable(err));
        QCOMPARE(rc, exitCode);
        if (exitCode != 0)
            return;
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // One header line plus one line per person with records.
        QCOMPARE(lines.size() - 1, DirectCounts(fields).size());
        QVERIFY(lines[0].contains(QStringLiteral("ПІБ")));
    }

    // The report's text on a small fixture of its own (last: it replaces the shared connection).
    void golden()
    {
        // This fixture uses its own database, which takes over the shared connection, so golden is
        // declared last and runs last.
        QTemporaryDir dir;
        CreateTestDatabase(dir.path());
        // The doubled quote stores an apostrophe. The second name contains markup and braces, and
        // the golden text fixes how both appear.
        ExecSql(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Topicality) VALUES (50, 'Кафедра ім. Дем''яненка', 'КД', 0)"));
        ExecSql(QStringLiteral("INSERT INTO DOSU_1 (ID_SP, __SP, __SPA, Topicality) VALUES (51, 'Кафедра <b>{{Count}}</b>', 'КБ', 0)"));
        // Each entry gives the person id, surname, name and department id.
        const char *persons[][4] = {{"1", "Олійник", "Петро", "50"}, {"2", "Андрієнко", "Ганна", "51"}, {"3", "Бойко", "Ігор", "50"},
                                    {"4", "Вакуленко", "Олег", "51"}};
        for (const auto &p : persons) {
            ExecSql(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic, id_DVZ) VALUES (:p0, :p1, :p2, 'Іванович', 2)"),
                    {p[0], p[1], p[2]});
            ExecSql(QStringLiteral("INSERT INTO POSADA (Person_ID, Id_DPPU_1, Id_DPPU_2, DOSU_1_ID_SP, Actuality) VALUES (:p0, 1, 3, :p1, 0)"),
                    {p[0], p[3]});
        }
        // Person 1: two of the first kind, one of the second; 2: the second only; 3: the third only
        // (a scientific kind); 4: nothing.
        const QList<TReportField> fields = Fields({0, 1, 3});
        // Each pair is a person and a field index into fields, so person 1 gets two records of
        // field 0 and one of field 1.
        const QList<QPair<int, int>> records = {{1, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 2}};
        for (const auto &[person, field] : records) {
            const QString t = BuilderCategoryTable(fields[field].Category);
            ExecSql(QStringLiteral("INSERT INTO %1 (Teach_years, Person_ID, Id_%1_1) VALUES ('2025-2026', :p0, :p1)").arg(t),
                    {person, fields[field].KindId});
        }
        QList<TReportField> titled = fields;
        for (int i = 0; i < titled.size(); ++i)
            titled[i].Title = QStringLiteral("Вид %1/Підвид \"%2\"").arg(i + 1).arg(i == 1 ? QStringLiteral("<i>") : QString());
        TReportFilters f;
        // The post filter is set, so the report's filter variables and text include it.
        f.Post = QStringLiteral("доцент");
        TReportData data = LoadBuilderReport(titled, f);
        const TReportTemplate t = LoadReportTemplate(Zvit7Definition());
        const auto doc = PrepareReport(Zvit7Definition(), t, data);
        const QString text = doc->TextDump();
        QFile g(kGolden);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(g.readAll());
        // On a mismatch, the full text is printed before the comparison fails.
        if (text != expected)
            qWarning().noquote() << "actual text:\n" << text;
        QCOMPARE(text, expected);
        // The connection this test opened is closed, since no later test uses it.
        Connector().Close();
    }
};

QTEST_MAIN(TestReportBuilder)
#include "tst_reportbuilder.moc"
