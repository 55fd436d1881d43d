/*
 * Builds the administrators' window that replays the point records of a teaching year and shows
 * where they no longer agree. The constructor lays out a year and category choice, a five-column
 * findings grid, a summary label and two buttons. The check button calls Check, which runs
 * TProvenanceReplay for the chosen year and optional category. Check then fills the grid with
 * mismatches followed by problems and writes the counts into the summary. The window opens through
 * the "acReplay" action, which is registered during static initialisation.
 */
#include "frmreplay.h"
#include "provenance/explain.h"
#include "access/actionwindow.h"
#include "access/actionhandlers.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "ui/busyscope.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// This is registered while static objects are initialised, so the handler exists before any menu
// can trigger the action. The window opens with the rlAdmin level.
const bool registered = TActionHandlers::Register(QStringLiteral("acReplay"),
                                                  [](QWidget *w) { OpenActionWindow<TfrmReplay>(w, rlAdmin); });
}

TfrmReplay::TfrmReplay(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmReplay"));
    setWindowTitle(QStringLiteral("Перевірка балів"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    FYear = new QComboBox(this);
    FYear->setObjectName(QStringLiteral("cbYear"));
    FYear->setAccessibleName(QStringLiteral("Навчальний рік"));
    QStringList years;
    // The period generator supplies both the list of years and the preselected one. If the current
    // period is not in the list, setCurrentText leaves the first year selected.
    GetPeriodGenerator().GetPeriodList(years);
    FYear->addItems(years);
    FYear->setCurrentText(GetPeriodGenerator().GetTrainingPeriod());
    form->addRow(QStringLiteral("Навчальний рік"), FYear);
    FCategory = new QComboBox(this);
    FCategory->setObjectName(QStringLiteral("cbCategory"));
    FCategory->setAccessibleName(QStringLiteral("Категорія"));
    // Each item's data is a category table code, and the first item's is an empty string. Check
    // passes the data to CategoryFromTable, and when that yields no category, every category is
    // replayed.
    FCategory->addItem(QStringLiteral("Усі категорії"), QString());
    FCategory->addItem(QStringLiteral("Навчально-методична робота"), QStringLiteral("NAVMET"));
    FCategory->addItem(QStringLiteral("Організаційно-виховна робота"), QStringLiteral("ORGVYX"));
    FCategory->addItem(QStringLiteral("Науково-інноваційна робота"), QStringLiteral("NAUINOV"));
    form->addRow(QStringLiteral("Категорія"), FCategory);
    layout->addLayout(form);
    // Rows are added only by Check, and with no edit triggers the grid is read-only. The columns
    // are record, person, stored points, replayed points and note.
    FFindings = new QTableWidget(0, 5, this);
    FFindings->setObjectName(QStringLiteral("grdFindings"));
    FFindings->setAccessibleName(QStringLiteral("Розбіжності"));
    FFindings->setHorizontalHeaderLabels({QStringLiteral("Запис"), QStringLiteral("Особа"), QStringLiteral("Збережено"),
                                          QStringLiteral("Відтворено"), QStringLiteral("Примітка")});
    FFindings->horizontalHeader()->setStretchLastSection(true);
    FFindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(FFindings, 1);
    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    FSummary->setWordWrap(true);
    layout->addWidget(FSummary);
    auto *buttons = new QHBoxLayout;
    FCheck = new QPushButton(QStringLiteral("Перевірити"), this);
    FCheck->setObjectName(QStringLiteral("btnCheck"));
    FClose = new QPushButton(QStringLiteral("Закрити"), this);
    FClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(FCheck);
    buttons->addStretch(1);
    buttons->addWidget(FClose);
    layout->addLayout(buttons);
    connect(FCheck, &QPushButton::clicked, this, &TfrmReplay::Check);
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 520);
}

void TfrmReplay::Check()
{
    // The grid is cleared before the run, so an error thrown by Run leaves it empty rather than
    // showing the previous findings.
    FFindings->setRowCount(0);
    try {
        std::optional<TCategory> only;
        TCategory c;
        if (CategoryFromTable(FCategory->currentData().toString(), c))
            only = c;
        TReplayReport r;
        {
            // The inner braces end busy's lifetime as soon as Run returns, before the grid is
            // filled.
            TBusyScope busy(QStringLiteral("Перевірка балів"));
            TProvenanceReplay replay;
            r = replay.Run(FYear->currentText(), only);
        }
        // This appends one row and fills as many cells as the list holds; a shorter list leaves
        // the trailing cells empty.
        auto add = [this](const QStringList &cells) {
            const int row = FFindings->rowCount();
            FFindings->insertRow(row);
            for (int i = 0; i < cells.size(); ++i)
                FFindings->setItem(row, i, new QTableWidgetItem(cells.at(i)));
        };
        // Mismatches come first, each with the person id and both point values. The note says the
        // points were changed outside the program.
        for (const TReplayMismatch &m : r.Mismatches)
            add({TProvenanceReplay::RecordName(m.Category, m.Key), QString::number(m.Person), TExplain::NumberText(m.Stored),
                 TExplain::NumberText(m.Recomputed), QStringLiteral("бали змінено не програмою")});
        // Records that could not be replayed get only their name and the replay's message.
        for (const TReplayProblem &p : r.Problems)
            add({TProvenanceReplay::RecordName(p.Category, p.Key), QString(), QString(), QString(), p.Message});
        FFindings->resizeColumnsToContents();
        // Untraced records appear only in this count, never as grid rows.
        FSummary->setText(QStringLiteral("Перевірено записів: %1; розбіжностей: %2; не відтворено: %3; без походження: %4")
                              .arg(r.Checked)
                              .arg(r.Mismatches.size())
                              .arg(r.Problems.size())
                              .arg(r.Untraced));
    } catch (const EKelvaroError &e) {
        // Only EKelvaroError is caught here.
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}
