/*
 * Base dialog for a report. The constructor lays out a caption, a teaching-year combo box, an
 * empty parameter layout and buttons driven by actions, then selects the current training period.
 * Each action except Close runs through Guarded, so an EKelvaroError or std::exception becomes an
 * error box. Print, Export and DesignReport all go through BuildReport, which checks mandatory
 * fields, loads data via the definition, loads the template and optionally prepares the document.
 * FData, FTemplate and FDocument are shared state rebuilt by each such call.
 */
#include "frmreportbase.h"
#include "access/modalrunner.h"
#include "ui/messagedialog.h"
#include "db/serverinfo.h"
#include "db/settings.h"
#include "ui/busyscope.h"
#include "frmreportdesigner.h"
#include "ui/gridexport.h"
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *Button(QAction *action, QWidget *parent)
{
    auto *b = new QPushButton(action->text(), parent);
    // The button's name replaces the action's prefix: "act" is cut as three characters and
    // anything else as two, so actPrint becomes btnPrint and acClose becomes btnClose.
    b->setObjectName(QStringLiteral("btn") + action->objectName().mid(action->objectName().startsWith(QStringLiteral("act")) ? 3 : 2));
    // The accessible name drops the '&' mnemonic marker, e.g. "&Друкувати" becomes "Друкувати".
    b->setAccessibleName(QString(action->text()).remove(u'&'));
    // Clicking triggers the action, so button and shortcut share one handler.
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    return b;
}

} // namespace

TfrmReportBase::TfrmReportBase(TReportDefinitionPtr definition, QWidget *parent)
    : TfrmBase(parent), FDefinition(std::move(definition))
{
    setObjectName(FDefinition->Name());
    setWindowTitle(FDefinition->Caption());
    setModal(true);
    auto *main = new QVBoxLayout(this);

    lblFrmCaption = new QLabel(FDefinition->Caption(), this);
    lblFrmCaption->setObjectName(QStringLiteral("lblFrmCaption"));
    lblFrmCaption->setWordWrap(true);
    QFont f = lblFrmCaption->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    lblFrmCaption->setFont(f);
    main->addWidget(lblFrmCaption);

    // "За" [year] "навчальний рік"
    auto *yearRow = new QHBoxLayout;
    auto *lblFor = new QLabel(QStringLiteral("За"), this);
    mc_cboxTeachYear = new QComboBox(this);
    mc_cboxTeachYear->setObjectName(QStringLiteral("mc_cboxTeachYear"));
    mc_cboxTeachYear->setAccessibleName(QStringLiteral("Навчальний рік"));
    mc_lblTeachYear = new QLabel(QStringLiteral("навчальний рік"), this);
    mc_lblTeachYear->setObjectName(QStringLiteral("mc_lblTeachYear"));
    mc_lblTeachYear->setBuddy(mc_cboxTeachYear);
    yearRow->addWidget(lblFor);
    yearRow->addWidget(mc_cboxTeachYear);
    yearRow->addWidget(mc_lblTeachYear);
    yearRow->addStretch(1);
    main->addLayout(yearRow);

    // Left empty by this constructor; it sits between the year row and the buttons, above the
    // stretch.
    FParamsLayout = new QVBoxLayout;
    main->addLayout(FParamsLayout);
    main->addStretch(1);

    auto action = [this](const char *name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        addAction(a);
        return a;
    };
    acClose = action("acClose", QStringLiteral("Закрити"), QKeySequence(Qt::Key_Escape));
    actPrint = action("actPrint", QStringLiteral("&Друкувати"));
    actExpDoc = action("actExpDoc", QStringLiteral("&Word"));
    actExpPDF = action("actExpPDF", QStringLiteral("&PDF"));
    actExpXLS = action("actExpXLS", QStringLiteral("&Excel"));
    actExpODT = action("actExpODT", QStringLiteral("&ODT"));
    actDesignReport = action("actDesignReport", QStringLiteral("&Редагувати шаблон"), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    // Close is connected directly; the other actions load data or write files, so they are wrapped
    // in Guarded.
    connect(acClose, &QAction::triggered, this, &QWidget::close);
    connect(actPrint, &QAction::triggered, this, [this] { Guarded([this] { Print(); }); });
    connect(actExpDoc, &QAction::triggered, this, [this] { Guarded([this] { Export(TExportFormat::efRtf); }); });
    connect(actExpPDF, &QAction::triggered, this, [this] { Guarded([this] { Export(TExportFormat::efPdf); }); });
    connect(actExpXLS, &QAction::triggered, this, [this] { Guarded([this] { Export(TExportFormat::efXlsx); }); });
    connect(actExpODT, &QAction::triggered, this, [this] { Guarded([this] { Export(TExportFormat::efOdt); }); });
    connect(actDesignReport, &QAction::triggered, this, [this] { Guarded([this] { DesignReport(); }); });

    auto *grpExport = new QGroupBox(QStringLiteral("Експорт"), this);
    grpExport->setObjectName(QStringLiteral("grpExport"));
    auto *exportRow = new QHBoxLayout(grpExport);
    for (QAction *a : {actExpDoc, actExpPDF, actExpXLS, actExpODT})
        exportRow->addWidget(Button(a, grpExport));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button(actPrint, this));
    buttons->addWidget(grpExport);
    buttons->addStretch(1);
    buttons->addWidget(Button(actDesignReport, this));
    buttons->addWidget(Button(acClose, this));
    main->addLayout(buttons);

    QStringList years;
    GetPeriodGenerator().GetPeriodList(years);
    mc_cboxTeachYear->addItems(years);
    // findText returns -1 when the current period is not in the list, which leaves the combo box
    // with no selection.
    mc_cboxTeachYear->setCurrentIndex(mc_cboxTeachYear->findText(GetPeriodGenerator().GetTrainingPeriod()));
    resize(760, 260);
}

