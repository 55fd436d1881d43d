/*
 * Helpers shared by the activity-kind tests. They prepare a database with a loaded current person,
 * record message dialogs instead of showing them, and drive a category form through short textual
 * steps. They then check the norm and result boxes, or a saved row, against the kind catalogue and
 * the database. CheckNormAndPoints and CheckNormRow read their inputs with QFETCH, so they only
 * work inside a test slot whose _data function declared the columns through AddNormColumns or
 * AddNormRowColumns. OpenKindForm hands the new form to the caller, who owns it.
 */
#include "kinds_helper.h"
#include "access/person.h"
#include "activities/kindcatalogue.h"
#include "activities/kindinfo.h"
#include "common/testdb.h"
#include "common/testsql.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "ui/controls.h"
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QtTest>

// Loads the person with the smallest Person_ID as the current person, so every later save carries
// that ID. The value returned is whatever CreateTestDatabase reported.
QString PrepareKindsDatabase(const QString &dir)
{
    const QString where = CreateTestDatabase(dir, true);
    TQuery q(QStringLiteral("SELECT MIN(Person_ID) FROM PERSON"));
    q.Open();
    CurrentPerson().Load(q.Field(0).toInt());
    return where;
}

// While the recorder lives, every message goes into Messages and is answered with mrOk, so no
// dialog blocks the test.
TDialogRecorder::TDialogRecorder()
{
    SetMessageRunner([this](const TShownMessage &m) {
        Messages << m;
        return int(mrOk);
    });
}

// The destructor installs an empty runner rather than the one that was active before. An inner
// recorder that ends therefore also stops an outer one from recording.
TDialogRecorder::~TDialogRecorder() { SetMessageRunner({}); }

QStringList TDialogRecorder::Texts() const
{
    QStringList r;
    for (const TShownMessage &m : Messages)
        r << m.Text;
    return r;
}

// The same count query is reopened after SaveData, and RowsAdded is the difference between the two
// counts. Any other insert into the table in between would be counted too.
TSaveOutcome SaveCounting(TfrmCategoryBase *form, TCategory category)
{
    TQuery count(QStringLiteral("SELECT COUNT(*) FROM ") + CategoryTable(category));
    count.Open();
    const int before = count.Field(0).toInt();
    TSaveOutcome r;
    r.Saved = form->SaveData();
    count.Open();
    r.RowsAdded = count.Field(0).toInt() - before;
    return r;
}

