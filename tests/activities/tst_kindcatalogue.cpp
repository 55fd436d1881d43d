// The catalogue of kind forms against the dispatch tables and the kind trees, and every entry
// built into its form.
#include "activities/kindcatalogue.h"
#include "activities/kindengine.h"
#include "kinds_helper.h"
#include "server/referencedata.h"
#include "db/admincommand.h"
#include "db/errors.h"
#include "db/query.h"
#include <QJsonArray>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

class TestKindCatalogue : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase() { PrepareKindsDatabase(FDir.path()); }

    void dispatchAgainstCatalogueAndTrees_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("kinds");
        QTest::newRow("NAVMET") << int(TCategory::NavMet) << 41;
        QTest::newRow("ORGVYX") << int(TCategory::OrgVyx) << 46;
        QTest::newRow("NAUINOV") << int(TCategory::NauiNov) << 83;
    }
    void dispatchAgainstCatalogueAndTrees()
    {
        QFETCH(int, category);
        QFETCH(int, kinds);
        const auto c = TCategory(category);
        const TKindCatalogue &cat = TKindCatalogue::Get(c);
        QCOMPARE(cat.Dispatch().size(), kinds);

        QSet<int> treeKinds;
        for (const TKindRow &r : TReferenceData::Kinds())
            if (r.Category == CategoryTable(c) && r.InTree)
                treeKinds.insert(r.Id);
        for (auto it = cat.Dispatch().cbegin(); it != cat.Dispatch().cend(); ++it) {
            QVERIFY2(treeKinds.contains(it.key()), qPrintable(QStringLiteral("kind %1 not in the tree").arg(it.key())));
            QVERIFY2(cat.HasForm(it.value()), qPrintable(it.value()));
        }
        // Every entry is dispatched, and its presets name only its own kinds.
        const QList<QString> dispatched = cat.Dispatch().values();
        for (const QString &id : cat.FormIds()) {
            QVERIFY2(dispatched.contains(id), qPrintable(id));
            for (const QJsonValue &p : cat.Form(id).value(QStringLiteral("presets")).toArray())
                for (const QJsonValue &k : p.toObject().value(QStringLiteral("kinds")).toArray())
                    QCOMPARE(cat.FormForKind(k.toInt()), id);
        }
    }

    void everyEntryBuilds()
    {
        TDialogRecorder dialogs;
        const TKindCatalogue &cat = TKindCatalogue::Get(TCategory::NavMet);
        for (auto it = cat.Dispatch().cbegin(); it != cat.Dispatch().cend(); ++it) {
            const QString id = it.value();
            TKindNode node;
            node.Id = it.key();
            node.Name = QStringLiteral("вузол");
            node.Time1 = 3;
            node.Time2 = 2;
            std::unique_ptr<TfrmCategoryBase> f(OpenNMForm(id, node));
            QCOMPARE(f->objectName(), id);
            QCOMPARE(f->windowTitle(), QStringLiteral("\"Навчально - методичні роботи\""));
            QVERIFY2(!f->lblFrmCaption()->text().isEmpty(), qPrintable(id));
            TKindEngine *e = KindEngineOf(f.get());
            const QStringList badExpr = e->CheckExpressions();
            QVERIFY2(badExpr.isEmpty(), qPrintable(id + QStringLiteral(": ") + badExpr.join(QStringLiteral("; "))));
            const QStringList badFmt = e->CheckTemplates();
            QVERIFY2(badFmt.isEmpty(), qPrintable(id + QStringLiteral(": ") + badFmt.join(QStringLiteral("; "))));
            // The mandatory inputs exist and the texts compose on an empty form.
            e->IsAllNotComplete([](const QString &) {});
            e->BeforeSave();
            QCOMPARE(f->Field(TRecordField::KindId).toInt(), it.key());
        }
        QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Texts().join(QLatin1Char('\n'))));
    }

    void adminKindsListsTreesAndOrphans()
    {
        TAdminCommandFn run = nullptr;
        for (const TAdminCommand &c : TAdminCommands::All())
            if (c.Name == u"kinds")
                run = c.Run;
        QVERIFY(run);
        auto exec = [&](QString &out) {
            QString err;
            QTextStream o(&out), e(&err);
            TAdminContext ctx{{QStringLiteral("--db"), FDir.filePath(QStringLiteral("kelvaro-test.db"))}, o, e};
            const int rc = run(ctx);
            o.flush();
            return rc;
        };
        QString out;
        QCOMPARE(exec(out), 0);
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.contains(QStringLiteral("NAVMET\t2\tTfrmNMDidacticSupport")));
        QVERIFY(lines.contains(QStringLiteral("NAVMET\t201\t-")));       // a group kind
        QVERIFY(lines.contains(QStringLiteral("ORGVYX\t1\tTfrmOVDuties")));
        int dispatched = 0;
        for (const QString &l : lines)
            dispatched += l.endsWith(QStringLiteral("\t-")) ? 0 : 1;
        QCOMPARE(dispatched, 41 + 46 + 83);

        // A form whose kind left the tree is reported and fails the run.
        TQuery del(QStringLiteral("DELETE FROM NAVMET_2 WHERE Id_NAVMET_1 = 85"));
        del.ExecSQL();
        out.clear();
        QCOMPARE(exec(out), 1);
        QVERIFY(out.contains(QStringLiteral("NAVMET\tTfrmUpgrade\tвідсутні в дереві види: 85\n")));
        QVERIFY(!out.contains(QStringLiteral("NAVMET\t85\t")));
    }

    void brokenCatalogueIsReported_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("repeated name") << QByteArray(R"({"forms": [{"id": "A"}, {"id": "A"}]})") << "повторена";
        QTest::newRow("extends itself") << QByteArray(R"({"forms": [{"id": "A", "extends": "A"}]})") << "A → A";
        QTest::newRow("A extends B extends A")
            << QByteArray(R"({"forms": [{"id": "A", "extends": "B"}, {"id": "B", "extends": "A"}]})") << "розширює сама себе";
        QTest::newRow("unknown parent") << QByteArray(R"({"forms": [{"id": "A", "extends": "Z"}]})") << "невідому форму Z";
        QTest::newRow("key named append")
            << QByteArray(R"({"forms": [{"id": "B"}, {"id": "A", "extends": "B", "append": [1]}]})") << "\"append\"";
    }
    void brokenCatalogueIsReported()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fragment);
        try {
            TKindCatalogue::FromJson(TCategory::NavMet, json);
            QFAIL("a broken catalogue was accepted");
        } catch (const EKelvaroError &e) {
            QVERIFY2(e.Message().contains(fragment), qPrintable(e.Message()));
        }
    }
};

QTEST_MAIN(TestKindCatalogue)
#include "tst_kindcatalogue.moc"
