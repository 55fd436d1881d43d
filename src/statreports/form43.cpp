/*
 * A report builder window. The user picks a category, and the kinds of that category load into a
 * tree. Leaf kinds picked from the tree become report fields, and up to four checked filters
 * narrow the people listed. Each tree item keeps its position in FKinds, so AddNode can turn a
 * clicked item back into a kind. FFields and FFieldBox grow together and are emptied together.
 * BuildReport checks the fields and filters, loads the data and hands it to one preview function
 * that is shared by every window and can be replaced with SetPreview.
 */
#include "form43.h"
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "views/reportoutput.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The item data role under which each tree item stores its index into FKinds.
constexpr int KindIndexRole = Qt::UserRole + 1;

// A function-local static, so all TForm43 windows share one preview. The default opens the
// Zvit7Definition report in preview mode.
TForm43::TPreview &Preview()
{
    static TForm43::TPreview preview = [](QWidget *parent, const TReportData &data) {
        OutputReport(parent, Zvit7Definition(), data, TReportOutput::roPreview);
    };
    return preview;
}

// Builds a named push button. Every button of the window is made here, so Enter in the tree can
// only reach eventFilter.
QPushButton *Button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false); // Enter in the tree adds a field; it must not press a button
    return b;
}

} // namespace

// Replaces the shared preview for every later BuildReport, including in windows that are already
// open.
void TForm43::SetPreview(TPreview preview)
{
    Preview() = std::move(preview);
}