// Each step has the form "op:id=value". For example, "spin:mc_sePercent=40" gives op "spin", id
// "mc_sePercent" and value "40". A step with no '=' gets an empty value. A QVERIFY or QFAIL here
// only leaves Drive, and the caller carries on after the failure is recorded.
void Drive(TfrmCategoryBase *form, const QStringList &steps)
{
    for (const QString &step : steps) {
        const int colon = step.indexOf(QLatin1Char(':'));
        const QString op = step.left(colon);
        const QString rest = step.mid(colon + 1);
        const int eq = rest.indexOf(QLatin1Char('='));
        const QString id = eq < 0 ? rest : rest.left(eq);
        const QString value = eq < 0 ? QString() : rest.mid(eq + 1);
        QWidget *w = form->findChild<QWidget *>(id);
        QVERIFY2(w, qPrintable(QStringLiteral("no control ") + id));
        if (op == u"rg") {
            auto *rg = qobject_cast<TRadioGroup *>(w);
            QVERIFY(rg);
            rg->SetItemIndex(value.toInt());
        } else if (op == u"text") {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setText(value);
            else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                m->setPlainText(value);
            else
                QFAIL("text step on a control without text");
        } else if (op == u"type") {
            QTest::keyClicks(w, value);
        } else if (op == u"tick") {
            // "tick" ignores any value: it always sets the fixed date 2018-03-15 and then checks
            // the picker.
            auto *d = qobject_cast<TDatePicker *>(w);
            QVERIFY(d);
            d->SetDate(QDate(2018, 3, 15));
            d->SetChecked(true);
        } else if (op == u"spin") {
            qobject_cast<QSpinBox *>(w)->setValue(value.toInt());
        } else if (op == u"combo") {
            qobject_cast<QComboBox *>(w)->setCurrentIndex(value.toInt());
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// Gives the share the form should show after a save. It is 100 for every category but NauiNov, and
// 100 for NauiNov forms whose catalogue entry sets resetShare. Otherwise the last
// "spin:mc_sePercent=" step wins; for example, steps "spin:mc_sePercent=30" then
// "spin:mc_sePercent=40" give 40.
int ShareAfterSave(TCategory category, const QString &formId, const QStringList &steps)
{
    if (category != TCategory::NauiNov || TKindCatalogue::Get(category).Form(formId).value(QStringLiteral("resetShare")).toBool())
        return 100;
    int share = 100;
    for (const QString &s : steps)
        if (s.startsWith(QStringLiteral("spin:mc_sePercent=")))
            share = s.section(QLatin1Char('='), 1).toInt();
    return share;
}

TKindNode MakeNode(int kind, double t1, double t2, const QString &grandParentName)
{
    TKindNode n;
    n.Id = kind;
    n.Name = QStringLiteral("вузол %1").arg(kind);
    n.ParentName = QStringLiteral("батьківський вузол");
    n.GrandParentName = grandParentName;
    n.Time1 = t1;
    n.Time2 = t2;
    n.Note = QStringLiteral("примітка");
    return n;
}

// Presets are applied before the form is shown. The caller must delete the returned form.
TfrmCategoryBase *OpenKindForm(TCategory category, const QString &formId, const TKindNode &node)
{
    TfrmCategoryBase *f = CreateKindForm(category, formId);
    KindEngineOf(f)->ApplyPresets(node);
    f->show();
    return f;
}

const QString kEmptyFieldsWarning = QStringLiteral("Збереження є неможливим, існують пусті обов’язкові поля");

// Puts the label after a colon and a blank line. For example, a label "Назва" yields the warning
// text followed by ": \n\n" and "Назва".
QString NamedWarning(const QString &label) { return kEmptyFieldsWarning + QStringLiteral(": \n\n") + label; }

// A missing box yields a placeholder naming the id, so the comparison fails with a readable value
// instead of dereferencing null.
QString BoxText(QWidget *form, const QString &id)
{
    auto *e = form->findChild<QLineEdit *>(id);
    return e ? e->text() : QStringLiteral("<no box %1>").arg(id);
}

// Gathers the distinct rows listed under paramRows.rows in every form of the category. Each row
// gets its own norms, Time_1 = 100 + r and Time_2 = 500 + r; row 7, for example, gets 107 and 507.
// A wrong row choice then shows up as a different number. The count of rows updated is returned.
int GiveParamRowsOwnNorms(TCategory category)
{
    QSet<int> rows;
    const TKindCatalogue &cat = TKindCatalogue::Get(category);
    for (const QString &id : cat.FormIds())
        for (const QJsonValue &r : cat.Form(id).value(QStringLiteral("paramRows")).toObject().value(QStringLiteral("rows")).toArray())
            rows.insert(r.toInt());
    const QString table = CategoryTable(category);
    TQuery q(QStringLiteral("UPDATE %1_1 SET Time_1 = :T1, Time_2 = :T2 WHERE Id_%1_1 = :Id").arg(table));
    for (int r : std::as_const(rows)) {
        q.Param(QStringLiteral("T1"), 100.0 + r).Param(QStringLiteral("T2"), 500.0 + r).Param(QStringLiteral("Id"), r);
        q.ExecSQL();
    }
    return int(rows.size());
}

// "R12.1" expands to kind 12's Time1, and "R12.2*0.5" to half of its Time2, both formatted by
// PointsText. Any other text is returned unchanged, as a literal expectation.
QString ExpectedPoints(TCategory category, const QString &value)
{
    static const QRegularExpression norm(QStringLiteral("^R(\\d+)\\.([12])(?:\\*([0-9.]+))?$"));
    const auto m = norm.match(value);
    if (!m.hasMatch())
        return value;
    const TKindInfo i = TDBKindInfo(category).GetInfoByID(m.captured(1).toInt());
    const double v = m.captured(2) == u"1" ? i.Time1 : i.Time2;
    // A row without a norm would let a wrong choice pass as 0 = 0.
    if (v == 0)
        return QStringLiteral("<row %1 has no norm>").arg(value);
    return PointsText(m.captured(3).isEmpty() ? v : v * m.captured(3).toDouble());
}

// The order and types must match the QFETCH calls in CheckNormAndPoints.
void AddNormColumns()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("t1");
    QTest::addColumn<double>("t2");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("norm");
    QTest::addColumn<QString>("points");
}

// NavMet forms show the norm in fc_edtTime; every other category shows it in fc_edtPoints.
std::unique_ptr<TfrmCategoryBase> CheckNormAndPoints(TCategory category, const QString &grandParentName)
{
    QFETCH(int, kind);
    QFETCH(double, t1);
    QFETCH(double, t2);
    QFETCH(QStringList, steps);
    QFETCH(QString, norm);
    QFETCH(QString, points);
    const QString form = TKindCatalogue::Get(category).FormForKind(kind);
    std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(category, form, MakeNode(kind, t1, t2, grandParentName)));
    Drive(f.get(), steps);
    const QString normBox = category == TCategory::NavMet ? QStringLiteral("fc_edtTime") : QStringLiteral("fc_edtPoints");
    // The lambda is needed because a failing QCOMPARE expands to a plain return, which cannot
    // appear in a function returning a unique_ptr. On failure the form is still returned to its
    // owner.
    [&] {
        QCOMPARE(BoxText(f.get(), normBox), ExpectedPoints(category, norm));
        QCOMPARE(BoxText(f.get(), QStringLiteral("fc_edtResult")), ExpectedPoints(category, points));
    }();
    return f;
}

void AddNormRowColumns()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("norm");
}

