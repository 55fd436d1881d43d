// Login outcomes, role derivation, rights grants and the end of a session, on a fresh embedded database.
#include "access_helper.h"
#include "common/testdb.h"
#include "access/accessrights.h"
#include "access/dostupposada.h"
#include "access/formdostup.h"
#include "access/login.h"
#include "access/loginprocess.h"
#include "access/loginthrottle.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/passwordhash.h"
#include "db/errors.h"
#include <QComboBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

// Registers TLoginOutcome with the meta-type system, so the data-driven tests can hold it in a
// QTest column and read it with QFETCH.
Q_DECLARE_METATYPE(TLoginOutcome)

class TestLogin : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    // The database location returned by CreateTestDatabase; the --guess child processes receive it
    // so they open the same database.
    QString FWhere;
    int FPlain = -1; // a staff member with a current post of sub-type 1 and no rights

private slots:
    void initTestCase()
    {
        // FDir lives as long as the test object, so the database stays in place for every test and
        // for the guess clients.
        QVERIFY(FDir.isValid());
        FWhere = CreateTestDatabase(FDir.path());
        // Builds the shared fixtures once. Each login below backs one row of loginOutcomes_data.
        // Actuality 0 marks a current post or active login and 1 a past or inactive one, as the
        // expected outcomes show: ivan, with only actuality 1, is blocked.
        FPlain = AddPerson(QStringLiteral("Коваленко"), QStringLiteral("Олена"), QStringLiteral("Петрівна"));
        AddPost(FPlain, 1, 0);
        // The Cyrillic, mixed-case password lets the data rows check that the comparison is exact.
        AddLogin(QStringLiteral("Olena"), FastHash(QStringLiteral("Секрет-1")), FPlain, 0);

        const int blocked = AddPerson(QStringLiteral("Бондар"), QStringLiteral("Іван"), QStringLiteral("Іванович"));
        AddPost(blocked, 1, 0);
        AddLogin(QStringLiteral("ivan"), FastHash(QStringLiteral("pw")), blocked, 1);

        const int twice = AddPerson(QStringLiteral("Шевчук"), QStringLiteral("Марія"), QStringLiteral("Олегівна"));
        AddPost(twice, 1, 0);
        AddLogin(QStringLiteral("maria"), FastHash(QStringLiteral("pw")), twice, 0);
        // Two active rows for one login make it ambiguous, so maria is expected to give
        // loDuplicated.
        AddLogin(QStringLiteral("maria"), FastHash(QStringLiteral("pw")), twice, 0);

        // An old inactive row beside the active one is not a duplicate.
        const int renewed = AddPerson(QStringLiteral("Мельник"), QStringLiteral("Петро"), QStringLiteral("Ігорович"));
        AddPost(renewed, 1, 0);
        AddLogin(QStringLiteral("petro"), FastHash(QStringLiteral("pw")), renewed, 1);
        AddLogin(QStringLiteral("petro"), FastHash(QStringLiteral("pw")), renewed, 0);

        // One super-user per permission value; su7's permission maps to no role.
        for (int perm : {1, 2, 3, 4, 7})
            AddSuperUser(QStringLiteral("su%1").arg(perm), FastHash(QStringLiteral("root")), 0, perm);
        AddSuperUser(QStringLiteral("sublocked"), FastHash(QStringLiteral("root")), 1, 2);

        // Right passwords of people nobody could log in as.
        const int past = AddPerson(QStringLiteral("Гнатюк"), QStringLiteral("Ілля"), QStringLiteral("Ілліч"));
        AddPost(past, 1, 1);
        AddLogin(QStringLiteral("pastpost"), FastHash(QStringLiteral("pw")), past, 0);
        const int none = AddPerson(QStringLiteral("Остапчук"), QStringLiteral("Ірина"), QStringLiteral("Ігорівна"));
        AddLogin(QStringLiteral("nopost"), FastHash(QStringLiteral("pw")), none, 0);
        // ghost points at a person ID no fixture creates, so this login finds no person.
        AddLogin(QStringLiteral("ghost"), FastHash(QStringLiteral("pw")), 99999, 0);
    }

    // Every test starts with no failures counted: the wrong-password rows below would otherwise make
    // later tests wait.
    void init() { Exec(QStringLiteral("DELETE FROM LoginFailures")); }

    void loginOutcomes_data()
    {
        // Each row gives the expected outcome, message, role bits and whether a person was loaded.
        // An empty message column means the message is not compared.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<TLoginOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<quint32>("roles");
        QTest::addColumn<bool>("hasPerson");
        // rlNone is converted to quint32 so the roles column keeps one type in every row.
        const quint32 none = rlNone;
        QTest::newRow("right") << "Olena" << "Секрет-1" << TLoginOutcome::loPerson << QString() << quint32(rlUser) << true;
        QTest::newRow("wrong password") << "Olena" << "секрет-1" << TLoginOutcome::loWrong << LoginTexts::Wrong() << none << false;
        QTest::newRow("login in other case") << "olena" << "Секрет-1" << TLoginOutcome::loWrong << LoginTexts::Wrong() << none << false;
        QTest::newRow("trailing blank") << "Olena " << "Секрет-1" << TLoginOutcome::loWrong << LoginTexts::Wrong() << none << false;
        QTest::newRow("only inactive row") << "ivan" << "pw" << TLoginOutcome::loBlocked << LoginTexts::Blocked() << none << false;
        QTest::newRow("inactive with wrong password") << "ivan" << "xx" << TLoginOutcome::loWrong << LoginTexts::Wrong() << none << false;
        QTest::newRow("two active rows") << "maria" << "pw" << TLoginOutcome::loDuplicated << LoginTexts::Duplicated() << none << false;
        QTest::newRow("inactive beside active") << "petro" << "pw" << TLoginOutcome::loPerson << QString() << quint32(rlUser) << true;
        QTest::newRow("super-user 1") << "su1" << "root" << TLoginOutcome::loSuperUser << QString() << quint32(rlUser) << false;
        QTest::newRow("super-user 2") << "su2" << "root" << TLoginOutcome::loSuperUser << QString() << quint32(rlAdmin) << false;
        QTest::newRow("super-user 3") << "su3" << "root" << TLoginOutcome::loSuperUser << QString() << quint32(rlAdminNMV) << false;
        QTest::newRow("super-user 4") << "su4" << "root" << TLoginOutcome::loSuperUser << QString() << quint32(rlSuperUser4) << false;
        QTest::newRow("super-user other") << "su7" << "root" << TLoginOutcome::loSuperUser << QString() << none << false;
        QTest::newRow("super-user blocked") << "sublocked" << "root" << TLoginOutcome::loBlocked << LoginTexts::Blocked() << none << false;
        QTest::newRow("super-user wrong password") << "su2" << "Root" << TLoginOutcome::loWrong << LoginTexts::Wrong() << none << false;
        QTest::newRow("only a past post") << "pastpost" << "pw" << TLoginOutcome::loNoPost << LoginTexts::NoCurrentPost() << none << false;
        QTest::newRow("no post at all") << "nopost" << "pw" << TLoginOutcome::loNoPost << LoginTexts::NoCurrentPost() << none << false;
        QTest::newRow("no person row") << "ghost" << "pw" << TLoginOutcome::loNoPost << LoginTexts::NoCurrentPost() << none << false;
    }

    void loginOutcomes()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(TLoginOutcome, outcome);
        QFETCH(QString, message);
        QFETCH(quint32, roles);
        QFETCH(bool, hasPerson);
        // RunLogin also sets the global CurrentPerson, and the checks below read that state.
        const TLoginResult r = RunLogin(login, password);
        QCOMPARE(r.Outcome, outcome);
        if (!message.isEmpty())
            QCOMPARE(r.Message, message);
        // Every failed outcome must leave rlNone and no person loaded.
        QCOMPARE(quint32(CurrentPerson().AccessType.toInt()), roles);
        // The role captured at login must equal the current role right after login;
        // rightsWindowsCheckTheRoleCapturedAtLogin depends on the two separating later.
        QCOMPARE(CurrentPerson().LoginAccessType, CurrentPerson().AccessType);
        QCOMPARE(CurrentPerson().FPersonID != -1, hasPerson);
        // The typed password is not kept in the person after any outcome.
        QVERIFY(CurrentPerson().FPassword.isEmpty());
        if (outcome == TLoginOutcome::loPerson)
            QVERIFY(r.Message.startsWith(QStringLiteral("Авторизація здійснилась успішно, ")));
    }

    // A head promoted from an ordinary post: the older row comes first, the current one decides.
    void postSubTypeComesFromCurrentPost()
    {
        // The past post has sub-type 1 and the current one has 5. The login must take 5 and the
        // head role, not the first row read.
        const int p = AddPerson(QStringLiteral("Кравець"), QStringLiteral("Богдан"), QStringLiteral("Іванович"));
        AddPost(p, 1, 1);
        AddPost(p, 5, 0);
        AddLogin(QStringLiteral("promoted"), FastHash(QStringLiteral("pw")), p, 0);
        QCOMPARE(RunLogin(QStringLiteral("promoted"), QStringLiteral("pw")).Outcome, TLoginOutcome::loPerson);
        QCOMPARE(CurrentPerson().FPostSubTypeID, 5);
        QCOMPARE(CurrentPerson().AccessType, TRoleSet(rlHeadDepartment));
        // Resets the global person so the next test does not start logged in as this fixture.
        CloseSession();
    }

    void throttleDelays()
    {
        QList<int> delays;
        // Worked values: up to FreeFailures (3) failures cost nothing. The wait then starts at 5
        // seconds and doubles with each failure, reaching 160 after 8. Both 12 and 100000 failures
        // give 600.
        for (int failures = 0; failures <= 8; ++failures)
            delays << TLoginThrottle::DelayAfter(failures);
        QCOMPARE(delays, (QList<int>{0, 0, 0, 5, 10, 20, 40, 80, 160}));
        QCOMPARE(TLoginThrottle::DelayAfter(12), 600);
        QCOMPARE(TLoginThrottle::DelayAfter(100000), 600);
    }

    // Failures are counted in the database per login: after the free ones even the right password
    // waits; another login is not affected; the wait ends by the database's clock, and a success
    // clears the count.
    void failuresOfALoginAreThrottledInTheDatabase()
    {
        // FreeFailures wrong guesses use up the free tries. The next try is refused before its
        // password is checked, even though the password is right.
        for (int i = 0; i < TLoginThrottle::FreeFailures; ++i)
            QCOMPARE(RunLogin(QStringLiteral("Olena"), QStringLiteral("guess %1").arg(i)).Outcome, TLoginOutcome::loWrong);
        const TLoginResult r = RunLogin(QStringLiteral("Olena"), QStringLiteral("Секрет-1"));
        QCOMPARE(r.Outcome, TLoginOutcome::loThrottled);
        // The message carries the 5-second wait that DelayAfter(3) gives.
        QCOMPARE(r.Message, LoginTexts::TooManyLogins().arg(5));
        QCOMPARE(CurrentPerson().FPersonID, -1);
        QCOMPARE(CurrentPerson().AccessType, TRoleSet(rlNone));
        const QVariantHash key{{QStringLiteral("L"), QStringLiteral("Olena")}};
        QCOMPARE(Scalar(QStringLiteral("SELECT Failures FROM LoginFailures WHERE Scope = 0 AND Login = :L"), key).toInt(), 3);
        // Refused tries are not checked, so they do not count either.
        QCOMPARE(RunLogin(QStringLiteral("Olena"), QStringLiteral("guess")).Outcome, TLoginOutcome::loThrottled);
        QCOMPARE(Scalar(QStringLiteral("SELECT Failures FROM LoginFailures WHERE Scope = 0 AND Login = :L"), key).toInt(), 3);
        // Logins differ by case: this one has no failures.
        QCOMPARE(RunLogin(QStringLiteral("olena"), QStringLiteral("Секрет-1")).Outcome, TLoginOutcome::loWrong);
        QCOMPARE(RunLogin(QStringLiteral("petro"), QStringLiteral("pw")).Outcome, TLoginOutcome::loPerson);
        // A fresh throttle object (a restarted client) reads the same wait.
        QVERIFY(TLoginThrottle().WaitLeft(TThrottleScope::Login, QStringLiteral("Olena")) > 0);

        // Moving Olena's last failure 6 seconds back passes the 5-second wait, so the right
        // password logs in again.
        AgeLoginFailures(6, QStringLiteral("Olena"));
        QCOMPARE(RunLogin(QStringLiteral("Olena"), QStringLiteral("Секрет-1")).Outcome, TLoginOutcome::loPerson);
        // A success deletes the login's failure row rather than setting its count to zero.
        QVERIFY(Scalar(QStringLiteral("SELECT COUNT(*) FROM LoginFailures WHERE Login = :L"), key).toInt() == 0);
        CloseSession();
    }

    // Ten wrong passwords for one login sent at the same moment from ten clients: no more of them
    // are checked than serial tries would be; the rest wait. A real-cost hash keeps every check
    // long enough for all ten to be under way together.
    void parallelGuessesAreThrottledAsSerialOnes()
    {
        AddLogin(QStringLiteral("racer"), HashPassword(QStringLiteral("long secret")), FPlain, 0);
        constexpr int clients = 10;
        std::vector<std::unique_ptr<QProcess>> guesses;
        for (int i = 0; i < clients; ++i) {
            auto p = std::make_unique<QProcess>();
            // Each client is this same test binary started with --guess, which main sends to Guess
            // instead of the test runner.
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments({QStringLiteral("--guess"), FWhere, QStringLiteral("racer"), QStringLiteral("guess %1").arg(i)});
            // Forwarded stderr lets a client's error reach the test log, while stdout carries only
            // the ready line and the outcome.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start();
            QVERIFY(p->waitForStarted());
            guesses.push_back(std::move(p));
        }
        // Each client says when it is connected; then all are let go at once.
        for (auto &p : guesses) {
            // canReadLine is tested first because earlier reads may already hold the whole line.
            while (!p->canReadLine())
                QVERIFY2(p->waitForReadyRead(60000), "a client did not connect");
            // Any other line means the client did not reach the waiting point.
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        // Written out at once: a QProcess sends what it buffered only while it is waited on.
        for (auto &p : guesses) {
            p->write("go\n");
            QVERIFY(p->waitForBytesWritten());
        }
        QMap<int, int> outcomes;
        for (auto &p : guesses) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            // Each client prints its outcome as the enum's integer, so the map counts outcomes by
            // that number.
            ++outcomes[p->readAll().trimmed().toInt()];
        }
        // With FreeFailures 3 and ten clients, exactly 3 guesses are checked and 7 are throttled.
        // The stored count stays 3 because refused tries add nothing.
        QCOMPARE(outcomes.value(int(TLoginOutcome::loWrong)), TLoginThrottle::FreeFailures);
        QCOMPARE(outcomes.value(int(TLoginOutcome::loThrottled)), clients - TLoginThrottle::FreeFailures);
        QCOMPARE(Scalar(QStringLiteral("SELECT Failures FROM LoginFailures WHERE Scope = 0 AND Login = :L"),
                        {{QStringLiteral("L"), QStringLiteral("racer")}})
                     .toInt(),
                 TLoginThrottle::FreeFailures);
    }

    // Keys that never succeed do not stay for ever: a failure drops rows whose last failure is more
    // than 30 days old, and keeps younger ones.
    void oldFailuresOfLoginsThatNeverSucceedArePruned()
    {
        // The failures go through a throttle object directly rather than RunLogin, so no login
        // rows are needed.
        TLoginThrottle throttle;
        throttle.Attempt(TThrottleScope::Login, QStringLiteral("forgotten"));
        throttle.Attempt(TThrottleScope::Login, QStringLiteral("recent"));
        // 31 days puts forgotten past the 30-day limit and 29 keeps recent inside it. The third
        // Attempt is the failure that drops the old row.
        AgeLoginFailures(31 * 24 * 3600, QStringLiteral("forgotten"));
        AgeLoginFailures(29 * 24 * 3600, QStringLiteral("recent"));
        throttle.Attempt(TThrottleScope::Login, QStringLiteral("someone"));
        auto count = [](const QString &login) {
            return Scalar(QStringLiteral("SELECT COUNT(*) FROM LoginFailures WHERE Login = :L"), {{QStringLiteral("L"), login}}).toInt();
        };
        QCOMPARE(count(QStringLiteral("forgotten")), 0);
        QCOMPARE(count(QStringLiteral("recent")), 1);
        QCOMPARE(count(QStringLiteral("someone")), 1);
    }

    // An unknown login, a login whose hash is cheap and a real account all spend one
    // interactive-cost hash check, so the time does not tell which logins exist. Counted, not timed:
    // a busy machine cannot flip a count.
    void attemptTimeDoesNotTellWhetherALoginExists_data()
    {
        QTest::addColumn<QString>("login");
        QTest::newRow("real account") << QStringLiteral("realcost");
        QTest::newRow("unknown login") << QStringLiteral("nobody-at-all");
        QTest::newRow("cheap hash") << QStringLiteral("Olena");
    }
    void attemptTimeDoesNotTellWhetherALoginExists()
    {
        QFETCH(QString, login);
        // The real-cost account is added by whichever data row runs first and reused by the
        // others, because the rows share one database.
        if (!Scalar(QStringLiteral("SELECT COUNT(*) FROM AUTORIZACIA WHERE Login = 'realcost'")).toInt())
            AddLogin(QStringLiteral("realcost"), HashPassword(QStringLiteral("long secret")), FPlain, 0);
        // Confirms that HashPassword's default cost counts as interactive, so the realcost row
        // takes the same path the other rows are compared with.
        QVERIFY(IsInteractiveCostHash(HashPassword(QStringLiteral("x"))));
        Exec(QStringLiteral("DELETE FROM LoginFailures"));
        const quint64 before = FullCostPasswordChecks();
        QCOMPARE(RunLogin(login, QStringLiteral("wrong")).Outcome, TLoginOutcome::loWrong);
        QCOMPARE(FullCostPasswordChecks() - before, quint64(1));
    }

    void clearTextRowVerifiedOnceAndRehashed()
    {
        // A clear-text Password, as an old row holds it. The wrong-case try must fail and leave it
        // untouched.
        const int id = AddLogin(QStringLiteral("oldclient"), QStringLiteral("Plain-1"), FPlain, 0);
        const int su = AddSuperUser(QStringLiteral("oldsu"), QStringLiteral("Plain-2"), 0, 2);
        const QVariantHash p{{QStringLiteral("ID"), id}};
        const QVariantHash ps{{QStringLiteral("ID"), su}};
        const QString sqlLogin = QStringLiteral("SELECT Password FROM AUTORIZACIA WHERE Id_aut = :ID");
        const QString sqlSu = QStringLiteral("SELECT Pass FROM tbl_user WHERE ID = :ID");

        QCOMPARE(RunLogin(QStringLiteral("oldclient"), QStringLiteral("plain-1")).Outcome, TLoginOutcome::loWrong);
        QCOMPARE(Scalar(sqlLogin, p).toString(), QStringLiteral("Plain-1")); // a failed try rewrites nothing

        // The first right login replaces the clear text with a hash of the same password, and the
        // second login is verified against that hash.
        QCOMPARE(RunLogin(QStringLiteral("oldclient"), QStringLiteral("Plain-1")).Outcome, TLoginOutcome::loPerson);
        const QString stored = Scalar(sqlLogin, p).toString();
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPassword(stored, QStringLiteral("Plain-1")));
        QCOMPARE(RunLogin(QStringLiteral("oldclient"), QStringLiteral("Plain-1")).Outcome, TLoginOutcome::loPerson);

        // Super-user rows in tbl_user get the same one-time rehash of their Pass column.
        QCOMPARE(RunLogin(QStringLiteral("oldsu"), QStringLiteral("Plain-2")).Outcome, TLoginOutcome::loSuperUser);
        QVERIFY(VerifyPassword(Scalar(sqlSu, ps).toString(), QStringLiteral("Plain-2")));
        // The stored hash itself typed as a password does not log in.
        QCOMPARE(RunLogin(QStringLiteral("oldsu"), Scalar(sqlSu, ps).toString()).Outcome, TLoginOutcome::loWrong);
    }

    void roleDerivation_data()
    {
        // The columns are post sub-type, DOSTUP, position and position group. The rows show that a
        // deputy position counts only with sub-type 3, and that a DOSTUP responsibility is added
        // on top of the role that comes from the post.
        QTest::addColumn<int>("postSubType");
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("group");
        QTest::addColumn<quint32>("roles");
        QTest::newRow("staff") << 1 << -1 << -1 << -1 << quint32(rlUser);
        QTest::newRow("head") << 5 << -1 << -1 << -1 << quint32(rlHeadDepartment);
        QTest::newRow("acting head") << 6 << -1 << -1 << -1 << quint32(rlHeadDepartment);
        QTest::newRow("deputy head") << 3 << -1 << 2 << 3 << quint32(rlHeadDepartment);
        QTest::newRow("deputy dean") << 3 << -1 << 1 << 3 << quint32(rlDean);
        QTest::newRow("deputy chief") << 3 << -1 << 3 << 3 << quint32(rlDean);
        // Same position and group as the deputy dean, but sub-type 1, so no dean role is given,
        // only rlUser.
        QTest::newRow("deputy position without sub-type 3") << 1 << -1 << 1 << 3 << quint32(rlUser);
        QTest::newRow("dean") << 1 << -1 << 5 << 2 << quint32(rlDean);
        QTest::newRow("institute director") << 1 << -1 << 11 << 6 << quint32(rlDean);
        QTest::newRow("rector") << 1 << -1 << 4 << 1 << quint32(rlRector);
        QTest::newRow("vice-rector") << 1 << -1 << 7 << 4 << quint32(rlRector);
        QTest::newRow("first vice-rector") << 1 << -1 << 10 << 5 << quint32(rlRector);
        QTest::newRow("resp department") << 1 << 1 << -1 << -1 << quint32(rlUser | rlRespDepartment);
        QTest::newRow("resp faculty") << 1 << 2 << -1 << -2 << quint32(rlUser | rlRespFaculty);
        QTest::newRow("resp institute") << 1 << 3 << -1 << -1 << quint32(rlUser | rlRespInstitute);
        // Roles combine: a head with DOSTUP 1 keeps rlHeadDepartment and gains rlRespDepartment,
        // and rlUser is not added.
        QTest::newRow("head and resp department") << 5 << 1 << -1 << -1 << quint32(rlHeadDepartment | rlRespDepartment);
        QTest::newRow("head who is dean") << 5 << -1 << 5 << 2 << quint32(rlHeadDepartment | rlDean);
    }

    void roleDerivation()
    {
        QFETCH(int, postSubType);
        QFETCH(int, access);
        QFETCH(int, position);
        QFETCH(int, group);
        QFETCH(quint32, roles);
        QCOMPARE(quint32(DeriveRoles(postSubType, access, position, group).toInt()), roles);
    }

    // Rights read at login come from the database: sub-type, DOSTUP of the current post, the position
    // group through the server function, the position itself.
    void loginReadsRightsOfCurrentPost()
    {
        const int p = AddPerson(QStringLiteral("Лисенко"), QStringLiteral("Андрій"), QStringLiteral("Олегович"));
        AddPost(p, 3, 1, 3, 4); // an old post: institute responsibility, rector position
        AddPost(p, 3, 0, 1, 1); // current: department responsibility, deputy dean
        AddLogin(QStringLiteral("andrii"), FastHash(QStringLiteral("pw")), p, 0);
        const TLoginResult r = RunLogin(QStringLiteral("andrii"), QStringLiteral("pw"));
        QCOMPARE(r.Outcome, TLoginOutcome::loPerson);
        const TPerson &cp = CurrentPerson();
        QCOMPARE(cp.FPersonID, p);
        QCOMPARE(cp.FLastName, QStringLiteral("Лисенко"));
        QCOMPARE(cp.FPostSubTypeID, 3);
        // FAccessID takes DOSTUP and FAccessExtID the position of the current post;
        // FAccessSubTypeExtID is the group found for that position.
        QCOMPARE(cp.FAccessID, 1);
        QCOMPARE(cp.FAccessSubTypeExtID, 3);
        QCOMPARE(cp.FAccessExtID, 1);
        // Sub-type 3 with position 1 and group 3 gives rlDean, as in the deputy-dean row, plus
        // DOSTUP 1's department responsibility. The old post's values play no part.
        QCOMPARE(cp.AccessType, TRoleSet(rlDean | rlRespDepartment));
    }

    void grantsLandOnCurrentPostAndTakeEffectAtLogin()
    {
        const int p = AddPerson(QStringLiteral("Гнатюк"), QStringLiteral("Ольга"), QStringLiteral("Василівна"));
        const int old = AddPost(p, 1, 1);
        const int current = AddPost(p, 1, 0);
        AddLogin(QStringLiteral("olga"), FastHash(QStringLiteral("pw")), p, 0);
        const QString dostup = QStringLiteral("SELECT Id_Dostup FROM POSADA WHERE Posada_ID = :ID");
        const QString position = QStringLiteral("SELECT Id_DPPU4_2 FROM POSADA WHERE Posada_ID = :ID");

        TAccessRights rights;
        // TargetPostID picks the current post, so the grant lands on it and the past post stays
        // NULL.
        QCOMPARE(rights.TargetPostID(p), current);
        rights.SetRatingAccess(p, 2);
        QCOMPARE(Scalar(dostup, {{QStringLiteral("ID"), current}}).toInt(), 2);
        QVERIFY(Scalar(dostup, {{QStringLiteral("ID"), old}}).isNull());
        // The new DOSTUP takes effect only at the next RunLogin, which reads rights again; 2 adds
        // rlRespFaculty to rlUser.
        RunLogin(QStringLiteral("olga"), QStringLiteral("pw"));
        QCOMPARE(CurrentPerson().AccessType, TRoleSet(rlUser | rlRespFaculty));

        rights.SetExtendedAccess(p, 5, 0); // dean of faculty, no third level
        QCOMPARE(Scalar(position, {{QStringLiteral("ID"), current}}).toInt(), 5);
        // A zero third level is stored as NULL, not 0.
        QVERIFY(Scalar(QStringLiteral("SELECT Id_DPPU4_3 FROM POSADA WHERE Posada_ID = :ID"),
                       {{QStringLiteral("ID"), current}}).isNull());
        RunLogin(QStringLiteral("olga"), QStringLiteral("pw"));
        QCOMPARE(CurrentPerson().AccessType, TRoleSet(rlDean | rlRespFaculty));

        // A null DOSTUP and a zero position clear both columns, bringing the person back to plain
        // rlUser.
        rights.SetRatingAccess(p, QVariant());
        rights.SetExtendedAccess(p, 0, 0);
        QVERIFY(Scalar(position, {{QStringLiteral("ID"), current}}).isNull());
        RunLogin(QStringLiteral("olga"), QStringLiteral("pw"));
        QCOMPARE(CurrentPerson().AccessType, TRoleSet(rlUser));

        // Without a current post the newest post is the target; without any post nothing is written.
        const int q = AddPerson(QStringLiteral("Ткач"), QStringLiteral("Роман"), QStringLiteral("Ігорович"));
        AddPost(q, 1, 1);
        const int newest = AddPost(q, 1, 1);
        QCOMPARE(rights.TargetPostID(q), newest);
        const int nobody = AddPerson(QStringLiteral("Без"), QStringLiteral("Посади"), QStringLiteral("Тест"));
        // A person with no post at all makes the grant throw EKelvaroError.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, rights.SetRatingAccess(nobody, 1));
    }

    void closeSessionLeavesNothingBehind()
    {
        const int p = AddPerson(QStringLiteral("Савчук"), QStringLiteral("Тарас"), QStringLiteral("Олексійович"));
        // A post with DOSTUP 3 and position 5, so the session holds rights that differ from the
        // defaults and must be cleared.
        AddPost(p, 1, 0, 3, 5);
        AddLogin(QStringLiteral("taras"), FastHash(QStringLiteral("pw")), p, 0);
        QVERIFY(RunLogin(QStringLiteral("taras"), QStringLiteral("pw")).Success());
        GetSession().SetActiveSeanse(true);
        QCOMPARE(CurrentPerson().FAccessExtID, 5);
        CloseSession();
        QVERIFY(!GetSession().ActiveSeanse());
        const TPerson &cp = CurrentPerson();
        // CloseSession resets every person field checked here, not just the role, so nothing of
        // taras remains.
        QCOMPARE(cp.AccessType, TRoleSet(rlNone));
        QCOMPARE(cp.FPersonID, -1);
        QCOMPARE(cp.FAccessExtID, -1);
        QCOMPARE(cp.FAccessSubTypeExtID, -1);
        QCOMPARE(cp.FSex, quint8(255));
        QCOMPARE(cp.FBirthDate, QDate(1999, 1, 1));
        QVERIFY(cp.FLogin.isEmpty() && cp.FLastName.isEmpty() && cp.FCafedra.isEmpty());

        // Olena's post sets no DOSTUP or position, so both must read -1 again rather than keep
        // taras's values.
        QVERIFY(RunLogin(QStringLiteral("Olena"), QStringLiteral("Секрет-1")).Success());
        QCOMPARE(CurrentPerson().AccessType, TRoleSet(rlUser));
        QCOMPARE(CurrentPerson().FAccessExtID, -1);
        QCOMPARE(CurrentPerson().FAccessID, -1);
        CloseSession();
    }

    void rightsWindowsCheckTheRoleCapturedAtLogin()
    {
        int opened = 0;
        // The modal runner counts dialogs instead of running them, and the log answers every
        // message, so nothing blocks the test.
        SetModalRunner([&](QDialog *) { ++opened; return int(QDialog::Accepted); });
        TMessageLog log;
        RunLogin(QStringLiteral("Olena"), QStringLiteral("Секрет-1"));
        GetSession().SetActiveSeanse(true);
        // Olena is plain rlUser, so each rights window refuses with one message and opens no
        // dialog.
        ShowFormDostup(nullptr, FPlain);
        ShowDostupPosada(nullptr, FPlain);
        QCOMPARE(opened, 0);
        QCOMPARE(log.Shown.size(), 2);

        RunLogin(QStringLiteral("su2"), QStringLiteral("root"));
        CurrentPerson().AccessType = rlNone; // narrowed later in the session (poll cut-off)
        ShowFormDostup(nullptr, FPlain);
        // su2 logged in as rlAdmin, and the form still opens after the narrowing because it checks
        // the role captured at login.
        QCOMPARE(opened, 1);
        // Must be reset before the function returns, because the runner captures opened by
        // reference.
        SetModalRunner({});
        CloseSession();
    }

    void formDostupSavesTheChoice()
    {
        RunLogin(QStringLiteral("su2"), QStringLiteral("root"));
        GetSession().SetActiveSeanse(true);
        const int p = AddPerson(QStringLiteral("О'Коннор"), QStringLiteral("Ганна"), QStringLiteral("Іванівна"));
        const int post = AddPost(p, 1, 0);
        const QString dostup = QStringLiteral("SELECT Id_Dostup FROM POSADA WHERE Posada_ID = :ID");
        TMessageLog log;
        TFormDostup frm(p);
        // The label joins surname, name and patronymic with spaces; the apostrophe in the surname
        // must survive the database round trip.
        QCOMPARE(frm.lblFIO->text(), QStringLiteral("О'Коннор Ганна Іванівна"));
        QTest::mouseClick(frm.btnSave, Qt::LeftButton); // nothing chosen
        QVERIFY(log.Shown.isEmpty());
        QVERIFY(Scalar(dostup, {{QStringLiteral("ID"), post}}).isNull());
        frm.rbInstitute->setChecked(true);
        QTest::mouseClick(frm.btnSave, Qt::LeftButton);
        // Choosing rbInstitute stores DOSTUP 3, the value that gives rlRespInstitute in
        // roleDerivation.
        QCOMPARE(Scalar(dostup, {{QStringLiteral("ID"), post}}).toInt(), 3);
        QCOMPARE(log.Texts(), QStringList{QStringLiteral("Доступ надано")});
        frm.rbDeny->setChecked(true);
        QVERIFY(!frm.rbInstitute->isChecked());
        // Saving the deny choice sets DOSTUP back to NULL.
        QTest::mouseClick(frm.btnSave, Qt::LeftButton);
        QVERIFY(Scalar(dostup, {{QStringLiteral("ID"), post}}).isNull());
        QCOMPARE(log.Texts().last(), QStringLiteral("Доступ знято"));
        frm.reject();
        QVERIFY(!frm.rbDeny->isChecked());
        CloseSession();
    }

    void dostupPosadaCascadesById()
    {
        RunLogin(QStringLiteral("su2"), QStringLiteral("root"));
        GetSession().SetActiveSeanse(true);
        // A group name with an apostrophe, and a group without positions.
        Exec(QStringLiteral("INSERT INTO DPPU4_1 (id_DPPU4_1, T_PPU) VALUES (90, 'Заступники з обов''язками')"));
        Exec(QStringLiteral("INSERT INTO DPPU4_2 (id_DPPU4_2, PTPPU, id_DPPU4_1) VALUES (90, 'Заступник з обов''язками', 90)"));
        Exec(QStringLiteral("INSERT INTO DPPU4_3 (id_DPPU4_3, __SDPU, id_DPPU4_2) VALUES (91, 'Третій рівень', 90)"));
        Exec(QStringLiteral("INSERT INTO DPPU4_1 (id_DPPU4_1, T_PPU) VALUES (91, 'Порожня група')"));
        const int p = AddPerson(QStringLiteral("Руденко"), QStringLiteral("Ігор"), QStringLiteral("Степанович"));
        // The post already holds position 4, yet the lower boxes start hidden until a group is
        // chosen.
        const int post = AddPost(p, 1, 0, QVariant(), 4);
        TDostup_posada frm(p);
        QCOMPARE(frm.lblFIO->text(), QStringLiteral("Руденко Ігор Степанович"));
        QVERIFY(frm.cbPosition->isHidden() && frm.cbThird->isHidden());

        const int g = frm.cbGroup->findData(90);
        QVERIFY(g >= 0);
        // activated is emitted directly, as a user's choice would be, so the form fills cbPosition
        // with group 90's single position.
        emit frm.cbGroup->activated(g);
        QVERIFY(!frm.cbPosition->isHidden());
        QCOMPARE(frm.cbPosition->count(), 1);
        emit frm.cbPosition->activated(0);
        QVERIFY(!frm.cbThird->isHidden());
        emit frm.cbThird->activated(0);
        QTest::mouseClick(frm.btnSave, Qt::LeftButton);
        QCOMPARE(Scalar(QStringLiteral("SELECT Id_DPPU4_2 FROM POSADA WHERE Posada_ID = :ID"), {{QStringLiteral("ID"), post}}).toInt(), 90);
        QCOMPARE(Scalar(QStringLiteral("SELECT Id_DPPU4_3 FROM POSADA WHERE Posada_ID = :ID"), {{QStringLiteral("ID"), post}}).toInt(), 91);

        // Choosing the group without positions hides both lower boxes, and saving then sets both
        // columns to NULL.
        emit frm.cbGroup->activated(frm.cbGroup->findData(91));
        QVERIFY(frm.cbPosition->isHidden() && frm.cbThird->isHidden());
        QTest::mouseClick(frm.btnSave, Qt::LeftButton);
        QVERIFY(Scalar(QStringLiteral("SELECT Id_DPPU4_2 FROM POSADA WHERE Posada_ID = :ID"), {{QStringLiteral("ID"), post}}).isNull());
        QVERIFY(Scalar(QStringLiteral("SELECT Id_DPPU4_3 FROM POSADA WHERE Posada_ID = :ID"), {{QStringLiteral("ID"), post}}).isNull());
        CloseSession();
    }
};

namespace {
// A client of parallelGuessesAreThrottledAsSerialOnes: connects, says "ready", waits for a line,
// tries the login once and prints the outcome.
int Guess(const QStringList &args)
{
    // A database error ends the client with code 1 and a message on stderr, which the parent sees
    // as a nonzero exit code.
    try {
        OpenTestDatabase(args.value(0));
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char line[16];
        // If stdin ends before the go line, the client exits with code 2 without trying.
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
        // The outcome is printed as its integer value, which the parent parses back with toInt.
        std::printf("%d\n", int(RunLogin(args.value(1), args.value(2)).Outcome));
        return 0;
    } catch (const EKelvaroError &e) {
        std::fprintf(stderr, "guess: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
} // namespace

int main(int argc, char *argv[])
{
    // A first argument of --guess runs this binary as a guess client under a console-only
    // QCoreApplication. Otherwise the test class runs under a QApplication, which the form tests
    // need.
    if (argc > 1 && qstrcmp(argv[1], "--guess") == 0) {
        QCoreApplication app(argc, argv);
        return Guess(app.arguments().mid(2));
    }
    QApplication app(argc, argv);
    TestLogin test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_login.moc"
