#include "kinds_helper.h"
#include "access/person.h"
#include "activities/kindcatalogue.h"
#include "activities/kindinfo.h"
#include "common/testdb.h"
#include "db/query.h"
#include "ui/controls.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QtTest>

void PrepareKindsDatabase(const QString &dir)
{
    CreateTestDatabase(dir, true);
    TQuery q(QStringLiteral("SELECT MIN(Person_ID) FROM PERSON"));
    q.Open();
    CurrentPerson().Load(q.Field(0).toInt());
}

TDialogRecorder::TDialogRecorder()
{
    SetMessageRunner([this](const TShownMessage &m) {
        Messages << m;
        return int(mrOk);
    });
}

TDialogRecorder::~TDialogRecorder() { SetMessageRunner({}); }

QStringList TDialogRecorder::Texts() const
{
    QStringList r;
    for (const TShownMessage &m : Messages)
        r << m.Text;
    return r;
}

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

TfrmCategoryBase *OpenKindForm(TCategory category, const QString &formId, const TKindNode &node)
{
    TfrmCategoryBase *f = CreateKindForm(category, formId);
    KindEngineOf(f)->ApplyPresets(node);
    f->show();
    return f;
}
