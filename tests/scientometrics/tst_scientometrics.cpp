// Researcher identifiers and citation figures: the ORCID check, the window's save rules, shared
// databases added and retired, and the two reports over the demo university.
#include "access/person.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/connector.h"
#include "db/errors.h"
#include "server/orcid.h"
#include "db/query.h"
#include "reports/reportdefinition.h"
#include "scientometrics/frmnaukometria.h"
#include "scientometrics/naukometriareports.h"
#include "ui/messagedialog.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Scans column 0 top to bottom for an exact name match and returns the first matching row, or -1
// when no row has it, which lets a test assert that a database has gone.
int RowOf(const QStandardItemModel *m, const QString &name)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->item(r, 0)->text() == name)
            return r;
    return -1;
}

// Two posts of the same test person, so a database removed while signed in on one post can be
// checked from the other.
const int kPost = 9901, kOtherPost = 9902;

} // namespace

// All slots share one temporary database built once in initTestCase. Slots run in declaration
// order, so each one deletes the rows it depends on before opening the window.
class TestScientometrics : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // Every text passed to the message runner, in the order shown; init clears it so each slot
    // sees only its own messages.
    QStringList FMessages;
    // The answer the message runner gives to every shown message; a slot sets mrNo to decline a
    // confirmation, and init restores mrOk.
    int FAnswer = mrOk;

    // The window reads and saves data for the current person's post, so switching posts switches
    // which rows of cScientometricData and cCitation it uses.
    void SignInOnPost(int post)
    {
        CurrentPerson().FPosadaId = post;
        CurrentPerson().FPersonID = 9900;
    }
    // FormShow loads the stored data, so rows must be arranged before this call. The unique_ptr
    // destroys the window at the end of the slot.
    std::unique_ptr<TfrmNaukometria> OpenWindow()
    {
        std::unique_ptr<TfrmNaukometria> w(CreateForm<TfrmNaukometria>());
        w->FormShow();
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The temporary folder holds the database file and is removed with FDir at teardown.
        CreateTestDatabase(FDir.path(), true);
        // Sends every message into FMessages instead of a dialog and answers it with FAnswer, so
        // no slot waits for a user.
        SetMessageRunner([this](const TShownMessage &m) {
            FMessages << m.Text;
            return FAnswer;
        });
        CurrentPerson().LoginAccessType = rlUser;
        GetSession().SetActiveSeanse(true);
        // Person 9900 matches the id set by SignInOnPost; the report checks look for this person
        // by full name.
        ExecSql(QStringLiteral("INSERT INTO PERSON (Person_ID, Surname, Name, Patronymic) VALUES (9900, 'Тестенко', 'Тест', 'Тестович')"));
        ExecSql(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Actuality) VALUES (:p0, 9900, 0)"), {kPost});
        ExecSql(QStringLiteral("INSERT INTO POSADA (Posada_ID, Person_ID, Actuality) VALUES (:p0, 9900, 0)"), {kOtherPost});
    }
    // Closes the shared connection before FDir deletes the folder that holds the file.
    void cleanupTestCase() { Connector().Close(); }
    // Runs before every test function.
    void init()
    {
        FMessages.clear();
        FAnswer = mrOk;
        SignInOnPost(kPost);
    }

    void orcidCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The last character is the check over the first fifteen digits: total starts at 0 and
        // each digit d gives (total + d) * 2, ending at 1314; 1314 mod 11 is 5, and (12 - 5) mod
        // 11 is 7, the final digit.
        QTest::newRow("plain") << QStringLiteral("0000-0002-1825-0097") << true;
        QTest::newRow("address") << QStringLiteral("https://orcid.org/0000-0002-1825-0097") << true;
        QTest::newRow("check X") << QStringLiteral("0000-0002-1694-233X") << true;
        QTest::newRow("blanks around") << QStringLiteral("  0000-0002-1825-0097 ") << true;
        QTest::newRow("wrong check") << QStringLiteral("0000-0002-1825-0098") << false;
        // Swapping 25 to 52 keeps the same digits but changes the check, so it is refused.
        QTest::newRow("swapped digits") << QStringLiteral("0000-0002-1852-0097") << false;
        QTest::newRow("too short") << QStringLiteral("0000-0002-1825-009") << false;
        // Only the dashed four-group form is accepted.
        QTest::newRow("no dashes") << QStringLiteral("0000000218250097") << false;
        // An address prefix passes only for the orcid.org site.
        QTest::newRow("other site") << QStringLiteral("https://example.org/0000-0002-1825-0097") << false;
    }
    void orcidCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidOrcid(text), valid);
    }

    // Each row fills the four fields. The refusal column holds a fragment that the first message
    // must contain; an empty refusal means the save must succeed.
    void saveRules_data()
    {
        QTest::addColumn<QString>("orcid");
        QTest::addColumn<QString>("orcidReason");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("profileReason");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("reason instead of ORCID") << QString() << QStringLiteral("Оформлюється")
                                                 << QStringLiteral("https://scholar.google.com/citations?user=AB") << QString()
                                                 << QString();
        QTest::newRow("both missing") << QString() << QString() << QStringLiteral("x") << QString()
                                      << QStringLiteral("Введіть ідентифікатор ORCID, або причину відсутності");
        // A profile of blanks counts as missing.
        QTest::newRow("profile missing") << QStringLiteral("0000-0002-1825-0097") << QString() << QStringLiteral("  ")
                                         << QString()
                                         << QStringLiteral("Введіть \"Особистий профіль в Google Scholar\", або причину відсутності");
        // A profile reason does not save the row, because the ORCID fails its check; the fragment
        // only needs to name ORCID.
        QTest::newRow("bad check character") << QStringLiteral("0000-0002-1825-0098") << QString() << QString()
                                             << QStringLiteral("Причини") << QStringLiteral("ORCID");
    }
    void saveRules()
    {
        QFETCH(QString, orcid);
        QFETCH(QString, orcidReason);
        QFETCH(QString, profile);
        QFETCH(QString, profileReason);
        QFETCH(QString, refusal);
        // Starts from no stored row, so the count below reflects this save alone.
        ExecSql(QStringLiteral("DELETE FROM cScientometricData WHERE Posada_ID = :p0"), {kPost});
        auto w = OpenWindow();
        w->mc_edtORCID->setText(orcid);
        w->mc_memReasonORCID->setPlainText(orcidReason);
        w->mc_edtGoogleScholar->setText(profile);
        w->mc_memReasonGoogleScholar->setPlainText(profileReason);
        w->SaveClick(TfrmNaukometria::spAll);
        const int rows = ScalarSql(QStringLiteral("SELECT COUNT(*) FROM cScientometricData WHERE Posada_ID = :p0"), {kPost}).toInt();
        if (refusal.isEmpty()) {
            QCOMPARE(FMessages, QStringList{QStringLiteral("Дані були успішно збережені")});
            QCOMPARE(rows, 1);
            // A successful save stamps the change date.
            QVERIFY(!ScalarSql(QStringLiteral("SELECT vcChangeDate FROM cScientometricData WHERE Posada_ID = :p0"), {kPost}).isNull());
            // The window shows what is stored after the save.
            QCOMPARE(w->mc_memReasonORCID->toPlainText(), orcidReason);
        } else {
            QVERIFY(!FMessages.isEmpty());
            // On failure, prints the message actually shown.
            QVERIFY2(FMessages.first().contains(refusal), qPrintable(FMessages.first()));
            // A refused save writes nothing.
            QCOMPARE(rows, 0);
            // Unsaved input is discarded by the reset.
            QVERIFY(w->mc_edtGoogleScholar->text().isEmpty());
        }
    }

    // An identifier stored before the check existed stays savable; a new wrong one is refused.
    void storedIdentifierIsNeverRejected()
    {
        // '1234' fails IsValidOrcid, yet the save below must still succeed while it is left
        // unchanged.
        ExecSql(QStringLiteral("DELETE FROM cScientometricData WHERE Posada_ID = :p0"), {kPost});
        ExecSql(QStringLiteral("INSERT INTO cScientometricData (Posada_ID, ORCID, ProfileGoogleScholar, vcActuality, vcChangeDate)"
                            " VALUES (:p0, '1234', 'p', 0, '2020-01-01')"),
             {kPost});
        auto w = OpenWindow();
        QCOMPARE(w->mc_edtORCID->text(), QStringLiteral("1234"));
        // Only the profile reason is changed; the stored ORCID is left as loaded.
        w->mc_memReasonGoogleScholar->setPlainText(QStringLiteral("змінено"));
        w->SaveClick(TfrmNaukometria::spAll);
        QCOMPARE(FMessages, QStringList{QStringLiteral("Дані були успішно збережені")});
        QCOMPARE(ScalarSql(QStringLiteral("SELECT ReasonProfileGoogleScholar FROM cScientometricData WHERE Posada_ID = :p0"), {kPost})
                     .toString(),
                 QStringLiteral("змінено"));
        // Two current rows for one post cannot be told apart.
        ExecSql(QStringLiteral("INSERT INTO cScientometricData (Posada_ID, vcActuality) VALUES (:p0, 0)"), {kPost});
        FMessages.clear();
        // Opening the window with two current rows shows exactly one message, the multiple-value
        // query error.
        auto again = OpenWindow();
        QCOMPARE(FMessages.size(), 1);
        QVERIFY(FMessages.first().contains(QStringLiteral("Запит повертає більше одного значення")));
        // demoIdentifiersAreValidAndReported checks every stored ORCID, so the invalid '1234' row
        // must not outlive this slot.
        ExecSql(QStringLiteral("DELETE FROM cScientometricData WHERE Posada_ID = :p0"), {kPost});
    }

    void citationFigures()
    {
        // Clears both posts' citations so counts start from zero.
        ExecSql(QStringLiteral("DELETE FROM cCitation WHERE Posada_ID IN (:p0, :p1)"), {kPost, kOtherPost});
        auto w = OpenWindow();
        QStandardItemModel *m = w->Citations;
        QCOMPARE(m->rowCount(), 3); // every current database once
        const int scopus = RowOf(m, QStringLiteral("Scopus"));
        QVERIFY(scopus >= 0);
        // The name of a system database cannot be edited.
        QVERIFY(!(m->item(scopus, 0)->flags() & Qt::ItemIsEditable));
        m->item(scopus, 1)->setText(QStringLiteral("12"));
        m->item(scopus, 2)->setText(QStringLiteral("40"));
        m->item(scopus, 3)->setText(QStringLiteral("3"));
        // AddDatabase appends an empty row at the end, where the name and first figure are typed.
        w->AddDatabase();
        m->item(m->rowCount() - 1, 0)->setText(QStringLiteral("Index Тестовий"));
        m->item(m->rowCount() - 1, 1)->setText(QStringLiteral("2"));
        w->AddDatabase(); // left blank: ignored
        // Reasons satisfy the identifier rules; without them the save is refused, as in the "both
        // missing" row.
        w->mc_memReasonORCID->setPlainText(QStringLiteral("немає"));
        w->mc_memReasonGoogleScholar->setPlainText(QStringLiteral("немає"));
        w->SaveClick(TfrmNaukometria::spAll);
        QCOMPARE(FMessages.last(), QStringLiteral("Дані були успішно збережені"));
        // Only the rows with figures were written, dated, and the new database is shared.
        QCOMPARE(ScalarSql(QStringLiteral("SELECT COUNT(*) FROM cCitation WHERE Posada_ID = :p0 AND vcChangeDate IS NOT NULL"), {kPost})
                     .toInt(),
                 2);
        // After the save the grid shows the three system databases plus the new one; the blank row
        // is dropped.
        QCOMPARE(m->rowCount(), 4);
        const int added = RowOf(m, QStringLiteral("Index Тестовий"));
        QVERIFY(added >= 0);
        QCOMPARE(m->item(added, 1)->text(), QStringLiteral("2"));

        // New figures reach the citation report at once.
        const TReportData report = NaukometriaCitDefinition()->LoadData({});
        const TReportDataSet *set = report.DataSet(QStringLiteral("frqryNaukometriaCit"));
        QVERIFY(set);
        int mine = 0;
        for (int r = 0; r < set->Rows.size(); ++r)
            if (set->Value(r, QStringLiteral("FIO")).toString() == QStringLiteral("Тестенко Тест Тестович"))
                ++mine;
        // One row each for Scopus and the added database.
        QCOMPARE(mine, 2);

        // A system database stays; a user's database goes for everybody.
        w->grdCitation->setCurrentIndex(m->index(RowOf(m, QStringLiteral("Scopus")), 0));
        FMessages.clear();
        w->RemoveDatabase();
        QCOMPARE(FMessages, QStringList{QStringLiteral("Видалення системного запису неможливе")});
        w->grdCitation->setCurrentIndex(m->index(added, 0));
        // Declining the confirmation keeps the row.
        FAnswer = mrNo;
        w->RemoveDatabase();
        QCOMPARE(m->rowCount(), 4);
        FAnswer = mrOk;
        w->RemoveDatabase();
        QCOMPARE(m->rowCount(), 3);
        // The other post opens a fresh window; only the system databases remain, so the removal
        // applied to the shared list.
        SignInOnPost(kOtherPost);
        auto other = OpenWindow();
        QCOMPARE(other->Citations->rowCount(), 3);
        QCOMPARE(RowOf(other->Citations, QStringLiteral("Index Тестовий")), -1);
    }

    void demoIdentifiersAreValidAndReported()
    {
        // Reads the demo university's identifiers, which must all pass the same check the window
        // uses.
        TQuery q(QStringLiteral("SELECT ORCID FROM cScientometricData WHERE ORCID IS NOT NULL AND ORCID <> ''"));
        q.Open();
        QVERIFY(q.RecordCount() > 5);
        for (q.First(); !q.Eof(); q.Next())
            QVERIFY2(IsValidOrcid(q.Field(0).toString()), qPrintable(q.Field(0).toString()));
        const TReportData report = NaukometriaIdDefinition()->LoadData({});
        const TReportDataSet *set = report.DataSet(QStringLiteral("frqryNaukometriaId"));
        // The identifier report holds at least one row per stored identifier.
        QVERIFY(set && set->Rows.size() >= q.RecordCount());
        // The first report row carries a real change date.
        QVERIFY(set->Value(0, QStringLiteral("vcChangeDate")).toDate().isValid());
    }
};

// Generates main() that runs every private slot of the class in order.
QTEST_MAIN(TestScientometrics)
#include "tst_scientometrics.moc"
