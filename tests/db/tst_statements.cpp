#include "db/connector.h"
#include "db/serverobjects.h"
#include "db/sqldialect.h"
#include "db/statementcatalogue.h"
#include "server/schema.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Every statement the program registers must survive the dialect and be accepted by the embedded
// engine against the schema the program creates: a misspelt column, a T-SQL construct no rule
// handles or a rule that breaks a statement shows up here, not in front of a user.
class TestStatements : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QSqlDatabase FDb;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        TConnectionInfo info;
        info.FServer = FDir.filePath(QStringLiteral("statements.db"));
        FDb = TConnector::OpenNamed(info, QStringLiteral("statements"));
        TSchema::Upgrade(FDb);
        QVERIFY2(TSchema::Check(FDb).isEmpty(), qPrintable(TSchema::Check(FDb).join(QLatin1Char('\n'))));
    }
    void cleanupTestCase()
    {
        FDb = QSqlDatabase();
        TConnector::CloseNamed(QStringLiteral("statements"));
    }

    void prepareEveryStatement_data()
    {
        QTest::addColumn<QString>("canonical");
        const QList<TStatementEntry> all = TStatementCatalogue::All();
        if (all.isEmpty())
            QSKIP("The statement catalogue is empty: no module has registered statements yet");
        for (const TStatementEntry &e : all)
            QTest::newRow(qPrintable(e.Name)) << e.Text;
    }
    void prepareEveryStatement()
    {
        QFETCH(QString, canonical);
        const TSqlTranslation t = TSqlDialect::Rewrite(canonical, TSqlEngine::seSQLite);
        if (t.Kind == TSqlTranslation::tkProcedure) {
            QVERIFY2(TServerObjects::FindProcedure(t.Procedure), qPrintable(QStringLiteral("no procedure %1").arg(t.Procedure)));
            return;
        }
        QVERIFY(!t.Statements.isEmpty());
        // The parts of a batch are prepared in order inside a transaction that is rolled back, so a
        // part that creates a table is seen by the parts after it and nothing is left behind.
        QVERIFY(FDb.transaction());
        QString failure;
        for (const QString &text : t.Statements) {
            QSqlQuery q(FDb);
            if (!q.prepare(text)) {
                failure = q.lastError().text() + QStringLiteral("\n  canonical: ") + canonical
                    + QStringLiteral("\n  rewritten: ") + text;
                break;
            }
            const QString head = text.section(QLatin1Char(' '), 0, 0).toUpper();
            if (t.Statements.size() > 1 && (head == QLatin1String("CREATE") || head == QLatin1String("DROP"))
                && !q.exec()) {
                failure = q.lastError().text() + QStringLiteral("\n  rewritten: ") + text;
                break;
            }
        }
        FDb.rollback();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
