/*
 * Builds a three-tab window that counts registered users. The university total is fetched once, in
 * the constructor. The faculty and department tabs each keep a TPage holding their widgets and the
 * chosen subdivision id. Choosing runs the subdivision tree modally and stores the id and name
 * through SetSubdivision. Counting reads that id and calls CountUnder for the faculty tab or
 * CountIn for the department tab. Database errors become label text or a warning rather than
 * leaving the window.
 */
#include "frmcountusers.h"
#include "usercounter.h"
#include "db/errors.h"
#include "dictionaries/subdivisioninfo.h"
#include "dictionaries/subdivisiontree.h"
#include "ui/messagedialog.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
// Prefix shared by the university label and both page count labels, so all three read alike.
const QString kTotal = QStringLiteral("Кількість зареєстрованих користувачів: ");
}

Tcount_users::Tcount_users(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("count_users"));
    setWindowTitle(QStringLiteral("кількість зареєстрованих користувачів"));
    auto *layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pcPages"));
    auto *uni = new QWidget(FPages);
    auto *uniLayout = new QVBoxLayout(uni);
    FAll = new QLabel(uni);
    FAll->setObjectName(QStringLiteral("lblAll"));
    uniLayout->addWidget(FAll);
    uniLayout->addStretch(1);
    FPages->addTab(uni, QStringLiteral("По університету"));
    FPages->addTab(MakePage(FFaculty, true), QStringLiteral("По інститутам (факультетам)"));
    FPages->addTab(MakePage(FDepartment, false), QStringLiteral("По  кафедрам"));
    layout->addWidget(FPages, 1);
    auto *close = new QPushButton(QStringLiteral("Закрити"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, 260);
    // A failed count still lets the window open, with the error text where the number would be.
    try {
        FAll->setText(kTotal + QString::number(TUserCounter::CountAll()));
    } catch (const EKelvaroError &e) {
        FAll->setText(QStringLiteral("Помилка: ") + e.Message());
    }
}

// byParent picks the captions and which counter CountPage uses, and is true for the faculty tab.
// The lambdas keep a pointer to page, a member of this window, so it lives as long as the
// connections.
QWidget *Tcount_users::MakePage(TPage &page, bool byParent)
{
    auto *w = new QWidget(FPages);
    auto *l = new QVBoxLayout(w);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(byParent ? QStringLiteral("Інститут (факультет)") : QStringLiteral("Кафедра"), w);
    page.edtName = new QLineEdit(w);
    // Read-only, so the shown name and page.SubdivisionID change only together, through
    // SetSubdivision.
    page.edtName->setReadOnly(true);
    page.edtName->setAccessibleName(label->text());
    label->setBuddy(page.edtName);
    page.btnChoose = new QPushButton(QStringLiteral("…"), w);
    page.btnChoose->setAccessibleName(QStringLiteral("Вибрати підрозділ"));
    row->addWidget(label);
    row->addWidget(page.edtName, 1);
    row->addWidget(page.btnChoose);
    l->addLayout(row);
    page.btnCount = new QPushButton(QStringLiteral("Підрахувати"), w);
    page.btnCount->setAccessibleName(byParent ? QStringLiteral("Підрахувати по інституту")
                                              : QStringLiteral("Підрахувати по кафедрі"));
    l->addWidget(page.btnCount, 0, Qt::AlignLeft);
    page.lblCount = new QLabel(w);
    l->addWidget(page.lblCount);
    l->addStretch(1);
    TPage *p = &page;
    connect(page.btnChoose, &QPushButton::clicked, this, [this, p] { Choose(*p); });
    connect(page.btnCount, &QPushButton::clicked, this, [this, p, byParent] { CountPage(*p, byParent); });
    return w;
}

void Tcount_users::SetSubdivision(TPage &page, int id, const QString &name)
{
    page.SubdivisionID = id;
    page.edtName->setText(name);
    // Clearing the old count keeps a number from standing next to a subdivision it was not counted
    // for.
    page.lblCount->clear();
}

void Tcount_users::Choose(TPage &page)
{
    std::unique_ptr<TfrmSubdivision> tree(new TfrmSubdivision(this));
    // Cancelling the tree clears the page rather than keeping the earlier choice.
    if (tree->exec() != QDialog::Accepted) {
        SetSubdivision(page, -1, {});
        return;
    }
    try {
        TSubdivisionInfo info;
        const auto s = info.GetSubdivInfoByID(tree->SubdivisionID());
        // When the lookup finds nothing, the page stays at -1 with an empty name, which CountPage
        // then refuses.
        SetSubdivision(page, s ? s->Id() : -1, s ? s->Name() : QString());
    } catch (const EKelvaroError &e) {
        SetSubdivision(page, -1, {});
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void Tcount_users::CountPage(TPage &page, bool byParent)
{
    // Id -1 is the "nothing chosen" value, and an empty name is refused the same way.
    if (page.SubdivisionID < 0 || page.edtName->text().isEmpty()) {
        ShowInformation(QStringLiteral("Виберіть інститут, факультет чи кафедру"), this);
        return;
    }
    try {
        const int n = byParent ? TUserCounter::CountUnder(page.SubdivisionID) : TUserCounter::CountIn(page.SubdivisionID);
        page.lblCount->setText(kTotal + QString::number(n));
    } catch (const EKelvaroError &e) {
        ShowWarning(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}
