/*
 * Shows the kind tree of one category in a dialog. Each level is loaded from the database only
 * when its parent is expanded. Kinds that have rows for the current person in the current training
 * period are shown in bold. Double-clicking a kind opens its form. TfrmBaseTree maps each loaded
 * item to its node in FNodes. Nodes are released through FreeRes when their items are reloaded,
 * and deleted in the destructor. Subclasses supply the table name, the root id, the filter values
 * and node construction through virtual methods, and most of the base versions throw. After a form
 * or the record view closes, the rating is recalculated on the server and the tree is marked
 * again. Action handlers registered during static initialisation open each of the three trees
 * modally.
 */
#include "kindtree.h"
#include "recordviews/recordviews.h"
#include "kindcatalogue.h"
#include "kindengine.h"
#include "ratingnotice.h"
#include "access/actionhandlers.h"
#include "access/modalrunner.h"
#include "access/person.h"
#include "db/errors.h"
#include "ui/infowindow.h"
#include "ui/messagedialog.h"
#include "db/query.h"
#include "db/serverinfo.h"
#include "db/statementcatalogue.h"
#include "ui/busyscope.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kMustOverride = QStringLiteral("Метод повинен бути перекритий в дочірніх класах");

// The level query of a category, with the table name from the fixed list and the values bound.
QString LevelSql(const QString &t)
{
    QString parent = t;
    // For example, "NAVMET" gives the parent "NAVMETT", so Id_P_1 becomes Id_NAVMETT_1.
    parent.append(t.back()); // the parent column doubles the table name's last letter
    QString s = QStringLiteral(
        " SELECT T_1.Id_T_1 AS ID, T_1.Work_kind AS nmName,  T_2.Id_T_1 AS ParentID, T_2.Id_Tree AS TreeID, "
        " T_1.Time_1 as Time1, T_1.Time_2 as Time2, T_1.Note,  (SELECT count(T_2_1.Id_P_1) AS Count_D2    FROM T_2 AS "
        "T_2_1 LEFT OUTER JOIN    T_1 AS T_1_2 ON T_1_2.Id_T_1 = T_2_1.Id_T_1 WHERE\t  (T_1_2.InTree = :InTree1) AND\t "
        "(T_1_2.ActualityType = :Active1) AND (T_2_1.Id_P_1 = T_1.Id_T_1))AS Count_D2 FROM T_2 LEFT OUTER JOIN T_1 ON "
        "T_2.Id_T_1 = T_1.Id_T_1 WHERE (T_2.Id_P_1 = :ParentID)  AND (T_1.InTree = :InTree2)  AND (T_1.ActualityType = "
        ":Active2) ORDER BY TreeID");
    // Every "T_" becomes the table name plus "_": T_1 becomes NAVMET_1, T_2_1 becomes NAVMET_2_1,
    // and Id_T_1 becomes Id_NAVMET_1. Id_P_1 holds no "T_" and is replaced separately afterwards.
    // Count_D2 counts each row's children that are in the tree and active.
    s.replace(QStringLiteral("T_"), t + QStringLiteral("_"));
    s.replace(QStringLiteral("Id_P_1"), QStringLiteral("Id_") + parent + QStringLiteral("_1"));
    return s;
}

const QString &sqlLevelNM = TStatementCatalogue::Register(QStringLiteral("Kinds.LevelNAVMET"), LevelSql(QStringLiteral("NAVMET")));
const QString &sqlLevelOV = TStatementCatalogue::Register(QStringLiteral("Kinds.LevelORGVYX"), LevelSql(QStringLiteral("ORGVYX")));
const QString &sqlLevelNI = TStatementCatalogue::Register(QStringLiteral("Kinds.LevelNAUINOV"), LevelSql(QStringLiteral("NAUINOV")));

