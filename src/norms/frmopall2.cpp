/*
 * Computation window, plus the admin view of the current norms. TFormOPALL_2 keeps the computed
 * rows in FRows, with FShown set after Calculate and FRoundedShown set after rounding. Rounding,
 * replacing and kind selection refuse to run before Calculate. ShowRows draws either the Xsr or
 * the Round values in the new-norm columns, depending on FRoundedShown. ReplaceNorms writes
 * through TNormComputation, copies the stored Time1/Time2 back into FRows and reloads the tree,
 * and a category change drops all rows. TAdmin only mirrors the chosen kind's current norms and
 * note in a one-row grid.
 */
#include "frmopall2.h"
#include "kindnormtree.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "ui/formats.h"
#include "ui/messagedialog.h"
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Unlike the survey window, a Null value is shown blank here.
QString Shown(const QVariant &v)
{
    return v.isNull() ? QString() : KelvaroFormats::FormatFloat(v.toDouble());
}

QLabel *Header(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

// The accessible name is set only when one is given, which lets the two buttons captioned
// "Округлити" differ for assistive tools.
QPushButton *Button(const QString &text, const QString &name, const QString &accessible, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!accessible.isEmpty())
        b->setAccessibleName(accessible);
    return b;
}
} // namespace

TFormOPALL_2::TFormOPALL_2(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("FormOPALL_2"));
    setWindowTitle(QStringLiteral("Дані.Обчислення"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Header(QStringLiteral("Обчислення опитувальних балів по кожному напрямку роботи"), this));
    auto *body = new QHBoxLayout;
    FTree = new TKindNormTree(this);
    body->addWidget(FTree, 2);
    auto *right = new QVBoxLayout;
    // The columns are the work kind, then current and new main norms, then current and new
    // secondary norms; the bracketed headers mark the secondary pair.
    FGrid = new QTableWidget(0, 5, this);
    FGrid->setObjectName(QStringLiteral("grResults"));
    FGrid->setAccessibleName(QStringLiteral("Поточні та нові бали"));
    FGrid->setHorizontalHeaderLabels({QStringLiteral("Вид роботи"), QStringLiteral("Поточні бали"),
                                      QStringLiteral("Нові бали"), QStringLiteral("(Поточні бали)"),
                                      QStringLiteral("(Нові бали)")});
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    FGrid->verticalHeader()->hide();
    right->addWidget(FGrid, 1);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("pbProgress"));
    FProgress->setAccessibleName(QStringLiteral("Хід обчислення"));
    right->addWidget(FProgress);
    auto *buttons = new QHBoxLayout;
    btnCalculate = Button(QStringLiteral("Обрахувати"), QStringLiteral("btnCalculate"), {}, this);
    btnRound0 = Button(QStringLiteral("Округлити"), QStringLiteral("btnRound0"), QStringLiteral("Округлити до цілих"), this);
    btnRound10 =
        Button(QStringLiteral("Округлити"), QStringLiteral("btnRound10"), QStringLiteral("Округлити до десятків"), this);
    btnRound0->setToolTip(QStringLiteral("До цілих балів"));
    btnRound10->setToolTip(QStringLiteral("До десятків"));
    btnReplace = Button(QStringLiteral("Замінити дані"), QStringLiteral("btnReplace"), {}, this);
    btnRefresh = Button(QStringLiteral("Обновити"), QStringLiteral("btnRefresh"), {}, this);
    btnClose = Button(QStringLiteral("Закрити"), QStringLiteral("btnClose"), {}, this);
    buttons->addWidget(btnCalculate);
    // Both buttons read "Округлити"; the label before each tells them apart.
    buttons->addWidget(new QLabel(QStringLiteral("до цілих:"), this));
    buttons->addWidget(btnRound0);
    buttons->addWidget(new QLabel(QStringLiteral("до десятків:"), this));
    buttons->addWidget(btnRound10);
    for (QPushButton *b : {btnReplace, btnRefresh, btnClose})
        buttons->addWidget(b);
    right->addLayout(buttons);
    body->addLayout(right, 3);
    layout->addLayout(body, 1);
    resize(1100, 640);

    connect(btnCalculate, &QPushButton::clicked, this, &TFormOPALL_2::Calculate);
    connect(btnRound0, &QPushButton::clicked, this, [this] { RoundNorms(0); });
    connect(btnRound10, &QPushButton::clicked, this, [this] { RoundNorms(-1); });
    connect(btnReplace, &QPushButton::clicked, this, &TFormOPALL_2::ReplaceNorms);
    connect(btnRefresh, &QPushButton::clicked, this, &TFormOPALL_2::Refresh);
    // Closing clears the rows, the tree and the progress bar before reject, so nothing from this
    // run stays in the form.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        ClearRows();
        FTree->Clear();
        FProgress->reset();
        reject();
    });
    // Rows computed for one category are dropped as soon as another category is picked.
    connect(FTree, &TKindNormTree::categoryChanged, this, &TFormOPALL_2::ClearRows);
    connect(FTree, &TKindNormTree::kindChosen, this, &TFormOPALL_2::ChooseKind);
}

void TFormOPALL_2::ClearRows()
{
    // Both flags are reset, so rounding and replacing refuse until the next Calculate, and the
    // bold marks go too.
    FRows.clear();
    FShown = false;
    FRoundedShown = false;
    FGrid->setRowCount(0);
    FTree->SetBold({});
}

