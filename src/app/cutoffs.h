#pragma once
// Global settings administrators publish in the single-row table tbl_MainParam: the system message
// every main window shows at its bottom, and the three cut-off dates after which data entry, the
// staff poll and self-registration are refused. An empty date (or no row at all) means that no
// cut-off is set.
#include "db/coredb.h"
#include <QDate>
#include <QString>
#include <functional>

class QWidget;

class TStatusMessage : public TCoreDB {
public:
    explicit TStatusMessage(QWidget *dialogParent = nullptr) : FParent(dialogParent) {}

    // Raised after the message was written.
    std::function<void()> onStatusChange;

    // The message of the first row; empty when there is no row. A read error is shown as a warning
    // and gives the empty text.
    QString StatusMsg();
    // Writes the message into the first row, inserting it when the table is empty. False (after a
    // warning) when the write failed.
    bool SetStatusMsg(const QString &value);
    // The first row's id, 0 when there is none, -1 after an error (shown as a warning).
    int GetRecordID();

private:
    QWidget *FParent;
};

class TBaseTime4 : public TCoreDB {
public:
    explicit TBaseTime4(QWidget *dialogParent = nullptr) : FParent(dialogParent) {}

    // The cut-off date; an invalid date when none is set. Database errors pass on.
    virtual QDate GetDate4();
    // The column of this cut-off.
    virtual QString FieldName() const { return QStringLiteral("fName"); }
    // The first row's id, inserting the row when the table is empty; -1 after an error (shown).
    virtual int GetRecordID();
    // Stores the date, or Null for an invalid one (no cut-off); "Дані збережені" on success, the
    // error as a warning otherwise.
    virtual bool SetDate4(const QDate &value);
    // True when a cut-off is set and the server's date is on or after it.
    virtual bool IsExpired();

protected:
    QWidget *FParent;
};

class TTime4 : public TBaseTime4 {
public:
    using TBaseTime4::TBaseTime4;
    QString FieldName() const override { return QStringLiteral("time4"); }
};

class TPollTime4 : public TBaseTime4 {
public:
    using TBaseTime4::TBaseTime4;
    QString FieldName() const override { return QStringLiteral("poll"); }
};

class TRegTime4 : public TBaseTime4 {
public:
    using TBaseTime4::TBaseTime4;
    QString FieldName() const override { return QStringLiteral("RegTime4"); }
};

// The warnings shown when a cut-off has passed.
namespace CutOffTexts {
inline const QString DataEntryAtLogin =
    QStringLiteral("УВАГА! Встипив у дію час \"Ч\"!!!\n\rВи не можете вносити чи редагувати інформацію");
inline const QString Registration = QStringLiteral("УВАГА! Встипив у дію час \"Ч\"!!!\n\rЧас реєстрації завершився");
inline const QString Poll =
    QStringLiteral("УВАГА! Встипив у дію час \"Ч\" для опитування!!!\n\rТермін опитування закінчився");
} // namespace CutOffTexts
