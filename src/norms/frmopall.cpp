/*
 * Survey window in which the logged-in person proposes a main and a secondary value for one kind
 * of work and sees everyone's proposals. The kind tree drives the state: a category change clears
 * FHasKind, and choosing a kind stores it in FKind. ShowKind redraws the labels and both
 * distribution grids from one TSurvey summary for that kind, person and server date. Add,
 * AddSecondary and Edit each build a TSurvey for the current category, check the person's own
 * vote, write through it, and then call ShowKind so the form shows what is stored. MarkKinds bolds
 * the kinds with proposals, and the statistics tab opens a TFormStatik over the same survey
 * values.
 */
#include "frmopall.h"
#include "frmstatik.h"
#include "survey.h"
#include "access/person.h"
#include "db/errors.h"
#include "db/serverinfo.h"
#include "ui/formats.h"
#include "ui/messagedialog.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
// A Null value is shown as a dash, so a missing norm or own value stays visible instead of blank.
QString Shown(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("—") : KelvaroFormats::FormatFloat(v.toDouble());
}

// Builds a read-only three-column grid with the ordinal, the proposed value and its vote count.
// Both distribution grids are made this way.
QTableWidget *DistributionGrid(const QString &name, const QString &accessible, QWidget *parent)
{
    auto *g = new QTableWidget(0, 3, parent);
    g->setObjectName(name);
    g->setAccessibleName(accessible);
    g->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Варіант"), QStringLiteral("Голосів")});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return g;
}

// Rewrites the grid from (value, votes) pairs, and setting the row count first also shrinks the
// grid. For example, {(5, 3), (7, 1)} gives rows "1, 5, 3" and "2, 7, 1", with each value rendered
// by FormatFloat.
void Fill(QTableWidget *g, const QList<QPair<double, int>> &d)
{
    g->setRowCount(d.size());
    for (int i = 0; i < d.size(); ++i) {
        g->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        g->setItem(i, 1, new QTableWidgetItem(KelvaroFormats::FormatFloat(d[i].first)));
        g->setItem(i, 2, new QTableWidgetItem(QString::number(d[i].second)));
    }
}

// Message shared by every path that ends without writing: an empty input or a No answer.
const QString kNothing = QStringLiteral("Ніяких оперцій не відбулося");
} // namespace