TForm43::TForm43(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("Form43"));
    setWindowTitle(QStringLiteral("Звіт"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Рейтинговий список НППів за видами роботи"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto *columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    // The kinds of the chosen category.
    auto *left = new QVBoxLayout;
    auto *catLabel = new QLabel(QStringLiteral("Вид діяльності:"), this);
    FCategory = new QComboBox(this);
    FCategory->setObjectName(QStringLiteral("cbCategory"));
    FCategory->setAccessibleName(QStringLiteral("Вид діяльності"));
    FCategory->addItems(BuilderCategoryNames());
    // Leaves no category chosen. The currentIndexChanged connection is made later in the
    // constructor, so filling the list does not load a tree yet.
    FCategory->setCurrentIndex(-1);
    catLabel->setBuddy(FCategory);
    left->addWidget(catLabel);
    left->addWidget(FCategory);
    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("tvKinds"));
    FTree->setAccessibleName(QStringLiteral("Види робіт"));
    FTree->setHeaderHidden(true);
    FTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FTree->header()->setStretchLastSection(false);
    // Routes the tree's key presses through eventFilter, where Enter and Return add the current
    // node.
    FTree->installEventFilter(this);
    left->addWidget(FTree, 1);
    columns->addLayout(left, 3);

    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    FbtnAdd = Button(QStringLiteral("Додати"), QStringLiteral("btnAdd"), this);
    auto *btnClear = Button(QStringLiteral("Очистити"), QStringLiteral("btnClear"), this);
    middle->addWidget(FbtnAdd);
    middle->addWidget(btnClear);
    middle->addStretch(1);
    columns->addLayout(middle);

    auto *right = new QVBoxLayout;
    auto *fieldsLabel = new QLabel(QStringLiteral("Поля по яким формується звіт:"), this);
    FFieldBox = new QListWidget(this);
    FFieldBox->setObjectName(QStringLiteral("lbFields"));
    FFieldBox->setAccessibleName(QStringLiteral("Поля по яким формується звіт"));
    FFieldBox->setWordWrap(true);
    FFieldBox->setAlternatingRowColors(true); // long titles wrap: the colours tell one field from the next
    fieldsLabel->setBuddy(FFieldBox);
    right->addWidget(fieldsLabel);
    right->addWidget(FFieldBox, 1);

    auto *filters = new QGroupBox(QStringLiteral("Фільтри"), this);
    auto *grid = new QGridLayout(filters);
    const QString checkTexts[4] = {QStringLiteral("Кафедра:"), QStringLiteral("Вчене звання:"),
                                   QStringLiteral("Науковий ступінь:"), QStringLiteral("Посада")};
    const QString names[4] = {QStringLiteral("Department"), QStringLiteral("Rank"), QStringLiteral("Degree"),
                              QStringLiteral("Post")};
    // The faculty list only narrows the department list. It sits in the department filter's row
    // and is enabled and disabled together with the department box.
    FFaculty = new QComboBox(filters);
    FFaculty->setObjectName(QStringLiteral("cbFaculty"));
    FFaculty->setAccessibleName(QStringLiteral("Факультет"));
    FFaculty->setEnabled(false);
    // The index order is department, rank, degree, post, and Filters and BuildReport rely on it.
    // The names give object names such as "chkRank" and "cbRank".
    for (int i = 0; i < 4; ++i) {
        FChecks[i] = new QCheckBox(checkTexts[i], filters);
        FChecks[i]->setObjectName(QStringLiteral("chk") + names[i]);
        FBoxes[i] = new QComboBox(filters);
        FBoxes[i]->setObjectName(QStringLiteral("cb") + names[i]);
        FBoxes[i]->setEnabled(false);
        FBoxes[i]->setMinimumContentsLength(24);
        FBoxes[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        QString accessible = checkTexts[i];
        // "Кафедра:" becomes "Кафедра". BuildReport puts this accessible name into its message
        // about a filter with no choice.
        accessible.remove(QLatin1Char(':'));
        FChecks[i]->setAccessibleName(QStringLiteral("Фільтр: ") + accessible);
        FBoxes[i]->setAccessibleName(accessible);
        QComboBox *box = FBoxes[i];
        const bool department = i == 0;
        // Unchecking only disables the box and keeps its choice. Filters skips any filter that is
        // not checked.
        connect(FChecks[i], &QCheckBox::toggled, this, [this, box, department](bool on) {
            box->setEnabled(on);
            if (department)
                FFaculty->setEnabled(on);
        });
    }
    FFaculty->setMinimumContentsLength(24);
    FFaculty->setPlaceholderText(QStringLiteral("факультет"));
    FBoxes[0]->setPlaceholderText(QStringLiteral("кафедра"));
    FFaculty->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The department filter takes two grid rows (faculty in row 0, department in row 1), so filter
    // i is placed in row i + 1. For example, rank (i = 1) goes to row 2.
    grid->addWidget(FChecks[0], 0, 0);
    grid->addWidget(FFaculty, 0, 1);
    grid->addWidget(FBoxes[0], 1, 1);
    for (int i = 1; i < 4; ++i) {
        grid->addWidget(FChecks[i], i + 1, 0);
        grid->addWidget(FBoxes[i], i + 1, 1);
    }
    grid->setColumnStretch(1, 1);
    right->addWidget(filters);
    columns->addLayout(right, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *btnBuild = Button(QStringLiteral("Сформувати Звіт"), QStringLiteral("btnBuild"), this);
    auto *btnClose = Button(QStringLiteral("Закрити"), QStringLiteral("btnClose"), this);
    buttons->addWidget(btnBuild);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(FCategory, &QComboBox::currentIndexChanged, this, [this] { LoadTree(); });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { AddNode(item); });
    // AddNode returns false when the tree has no current item.
    connect(FbtnAdd, &QPushButton::clicked, this, [this] { AddNode(FTree->currentItem()); });
    connect(btnClear, &QPushButton::clicked, this, &TForm43::ClearFields);
    connect(FFaculty, &QComboBox::currentIndexChanged, this, &TForm43::FacultyChosen);
    connect(btnBuild, &QPushButton::clicked, this, [this] { BuildReport(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(1080, 620);
    // Runs after the faculty connection is made. Adding the first faculty makes it current and
    // loads its departments, and the reset to -1 that follows empties the department list again.
    LoadFilterLists();
}

// Fills the faculty, rank, degree and post lists inside one try block. If FacultiesForReports
// throws, the other three lists stay empty as well. Each list is left with no choice.
void TForm43::LoadFilterLists()
{
    try {
        FFaculties = FacultiesForReports();
        for (const TSubdivisionName &s : FFaculties)
            FFaculty->addItem(s.Name, s.Id);
        FFaculty->setCurrentIndex(-1);
        FBoxes[1]->addItems(RankNames());
        FBoxes[2]->addItems(DegreeNames());
        FBoxes[3]->addItems(PostNames());
        for (int i = 1; i < 4; ++i)
            FBoxes[i]->setCurrentIndex(-1);
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtCustom, {QStringLiteral("OK")}, this);
    }
}

// Refills the department list from the chosen faculty's id, which is kept as item data. With no
// faculty chosen the list stays empty. A department must then be picked by hand, because
// BuildReport rejects a checked filter with no choice.
void TForm43::FacultyChosen()
{
    FBoxes[0]->clear();
    if (FFaculty->currentIndex() < 0)
        return;
    try {
        for (const TSubdivisionName &d : DepartmentsOf(FFaculty->currentData().toInt()))
            FBoxes[0]->addItem(d.Name, d.Id);
        FBoxes[0]->setCurrentIndex(-1);
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtCustom, {QStringLiteral("OK")}, this);
    }
}

void TForm43::LoadTree()
{
    // The tree and FKinds are emptied first, so a failed load or the -1 category leaves both
    // empty.
    FTree->clear();
    FKinds.clear();
    if (FCategory->currentIndex() < 0)
        return;
    try {
        // The category's index in the combo box is passed on as the category.
        FKinds = LoadKindTree(FCategory->currentIndex());
    } catch (const EKelvaroError &e) {
        ShowMessageDialog(QStringLiteral("Помилка: ") + e.Message(), mtCustom, {QStringLiteral("OK")}, this);
        return;
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(FKinds.size());
    // items runs parallel to FKinds. Each kind's Parent must be the index of an earlier kind, or
    // -1 for a top-level one. For example, with parents (-1, 0, 1), kind 1 goes under kind 0 and
    // kind 2 goes under kind 1.
    for (int i = 0; i < FKinds.size(); ++i) {
        const TBuilderKind &k = FKinds.at(i);
        QTreeWidgetItem *item = k.Parent < 0 ? new QTreeWidgetItem(FTree) : new QTreeWidgetItem(items.at(k.Parent));
        item->setText(0, k.Name);
        item->setToolTip(0, k.Name);
        item->setData(0, KindIndexRole, i);
        items << item;
    }
}

// Returns false for a null item, for no category, for an index outside FKinds, for a kind that has
// children, or when FFields.Add refuses the field. Only after Add accepts does a row appear in
// FFieldBox.
bool TForm43::AddNode(QTreeWidgetItem *item)
{
    if (!item || FCategory->currentIndex() < 0)
        return false;
    const int index = item->data(0, KindIndexRole).toInt();
    if (index < 0 || index >= FKinds.size() || !FKinds.at(index).Children.isEmpty())
        return false;
    // The field records the category it was picked from, so fields from several categories can
    // share one list. The row's tooltip names that category.
    const TReportField field{FKinds.at(index).Id, FCategory->currentIndex(), KindTitle(FKinds, index)};
    if (!FFields.Add(field))
        return false;
    auto *row = new QListWidgetItem(field.Title, FFieldBox);
    row->setToolTip(BuilderCategoryNames().at(field.Category));
    return true;
}

void TForm43::ClearFields()
{
    FFields.Clear();
    FFieldBox->clear();
}

// Each filter gets the chosen text, not an id. A filter is set only when it is checked and its box
// has a choice.
TReportFilters TForm43::Filters() const
{
    TReportFilters f;
    std::optional<QString> *targets[4] = {&f.Department, &f.Rank, &f.Degree, &f.Post};
    for (int i = 0; i < 4; ++i)
        if (FChecks[i]->isChecked() && FBoxes[i]->currentIndex() >= 0)
            *targets[i] = FBoxes[i]->currentText();
    return f;
}

// Returns nullopt without loading when the field list is empty, or when a checked filter has no
// choice (focus then moves to that box). It also returns nullopt when loading throws. Otherwise
// the data goes to the shared preview and is returned.
std::optional<TReportData> TForm43::BuildReport()
{
    if (FFields.IsEmpty()) {
        ShowInformation(QStringLiteral("Список полів пустий!"), this);
        return std::nullopt;
    }
    // A filter that is on without a choice would silently list everybody.
    for (int i = 0; i < 4; ++i)
        if (FChecks[i]->isChecked() && FBoxes[i]->currentIndex() < 0) {
            ShowInformation(QStringLiteral("Оберіть будь-ласка значення фільтра \"%1\"").arg(FBoxes[i]->accessibleName()), this);
            FBoxes[i]->setFocus();
            return std::nullopt;
        }
    TReportData data;
    try {
        data = LoadBuilderReport(FFields.Fields(), Filters());
    } catch (const EKelvaroError &e) {
        // The window stays open with its fields, so the user can change them and try again.
        ShowMessageDialog(e.Message(), mtCustom, {QStringLiteral("OK")}, this);
        return std::nullopt;
    }
    Preview()(this, data);
    return data;
}

// Enter or Return in the tree adds the current node. Returning true consumes the key, so the tree
// gets no other action from it. All other events go to the base class.
bool TForm43::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddNode(FTree->currentItem());
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}
