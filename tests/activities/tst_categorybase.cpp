// The category bases: the value-change cycle, saving and its failures, the norm lookup, and the
// formula computation of the scientific-innovative base.
#include "activities/categorybase.h"
#include "access/person.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "kinds_helper.h"
#include "ui/formula.h"
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Counts how often the base's value-change cycle asks for a calculation, and sets the result to
// twice the time, so the result box shows whether the last calculation ran: a time of 3 gives "6".
class TCountingNM : public TfrmNMCustomBase {
public:
    int Calculations = 0;
    void Calculate() override
    {
        ++Calculations;
        SetResultNM(TimeNM().toDouble() * 2);
    }
};

// A scientific-innovative form whose formula is the text given at construction. It feeds the three
// extra variables from its public fields each time the formula's variables are set up, and renames
// them in the readable formula.
class TFormulaNI : public TfrmNICustomBase {
public:
    QString Text;
    double Multiplayer = 1, Help = 0, ImpactFactor = 0;
    TFormulaNI(const QString &text) : Text(text)
    {
        OnInitCustomFormulaVariables = [this](IFormula &f) {
            f.AddOrSet(QStringLiteral("Multiplayer"), Multiplayer);
            f.AddOrSet(QStringLiteral("Help"), Help);
            f.AddOrSet(QStringLiteral("ImpactFactor"), ImpactFactor);
        };
        OnCustomFormulaToHRF = [](QString &t) {
            t.replace(QStringLiteral("Multiplayer"), QStringLiteral("Коеф. мови публікації"));
            t.replace(QStringLiteral("Help"), QStringLiteral("Коеф. співавторства"));
            t.replace(QStringLiteral("ImpactFactor"), QStringLiteral("Impact factor (IF) "));
        };
    }
    QString GetFormulaText() const override { return Text; }
};

// The richest formula. With time 10, share 50, Multiplayer 1.5, Help 10 and ImpactFactor 2 it
// gives 10*0.5*1.5+10+2*50 = 117.5.
const QString kPI = QStringLiteral("((TimeNI*(QuantityPercentNI/100))*Multiplayer)+Help + (ImpactFactor*50)");

} // namespace

