/*
 * Exercises the dictionary classes against the fixture database, which is rebuilt before every
 * test. Make wraps each dictionary in a TProbe whose lambdas share one instance, so the
 * table-driven tests load, look up and map combo indexes back to ids the same way for all twelve
 * kinds. Counts from TQuery::ExecutedStatements show when a list is loaded and when it is reused.
 * Writers are checked by reading their rows back with Row. Error paths are checked by pointing the
 * shared connection at a vanished file while TMessageRecorder captures the messages.
 */
#include "dictdb_helper.h"
#include "db/connector.h"
#include "db/query.h"
#include "dictionaries/dictionaries.h"
#include "dictionaries/subdivisioninfo.h"
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Uniform access to the dictionaries of different element types.
struct TProbe {
    // Bound to GetNameList. It takes the list to fill, the filter, an id read by ftParentID and an
    // owner read by ftOwnerID, and returns the number of names put in the list.
    std::function<int(QStringList *, TFilterType, int, int)> NameList;
    std::function<int(int)> IndexOf;
    std::function<int(int)> IdAt;
    // Stays empty for dictionaries without GetShifrByIndex, so filteredLoaders tests it before
    // calling.
    std::function<QString(int)> ShifrAt;
};

// The dictionary is held by a shared_ptr that every lambda captures, so all calls through one
// probe reach the same instance and its loaded list. The requires-expression binds ShifrAt only
// when the type has GetShifrByIndex.
template <typename D>
TProbe Probe()
{
    auto d = std::make_shared<D>();
    TProbe p;
    p.NameList = [d](QStringList *l, TFilterType f, int id, int owner) { return d->GetNameList(l, f, id, owner); };
    p.IndexOf = [d](int id) { return d->GetIndexByID(id); };
    p.IdAt = [d](int i) { return d->List().GetElement(i)->Id(); };
    if constexpr (requires { d->GetShifrByIndex(0); })
        p.ShifrAt = [d](int i) { return d->GetShifrByIndex(i); };
    return p;
}

enum TKind { kBranch, kGroup, kSpecialty, kRank, kDegree, kPostType, kPostSubType, kScope, kRate, kDirection,
             kSpeciality, kTuition };

// Any value other than the eleven named cases, kTuition included, yields the tuition dictionary.
TProbe Make(int kind)
{
    switch (kind) {
    case kBranch: return Probe<TDBBranchScience>();
    case kGroup: return Probe<TDBGroupSpecialties>();
    case kSpecialty: return Probe<TDBSpecialties>();
    case kRank: return Probe<TDBAcademicsRanks>();
    case kDegree: return Probe<TDBScientificDegrees>();
    case kPostType: return Probe<TDBPostType>();
    case kPostSubType: return Probe<TDBPostSubType>();
    case kScope: return Probe<TDBScopeActivity>();
    case kRate: return Probe<TDBRate>();
    case kDirection: return Probe<TDBTeachDirections>();
    case kSpeciality: return Probe<TDBTeachSpecialitys>();
    default: return Probe<TDBTuitions>();
    }
}

// The placeholder name the tests expect at the head of most lists and as a default specialty
// abbreviation.
const QString Undefined = QStringLiteral("-= Не визначено =-");

// Binds each named parameter, then returns every field of the first row. When the query yields no
// row it returns an empty list, so a missing row shows up as an empty list in the comparison.
QVariantList Row(const QString &sql, const QVariantHash &params = {})
{
    TQuery q;
    q.SetSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.Param(it.key(), it.value());
    q.Open();
    QVariantList row;
    if (!q.Eof())
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Field(i);
    return row;
}
} // namespace