QString MarkSql(const QString &t)
{
    // The three replacements run in order on the template: qualified columns first, then the
    // identifier column, then the joined table name.
    return QStringLiteral(
               " SELECT T.Id_T_1 as ID FROM PERSON INNER JOIN T ON PERSON.Person_ID = T.Person_ID WHERE (PERSON.Person_ID = "
               ":PersonID) AND (T.Teach_years = :TeachYears)")
        .replace(QStringLiteral("T."), t + QStringLiteral("."))
        .replace(QStringLiteral("Id_T_1"), QStringLiteral("Id_") + t + QStringLiteral("_1"))
        .replace(QStringLiteral("JOIN T ON"), QStringLiteral("JOIN ") + t + QStringLiteral(" ON"));
}

const QString &sqlMarkNM = TStatementCatalogue::Register(QStringLiteral("Kinds.MarkNAVMET"), MarkSql(QStringLiteral("NAVMET")));
const QString &sqlMarkOV = TStatementCatalogue::Register(QStringLiteral("Kinds.MarkORGVYX"), MarkSql(QStringLiteral("ORGVYX")));
const QString &sqlMarkNI = TStatementCatalogue::Register(QStringLiteral("Kinds.MarkNAUINOV"), MarkSql(QStringLiteral("NAUINOV")));

const QString &sqlCalcRating = KELVARO_SQL("Rating.CalcRating", " EXEC [SP_CalcRating] :PersonID, :StudyYear");

template <class N>
TKindTreeNode *MakeNode(const TQuery &q)
{
    auto *n = new N;
    // The names read are the aliases that the level query gives its columns.
    n->Id = q.FieldByName(QStringLiteral("ID")).toInt();
    n->Name = q.FieldByName(QStringLiteral("nmName")).toString();
    n->ParentID = q.FieldByName(QStringLiteral("ParentID")).toInt();
    n->Time1 = q.FieldByName(QStringLiteral("Time1")).toDouble();
    n->Time2 = q.FieldByName(QStringLiteral("Time2")).toDouble();
    n->Note = q.FieldByName(QStringLiteral("Note")).toString();
    return n;
}

// The virtual getters carry identifiers as text, and they are parsed here; text that is not an
// integer throws and the message names that text.
int IntText(const QString &s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok)
        throw EKelvaroError(QStringLiteral("Невірний ідентифікатор вузла дерева: ") + s);
    return v;
}

} // namespace

TfrmBaseTree::TfrmBaseTree(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmBaseTree"));
    auto *main = new QVBoxLayout(this);
    FlblHeading = new QLabel(this);
    FlblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont hf = FlblHeading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    FlblHeading->setFont(hf);
    FlblHeading->setAlignment(Qt::AlignCenter);
    main->addWidget(FlblHeading);

    auto *header = new QGridLayout;
    // Each header row holds a caption, a bold value label stored through the reference parameter,
    // and an optional trailing text in the third column.
    auto addPair = [this, header](int row, const QString &caption, QLabel *&value, const QString &name, const QString &after = {}) {
        auto *l = new QLabel(caption, this);
        header->addWidget(l, row, 0);
        value = new QLabel(this);
        value->setObjectName(name);
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        header->addWidget(value, row, 1);
        if (!after.isEmpty())
            header->addWidget(new QLabel(after, this), row, 2);
    };
    addPair(0, QStringLiteral("За"), FlblYear, QStringLiteral("lblYear"), QStringLiteral("навчальний рік"));
    addPair(1, QStringLiteral("Кафедра"), FlblCafedra, QStringLiteral("lblCafedra"));
    addPair(2, QStringLiteral("Викладач"), FlblTeacher, QStringLiteral("lblTeacher"));
    // The empty fourth column takes the spare width, so the header columns stay at their natural
    // width on the left.
    header->setColumnStretch(3, 1);
    main->addLayout(header);

    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tvTree"));
    FTree->setHeaderHidden(true);
    FTree->setWordWrap(true);
    main->addWidget(FTree, 1);

    auto *buttons = new QHBoxLayout;
    FbtnRefresh = new QPushButton(QStringLiteral("Оновити дерево"), this);
    FbtnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    FbtnView = new QPushButton(QStringLiteral("Перегляд"), this);
    FbtnView->setObjectName(QStringLiteral("btnView"));
    FbtnClose = new QPushButton(QStringLiteral("Закрити"), this);
    FbtnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, no button becomes the dialog's default when it gets focus, so Enter
    // does not press any of them.
    for (QPushButton *b : {FbtnRefresh, FbtnView, FbtnClose})
        b->setAutoDefault(false);
    buttons->addWidget(FbtnRefresh);
    buttons->addWidget(FbtnView);
    buttons->addStretch(1);
    buttons->addWidget(FbtnClose);
    main->addLayout(buttons);

    // F5 reloads and marks the tree again, as the refresh button does.
    new QShortcut(QKeySequence(Qt::Key_F5), this, [this] {
        ReloadTree();
        ColorTree();
    });
    connect(FbtnRefresh, &QPushButton::clicked, this, [this] {
        try {
            ReloadTree();
            ColorTree();
        } catch (const EKelvaroError &e) {
            ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        }
    });
    // Closing rejects the dialog, which ends the modal run in OpenTree.
    connect(FbtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(FbtnView, &QPushButton::clicked, this, &TfrmBaseTree::ViewRecords);
    new QShortcut(QKeySequence(Qt::Key_F3), this, [this] { ViewRecords(); });
    // Expanding loads the item's level from the database; an error in that load is shown and the
    // item stays as it is.
    connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        try {
            Expanded(item);
        } catch (const EKelvaroError &e) {
            ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        }
    });
    connect(FTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        // Collapsing only resets the icon. Loaded children stay until the next expand reloads
        // them.
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { OpenKind(item); });
    resize(720, 640);
}

