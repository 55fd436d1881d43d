/*
 * Shows the audit rows of one record or one person as a read-only grid, with one line per changed
 * field. Each row's Changes text is parsed as a JSON object whose keys are column names and whose
 * values describe the change. Caption, TableText, OperationText and ValueText turn the stored
 * codes into display text. ShowRecordHistory and ShowPersonHistory fetch the rows through
 * TAuditLog on the connector's database, run the window modally and free it afterwards.
 */
#include "frmaudithistory.h"

#include "db/connector.h"
#include "modalrunner.h"
#include "ui/gridexport.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A null or missing value becomes a dash. Numbers use up to 12 significant digits with a comma as
// the decimal mark: 2.5 shows as "2,5", and 1e15 stays in exponent form as "1e+15". Booleans
// become так or ні. Anything else goes through toString, so a JSON array or object shows as empty.
QString ValueText(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("—");
    if (v.isDouble()) {
        QString s = QString::number(v.toDouble(), 'g', 12);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("так") : QStringLiteral("ні");
    return v.toString();
}

QString OperationText(const QString &op)
{
    if (op == QLatin1String("I"))
        return QStringLiteral("Додано");
    if (op == QLatin1String("U"))
        return QStringLiteral("Змінено");
    return QStringLiteral("Видалено");
}

// Any table not listed here is shown under its stored name.
QString TableText(const QString &table)
{
    if (table == QLatin1String("NAVMET"))
        return QStringLiteral("Навчально-методична робота");
    if (table == QLatin1String("ORGVYX"))
        return QStringLiteral("Організаційно-виховна робота");
    if (table == QLatin1String("NAUINOV"))
        return QStringLiteral("Науково-інноваційна робота");
    if (table == QLatin1String("PERSON"))
        return QStringLiteral("Картка працівника");
    if (table == QLatin1String("AUTORIZACIA"))
        return QStringLiteral("Обліковий запис");
    if (table == QLatin1String("POSADA"))
        return QStringLiteral("Посада");
    if (table == QLatin1String("SN"))
        return QStringLiteral("Науковий ступінь");
    if (table == QLatin1String("EntryReopening"))
        return QStringLiteral("Повторне відкриття внесення");
    return table;
}

} // namespace