TfrmReportBase::~TfrmReportBase() = default;

bool TfrmReportBase::HasEmptyMandatoryFields()
{
    return ChecksAndNotify({mc_cboxTeachYear});
}

TReportParams TfrmReportBase::CurrentParams() const
{
    // Only the year is supplied here, under YearKey, the same key the admin command fills from
    // --year.
    return {{YearKey, mc_cboxTeachYear->currentText()}};
}

void TfrmReportBase::InitFRVariables()
{
    AddGlobalVariables(FData);
}

void TfrmReportBase::onLoadDataSetData()
{
    FData = FDefinition->LoadData(CurrentParams());
}

bool TfrmReportBase::BuildReport(bool prepare, bool askBeforeLoading)
{
    TBusyScope busy(QStringLiteral("Формування звіту"));
    if (HasEmptyMandatoryFields()) {
        const QString names = EmptyFieldsName();
        ShowWarning(names.isEmpty()
                        ? QStringLiteral("Неможливо здійснити дану операцію, існують пусті обов’язкові поля")
                        : QStringLiteral("Неможливо здійснити дану операцію, існують пусті обов’язкові поля: ") + u'\n' + names,
                    this);
        return false;
    }
    onBeforeLoadData();
    // When designing, the user may decline loading; the template is then edited against empty data
    // instead of the database's.
    if (!askBeforeLoading || AskYesNo(QStringLiteral("Завантажити дані перед редагуванням шаблону?"), this))
        onLoadDataSetData();
    else
        FData = TReportData();
    // The old document and template are dropped before loading, so a failed template load cannot
    // leave a previous report for Print or Export to reuse.
    FDocument.reset();
    FTemplate.reset();
    try {
        // FTemplatePath is filled by this load and later handed to the designer.
        FTemplate = std::make_unique<TReportTemplate>(LoadReportTemplate(*FDefinition, &FTemplatePath));
    } catch (const ETemplateMissing &e) {
        ShowWarning(e.Message(), this);
        return false;
    }
    // Global variables are added after the data is loaded and before preparing, so the prepared
    // document sees them.
    InitFRVariables();
    if (prepare)
        FDocument = PrepareReport(*FDefinition, *FTemplate, FData);
    return true;
}

void TfrmReportBase::Print()
{
    if (!BuildReport(true, false))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(FDefinition->Caption());
    FDocument->ApplyPageLayout(&printer);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("frmReportPreview"));
    preview.setWindowTitle(FDefinition->Caption());
    preview.resize(1200, 700);
    // FDocument is not replaced while the modal preview runs, so this raw pointer stays valid for
    // every repaint request.
    const TReportDocument *doc = FDocument.get();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [doc](QPrinter *p) { doc->Paint(p); });
    RunModal(&preview);
}

void TfrmReportBase::Export(TExportFormat format)
{
    if (!BuildReport(true, false))
        return;
    QString filter;
    switch (format) {
    case TExportFormat::efRtf:
        filter = QStringLiteral("Word (*.rtf)");
        break;
    case TExportFormat::efPdf:
        filter = QStringLiteral("PDF (*.pdf)");
        break;
    case TExportFormat::efOdt:
        filter = QStringLiteral("OpenDocument (*.odt)");
        break;
    case TExportFormat::efXlsx:
        filter = QStringLiteral("Excel (*.xlsx)");
        break;
    case TExportFormat::efCsv:
        filter = QStringLiteral("CSV (*.csv)");
        break;
    }
    const QString path = AskExportFileName(this, FDefinition->Name(), {filter});
    // An empty path means the file dialog was cancelled; nothing is written and no message is
    // shown.
    if (path.isEmpty())
        return;
    ExportReport(*FDocument, FData, format, path);
    ShowInformation(ExportDoneMessage(), this);
}

QString TfrmReportBase::DesignerCode()
{
    // Read from the Reports section of the registry settings, with a built-in default when the
    // entry is unset.
    return OpenRegistrySettings()->ReadString(QStringLiteral("Reports"), QStringLiteral("DesignerCode"),
                                              QStringLiteral("907385"));
}

void TfrmReportBase::DesignReport()
{
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("dlgDesignerAccess"));
    ask.setWindowTitle(QStringLiteral("Доступ до редагування шаблону"));
    ask.setLabelText(QStringLiteral("Введіть пароль доступу"));
    ask.setTextEchoMode(QLineEdit::Password);
    if (RunModal(&ask) != QDialog::Accepted)
        return;
    // Compared case-insensitively by upper-casing both sides.
    if (ask.textValue().toUpper() != DesignerCode().toUpper()) {
        ShowWarning(QStringLiteral("Пароль досутупу не вірний"), this);
        return;
    }
    // prepare is false because the designer gets the template path and the data, not a prepared
    // document; askBeforeLoading lets the user skip the data load.
    if (!BuildReport(false, true))
        return;
    TfrmReportDesigner designer(FDefinition, FTemplatePath, FData, this);
    RunModal(&designer);
}

void TfrmReportBase::Guarded(const std::function<void()> &work)
{
    // EKelvaroError is caught first for its own message; any other standard exception is shown
    // with what() decoded as UTF-8.
    try {
        work();
    } catch (const EKelvaroError &e) {
        ShowError(QStringLiteral("Помилка: ") + e.Message(), this);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Помилка: ") + QString::fromUtf8(e.what()), this);
    }
}