TfrmBaseTree::~TfrmBaseTree()
{
    // The category's FreeRes is gone by now (base destructor); the nodes free themselves.
    for (auto &[item, node] : FNodes)
        delete node;
    FNodes.clear();
}

// These base versions throw, so a tree subclass that leaves one of them out fails on first use and
// shows the message rather than a wrong tree.
QString TfrmBaseTree::GetTableName() const { throw EKelvaroError(QStringLiteral("Таблиця не визначена в дочірньому класі")); }
int TfrmBaseTree::GetIDByTypeCast(const TKindTreeNode *) const { throw EKelvaroError(kMustOverride); }
QString TfrmBaseTree::GetNameByTypeCast(const TKindTreeNode *) const { throw EKelvaroError(kMustOverride); }
void TfrmBaseTree::FreeRes(TKindTreeNode *) { throw EKelvaroError(kMustOverride); }
TKindTreeNode *TfrmBaseTree::CreateRecord(const TQuery &) { throw EKelvaroError(kMustOverride); }
// The base accepts every row; subclasses can filter rows out.
bool TfrmBaseTree::CanAddIntoTree(const TQuery &) const { return true; }
QString TfrmBaseTree::GetRootTreeID() const { throw EKelvaroError(kMustOverride); }
QString TfrmBaseTree::GetInTree() const { throw EKelvaroError(kMustOverride); }
QString TfrmBaseTree::GetStateActive() const { throw EKelvaroError(kMustOverride); }

// Picks the registered level statement by table name; any other name throws.
QString TfrmBaseTree::GetRootCountSQL(const QString &) const
{
    const QString t = GetTableName();
    if (t == u"NAVMET")
        return sqlLevelNM;
    if (t == u"ORGVYX")
        return sqlLevelOV;
    if (t == u"NAUINOV")
        return sqlLevelNI;
    throw EKelvaroError(QStringLiteral("Таблиця не визначена в дочірньому класі"));
}

void TfrmBaseTree::Setup(const QString &caption, const QString &heading)
{
    setWindowTitle(caption);
    FlblHeading->setText(heading);
    // The tree itself is what a screen reader names first.
    FTree->setAccessibleName(caption + QStringLiteral(": види робіт"));
    // The busy notice lasts while the root level loads and ends when Setup returns.
    TBusyScope busy(QStringLiteral("Завантаження списка підрозділів"));
    ReloadTree();
}