// Lookup uses the lowercased column name, so "Person_ID" and "person_id" share a caption. A column
// missing from the table is shown under its name exactly as stored.
QString TfrmAuditHistory::Caption(const QString &column)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("teach_years"), QStringLiteral("Навчальний рік")},
        {QStringLiteral("person_id"), QStringLiteral("Працівник (код)")},
        {QStringLiteral("work_kind_navmet"), QStringLiteral("Розділ")},
        {QStringLiteral("work_kind_orgvyx"), QStringLiteral("Розділ")},
        {QStringLiteral("work_kind_nauinov"), QStringLiteral("Розділ")},
        {QStringLiteral("work_kind_nauinov_2"), QStringLiteral("Підрозділ")},
        {QStringLiteral("id_navmet_1"), QStringLiteral("Вид роботи (код)")},
        {QStringLiteral("id_orgvyx_1"), QStringLiteral("Вид роботи (код)")},
        {QStringLiteral("id_nauinov_1"), QStringLiteral("Вид роботи (код)")},
        {QStringLiteral("id_navmet"), QStringLiteral("Запис (код)")},
        {QStringLiteral("id_orgvyx"), QStringLiteral("Запис (код)")},
        {QStringLiteral("id_nauinov"), QStringLiteral("Запис (код)")},
        {QStringLiteral("work_kind"), QStringLiteral("Вид роботи")},
        {QStringLiteral("name_work_kind"), QStringLiteral("Назва роботи")},
        {QStringLiteral("time"), QStringLiteral("Норма часу")},
        {QStringLiteral("quantity"), QStringLiteral("Кількість")},
        {QStringLiteral("quantity_percent"), QStringLiteral("Частка авторського внеску")},
        {QStringLiteral("result"), QStringLiteral("Підраховане значення")},
        {QStringLiteral("date_system"), QStringLiteral("Дата внесення")},
        {QStringLiteral("id_subtree"), QStringLiteral("Гілка дерева видів")},
        {QStringLiteral("ismerovit"), QStringLiteral("Підтверджено")},
        {QStringLiteral("edit_work"), QStringLiteral("Уточнення роботи")},
        {QStringLiteral("quantity_edit"), QStringLiteral("Уточнена кількість")},
        {QStringLiteral("quantity_percent_edit"), QStringLiteral("Уточнена частка")},
        {QStringLiteral("data"), QStringLiteral("Дата уточнення")},
        {QStringLiteral("id_reopening"), QStringLiteral("Відкриття (код)")},
        {QStringLiteral("dosu_1_id_sp"), QStringLiteral("Кафедра (код)")},
        {QStringLiteral("reason"), QStringLiteral("Причина")},
        {QStringLiteral("enddate"), QStringLiteral("Відкрито до")},
        {QStringLiteral("openedby"), QStringLiteral("Хто відкрив")},
        {QStringLiteral("openedat"), QStringLiteral("Коли відкрито")},
        {QStringLiteral("entryreopening"), QStringLiteral("Внесення після часу \"Ч\"")},
        {QStringLiteral("surname"), QStringLiteral("Прізвище")},
        {QStringLiteral("name"), QStringLiteral("Ім'я")},
        {QStringLiteral("patronymic"), QStringLiteral("По батькові")},
        {QStringLiteral("birth_date"), QStringLiteral("Дата народження")},
        {QStringLiteral("telephon"), QStringLiteral("Телефон")},
        {QStringLiteral("id_dvz"), QStringLiteral("Вчене звання (код)")},
        {QStringLiteral("login"), QStringLiteral("Логін")},
        {QStringLiteral("password"), QStringLiteral("Пароль")},
        {QStringLiteral("restorat"), QStringLiteral("Секретна фраза")},
        {QStringLiteral("id_dsn"), QStringLiteral("Науковий ступінь (код)")},
        {QStringLiteral("id_dszsk_3"), QStringLiteral("Спеціальність (код)")},
        {QStringLiteral("id_stavka"), QStringLiteral("Ставка (код)")},
        {QStringLiteral("id_dppu_1"), QStringLiteral("Тип посади (код)")},
        {QStringLiteral("id_dppu_2"), QStringLiteral("Підтип посади (код)")},
        {QStringLiteral("id_dppu_3"), QStringLiteral("Обсяг посади (код)")},
        {QStringLiteral("time4"), QStringLiteral("Час \"Ч\" внесення даних")},
        {QStringLiteral("poll"), QStringLiteral("Час \"Ч\" опитування")},
        {QStringLiteral("regtime4"), QStringLiteral("Час \"Ч\" реєстрації")},
    };
    return captions.value(column.toLower(), column);
}

