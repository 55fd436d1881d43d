/*
 * Two dialogs for department rate totals. TFormStavka fills its read-only fields each time it is
 * shown: the current training period, the signed-in person's department, and that department's
 * stored rate for that year. Its button recomputes the rating and copies two values from the
 * active rating panel. TfrmStavkaKaf loads one grid row per department for the year picked in the
 * combo box, can fill empty rate cells from staff rate sums, and saves the changed rates in one
 * transaction. Grid row r always shows FRows[r], and Suggest and Save rely on that.
 */
#include "frmstavka.h"
#include "access/person.h"
#include "db/connector.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "db/transaction.h"
#include "rating/ratingpanel.h"
#include "ui/messagedialog.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The edit is parented to the window, so Qt deletes it with the window. Its accessible name stands
// in for a visible caption where the layout gives none.
QLineEdit *ReadOnly(const QString &name, const QString &accessible, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setReadOnly(true);
    return e;
}

QString RateText(const QVariant &v)
{
    // A null rate becomes empty text, so an empty cell means "no stored rate". Otherwise the
    // number is written in the Ukrainian locale with up to 6 significant digits, for example 12.5
    // becomes "12,5".
    return v.isNull() ? QString() : QLocale(QLocale::Ukrainian).toString(v.toDouble(), 'g', 6);
}
} // namespace

// Parses a typed rate so that both "12,5" and "12.5" give 12.5.
bool ParseRate(const QString &text, double &value)
{
    bool ok = false;
    value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

// Only builds the layout and wiring. The values are filled in showEvent, so they are fresh on
// every show.
TFormStavka::TFormStavka(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("FormStavka"));
    setWindowTitle(QStringLiteral("Визначення рейтингу кафедри"));
    edtYear = ReadOnly(QStringLiteral("edtYear"), QStringLiteral("Навчальний рік"), this);
    edtDepartment = ReadOnly(QStringLiteral("edtDepartment"), QStringLiteral("Кафедра"), this);
    edtRate = ReadOnly(QStringLiteral("edtRate"), QStringLiteral("Ставка кафедри"), this);
    edtRatingKaf = ReadOnly(QStringLiteral("edtRatingKaf"), QStringLiteral("Рейтинг кафедри"), this);
    edtRatingHead = ReadOnly(QStringLiteral("edtRatingHead"), QStringLiteral("Рейтинг завідувача кафедри"), this);
    auto *year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("За"), this));
    year->addWidget(edtYear);
    year->addWidget(new QLabel(QStringLiteral("навчальний рік"), this));
    year->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Кафедра"), edtDepartment);
    form->addRow(QStringLiteral("Ставка кафедри"), edtRate);
    form->addRow(QStringLiteral("Рейтинг кафедри"), edtRatingKaf);
    form->addRow(QStringLiteral("Рейтинг завідувача кафедри"), edtRatingHead);
    btnCalculate = new QPushButton(QStringLiteral("Обчислити рейтинг"), this);
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCalculate);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(year);
    main->addLayout(form);
    main->addLayout(buttons);
    connect(btnCalculate, &QPushButton::clicked, this, &TFormStavka::Calculate);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormStavka::showEvent(QShowEvent *event)
{
    // After the window base has emptied the inputs.
    TfrmBase::showEvent(event);
    // The year is set first because the rate lookup below reads it back from edtYear.
    edtYear->setText(GetPeriodGenerator().GetTrainingPeriod());
    edtDepartment->setText(CurrentPerson().FCafedra);
    try {
        TDepartmentRates rates;
        // A failed lookup shows the error and leaves the rate empty. The year and department
        // fields stay filled.
        edtRate->setText(RateText(rates.Rate(CurrentPerson().FCafedraID, edtYear->text())));
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

// The rating is recomputed first, and only then are the results read from the rating panel.
void TFormStavka::Calculate()
{
    RefreshCurrentRating();
    // With no current rating panel, the two rating fields keep their old text, but the message
    // below still says the rating was recomputed.
    if (TRatingPanel *panel = TRatingPanel::Current()) {
        edtRatingKaf->setText(panel->FieldText(QStringLiteral("fc_edtRkaf")));
        edtRatingHead->setText(panel->FieldText(QStringLiteral("fc_edtRzk")));
    }
    ShowMessageDialog(QStringLiteral("Рейтинг кафедри та рейтинг завідувача кафедри перераховано"), mtInformation,
                      {QStringLiteral("OK")}, this);
}

TfrmStavkaKaf::TfrmStavkaKaf(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmStavkaKaf"));
    setWindowTitle(QStringLiteral("Ставки кафедр"));
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    cbYear->setAccessibleName(QStringLiteral("Навчальний рік"));
    QStringList years;
    GetPeriodGenerator().GetPeriodList(years);
    cbYear->addItems(years);
    // For this non-editable combo, the training period is selected only when it appears in the
    // generated list.
    cbYear->setCurrentText(GetPeriodGenerator().GetTrainingPeriod());
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Ставки кафедр"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Кафедра"), QStringLiteral("Ставка кафедри")});
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid->setColumnWidth(1, 150);
    Grid->verticalHeader()->hide();
    btnSuggest = new QPushButton(QStringLiteral("Заповнити порожні за ставками НПП"), this);
    btnSave = new QPushButton(QStringLiteral("Зберегти"), this);
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    auto *top = new QHBoxLayout;
    auto *lblYear = new QLabel(QStringLiteral("Навчальний рік"), this);
    lblYear->setBuddy(cbYear);
    top->addWidget(lblYear);
    top->addWidget(cbYear);
    top->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSuggest);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(Grid, 1);
    main->addLayout(buttons);
    resize(640, 560);
    // This is connected only after the combo is filled. Filling an empty combo emits
    // currentTextChanged, and LoadYear must not run before it is wired on purpose below.
    connect(cbYear, &QComboBox::currentTextChanged, this, &TfrmStavkaKaf::LoadYear);
    connect(btnSuggest, &QPushButton::clicked, this, &TfrmStavkaKaf::Suggest);
    connect(btnSave, &QPushButton::clicked, this, &TfrmStavkaKaf::Save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The initial load is done by hand, because no signal fires for the year chosen above.
    LoadYear();
}