// Gives nullptr for items with no node, such as the marker child under an unexpanded item.
TKindTreeNode *TfrmBaseTree::NodeOf(const QTreeWidgetItem *item) const
{
    auto it = FNodes.find(item);
    return it == FNodes.end() ? nullptr : it->second;
}

// Searches only loaded items, so a kind under a branch that was never expanded is not found and
// nullptr is returned.
QTreeWidgetItem *TfrmBaseTree::FindKind(int id) const
{
    for (const auto &[item, node] : FNodes)
        if (node->Id == id)
            return const_cast<QTreeWidgetItem *>(item);
    return nullptr;
}

void TfrmBaseTree::FreeChildren(QTreeWidgetItem *item)
{
    // With a null item, all top-level items are taken out of the tree; otherwise only the item's
    // own children are.
    const QList<QTreeWidgetItem *> children = item ? item->takeChildren() : [this] {
        QList<QTreeWidgetItem *> all;
        while (FTree->topLevelItemCount() > 0)
            all << FTree->takeTopLevelItem(0);
        return all;
    }();
    // Depth-first, so each descendant's node is released and removed from FNodes before its item
    // is deleted, and no map key is left pointing to a deleted item.
    std::function<void(QTreeWidgetItem *)> drop = [&](QTreeWidgetItem *i) {
        for (int c = 0; c < i->childCount(); ++c)
            drop(i->child(c));
        auto it = FNodes.find(i);
        if (it != FNodes.end()) {
            FreeRes(it->second);
            FNodes.erase(it);
        }
    };
    for (QTreeWidgetItem *c : children) {
        drop(c);
        delete c;
    }
}

void TfrmBaseTree::ReloadTree()
{
    // The whole tree is dropped and only the root level is read again, so every branch shows
    // collapsed afterwards.
    FreeChildren(nullptr);
    LoadLevel(nullptr, GetRootTreeID());
}

void TfrmBaseTree::LoadLevel(QTreeWidgetItem *parent, const QString &parentId)
{
    // Repaints are paused while rows are added. TEnd's destructor turns them back on even when a
    // query or getter throws.
    FTree->setUpdatesEnabled(false);
    struct TEnd {
        QTreeWidget *t;
        ~TEnd() { t->setUpdatesEnabled(true); }
    } end{FTree};
    TQuery q;
    q.SetSQL(GetRootCountSQL(parentId));
    // For the root level the parent id is GetRootTreeID; for a deeper level it is the expanded
    // node's identifier.
    q.Param(QStringLiteral("ParentID"), IntText(parentId));
    const int inTree = IntText(GetInTree());
    const int active = IntText(GetStateActive());
    q.Param(QStringLiteral("InTree1"), inTree).Param(QStringLiteral("InTree2"), inTree);
    q.Param(QStringLiteral("Active1"), active).Param(QStringLiteral("Active2"), active);
    q.Open();
    // counter numbers only the rows that are kept, so rows skipped by CanAddIntoTree leave no
    // gaps. For example, the third kept row shows as "3.Name".
    int counter = 0;
    for (; !q.Eof(); q.Next()) {
        if (!CanAddIntoTree(q))
            continue;
        TKindTreeNode *node = CreateRecord(q);
        ++counter;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
        item->setText(0, QString::number(counter) + QLatin1Char('.') + GetNameByTypeCast(node));
        FNodes[item] = node;
        const bool hasChildren = q.FieldByName(QStringLiteral("Count_D2")).toInt() != 0;
        item->setIcon(0, style()->standardIcon(hasChildren ? QStyle::SP_DirClosedIcon : QStyle::SP_FileIcon));
        // The marker child gives the item an expand indicator without loading its level; Expanded
        // removes it through FreeChildren.
        if (hasChildren)
            new QTreeWidgetItem(item, QStringList{QStringLiteral("sss")});
    }
}

