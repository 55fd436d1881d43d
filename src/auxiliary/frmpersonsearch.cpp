/*
 * Base of the person lists. Typing in the surname box restarts a one-second single-shot timer
 * whose timeout runs Search. Search has the subclass open the query through OpenPersons, refreshes
 * the row count and calls PersonsChanged, so subclasses can update their actions.
 */
#include "frmpersonsearch.h"
#include "querygrid.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

TfrmPersonSearch::TfrmPersonSearch(const QList<TGridColumn> &columns, QWidget *parent)
    : TfrmBase(parent), FTimer(new QTimer(this)), FMain(new QVBoxLayout(this))
{
    auto *search = new QGroupBox(QStringLiteral("Пошук:"), this);
    auto *row = new QHBoxLayout(search);
    auto *label = new QLabel(QStringLiteral("Прізвище"), search);
    label->setObjectName(QStringLiteral("mc_lblFIO"));
    mc_edtFIO = new QLineEdit(search);
    mc_edtFIO->setObjectName(QStringLiteral("mc_edtFIO"));
    mc_edtFIO->setAccessibleName(QStringLiteral("Прізвище"));
    label->setBuddy(mc_edtFIO);
    row->addWidget(label);
    row->addWidget(mc_edtFIO, 1);
    FMain->addWidget(search);

    grdPersons = new TQueryGrid(QStringLiteral("grdPersons"), QStringLiteral("Особи"), columns, this);
    FMain->addWidget(grdPersons, 2);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    FMain->addWidget(lblCount);
    ShowCount();

    FTimer->setSingleShot(true);
    FTimer->setInterval(1000);
    // Each keystroke restarts the timer, so only the last key of a burst of typing starts a
    // search.
    connect(mc_edtFIO, &QLineEdit::textChanged, FTimer, qOverload<>(&QTimer::start));
    connect(FTimer, &QTimer::timeout, this, &TfrmPersonSearch::Search);
    connect(grdPersons, &TQueryGrid::CurrentRowChanged, this, &TfrmPersonSearch::PersonsChanged);
}

void TfrmPersonSearch::Search()
{
    // Stopped first, so a direct call also cancels a search still pending from typing.
    FTimer->stop();
    const QString text = mc_edtFIO->text();
    try {
        // An empty surname clears the grid instead of querying, so OpenPersons never receives an
        // empty part.
        if (text.isEmpty())
            grdPersons->Clear();
        else
            grdPersons->Reload([&](TQuery &q) { OpenPersons(q, text); });
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Runs after an error too, so the count and the subclass's actions follow whatever the grid
    // now holds.
    ShowCount();
    PersonsChanged();
}

int TfrmPersonSearch::CurrentPersonId() const
{
    bool ok = false;
    const int id = grdPersons->CurrentValue(QStringLiteral("Person_ID")).toInt(&ok);
    // A missing or non-integer Person_ID gives -1, the value callers treat as no person.
    return ok ? id : -1;
}

void TfrmPersonSearch::ShowCount()
{
    lblCount->setText(QStringLiteral("Кількість: %1").arg(grdPersons->RowCount()));
}