void TFormOPALL_2::ShowRows()
{
    // The bold kinds are exactly the kinds present in FRows. When FRoundedShown is true,
    // Round1/Round2 fill the new columns instead of Xsr1/Xsr2.
    FGrid->setRowCount(FRows.size());
    QSet<int> kinds;
    for (int i = 0; i < FRows.size(); ++i) {
        const TNormRow &r = FRows[i];
        kinds.insert(r.Kind);
        const QVariant new1 = FRoundedShown ? r.Round1 : r.Xsr1;
        const QVariant new2 = FRoundedShown ? r.Round2 : r.Xsr2;
        const QStringList cells = {r.WorkKind, Shown(r.Time1), Shown(new1), Shown(r.Time2), Shown(new2)};
        for (int c = 0; c < cells.size(); ++c)
            FGrid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    FTree->SetBold(kinds);
}

void TFormOPALL_2::Calculate()
{
    if (!FTree->HasCategory()) {
        ShowInformation(QStringLiteral("Обрахування неможливе, виберіть напрям роботи"), this);
        return;
    }
    try {
        TNormComputation norms(FTree->Category());
        // The bar shows done + 1 of total, so done 4 with total 10 shows 5/10. processEvents keeps
        // the window painting but excludes user input, so no button can start another operation
        // during the computation.
        FRows = norms.Compute(GetServerInfo().GetServerDate(), [this](int done, int total) {
            FProgress->setRange(0, total);
            FProgress->setValue(done + 1);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    // Fresh results are unrounded, so FRoundedShown is reset even if an earlier run was rounded.
    FShown = true;
    FRoundedShown = false;
    ShowRows();
    ShowInformation(QStringLiteral("Дані були успішно обраховані"), this);
}

void TFormOPALL_2::RoundNorms(int decimals)
{
    if (!FShown) {
        ShowInformation(QStringLiteral("Округлення неможливе, обрахуйте спочатку дані"), this);
        return;
    }
    try {
        // FRows is replaced by the rounded rows that Round returns. decimals is 0 for whole points
        // and -1 for tens.
        FRows = TNormComputation(FTree->Category()).Round(FRows, decimals);
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    FRoundedShown = true;
    ShowRows();
    ShowInformation(QStringLiteral("Дані були успішно округлені та записані"), this);
}

void TFormOPALL_2::ReplaceNorms()
{
    if (!FShown) {
        ShowInformation(QStringLiteral("Заміна даних неможлива, обрахуйте спочатку дані"), this);
        return;
    }
    if (!AskYesNo(QStringLiteral("Ви дійсно бажаєте замінити поточні БАЛИ на обчислені?"), this))
        return;
    try {
        TNormComputation norms(FTree->Category());
        // Replace is told whether the shown new values are the rounded ones.
        norms.Replace(FRows, FRoundedShown);
        // The current norms column now shows what was written.
        const QList<TNormRow> stored = norms.Results();
        // Each row takes Time1/Time2 from the stored row with the same Kind. A row with no match
        // keeps its old current values.
        for (TNormRow &r : FRows)
            for (const TNormRow &s : stored)
                if (s.Kind == r.Kind) {
                    r.Time1 = s.Time1;
                    r.Time2 = s.Time2;
                }
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    ShowRows();
    // The tree is reloaded so that it shows the norms just written.
    FTree->Reload();
    ShowInformation(QStringLiteral("Дані були успішно замінені"), this);
}

void TFormOPALL_2::Refresh()
{
    try {
        // After a Calculate, FRows is replaced with whatever Results returns and the view goes
        // back to unrounded columns. Without a Calculate, only the tree is reloaded.
        FTree->Reload();
        if (FShown) {
            FRows = TNormComputation(FTree->Category()).Results();
            FRoundedShown = false;
            ShowRows();
        }
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TFormOPALL_2::ChooseKind(const TKindNorm &kind)
{
    if (!FShown) {
        ShowInformation(QStringLiteral("Виділення неможливе, обрахуйте спочатку дані"), this);
        return;
    }
    // Selects and scrolls to the chosen kind's row. A kind with no row only produces a message.
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i].Kind == kind.Id) {
            FGrid->selectRow(i);
            FGrid->scrollToItem(FGrid->item(i, 0));
            return;
        }
    ShowInformation(QStringLiteral("Немає даних для відображення, обрахуйте будь-ласка дані"), this);
}

TAdmin::TAdmin(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("Admin"));
    setWindowTitle(QStringLiteral("Адміністрування"));
    auto *layout = new QHBoxLayout(this);
    FTree = new TKindNormTree(this);
    layout->addWidget(FTree, 2);
    FGrid = new QTableWidget(0, 3, this);
    FGrid->setObjectName(QStringLiteral("grNorms"));
    FGrid->setAccessibleName(QStringLiteral("Поточні нормативи"));
    FGrid->setHorizontalHeaderLabels({QStringLiteral("Розробка"), QStringLiteral("Перероблення"), QStringLiteral("Примітка")});
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    FGrid->verticalHeader()->hide();
    layout->addWidget(FGrid, 3);
    resize(1000, 600);
    // A category change empties the grid. A chosen kind fills its single row with Time1, Time2 and
    // Note, leaving a Null norm blank.
    connect(FTree, &TKindNormTree::categoryChanged, this, [this] { FGrid->setRowCount(0); });
    connect(FTree, &TKindNormTree::kindChosen, this, [this](const TKindNorm &k) {
        FGrid->setRowCount(1);
        FGrid->setItem(0, 0, new QTableWidgetItem(Shown(k.Time1)));
        FGrid->setItem(0, 1, new QTableWidgetItem(Shown(k.Time2)));
        FGrid->setItem(0, 2, new QTableWidgetItem(k.Note));
    });
}