void TfrmBaseTree::Expanded(QTreeWidgetItem *item)
{
    // Drops the marker, or a level loaded before, so each expand reads the level afresh.
    FreeChildren(item);
    if (TKindTreeNode *node = NodeOf(item))
        LoadLevel(item, QString::number(GetIDByTypeCast(node)));
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    // The children just created get their bold marks here, because ColorTree touches only loaded
    // items.
    ColorTree();
}

void TfrmBaseTree::ColorTree()
{
    const QString t = GetTableName();
    TQuery q;
    // Any table name other than NAVMET and ORGVYX uses the NAUINOV statement.
    q.SetSQL(t == u"NAVMET" ? sqlMarkNM : t == u"ORGVYX" ? sqlMarkOV : sqlMarkNI);
    q.Param(QStringLiteral("PersonID"), CurrentPerson().FPersonID);
    q.Param(QStringLiteral("TeachYears"), GetPeriodGenerator().GetTrainingPeriod());
    q.Open();
    QSet<QString> ids;
    for (; !q.Eof(); q.Next())
        ids.insert(q.Field(0).toString());
    for (const auto &[item, node] : FNodes) {
        // Only the fonts of matching items are changed; the other items keep their current fonts.
        if (ids.contains(QString::number(GetIDByTypeCast(node)))) {
            auto *i = const_cast<QTreeWidgetItem *>(item);
            QFont f = i->font(0);
            f.setBold(true);
            i->setFont(0, f);
        }
    }
}

