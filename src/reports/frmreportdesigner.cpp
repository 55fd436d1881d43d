/*
 * Builds the dialog for editing a report template: a tree of placeholders made from the loaded
 * report data, a plain-text editor holding the template file's text, and a rendered preview beside
 * them. Each tree item that can be inserted keeps its placeholder text under Qt::UserRole, and the
 * Insert button or a double-click puts that text at the cursor. Every edit restarts a 400 ms
 * single-shot timer, so the preview is rendered again once typing pauses rather than on each
 * keystroke. Save asks SaveTarget where to write, then keeps that path in FPath so later saves
 * start from it.
 */
#include "frmreportdesigner.h"
#include "db/datapaths.h"
#include "ui/messagedialog.h"
#include "reportdocument.h"
#include "ui/gridexport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmReportDesigner::TfrmReportDesigner(TReportDefinitionPtr definition, const QString &templatePath,
                                       const TReportData &data, QWidget *parent)
    : QDialog(parent), FDefinition(std::move(definition)), FPath(templatePath), FData(data)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(QStringLiteral("Редагування шаблону: ") + FDefinition->TemplateFolder() + u'\\' + FDefinition->TemplateName());
    auto *main = new QVBoxLayout(this);
    auto *split = new QSplitter(this);

    tvFields = new QTreeWidget(split);
    tvFields->setObjectName(QStringLiteral("tvFields"));
    tvFields->setAccessibleName(QStringLiteral("Дані звіту"));
    tvFields->setHeaderLabel(QStringLiteral("Дані звіту"));
    auto *sets = new QTreeWidgetItem(tvFields, {QStringLiteral("Набори даних")});
    for (const TReportDataSet &s : FData.DataSets) {
        auto *set = new QTreeWidgetItem(sets, {s.Name});
        // A data-set item inserts an empty section pair, e.g. a set named "Pupils" gives
        // "{{#Pupils}}", a line break and "{{/Pupils}}", so the user fills in the row content
        // between the two tags.
        set->setData(0, Qt::UserRole, QStringLiteral("{{#%1}}\n{{/%1}}").arg(s.Name));
        for (int i = 0; i < s.Fields.size(); ++i) {
            // Captions.value(i) yields an empty string when there are fewer captions than fields,
            // so the label simply ends after the dash.
            auto *field = new QTreeWidgetItem(set, {s.Fields[i] + QStringLiteral(" — ") + s.Captions.value(i)});
            field->setData(0, Qt::UserRole, QStringLiteral("{{%1}}").arg(s.Fields[i]));
        }
        auto *count = new QTreeWidgetItem(set, {s.Name + QStringLiteral("_Count")});
        count->setData(0, Qt::UserRole, QStringLiteral("{{%1_Count}}").arg(s.Name));
    }
    // The first variable of a category creates that category's top-level node, and later variables
    // of the same category are added under it, so categories appear in the order they are first
    // met.
    QMap<QString, QTreeWidgetItem *> categories;
    for (const TReportVariable &v : FData.Variables) {
        if (!categories.contains(v.Category))
            categories.insert(v.Category, new QTreeWidgetItem(tvFields, {v.Category}));
        // The value shown is a snapshot of the data passed to the constructor; it is not refreshed
        // while the dialog is open.
        auto *item = new QTreeWidgetItem(categories.value(v.Category), {v.Name + QStringLiteral(" = ") + ReportValueText(v.Value)});
        item->setData(0, Qt::UserRole, QStringLiteral("{{%1}}").arg(v.Name));
    }
    if (!FData.Texts.isEmpty()) {
        auto *texts = new QTreeWidgetItem(tvFields, {QStringLiteral("Текстові об'єкти")});
        for (auto it = FData.Texts.cbegin(); it != FData.Texts.cend(); ++it) {
            auto *item = new QTreeWidgetItem(texts, {it.key()});
            item->setData(0, Qt::UserRole, QStringLiteral("{{%1}}").arg(it.key()));
        }
    }
    // The page number and page count placeholders are always offered, whatever the data holds.
    auto *pages = new QTreeWidgetItem(tvFields, {QStringLiteral("Сторінка")});
    for (const QString &n : {QStringLiteral("Page"), QStringLiteral("Pages")}) {
        auto *item = new QTreeWidgetItem(pages, {n});
        item->setData(0, Qt::UserRole, QStringLiteral("{{%1}}").arg(n));
    }
    tvFields->expandAll();
    // Double-clicking a group node does nothing, because group nodes carry no UserRole text and
    // InsertSelected returns early for them.
    connect(tvFields, &QTreeWidget::itemDoubleClicked, this, [this] { InsertSelected(); });

    memTemplate = new QPlainTextEdit(split);
    memTemplate->setObjectName(QStringLiteral("memTemplate"));
    memTemplate->setAccessibleName(QStringLiteral("Текст шаблону"));
    memTemplate->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPointSize(9);
    memTemplate->setFont(mono);
    // If the file cannot be opened, the editor starts empty and no message is shown; the preview
    // then renders an empty template.
    QFile f(FPath);
    if (f.open(QIODevice::ReadOnly))
        memTemplate->setPlainText(QString::fromUtf8(f.readAll()));

    txtPreview = new QTextBrowser(split);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setAccessibleName(QStringLiteral("Попередній перегляд"));
    // The three sizes are in pixels and apply to the tree, the editor and the preview, in that
    // order.
    split->setSizes({230, 520, 520});
    main->addWidget(split, 1);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    main->addWidget(lblStatus);

    auto *buttons = new QHBoxLayout;
    auto *btnInsert = new QPushButton(QStringLiteral("&Вставити"), this);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    auto *btnSave = new QPushButton(QStringLiteral("&Зберегти"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnInsert);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);
    connect(btnInsert, &QPushButton::clicked, this, [this] { InsertSelected(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(400);
    connect(FTimer, &QTimer::timeout, this, &TfrmReportDesigner::UpdatePreview);
    // qOverload<> picks start() without an argument, so every text change restarts the timer with
    // its 400 ms interval.
    connect(memTemplate, &QPlainTextEdit::textChanged, FTimer, qOverload<>(&QTimer::start));
    // Rendered once here so the status line and preview are filled before the first edit.
    UpdatePreview();
    resize(1300, 700);
}

void TfrmReportDesigner::InsertSelected()
{
    const QTreeWidgetItem *item = tvFields->currentItem();
    if (!item || item->data(0, Qt::UserRole).toString().isEmpty())
        return;
    memTemplate->insertPlainText(item->data(0, Qt::UserRole).toString());
    memTemplate->setFocus();
}

void TfrmReportDesigner::UpdatePreview()
{
    // Lint problems are collected first; a render failure is put at the front of the list so it is
    // shown first.
    const TReportTemplate t = TReportTemplate::FromText(memTemplate->toPlainText());
    QStringList problems = t.Lint(FData);
    try {
        const TRenderedReport r = t.Render(FData);
        TReportDocument doc(r, FData);
        // The clone is parented to txtPreview so that the browser owns it and it outlives doc,
        // which is destroyed at the end of this block.
        txtPreview->setDocument(doc.Body()->clone(txtPreview));
    } catch (const EKelvaroError &e) {
        problems.prepend(e.Message());
    }
    lblStatus->setText(problems.isEmpty() ? QStringLiteral("Шаблон без помилок")
                                          : QStringLiteral("Помилки шаблону: ") + problems.join(QStringLiteral("; ")));
}

QString TfrmReportDesigner::SaveTarget(const TReportDefinition &definition, const QString &loadedPath)
{
    const QFileInfo fi(loadedPath);
    // Both the file and its folder must be writable, because QSaveFile writes a temporary file
    // beside the target and then renames it. An empty path, meaning no template was loaded, also
    // falls through to the user's copy.
    if (!loadedPath.isEmpty() && fi.isWritable() && QFileInfo(fi.absolutePath()).isWritable())
        return loadedPath;
    return QDir(UserDataDir()).filePath(definition.TemplatePath());
}

bool TfrmReportDesigner::Save()
{
    const QString target = SaveTarget(*FDefinition, FPath);
    // Creates the folder of the user's copy when it is missing; if this fails, the failure shows
    // up at open below.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile f(target);
    // QSaveFile leaves any existing file untouched unless commit succeeds, so a failed write never
    // leaves a half-written template behind.
    if (!f.open(QIODevice::WriteOnly) || f.write(memTemplate->toPlainText().toUtf8()) < 0 || !f.commit()) {
        ShowError(QStringLiteral("Помилка: не вдалося зберегти шаблон \"%1\": %2").arg(target, f.errorString()), this);
        return false;
    }
    // The next save starts from the file just written, so once a user copy exists, later saves go
    // to it.
    FPath = target;
    lblStatus->setText(QStringLiteral("Шаблон збережено: ") + target);
    return true;
}
