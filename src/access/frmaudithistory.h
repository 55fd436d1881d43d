#pragma once
// "Історія змін": the audit trail of one object (a record, a person with everything that belongs to
// them), readable: captions instead of column names, one line per changed value, exportable.
#include "audit/auditlog.h"
#include "ui/frmbase.h"
#include <QList>

class QStandardItemModel;
class QTableView;

class TfrmAuditHistory : public TfrmBase {
    Q_OBJECT
public:
    TfrmAuditHistory(const QString &title, const QList<TAuditRow> &rows, QWidget *parent = nullptr);

    QTableView *grdHistory() const { return FGrid; }
    QStandardItemModel *Model() const { return FModel; }

    // The caption of a column for people ("Result" → "Підраховане значення"); the name itself when
    // there is none.
    static QString Caption(const QString &column);

private:
    QTableView *FGrid = nullptr;
    QStandardItemModel *FModel = nullptr;
};

// Opens the history of one row of an audited table (NAVMET, ORGVYX, NAUINOV, ...) or of one person.
void ShowRecordHistory(const QString &table, const QVariant &key, QWidget *parent);
void ShowPersonHistory(int personId, const QString &personName, QWidget *parent);