class TestCategoryBase : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // The forms read and write this database, so it must exist before any test slot runs.
    void initTestCase() { PrepareKindsDatabase(FDir.path()); }

    void captionsAndRecordReset()
    {
        std::unique_ptr<TfrmNMCustomBase> nm(CreateForm<TfrmNMCustomBase>());
        std::unique_ptr<TfrmOVCustomBase> ov(CreateForm<TfrmOVCustomBase>());
        std::unique_ptr<TFormulaNI> ni(CreateForm<TFormulaNI>(QStringLiteral("TimeNI")));
        QCOMPARE(nm->windowTitle(), QStringLiteral("\"Навчально - методичні роботи\""));
        QCOMPARE(ov->windowTitle(), QStringLiteral("\"Організаційно - виховні роботи\""));
        QCOMPARE(ni->windowTitle(), QStringLiteral("\"Науково - інноваційні роботи\""));
        QCOMPARE(ni->btnShowFormula()->text(), QStringLiteral("&Формула"));
        // A new form's record is filled in on creation with the training period, the current
        // person and a valid system date, while the id and result stay null until something sets
        // them.
        QCOMPARE(nm->Field(TRecordField::TeachYears).toString(), GetPeriodGenerator().GetTrainingPeriod());
        QCOMPARE(nm->Field(TRecordField::PersonID).toInt(), CurrentPerson().FPersonID);
        QVERIFY(nm->Field(TRecordField::DateSystem).toDate().isValid());
        QVERIFY(IsNullValue(nm->IdNavMetNM()));
        QVERIFY(IsNullValue(ov->ResultOV()));
    }

    void writingResultStartsNoCalculation()
    {
        std::unique_ptr<TCountingNM> f(CreateForm<TCountingNM>());
        // Setting the time runs one calculation: 3 * 2 gives "6" in the result box.
        f->SetTimeNM(3.0);
        QCOMPARE(f->Calculations, 1);
        QCOMPARE(f->fc_edtResult()->text(), QStringLiteral("6"));
        // Writing the result itself must not start another calculation. Only the quantity change
        // below raises the count to 2.
        f->SetResultNM(1.0);
        QCOMPARE(f->Calculations, 1);
        f->SetResultNM(QVariant());
        f->SetQuantityNM(QVariant());
        QCOMPARE(f->Calculations, 2);
    }

    void normLookup()
    {
        std::unique_ptr<TfrmNMCustomBase> nm(CreateForm<TfrmNMCustomBase>());
        // Starting both at -1 proves that a tree kind without a parameter row overwrites both
        // norms with 0 rather than leaving them untouched.
        double t1 = -1, t2 = -1;
        QString note;
        nm->GetPointNavMetByID(45, t1, t2, &note);
        QCOMPARE(t1, 20.0);
        QCOMPARE(t2, 10.0);
        nm->GetPointNavMetByID(2, t1, t2, &note); // a tree kind, not a parameter row
        QCOMPARE(t1, 0.0);
        QCOMPARE(t2, 0.0);
        QVERIFY(note.isEmpty());
    }

    void databaseErrorKeepsTheForm()
    {
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmNMCustomBase> nm(CreateForm<TfrmNMCustomBase>());
        nm->SetWorkKindNM(QStringLiteral("x"));
        nm->SetQuantityNM(QStringLiteral("1,5")); // text with a comma: the column refuses it
        // The refused save shows exactly one error dialog and leaves the typed fields in place, so
        // the user can correct them and save again.
        QVERIFY(!nm->SaveData());
        QCOMPARE(dialogs.Messages.size(), 1);
        QVERIFY(dialogs.Messages.first().Text.startsWith(QStringLiteral("Помилка: ")));
        QCOMPARE(nm->WorkKindNM().toString(), QStringLiteral("x"));
    }

    // A row always belongs to a person of the register, whichever category and whoever logged in.
    void noRecordWithoutAPerson_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("person");
        QTest::newRow("no current post: person -1") << int(TCategory::NavMet) << -1;
        QTest::newRow("unknown person") << int(TCategory::OrgVyx) << 999999;
        QTest::newRow("super-user without a person: 0") << int(TCategory::NauiNov) << 0;
    }
    void noRecordWithoutAPerson()
    {
        QFETCH(int, category);
        QFETCH(int, person);
        const int own = CurrentPerson().FPersonID;
        // Pretends each kind of missing person. The guard restores the real id even when a QVERIFY
        // returns early, so later slots still run as the logged-in person.
        CurrentPerson().FPersonID = person;
        const auto restore = qScopeGuard([own] { CurrentPerson().FPersonID = own; });
        TDialogRecorder dialogs;
        std::unique_ptr<TfrmCategoryBase> f;
        switch (TCategory(category)) {
        case TCategory::NavMet: f.reset(CreateForm<TfrmNMCustomBase>()); break;
        case TCategory::OrgVyx: f.reset(CreateForm<TfrmOVCustomBase>()); break;
        case TCategory::NauiNov: f.reset(CreateForm<TFormulaNI>(QStringLiteral("TimeNI"))); break;
        }
        f->SetField(TRecordField::WorkKind, QStringLiteral("x"));
        f->SetField(TRecordField::Time, 2.0);
        // Counting rows proves the refusal happens before any insert, not just that a dialog
        // appeared.
        const TSaveOutcome outcome = SaveCounting(f.get(), TCategory(category));
        QVERIFY(!outcome.Saved);
        QCOMPARE(outcome.RowsAdded, 0);
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.first().Text, QStringLiteral("Помилка: ") + NoRecordPersonMessage());
        QCOMPARE(f->Field(TRecordField::WorkKind).toString(), QStringLiteral("x"));
    }

    void formula_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("multiplayer");
        QTest::addColumn<double>("help");
        QTest::addColumn<double>("impact");
        QTest::addColumn<QString>("shown");
        // Each row sets quantity 3, share 50 and time 10. "V" gives (10*3)/100*(50/100) = 0.15,
        // shown with a decimal comma as "0,15". "P" gives 10*0.5*1.5+10 = 17.5.
        QTest::newRow("N") << "TimeNI" << 1.0 << 0.0 << 0.0 << "10";
        QTest::newRow("S") << "TimeNI * (QuantityPercentNI / 100)" << 1.0 << 0.0 << 0.0 << "5";
        QTest::newRow("V") << "((TimeNI * QuantityNI)/100)*(QuantityPercentNI/100)" << 1.0 << 0.0 << 0.0 << "0,15";
        QTest::newRow("P") << "((TimeNI*(QuantityPercentNI/100))*Multiplayer)+Help" << 1.5 << 10.0 << 0.0 << "17,5";
        QTest::newRow("PI all choices") << kPI << 1.5 << 10.0 << 2.0 << "117,5";
        QTest::newRow("PI no choices") << kPI << 1.0 << 0.0 << 0.0 << "5";
    }
    void formula()
    {
        QFETCH(QString, text);
        QFETCH(double, multiplayer);
        QFETCH(double, help);
        QFETCH(double, impact);
        QFETCH(QString, shown);
        std::unique_ptr<TFormulaNI> f(CreateForm<TFormulaNI>(text));
        f->Multiplayer = multiplayer;
        f->Help = help;
        f->ImpactFactor = impact;
        f->SetQuantityNI(3.0);
        f->SetQuantityPercentNI(50.0);
        // Time is set last, so the calculation it starts sees the quantity and share already in
        // place.
        f->SetTimeNI(10.0);
        QCOMPARE(f->fc_edtResult()->text(), shown);
        QCOMPARE(f->ResultNI().typeId(), int(QMetaType::Double)); // a number, never comma text
    }

    void nullVariableCountsAsZeroAndErrorsNameTheFormula()
    {
        std::unique_ptr<TFormulaNI> f(CreateForm<TFormulaNI>(QStringLiteral("TimeNI*QuantityNI*(QuantityPercentNI/100)")));
        f->SetTimeNI(10.0);
        // The quantity and share were never set; their null values count as 0, so the product is 0
        // rather than an error.
        QCOMPARE(f->fc_edtResult()->text(), QStringLiteral("0"));
        std::unique_ptr<TFormulaNI> bad(CreateForm<TFormulaNI>(QStringLiteral("TimeNI*Unknown")));
        try {
            bad->SetTimeNI(1.0);
            QFAIL("an unknown name was evaluated");
        } catch (const EKelvaroError &e) {
            // The error message ends by naming the class's Calculate and the failing formula text.
            QVERIFY(e.Message().endsWith(QStringLiteral(".Calculate(Formula: TimeNI*Unknown)")));
        }
    }

    void readableFormula()
    {
        std::unique_ptr<TFormulaNI> f(CreateForm<TFormulaNI>(kPI));
        const QString expected = QStringLiteral("((\"Норматив\"*(\"Частка авторського внеску [%]\"/100))*Коеф. мови публікації)+Коеф. співавторства + (Impact factor (IF) *50)");
        QCOMPARE(f->FormulaToHRF(), expected);
        QString shown;
        QPair<int, int> widths{0, 0};
        // The formula dialog is modal, so its contents are read from a zero-delay timer that fires
        // inside its event loop. Any other modal widget is closed so the test cannot hang waiting
        // on it.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<TfrmFormula *>(QApplication::activeModalWidget());
            if (!w) {
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            shown = w->lblFormula()->text();
            widths = {w->width(), w->lblFormula()->sizeHint().width()};
            w->reject();
        });
        f->ShowFormula();
        QCOMPARE(shown, QStringLiteral("Результат = ") + expected);
        // The dialog is as wide as the formula label's size hint plus 16 pixels.
        QCOMPARE(widths.first, widths.second + 16);
    }
};

QTEST_MAIN(TestCategoryBase)
#include "tst_categorybase.moc"
