// The catalogue of kind forms against the dispatch tables and the kind trees, and every entry
// built into its form.
#include "activities/kindcatalogue.h"
#include "activities/kindengine.h"
#include "kinds_helper.h"
#include "server/referencedata.h"
#include "db/errors.h"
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
        QTest::addColumn<bool>("complete");
        QTest::newRow("NAVMET") << int(TCategory::NavMet) << 41 << true;
        QTest::newRow("ORGVYX") << int(TCategory::OrgVyx) << 46 << false;
        QTest::newRow("NAUINOV") << int(TCategory::NauiNov) << 83 << false;
    }
    void dispatchAgainstCatalogueAndTrees()
    {
        QFETCH(int, category);
        QFETCH(int, kinds);
        QFETCH(bool, complete);
        const auto c = TCategory(category);
        const TKindCatalogue &cat = TKindCatalogue::Get(c);
        QCOMPARE(cat.Dispatch().size(), kinds);

        QSet<int> treeKinds;
        for (const TKindRow &r : TReferenceData::Kinds())
            if (r.Category == CategoryTable(c) && r.InTree)
                treeKinds.insert(r.Id);
        for (auto it = cat.Dispatch().cbegin(); it != cat.Dispatch().cend(); ++it) {
            QVERIFY2(treeKinds.contains(it.key()), qPrintable(QStringLiteral("kind %1 not in the tree").arg(it.key())));
            if (complete)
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
            e->IsAllNotComplete([] {});
            e->BeforeSave();
            QCOMPARE(f->Field(TRecordField::KindId).toInt(), it.key());
        }
        QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Texts().join(QLatin1Char('\n'))));
    }

    void brokenCatalogueIsReported()
    {
        try {
            TKindCatalogue::FromJson(TCategory::NavMet, "{\"forms\": [{\"id\": \"A\"}, {\"id\": \"A\"}]}");
            QFAIL("a repeated form name was accepted");
        } catch (const EKelvaroError &e) {
            QVERIFY(e.Message().contains(QStringLiteral("повторена")));
        }
    }
};

QTEST_MAIN(TestKindCatalogue)
#include "tst_kindcatalogue.moc"