// Replaces FRows and rebuilds the grid from it, so the two keep the same row order and count.
void TfrmStavkaKaf::LoadYear()
{
    try {
        FRows = FStore.ForYear(cbYear->currentText());
    } catch (const EKelvaroError &e) {
        // On failure FRows is emptied, so the grid shows no rows instead of rows from the previous
        // year.
        FRows.clear();
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    Grid->setRowCount(FRows.size());
    for (int r = 0; r < FRows.size(); ++r) {
        auto *name = new QTableWidgetItem(FRows.at(r).DepartmentName);
        // The department name is not editable. Only the rate column (column 1) can be typed into,
        // and every row gets an item there, which Suggest and Save dereference without a check.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        Grid->setItem(r, 0, name);
        Grid->setItem(r, 1, new QTableWidgetItem(RateText(FRows.at(r).Rate)));
    }
}

// Only changes the grid. Nothing is stored until Save.
void TfrmStavkaKaf::Suggest()
{
    try {
        for (int r = 0; r < FRows.size(); ++r)
            if (Grid->item(r, 1)->text().trimmed().isEmpty()) {
                // Fills only cells that are empty after trimming. A sum of zero or less leaves the
                // cell empty. If an error occurs partway, the cells already filled stay filled.
                const double sum = FStore.StaffRateSum(FRows.at(r).DepartmentID);
                if (sum > 0)
                    Grid->item(r, 1)->setText(RateText(sum));
            }
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

bool TfrmStavkaKaf::Save()
{
    // The role check comes before any validation, so a user without the admin role gets no
    // warnings about values.
    if (!RequireRoles(rlAdmin, this))
        return false;
    // All rows are validated before anything is written. The first bad cell stops the save with
    // nothing stored and selects that cell.
    QList<QPair<int, double>> changes;
    for (int r = 0; r < FRows.size(); ++r) {
        const QString text = Grid->item(r, 1)->text().trimmed();
        if (text.isEmpty())
            continue; // an empty cell leaves the stored total as it is
        double value = 0;
        // Rejects text that does not parse, and also zero and negative numbers.
        if (!ParseRate(text, value) || !(value > 0)) {
            ShowWarning(QStringLiteral("Кафедра \"%1\": ставка має бути додатним числом, наприклад 12,5")
                            .arg(FRows.at(r).DepartmentName),
                        this);
            Grid->setCurrentCell(r, 1);
            return false;
        }
        // Only a new rate, or one that differs exactly from the loaded value, is queued. For
        // example, a stored 12.5 with the cell "12,5" is not queued. So the count in the message
        // is the number of changed rows, not the number of filled cells.
        if (FRows.at(r).Rate.isNull() || FRows.at(r).Rate.toDouble() != value)
            changes << qMakePair(FRows.at(r).DepartmentID, value);
    }
    try {
        // Every SetRate runs inside one immediate transaction. Commit is reached only when every
        // one of them succeeded.
        TTransaction scope(Connector().Database(), TTransaction::TLock::Immediate);
        for (const auto &c : changes)
            FStore.SetRate(c.first, cbYear->currentText(), c.second);
        scope.Commit();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return false;
    }
    ShowMessageDialog(QStringLiteral("Збережено ставок кафедр: %1").arg(changes.size()), mtInformation,
                      {QStringLiteral("OK")}, this);
    // Reloads so that FRows holds the stored values, which the next Save compares against.
    LoadYear();
    return true;
}