// Dictionaries over the fixture: load order, combo index <-> identifier, filters, writers, errors.
class TestDictionaries : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }
    // Every test (and every row of a table) starts from the fixture as it is, so no test depends
    // on what another one wrote, deleted or closed before it.
    void init() { CreateDictionaryDatabase(FDir.path()); }
    void cleanupTestCase() { Connector().Close(); }

    // The list being filled starts as {"x"}. Rows with clears set are for dictionaries that
    // replace its contents; the others append to it. index is the position of id in the loaded
    // list, or -1 when the id is absent. For branches, id 26 sits at index 2, after the
    // placeholder and the economics branch. Rates start with an empty string instead of the
    // placeholder, and tuitions have no placeholder at all.
    void namesInLoadOrderMapBackToIds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("clears");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("index");
        const QString u = Undefined;
        QTest::newRow("branches by name") << int(kBranch) << false
            << QStringList{u, "Економічні науки", "Технічні науки"} << 26 << 2;
        QTest::newRow("groups by name") << int(kGroup) << false
            << QStringList{u, "Електрична інженерія", "Менеджмент", "Механічна інженерія"} << 1 << 3;
        QTest::newRow("specialties by abbreviation") << int(kSpecialty) << false
            << QStringList{u, "Автоматизація", "Автоматизація", "Електроенергетика", "Прикладна механіка"} << 13 << 2;
        QTest::newRow("ranks in table order") << int(kRank) << false
            << QStringList{u, "без вченого звання", "доцент", "професор"} << 2 << 3;
        QTest::newRow("degrees in table order") << int(kDegree) << false
            << QStringList{u, "кандидат технічних наук", "доктор технічних наук"} << 2 << 2;
        QTest::newRow("post types by id") << int(kPostType) << false
            << QStringList{u, "науково-педагогічний склад", "керівний склад"} << 3 << 2;
        QTest::newRow("visible post subtypes") << int(kPostSubType) << false
            << QStringList{u, "доцент", "завідувач кафедри"} << 5 << 2;
        // Id 9 is a subtype left out of the visible list, so the lookup answers -1 and IdAt is
        // skipped.
        QTest::newRow("hidden post subtype is absent") << int(kPostSubType) << false
            << QStringList{u, "доцент", "завідувач кафедри"} << 9 << -1;
        QTest::newRow("scopes") << int(kScope) << false << QStringList{u, "навчальна робота"} << 1 << 1;
        QTest::newRow("rates by value, decimal comma") << int(kRate) << false
            << QStringList{"", "0,25", "0,5", "1"} << 3 << 3;
        QTest::newRow("teaching directions replace the box") << int(kDirection) << true
            << QStringList{u, "Електротехніка", "Машинобудування"} << 4 << 2;
        QTest::newRow("teaching specialities replace the box") << int(kSpeciality) << true
            << QStringList{" ", u, "Галузеве машинобудування", "Електроенергетика", "Прикладна механіка"} << 21 << 3;
        QTest::newRow("forms of tuition, fixed") << int(kTuition) << true
            << QStringList{"денна", "заочна", "скорочений термін"} << 3 << 2;
    }
    void namesInLoadOrderMapBackToIds()
    {
        QFETCH(int, kind);
        QFETCH(bool, clears);
        QFETCH(QStringList, names);
        QFETCH(int, id);
        QFETCH(int, index);
        TProbe d = Make(kind);
        // Baseline for the statement count checked at the end of the test.
        const quint64 before = TQuery::ExecutedStatements();
        QStringList box{QStringLiteral("x")};
        QCOMPARE(d.NameList(&box, ftNone, -1, -1), names.size());
        // With clears set the list equals names. Otherwise the names follow the "x" already there,
        // e.g. "x", placeholder, "Економічні науки", "Технічні науки" for branches.
        QCOMPARE(box, clears ? names : QStringList{QStringLiteral("x")} + names);
        QCOMPARE(d.IndexOf(id), index);
        // An index of -1 has no element to read an id from.
        if (index >= 0)
            QCOMPARE(d.IdAt(index), id);
        // Loaded once: neither the lookup nor another name list queries again.
        QStringList again;
        d.NameList(&again, ftNone, -1, -1);
        QCOMPARE(again, names);
        // Tuitions expect zero statements, because their three forms are produced without any
        // query.
        QCOMPARE(TQuery::ExecutedStatements() - before, quint64(kind == kTuition ? 0 : 1));
    }

    // ftParentID selects one element by its own id, and ftOwnerID selects the elements of one
    // owner. Ranks and directions return their whole list, placeholder included, whatever the
    // filter. shifrs runs parallel to names; for example, the direction placeholder has the code
    // "-". For teaching specialities both filters get id -1, and the two lists differ only by
    // filter.
    void filteredLoaders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("shifrs");
        QTest::newRow("branch by id") << int(kBranch) << int(ftParentID) << 26 << QStringList{"Технічні науки"} << QStringList();
        QTest::newRow("group by id") << int(kGroup) << int(ftParentID) << 3 << QStringList{"Менеджмент"} << QStringList();
        QTest::newRow("specialties of a group") << int(kSpecialty) << int(ftOwnerID) << 1
            << QStringList{"Автоматизація", "Прикладна механіка"} << QStringList();
        QTest::newRow("specialty by id") << int(kSpecialty) << int(ftParentID) << 11
            << QStringList{"Електроенергетика"} << QStringList();
        QTest::newRow("ranks ignore the filter") << int(kRank) << int(ftParentID) << 2
            << QStringList{Undefined, "без вченого звання", "доцент", "професор"} << QStringList();
        QTest::newRow("directions ignore the filter") << int(kDirection) << int(ftParentID) << 4
            << QStringList{Undefined, "Електротехніка", "Машинобудування"} << QStringList{"-", "6.050701", "6.050502"};
        QTest::newRow("specialist list skips '-', ' ', null and blank names") << int(kSpeciality) << int(ftParentID) << -1
            << QStringList{"Галузеве машинобудування", "Прикладна механіка"} << QStringList{"7.133", "7.131"};
        QTest::newRow("master's list skips '-', ' ', null and blank names") << int(kSpeciality) << int(ftOwnerID) << -1
            << QStringList{"Електроенергетика", "Прикладна механіка"} << QStringList{"8.141", "8.131"};
    }
    void filteredLoaders()
    {
        QFETCH(int, kind);
        QFETCH(int, filter);
        QFETCH(int, id);
        QFETCH(QStringList, names);
        QFETCH(QStringList, shifrs);
        TProbe d = Make(kind);
        QStringList box;
        // The id goes to the argument its filter reads, and the other argument gets -1.
        d.NameList(&box, TFilterType(filter), filter == ftParentID ? id : -1, filter == ftOwnerID ? id : -1);
        QCOMPARE(box, names);
        if (d.ShifrAt) {
            // An index below the range gives an empty string, but one past the last name throws
            // EListIndexError, so the two ends behave differently.
            QCOMPARE(d.ShifrAt(-1), QString());
            for (int i = 0; i < shifrs.size(); ++i)
                QCOMPARE(d.ShifrAt(i), shifrs[i]);
            QVERIFY_THROWS_EXCEPTION(EListIndexError, d.ShifrAt(names.size()));
        }
    }

    void loadedListIsKeptUntilRefreshed()
    {
        TDBGroupSpecialties groups;
        QStringList box;
        // An owner-filtered load (branch 26 gives two groups) leaves the dictionary holding only
        // those two elements.
        groups.GetFilteredOwnerNameList(&box, 26);
        QCOMPARE(box, (QStringList{"Електрична інженерія", "Механічна інженерія"}));
        // Another filter does not reload a loaded dictionary, nor does a lookup.
        box.clear();
        QCOMPARE(groups.GetNameList(&box, ftNone, -1, -1), 2);
        QCOMPARE(groups.GetIndexByID(3), -1);
        // RefreshList makes the next call load all four groups. Both passes return 4 with no name
        // repeated, so the second call neither reloads nor appends.
        groups.RefreshList();
        for (int pass = 0; pass < 2; ++pass) {
            box.clear();
            QCOMPARE(groups.GetNameList(&box, ftNone, -1, -1), 4);
            QCOMPARE(box.removeDuplicates(), 0);
        }
        QCOMPARE(groups.GetIndexByID(3), 2);
    }

    // Default-constructed elements carry fallback values. The tuition list holds three forms, so
    // -1 and 3 both fall outside it and throw.
    void elementDefaultsAndRangeError()
    {
        QCOMPARE(TAcademicRank().AbbreviationSU(), QStringLiteral("-=н/в=- (su)"));
        QCOMPARE(TGroupSpecialties().BranchScienceID(), 0);
        QCOMPARE(TSpecialties().Abbr2(), Undefined);
        TDBTuitions t;
        t.Load();
        QVERIFY_THROWS_EXCEPTION(EListIndexError, t.Tuitions().GetElement(-1));
        QVERIFY_THROWS_EXCEPTION(EListIndexError, t.Tuitions().GetElement(3));
    }

    // found starts at 99, so 99 in a row means the call left it untouched. In-memory matching
    // ignores surrounding blanks and letter case but requires the owner to match. A database
    // search (inDB) leaves found at -1 even when the name exists.
    void isExistInMemoryAndInDatabase_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("inDB");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("index");
        QTest::newRow("group: blanks and case") << true << " механічна ІНЖЕНЕРІЯ  " << 26 << false << true << 3;
        QTest::newRow("group: other branch") << true << "Механічна інженерія" << 7 << false << false << 99;
        QTest::newRow("specialty in memory: same group") << false << "автоматизація " << 2 << false << true << 2;
        QTest::newRow("specialty in memory: other group") << false << "Електроенергетика" << 1 << false << false << 99;
        QTest::newRow("specialty in database") << false << "Автоматизація" << 2 << true << true << -1;
        QTest::newRow("specialty in database: other group") << false << "Електроенергетика" << 1 << true << false << -1;
    }
    void isExistInMemoryAndInDatabase()
    {
        QFETCH(bool, group);
        QFETCH(QString, name);
        QFETCH(int, owner);
        QFETCH(bool, inDB);
        QFETCH(bool, exists);
        QFETCH(int, index);
        int found = 99;
        if (group) {
            TDBGroupSpecialties d;
            // A null list pointer only loads the dictionary, which the in-memory search of isExist
            // needs.
            d.GetNameList(nullptr, ftNone, -1, -1);
            QCOMPARE(d.isExist(name, owner, found), exists);
        } else {
            TDBSpecialties d;
            d.GetNameList(nullptr, ftNone, -1, -1);
            QCOMPARE(d.isExist(name, owner, found, inDB), exists);
        }
        QCOMPARE(found, index);
    }

    // Each Add inserts one row and returns its new key through its last argument. Reading the row
    // back shows which values landed in which columns.
    void writersInsertRows()
    {
        TDBPersonSpecScientDegrees degrees;
        int snId = -1;
        QVERIFY(degrees.Add(4, 1, 10, snId));
        QVERIFY(snId > 0);
        QCOMPARE(Row("SELECT Person_ID, id_DSN, id_DSZSK_3 FROM SN WHERE ID_SN = :ID", {{"ID", snId}}),
                 (QVariantList{4, 1, 10}));
        degrees.GetNameList(nullptr, ftNone, -1, -1);
        // A fresh load holds the new row: its index maps back from snId, and its Specialities is
        // the 10 passed to Add.
        QCOMPARE(degrees.PersonSpecScientDegreesList().GetElement(degrees.GetIndexByID(snId))->Specialities(), 10);

        TDBPost posts;
        QVariant postId = 123;
        // Null QVariant arguments end up as NULL columns, as post[2] and post[5] check.
        QVERIFY(posts.Add(4, 1, 5, QVariant(), QVariant(), QVariant(), 21, 2, 1, 0, QVariant(), postId));
        QVERIFY(postId.isValid());
        const QVariantList post = Row("SELECT Person_ID, Id_DPPU_2, Id_DPPU_3, DOSU_1_ID_SP, Id_Stavka, Stavka2, "
                                      "Actuality FROM POSADA WHERE Posada_ID = :ID", {{"ID", postId}});
        QCOMPARE(post.size(), 7);
        QCOMPARE(post[0].toInt(), 4);
        QCOMPARE(post[1].toInt(), 5);
        QVERIFY(post[2].isNull());
        QCOMPARE(post[3].toInt(), 21);
        QCOMPARE(post[4].toInt(), 2);
        QVERIFY(post[5].isNull());
        QCOMPARE(post[6].toInt(), 0);

        TDBGroupSpecialties groups;
        int groupId = -1;
        // The group is created under branch 26, and its new key then owns the specialty added
        // next.
        QVERIFY(groups.Add(QStringLiteral("Автоматика"), 26, groupId));
        QCOMPARE(Row("SELECT G_SZSK, Id_DSZSK_1 FROM DSZSK_2 WHERE Id_DSZSK_2 = :ID", {{"ID", groupId}}),
                 (QVariantList{"Автоматика", 26}));

        TDBSpecialties specialties;
        int specId = -1;
        QVERIFY(specialties.Add(QStringLiteral("Мехатроніка"), QStringLiteral("МХ1"), QStringLiteral("МХ2"), groupId, specId));
        QCOMPARE(Row("SELECT __SZSK, __GNSS, __GNSK, Id_DSZSK_2 FROM DSZSK_3 WHERE Id_DSZSK_3 = :ID", {{"ID", specId}}),
                 (QVariantList{"Мехатроніка", "МХ1", "МХ2", groupId}));
    }

    // A person with no post, a post with no subtype and an unknown person all give -1.
    void postSubTypeOfPerson_data()
    {
        QTest::addColumn<int>("person");
        QTest::addColumn<int>("subtype");
        QTest::newRow("first post's subtype") << 1 << 5;
        QTest::newRow("no post") << 2 << -1;
        QTest::newRow("post without subtype") << 3 << -1;
        QTest::newRow("no such person") << 99 << -1;
    }
    void postSubTypeOfPerson()
    {
        QFETCH(int, person);
        QFETCH(int, subtype);
        QCOMPARE(TDBPostSubType().GetPostSubTypeByPersonID(person), subtype);
    }

    // Both lookups return an empty pointer when their query yields no row. GetSubdivCount falls to
    // 0 for an unknown unit.
    void subdivisionInfo()
    {
        TSubdivisionInfo info;
        auto s = info.GetSubdivInfoByID(11);
        QVERIFY(s);
        QCOMPARE(s->Name(), QStringLiteral("Кафедра механіки"));
        QCOMPARE(s->Code(), QStringLiteral("КМ"));
        QCOMPARE(s->ParentID(), -1);
        QVERIFY(!info.GetSubdivInfoByID(999));

        s = info.GetSubdivInfoByPersonID(3);
        QVERIFY(s);
        QCOMPARE(s->Id(), 3);
        QCOMPARE(s->Name(), QStringLiteral("Бібліотека"));
        QCOMPARE(s->ParentID(), -2);
        // A person without a post still gives one row, of nulls.
        s = info.GetSubdivInfoByPersonID(2);
        QVERIFY(s);
        QCOMPARE(s->Id(), 0);
        QCOMPARE(s->Name(), QString());
        QVERIFY(!info.GetSubdivInfoByPersonID(99));

        QCOMPARE(info.GetSubdivCount(11), 3);
        QCOMPARE(info.GetSubdivCount(211), 1);
        QCOMPARE(info.GetSubdivCount(999), 0);
    }

    // With every row of DPPU_3 deleted, the scope dictionary adds nothing, not even the
    // placeholder. It returns 0, leaves the list as it was and still counts as loaded.
    void emptyTable()
    {
        TQuery del;
        del.SetSQL(QStringLiteral("DELETE FROM DPPU_3"));
        del.ExecSQL();
        TDBScopeActivity scopes;
        QStringList box{QStringLiteral("x")};
        QCOMPARE(scopes.GetNameList(&box, ftNone, -1, -1), 0);
        QCOMPARE(box, QStringList{QStringLiteral("x")});
        QCOMPARE(scopes.GetIndexByID(-1), -1);
        QVERIFY(scopes.IsDataLoaded());
    }

    void errorsAreReportedOrRaised()
    {
        // A closed connection is reopened by the reconnection test; a file that is gone stays lost.
        Connector().Close();
        // Suffixing the server path with ".gone" makes every later open fail. Each method then
        // either reports through the message runner and returns a failure value, or raises
        // EDatabaseError; the test pins which one each method does.
        Connector().ConnectionInfo().FServer = Connector().ConnectionInfo().FServer + QStringLiteral(".gone");
        TMessageRecorder rec;

        TDBRate rates;
        QVERIFY(!rates.Load());
        QVERIFY(!rates.IsDataLoaded());
        QCOMPARE(rec.Messages.size(), 1);
        QCOMPARE(rec.Messages[0].Kind, mtError);
        // Load errors are shown as mtError texts starting with "Помилка: ", including the space.
        QVERIFY(rec.LastText().startsWith(QStringLiteral("Помилка: ")));

        // These two loaders raise EDatabaseError instead of showing a message.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TDBPostType().Load());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TDBTeachSpecialitys().LoadFiltered(0));

        int newId = 77;
        // A failing group Add leaves the out id at 77 and warns with a text starting with
        // "Помилка:" and no following space, unlike the load error above.
        QVERIFY(!TDBGroupSpecialties().Add(QStringLiteral("Група"), 26, newId));
        QCOMPARE(newId, 77);
        QCOMPARE(rec.Messages.last().Kind, mtWarning);
        QVERIFY(rec.LastText().startsWith(QStringLiteral("Помилка:")));
        QVERIFY(!rec.LastText().startsWith(QStringLiteral("Помилка: ")));

        QVariant postId = 5;
        // A failing post Add sets postId to an invalid QVariant instead of leaving it as passed.
        QVERIFY(!TDBPost().Add(1, 1, 1, 1, 1, 1, 1, 1, 1, 0, QVariant(), postId));
        QVERIFY(!postId.isValid());
        QCOMPARE(rec.Messages.last().Kind, mtWarning);

        // The two lookups below each show one error and return an empty pointer and 0, while the
        // by-person lookup raises.
        const int shown = rec.Messages.size();
        TSubdivisionInfo info;
        QVERIFY(!info.GetSubdivInfoByID(1));
        QCOMPARE(info.GetSubdivCount(11), 0);
        QCOMPARE(rec.Messages.size(), shown + 2);
        QCOMPARE(rec.Messages.last().Kind, mtError);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, info.GetSubdivInfoByPersonID(1));
    }
};

QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