void TfrmBaseTree::OpenKind(QTreeWidgetItem *item)
{
    // A double-click on an item without a node, such as the marker child, does nothing.
    TKindTreeNode *node = item ? NodeOf(item) : nullptr;
    if (!node)
        return;
    const TKindCatalogue &cat = TKindCatalogue::Get(Category());
    // An empty form id means the kind has no form; a form id that the catalogue cannot build gets
    // a warning instead.
    const QString formId = cat.FormForKind(node->Id);
    if (formId.isEmpty())
        return; // group kinds have no form
    if (!cat.HasForm(formId)) {
        ShowWarning(QStringLiteral("Форма виду роботи «%1» (%2) ще не підключена до програми. Запис цього виду поки що неможливий.")
                        .arg(node->Name, formId),
                    this);
        return;
    }
    // Entry needs a person of the register; the records stay viewable without one.
    try {
        // The form opens only when a record person exists. A failed check shows an error and opens
        // no form.
        if (!RecordPersonExists(CurrentPerson().FPersonID)) {
            ShowWarning(NoRecordPersonMessage(), this);
            return;
        }
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
        return;
    }
    try {
        TKindNode n;
        n.Id = node->Id;
        n.Name = node->Name;
        n.Time1 = node->Time1;
        n.Time2 = node->Time2;
        n.Note = node->Note;
        // When the parent and grandparent levels are loaded, their names go into the node so that
        // presets can use them as name sources; top-level kinds leave them empty.
        if (QTreeWidgetItem *p = item->parent()) {
            if (TKindTreeNode *pn = NodeOf(p))
                n.ParentName = pn->Name;
            if (QTreeWidgetItem *g = p->parent())
                if (TKindTreeNode *gn = NodeOf(g))
                    n.GrandParentName = gn->Name;
        }
        // The form is owned here and deleted when this block ends, after its modal run.
        std::unique_ptr<TfrmCategoryBase> form(CreateKindForm(Category(), formId, this));
        KindEngineOf(form.get())->ApplyPresets(n);
        RunModal(form.get());
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Reached after the form has run, or after an error while creating it. The early returns above
    // skip the recalculation.
    RecalculateAndMark();
}

void TfrmBaseTree::ViewRecords()
{
    try {
        ShowRecordView(Category(), this);
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // Records may have been corrected or deleted there.
    RecalculateAndMark();
}

// Recalculates the person's rating for the training period with the stored procedure, tells the
// main window, and marks the tree again. Any error is shown rather than thrown.
void TfrmBaseTree::RecalculateAndMark()
{
    try {
        TBusyScope busy(QStringLiteral("Перерахунок рейтингу"));
        const int person = CurrentPerson().FPersonID;
        const QString year = GetPeriodGenerator().GetTrainingPeriod();
        TQuery q;
        q.SetSQL(sqlCalcRating);
        q.Param(QStringLiteral("PersonID"), person);
        q.Param(QStringLiteral("StudyYear"), year);
        q.ExecSQL();
        // The main window's panel and pie show what the database now holds.
        TRatingNotice::Instance().Notify(person, year);
        // The same busy notice changes its text for the second step.
        busy.SetText(QStringLiteral("Оновлення дерева"));
        ColorTree();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
}

void TfrmBaseTree::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Spontaneous show events, from the window system, and every show after the first return here,
    // so marking and header filling happen once.
    if (event->spontaneous() || FShownOnce)
        return;
    FShownOnce = true;
    try {
        ColorTree();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    }
    // BeforeHeader runs before the header labels are filled; for the teaching-methodological tree
    // it shows an information message.
    BeforeHeader();
    FlblYear->setText(GetPeriodGenerator().GetTrainingPeriod());
    FlblCafedra->setText(CurrentPerson().FCafedra);
    FlblTeacher->setText(CurrentPerson().GetFullName());
}

TfrmNMTree::TfrmNMTree(QWidget *parent) : TfrmBaseTree(parent)
{
    setObjectName(QStringLiteral("frmNMTree"));
    Setup(QStringLiteral("Навчально-методична робота"), QStringLiteral("Облік навчально-методичної роботи"));
}

TKindTreeNode *TfrmNMTree::CreateRecord(const TQuery &q) { return MakeNode<TNavMetTree>(q); }

void TfrmNMTree::BeforeHeader()
{
    ShowInformation(QStringLiteral("Шановний користувач! Вводити дані потрібно лише за фактом виконання певної роботи!"), this);
}

TfrmOVTree::TfrmOVTree(QWidget *parent) : TfrmBaseTree(parent)
{
    setObjectName(QStringLiteral("frmOVTree"));
    Setup(QStringLiteral("Організаційно-виховна робота"), QStringLiteral("Облік організаційно-виховної роботи"));
}

TKindTreeNode *TfrmOVTree::CreateRecord(const TQuery &q) { return MakeNode<TOrgVyxTree>(q); }

TfrmNITree::TfrmNITree(QWidget *parent) : TfrmBaseTree(parent)
{
    setObjectName(QStringLiteral("frmNITree"));
    Setup(QStringLiteral("Науково-інноваційна робота"), QStringLiteral("Облік науково-інноваційної роботи"));
}

TKindTreeNode *TfrmNITree::CreateRecord(const TQuery &q) { return MakeNode<TNauInovTree>(q); }

bool TfrmNITree::CanAddIntoTree(const TQuery &q) const
{
    // Only the row whose ID is 111 is filtered; it is shown only to persons whose post type is 1
    // or 3.
    if (q.FieldByName(QStringLiteral("ID")).toInt() != 111)
        return true;
    const int postType = CurrentPerson().FPostTypeId;
    return postType == 1 || postType == 3;
}

namespace {

template <class W>
void OpenTree(QWidget *mainWindow)
{
    try {
        std::unique_ptr<W> w;
        // Construction already loads the root level, so a constructor error also lands in the
        // catch below.
        w.reset(new W(mainWindow));
        RunModal(w.get());
    } catch (const EKelvaroError &e) {
        HideInfo();
        ShowError(QStringLiteral("Помилка: ") + e.Message(), mainWindow);
    }
}

// Runs during static initialisation. Because of &&, a registration that returns false skips the
// ones after it.
const bool registered = TActionHandlers::Register(QStringLiteral("Action23"), OpenTree<TfrmNMTree>)
                        && TActionHandlers::Register(QStringLiteral("Action24"), OpenTree<TfrmNITree>)
                        && TActionHandlers::Register(QStringLiteral("Action25"), OpenTree<TfrmOVTree>);

} // namespace