TfrmAuditHistory::TfrmAuditHistory(const QString &title, const QList<TAuditRow> &rows, QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmAuditHistory"));
    setWindowTitle(QStringLiteral("Історія змін: ") + title);
    resize(1100, 560);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Історія змін: ") + title, this);
    header->setWordWrap(true);
    layout->addWidget(header);

    // The model has eight fixed columns. addLine below fills its cells in the same order as these
    // headers, so the two lists must change together.
    FModel = new QStandardItemModel(0, 8, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Час"), QStringLiteral("Хто"), QStringLiteral("Вікно або команда"),
                                       QStringLiteral("Об'єкт"), QStringLiteral("Дія"), QStringLiteral("Поле"),
                                       QStringLiteral("Було"), QStringLiteral("Стало")});
    for (const TAuditRow &r : rows) {
        // Text that is not a JSON object parses to an empty object, so such a row still appears as
        // one line with blank field cells.
        const QJsonObject changes = QJsonDocument::fromJson(r.Changes.toUtf8()).object();
        // Example: login "admin" with ActorId 42 shows as "admin (код 42)". An ActorId of 0 or
        // below shows the login alone.
        const QString who = r.ActorId > 0 ? QStringLiteral("%1 (код %2)").arg(r.Login).arg(r.ActorId) : r.Login;
        const QString object = QStringLiteral("%1 № %2").arg(TableText(r.Table), r.Key);
        // Builds one grid line from the row's shared cells plus one field's caption and its before
        // and after texts; every cell is made read-only.
        auto addLine = [&](const QString &field, const QString &before, const QString &after) {
            QList<QStandardItem *> line;
            for (const QString &text : {r.ChangedAt, who, r.Source, object, OperationText(r.Operation), field, before, after}) {
                auto *item = new QStandardItem(text);
                item->setEditable(false);
                line << item;
            }
            FModel->appendRow(line);
        };
        // An event with no field changes still gets one line, so it is not missing from the
        // history.
        if (changes.isEmpty())
            addLine(QString(), QString(), QString());
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            const QJsonObject c = it.value().toObject();
            // Each field value takes one of three shapes. "used" carries a reopening number, shown
            // in the after column. "changed" records only the fact of a change, so both values are
            // hidden. Otherwise "old" and "new" are shown, and an absent side is left blank.
            // Example: {"quantity":{"old":2,"new":3}} gives the line Кількість, 2, 3.
            if (c.contains(QStringLiteral("used")))
                addLine(Caption(it.key()), QString(),
                        QStringLiteral("відкрито повторно (№ %1)").arg(c.value(QStringLiteral("used")).toInt()));
            else if (c.contains(QStringLiteral("changed")))
                addLine(Caption(it.key()), QStringLiteral("(приховано)"), QStringLiteral("(змінено)"));
            else
                addLine(Caption(it.key()), c.contains(QStringLiteral("old")) ? ValueText(c.value(QStringLiteral("old"))) : QString(),
                        c.contains(QStringLiteral("new")) ? ValueText(c.value(QStringLiteral("new"))) : QString());
        }
    }
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("grdHistory"));
    FGrid->setAccessibleName(QStringLiteral("Історія змін"));
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setWordWrap(false);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    // Columns are first sized to their content and then capped at 220 pixels, so one long value
    // cannot push the others out of view. The last column stretches to fill the remaining width.
    FGrid->resizeColumnsToContents();
    for (int c = 0; c < FModel->columnCount(); ++c)
        FGrid->setColumnWidth(c, qMin(FGrid->columnWidth(c), 220));
    // Stretch factor 1 gives the grid all the spare height when the window is resized.
    layout->addWidget(FGrid, 1);
    // With no rows, the headers remain visible and this label explains the empty grid.
    if (rows.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Змін не зафіксовано"), this);
        none->setObjectName(QStringLiteral("lblNoChanges"));
        layout->addWidget(none);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *btnExport = new QPushButton(QStringLiteral("&Експорт..."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    // Export stays disabled when there is nothing to export.
    btnExport->setEnabled(!rows.isEmpty());
    // The title is captured by value and names the exported file.
    connect(btnExport, &QPushButton::clicked, this, [this, title] { ExportGrid(FGrid, QStringLiteral("Історія змін ") + title, this); });
    auto *btnClose = new QPushButton(QStringLiteral("&Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
}

void ShowRecordHistory(const QString &table, const QVariant &key, QWidget *parent)
{
    // The key is passed as text, whatever type the caller's QVariant holds.
    const QList<TAuditRow> rows = TAuditLog::HistoryOfRow(Connector().Database(), table, key.toString());
    // The window title for a record is built the same way as its grid's object column, for example
    // the table text followed by "№" and the key.
    std::unique_ptr<TfrmAuditHistory> form(
        CreateForm<TfrmAuditHistory>(QStringLiteral("%1 № %2").arg(TableText(table), key.toString()), rows, parent));
    RunModal(form.get());
}

void ShowPersonHistory(int personId, const QString &personName, QWidget *parent)
{
    const QList<TAuditRow> rows = TAuditLog::HistoryOfPerson(Connector().Database(), personId);
    std::unique_ptr<TfrmAuditHistory> form(CreateForm<TfrmAuditHistory>(personName, rows, parent));
    RunModal(form.get());
}