// The node is built with both times at 0.
void CheckNormRow(TCategory category, const QString &grandParentName)
{
    QFETCH(int, kind);
    QFETCH(QStringList, steps);
    QFETCH(QString, norm);
    const QString form = TKindCatalogue::Get(category).FormForKind(kind);
    QVERIFY2(!form.isEmpty(), qPrintable(QString::number(kind)));
    TDialogRecorder dialogs; // some forms greet with a notice
    std::unique_ptr<TfrmCategoryBase> f(OpenKindForm(category, form, MakeNode(kind, 0, 0, grandParentName)));
    Drive(f.get(), steps);
    const QString normBox = category == TCategory::NavMet ? QStringLiteral("fc_edtTime") : QStringLiteral("fc_edtPoints");
    QCOMPARE(BoxText(f.get(), normBox), ExpectedPoints(category, norm));
}

namespace {

// NauiNov rows carry a second heading column with the "_2" suffix; the other categories carry one.
QStringList HeadingColumns(TCategory category)
{
    const QString t = CategoryTable(category);
    if (category == TCategory::NauiNov)
        return {QStringLiteral("Work_kind_") + t, QStringLiteral("Work_kind_") + t + QStringLiteral("_2")};
    return {QStringLiteral("Work_kind_") + t};
}

} // namespace

// An empty warning means the save must succeed. Otherwise every message the save shows must be a
// warning, their texts joined by '|' must equal warning, and no row may be added. In row, an empty
// entry stands for NULL, and the last entry is the expected points.
void CheckSave(TfrmCategoryBase *form, TCategory category, int kind, const QStringList &steps, const TDialogRecorder &dialogs,
               const QString &warning, const QStringList &row)
{
    const qsizetype before = dialogs.Messages.size();
    const TSaveOutcome outcome = SaveCounting(form, category);
    QCOMPARE(outcome.Saved, warning.isEmpty());
    QStringList shown;
    for (qsizetype i = before; i < dialogs.Messages.size(); ++i) {
        shown << dialogs.Messages.at(i).Text;
        if (!outcome.Saved)
            QCOMPARE(dialogs.Messages.at(i).Kind, mtWarning);
    }
    if (!outcome.Saved) {
        QCOMPARE(shown.join(QLatin1Char('|')), warning);
        QCOMPARE(outcome.RowsAdded, 0);
        return;
    }
    QCOMPARE(shown, QStringList{QStringLiteral("Дані були успішно збережені")});
    QCOMPARE(outcome.RowsAdded, 1);
    const QString t = CategoryTable(category);
    const QStringList texts = HeadingColumns(category) + QStringList{"Work_kind", "Name_Work_kind", "Id_SubTree"};
    QCOMPARE(row.size(), texts.size() + 1);
    // Rows are ordered by Id descending, so the opened query sits on the newest row, the one just
    // saved.
    TQuery q(QStringLiteral("SELECT %2, Result, Id_%1_1, Teach_years, Person_ID FROM %1 ORDER BY Id_%1 DESC")
                 .arg(t, texts.join(QStringLiteral(", "))));
    q.Open();
    for (int col = 0; col < texts.size(); ++col)
        QCOMPARE(q.Field(col).isNull() ? QStringLiteral("<null>") : q.Field(col).toString(), row.at(col).isEmpty() ? QStringLiteral("<null>") : row.at(col));
    const int result = int(texts.size());
    const QString points = row.last();
    // "<null>" demands NULL, and an empty string accepts NULL or 0. A plain number is compared
    // numerically; anything else goes through ExpectedPoints, such as "R5.1".
    if (points == u"<null>") {
        QVERIFY(q.Field(result).isNull());
    } else if (points.isEmpty()) {
        QVERIFY(q.Field(result).isNull() || q.Field(result).toDouble() == 0);
    } else {
        // The points reach the table as a number, never as text with a decimal comma.
        bool number = false;
        const double value = points.toDouble(&number);
        if (number)
            QCOMPARE(q.Field(result).toDouble(), value);
        else
            QCOMPARE(PointsText(q.Field(result)), ExpectedPoints(category, points));
        QVERIFY(StoredAsReal(q.Field(result)));
    }
    QCOMPARE(q.Field(result + 1).toInt(), kind);
    QCOMPARE(q.Field(result + 2).toString(), GetPeriodGenerator().GetTrainingPeriod());
    QCOMPARE(q.Field(result + 3).toInt(), CurrentPerson().FPersonID);
    // Ready for the next entry: the share as the category keeps it, the inputs cleared.
    if (auto *s = form->findChild<QSpinBox *>(QStringLiteral("mc_sePercent"))) {
        const int share = ShareAfterSave(category, form->objectName(), steps);
        QCOMPARE(s->value(), share);
        QCOMPARE(form->Field(TRecordField::QuantityPercent).toDouble(), double(share));
    }
    // The order number box, where the form has one, must be empty again after the save.
    if (auto *order = form->findChild<QLineEdit *>(QStringLiteral("mc_edtNumOrder")))
        QCOMPARE(order->text(), QString());
}