TFormOPALL::TFormOPALL(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("FormOPALL"));
    setWindowTitle(QStringLiteral("Дані.Опитування"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Опитування НПП для знаходження балів по кожному напрямку роботи"), this);
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    header->setFont(hf);
    layout->addWidget(header);
    auto *body = new QHBoxLayout;
    FTree = new TKindNormTree(this);
    body->addWidget(FTree, 2);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pcSurvey"));
    auto *survey = new QWidget(pages);
    auto *s = new QVBoxLayout(survey);
    lblKind = new QLabel(survey);
    lblKind->setWordWrap(true);
    QFont kf = lblKind->font();
    kf.setBold(true);
    lblKind->setFont(kf);
    s->addWidget(lblKind);
    auto *facts = new QFormLayout;
    lblNorm = new QLabel(survey);
    lblPersons = new QLabel(survey);
    lblVotes = new QLabel(survey);
    lblVotes->setObjectName(QStringLiteral("lblVotes"));
    lblToday = new QLabel(survey);
    lblOwn = new QLabel(survey);
    lblOwn->setObjectName(QStringLiteral("lblOwn"));
    facts->addRow(QStringLiteral("Значення нормативу:"), lblNorm);
    facts->addRow(QStringLiteral("Користувачів всього:"), lblPersons);
    facts->addRow(QStringLiteral("Голосів:"), lblVotes);
    facts->addRow(QStringLiteral("Сьогодні голосів:"), lblToday);
    facts->addRow(QStringLiteral("Ваші бали:"), lblOwn);
    s->addLayout(facts);
    auto *grids = new QHBoxLayout;
    grMain = DistributionGrid(QStringLiteral("grMain"), QStringLiteral("Розподіл основних значень"), survey);
    grSecondary = DistributionGrid(QStringLiteral("grSecondary"), QStringLiteral("Розподіл другорядних значень"), survey);
    grids->addWidget(grMain);
    grids->addWidget(grSecondary);
    s->addLayout(grids, 1);
    auto *entry = new QFormLayout;
    edtMain = new QLineEdit(survey);
    edtMain->setObjectName(QStringLiteral("edtMain"));
    edtMain->setAccessibleName(QStringLiteral("Основне значення"));
    edtSecondary = new QLineEdit(survey);
    edtSecondary->setObjectName(QStringLiteral("edtSecondary"));
    edtSecondary->setAccessibleName(QStringLiteral("Другорядне значення"));
    // Number filters are installed on both edits. Number() still returns Null for text it cannot
    // parse.
    TFormBase::InstallNumberKeyFilter(edtMain);
    TFormBase::InstallNumberKeyFilter(edtSecondary);
    entry->addRow(QStringLiteral("Основне значення (розробка):"), edtMain);
    entry->addRow(QStringLiteral("Другорядне значення (перероблення):"), edtSecondary);
    s->addLayout(entry);
    auto *buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Додати"), survey);
    btnAddSecondary = new QPushButton(QStringLiteral("Додати другорядні"), survey);
    btnEdit = new QPushButton(QStringLiteral("Редагувати"), survey);
    for (QPushButton *b : {btnAdd, btnAddSecondary, btnEdit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    s->addLayout(buttons);
    // A login without a person sees the survey but does not vote; the survey refuses it as well.
    if (CurrentPerson().FPersonID <= 0) {
        for (QPushButton *b : {btnAdd, btnAddSecondary, btnEdit}) {
            b->setEnabled(false);
            b->setToolTip(TSurvey::NoPersonText());
        }
    }
    pages->addTab(survey, QStringLiteral("Опитування"));

    auto *stats = new QWidget(pages);
    auto *st = new QVBoxLayout(stats);
    btnStat1 = new QPushButton(QStringLiteral("Розширена статистика №1 (основні значення)"), stats);
    btnStat2 = new QPushButton(QStringLiteral("Розширена статистика №2 (другорядні значення)"), stats);
    st->addWidget(btnStat1);
    st->addWidget(btnStat2);
    st->addStretch(1);
    pages->addTab(stats, QStringLiteral("Розширена статистика"));
    body->addWidget(pages, 3);
    layout->addLayout(body, 1);
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(1150, 660);

    // A new category voids the chosen kind. ShowKind then clears the view, and MarkKinds bolds
    // that category's kinds that have proposals.
    connect(FTree, &TKindNormTree::categoryChanged, this, [this] {
        FHasKind = false;
        ShowKind();
        MarkKinds();
    });
    connect(FTree, &TKindNormTree::kindChosen, this, &TFormOPALL::ChooseKind);
    connect(btnAdd, &QPushButton::clicked, this, &TFormOPALL::Add);
    connect(btnAddSecondary, &QPushButton::clicked, this, &TFormOPALL::AddSecondary);
    connect(btnEdit, &QPushButton::clicked, this, &TFormOPALL::Edit);
    connect(btnStat1, &QPushButton::clicked, this, [this] { OpenStatistics(false); });
    connect(btnStat2, &QPushButton::clicked, this, [this] { OpenStatistics(true); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The form starts with no kind chosen, so the inputs are disabled and the labels are empty.
    ShowKind();
}

QVariant TFormOPALL::Number(const QLineEdit *edit)
{
    bool ok = false;
    const double v = KelvaroFormats::ParseFloat(edit->text(), &ok);
    return ok ? QVariant(v) : QVariant();
}

void TFormOPALL::MarkKinds()
{
    // With no category there is nothing to query, and the tree keeps its current bold marks.
    if (!FTree->HasCategory())
        return;
    try {
        const QList<int> kinds = TSurvey(FTree->Category()).KindsWithProposals();
        // Converting the list to a set collapses duplicate kind ids.
        FTree->SetBold(QSet<int>(kinds.begin(), kinds.end()));
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TFormOPALL::ChooseKind(const TKindNorm &kind)
{
    FKind = kind;
    FHasKind = true;
    ShowKind();
}

void TFormOPALL::ShowKind()
{
    // The inputs are enabled only while a kind is chosen. With no kind, labels and grid rows are
    // cleared and the method returns before any query.
    const bool on = FHasKind;
    for (QWidget *w : {static_cast<QWidget *>(btnAdd), static_cast<QWidget *>(btnAddSecondary),
                       static_cast<QWidget *>(btnEdit), static_cast<QWidget *>(edtMain),
                       static_cast<QWidget *>(edtSecondary)})
        w->setEnabled(on);
    if (!on) {
        for (QLabel *l : {lblKind, lblNorm, lblPersons, lblVotes, lblToday, lblOwn})
            l->clear();
        grMain->setRowCount(0);
        grSecondary->setRowCount(0);
        return;
    }
    try {
        // One Summary call supplies the person count, the vote counts (today's by server date),
        // the person's own vote and both distributions.
        const TSurveySummary s =
            TSurvey(FTree->Category()).Summary(FKind.Id, CurrentPerson().FPersonID, GetServerInfo().GetServerDate());
        lblKind->setText(FKind.WorkKind);
        // The current norm comes from FKind itself, not from the summary. It is shown as main /
        // secondary, with a dash for a Null side.
        lblNorm->setText(Shown(FKind.Time1) + QStringLiteral(" / ") + Shown(FKind.Time2));
        lblPersons->setText(QString::number(s.Persons));
        lblVotes->setText(QString::number(s.Votes));
        lblToday->setText(QString::number(s.VotesToday));
        // The own-values label stays blank when the person has not voted for this kind.
        lblOwn->setText(s.HasOwn ? Shown(s.OwnMain) + QStringLiteral(" / ") + Shown(s.OwnSecondary) : QString());
        Fill(grMain, s.Main);
        Fill(grSecondary, s.Secondary);
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TFormOPALL::Add()
{
    if (!FHasKind)
        return;
    // Both edits are read before the call, and an empty secondary edit becomes Null. That Null
    // also picks the success message below.
    const QVariant main = Number(edtMain);
    const QVariant secondary = Number(edtSecondary);
    try {
        // AlreadyVoted and NoMainValue return before the refresh. Only Added falls through to
        // redraw the form.
        switch (TSurvey(FTree->Category())
                    .Add(FKind.Id, CurrentPerson().FPersonID, main, secondary, GetServerInfo().GetServerDate())) {
        case TSurvey::TAddResult::AlreadyVoted:
            ShowWarning(QStringLiteral("Додавання запису неможливе, Ви вже проводили голосування"), this);
            return;
        case TSurvey::TAddResult::NoMainValue:
            ShowInformation(QStringLiteral("Ви не ввели своє значення"), this);
            return;
        case TSurvey::TAddResult::Added:
            break;
        }
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    // ShowKind refreshes the counts and grids. MarkKinds is called because this kind may have just
    // received its first proposal.
    ShowKind();
    MarkKinds();
    ShowInformation(secondary.isNull() ? QStringLiteral("ОСНОВНІ дані були успішно записані")
                                       : QStringLiteral("ОСНОВНІ та ДРУГОРЯДНІ дані були успішно записані"),
                    this);
}

void TFormOPALL::AddSecondary()
{
    if (!FHasKind)
        return;
    try {
        TSurvey survey(FTree->Category());
        // The person's own vote is read first. Secondary values may only follow a main value and
        // only be added once; changing them later goes through Edit.
        const TSurveySummary s = survey.Summary(FKind.Id, CurrentPerson().FPersonID, GetServerInfo().GetServerDate());
        if (!s.HasOwn || s.OwnMain.isNull()) {
            ShowInformation(QStringLiteral("Ви не можете додати ДРУГОРЯДНІ дані нормативу, тому що не були додані ОСНОВНІ дані"),
                            this);
            return;
        }
        if (!s.OwnSecondary.isNull()) {
            ShowInformation(QStringLiteral("Ви додали УСІ дані нормативу. Можете лише відредагувати свої введені дані"), this);
            return;
        }
        const QVariant secondary = Number(edtSecondary);
        // An empty or unreadable secondary edit and a No answer both end with the same
        // nothing-happened message.
        if (secondary.isNull()
            || !AskYesNo(QStringLiteral("Ви дійсно бажаєте додати ДРУГОРЯДНІ дані нормативу"), this)) {
            ShowInformation(kNothing, this);
            return;
        }
        survey.AddSecondary(FKind.Id, CurrentPerson().FPersonID, secondary.toDouble());
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    ShowKind();
}

void TFormOPALL::Edit()
{
    if (!FHasKind)
        return;
    try {
        TSurvey survey(FTree->Category());
        const TSurveySummary s = survey.Summary(FKind.Id, CurrentPerson().FPersonID, GetServerInfo().GetServerDate());
        if (!s.HasOwn) {
            ShowInformation(QStringLiteral("Редагування є неможливим, немає даних для редагування"), this);
            return;
        }
        const QVariant main = Number(edtMain);
        const QVariant secondary = Number(edtSecondary);
        QString question;
        // The question names what will change: both edits filled means all data, one filled means
        // that part. With both empty, the question stays empty and nothing is written.
        if (!main.isNull() && !secondary.isNull())
            question = QStringLiteral("Ви дійсно бажаєте змінити УСІ дані нормативу");
        else if (!main.isNull())
            question = QStringLiteral("Ви дійсно бажаєте змінити ОСНОВНІ дані нормативу");
        else if (!secondary.isNull())
            question = QStringLiteral("Ви дійсно бажаєте змінити ДРУГОРЯДНІ дані нормативу");
        if (question.isEmpty() || !AskYesNo(question, this)) {
            ShowInformation(kNothing, this);
            return;
        }
        // Either main or secondary may be Null here.
        survey.Edit(FKind.Id, CurrentPerson().FPersonID, main, secondary);
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    ShowKind();
    ShowInformation(QStringLiteral("Дані були успішно змінені"), this);
}

void TFormOPALL::OpenStatistics(bool secondary)
{
    // Statistics need a chosen kind, because the values are loaded per kind.
    if (!FHasKind) {
        ShowInformation(QStringLiteral("Перегляд розширеної статистики є неможливим, перевірте вибрані усі дані"), this);
        return;
    }
    try {
        // Values holds the main list in first and the secondary list in second. This check only
        // keeps an empty form from opening, because the statistics form loads the values again in
        // Calculate.
        const auto values = TSurvey(FTree->Category()).Values(FKind.Id);
        if ((secondary ? values.second : values.first).empty()) {
            ShowInformation(QStringLiteral("Перегляд розширеної статистики є неможливим, немає жодних даних для обробки"),
                            this);
            return;
        }
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    // CreateStatik returns the №2 form when secondary is true. The modal form is deleted by the
    // unique_ptr once exec returns and the scope ends.
    std::unique_ptr<TFormStatik> form(CreateStatik(secondary, FTree->Category(), FKind.Id, FKind.WorkKind, this));
    form->exec();
}
