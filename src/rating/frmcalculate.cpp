/*
 * Registers the acCalculate action, which lets administrators open a modal dialog that
 * recalculates ratings for one chosen teaching year, either for all users or for department heads.
 * Run loads the person list for the chosen kind and hands it to RunRating with a per-person
 * callback that updates the labels, yields to the event loop and returns the year to use. Engine
 * messages pass through a collecting sink, then a deferred sink, then the panel sink. Stop and
 * close requests made mid-run only set flags, which the callback and the end of Run act on.
 */
#include "frmcalculate.h"
#include "access/actionhandlers.h"
#include "access/person.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "db/serverinfo.h"
#include "ratingpanel.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Runs during static initialisation, so the action is registered before any window can trigger it.
const bool registered = TActionHandlers::Register(QStringLiteral("acCalculate"), [](QWidget *mainWindow) {
    // Recalculating everyone's rating is the administrator's: checked against the login's roles.
    if (!RequireRoles(rlAdmin, mainWindow))
        return;
    auto *form = CreateForm<TfrmCalculate>(mainWindow);
    // The form pointer is not kept after exec, so the dialog frees itself once it closes.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->exec();
});
} // namespace

TfrmCalculate::TfrmCalculate(QWidget *parent, TRatingPanel *panel) : TfrmBase(parent), FPanel(panel)
{
    setObjectName(QStringLiteral("frmCalculate"));
    setWindowTitle(QStringLiteral("Перерахунок рейтингу"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *yearRow = new QHBoxLayout;
    lblTeachYear = new QLabel(QStringLiteral("Навчальний рік"), this);
    lblTeachYear->setObjectName(QStringLiteral("lblTeachYear"));
    lblStar = new QLabel(QStringLiteral("*"), this);
    lblStar->setObjectName(QStringLiteral("lblStar"));
    lblStar->setStyleSheet(QStringLiteral("color: red;"));
    cbTeachYear = new QComboBox(this);
    cbTeachYear->setObjectName(QStringLiteral("cbTeachYear"));
    cbTeachYear->setEditable(false);
    cbTeachYear->setMinimumWidth(120);
    cbTeachYear->setAccessibleName(QStringLiteral("Навчальний рік"));
    lblTeachYear->setBuddy(cbTeachYear);
    yearRow->addWidget(lblTeachYear);
    yearRow->addWidget(lblStar);
    yearRow->addWidget(cbTeachYear, 1);
    layout->addLayout(yearRow);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Рейтинг Зав. каф."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnOK = new QPushButton(QStringLiteral("Рейтнг всіх"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnStop = new QPushButton(QStringLiteral("Зупинити"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    buttons->addWidget(Button1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnStop);
    layout->addLayout(buttons);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfoProcess = new QLabel(this);
    lblInfoProcess->setObjectName(QStringLiteral("lblInfoProcess"));
    layout->addWidget(lblInfo);
    layout->addWidget(lblInfoProcess);

    connect(btnOK, &QPushButton::clicked, this, &TfrmCalculate::btnOKClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmCalculate::Button1Click);
    connect(btnStop, &QPushButton::clicked, this, &TfrmCalculate::btnStopClick);

    QStringList years;
    GetPeriodGenerator().GetPeriodList(years);
    cbTeachYear->addItems(years);
    // With no periods the combo stays empty, and Run refuses to start until a year is chosen.
    if (cbTeachYear->count() > 0)
        cbTeachYear->setCurrentIndex(cbTeachYear->count() - 1);
}

void TfrmCalculate::btnOKClick() { Run(TRunKind::rkAllUsers); }

void TfrmCalculate::Button1Click() { Run(TRunKind::rkHeads); }

// Only sets a flag; Run's per-person callback reads it and returns an empty string instead of the
// year.
void TfrmCalculate::btnStopClick() { FStop = true; }

void TfrmCalculate::SetRunning(bool running)
{
    FRunning = running;
    // A second start while a run yields to the event loop would nest a run inside the first.
    btnOK->setEnabled(!running);
    Button1->setEnabled(!running);
}

void TfrmCalculate::Run(TRunKind kind)
{
    // Covers re-entry from paths other than the two start buttons, which SetRunning disables.
    if (FRunning)
        return;
    if (cbTeachYear->currentIndex() < 0 || cbTeachYear->currentText().isEmpty()) {
        ShowMessageDialog(QStringLiteral("Оберіть навчальний рік"), mtWarning, {QStringLiteral("OK")}, this);
        return;
    }
    // The callback overwrites the current person for each person it handles, so the login's own
    // person is restored on both exit paths.
    const int remembered = CurrentPerson().FPersonID;
    FStop = false;
    SetRunning(true);

    TRatingPanel *panel = FPanel ? FPanel : TRatingPanel::Current();
    TPanelRatingSink panelSink(panel, this);
    // Panel updates are held back until Apply, which runs after the loop whether it finished or
    // threw.
    TDeferredRatingSink deferred(panelSink);
    // The engine's per-person warnings are shown once, after the run, with the departments named.
    TCollectingRatingSink sink(deferred);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    bool failed = false;
    try {
        const QList<int> persons = LoadRunList(kind);
        lblInfo->setText(QStringLiteral("К-ть активних користувачів:") + QString::number(persons.size()));
        // Counts only the persons actually handled, for the progress label; RunRating supplies its
        // own index.
        int n = 0;
        RunRating(FMethod, persons, [&](int index, int personId) -> QString {
            if (FStop)
                return {};
            CurrentPerson().FPersonID = personId;
            sink.SetPerson(personId);
            ++n;
            lblInfoProcess->setText(QStringLiteral("Обробка запису: %1[PersonID:%2]").arg(n).arg(personId));
            if (OnPerson)
                OnPerson(index, personId);
            // Pending messages go through between persons so that the stop button and the year stay
            // live; at most about 60 times a second, since a person takes far less than a frame.
            if (index == 0 || sinceEvents.elapsed() >= 16) {
                QCoreApplication::processEvents();
                sinceEvents.restart();
            }
            // The year is read afresh for each person, so a year changed during a processEvents
            // call applies to the persons after it.
            return cbTeachYear->currentText();
        }, sink);
    } catch (const std::exception &e) {
        // The run ends; what was computed before the failure stays, and the error is shown.
        failed = true;
        // The panel, the current person and the buttons are restored before the modal error
        // dialog, so the form is not left in its running state behind it.
        deferred.Apply();
        CurrentPerson().FPersonID = remembered;
        SetRunning(false);
        // Engine errors carry their own message text; any other exception falls back to what().
        const auto *k = dynamic_cast<const EKelvaroError *>(&e);
        ShowMessageDialog(QStringLiteral("Помилка: ") + (k ? k->Message() : QString::fromUtf8(e.what())), mtError,
                          {QStringLiteral("OK")}, this);
    }
    if (!failed) {
        deferred.Apply();
        CurrentPerson().FPersonID = remembered;
        SetRunning(false);
    }
    try {
        // Warnings gathered before a failure are still shown, and a failure to build the summary
        // gets its own error dialog.
        if (const QString warnings = sink.Summary(); !warnings.isEmpty())
            ShowMessageDialog(warnings, mtWarning, {QStringLiteral("OK")}, this);
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtError, {QStringLiteral("OK")}, this);
    }
    if (!failed)
        ShowMessageDialog(QStringLiteral("Рейтинг перерахований"), mtInformation, {QStringLiteral("OK")}, this);
    // A close asked for during the run is carried out only now, after SetRunning(false), so
    // closeEvent and reject no longer ignore it.
    if (FCloseRequested) {
        FCloseRequested = false;
        close();
    }
}

void TfrmCalculate::closeEvent(QCloseEvent *event)
{
    if (FRunning) {
        // Closing mid-run is a stop; the window closes when the loop has ended.
        FStop = true;
        FCloseRequested = true;
        event->ignore();
        return;
    }
    TfrmBase::closeEvent(event);
}

void TfrmCalculate::reject()
{
    // Escape or the title-bar close during a run becomes a stop. The base reject is skipped, so
    // the dialog stays open until Run finishes.
    if (FRunning) {
        FStop = true;
        FCloseRequested = true;
        return;
    }
    TfrmBase::reject();
}
