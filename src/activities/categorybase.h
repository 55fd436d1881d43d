#pragma once
// The category form bases: a window that owns its category's router and record, exposes the
// record's fields as properties whose writers start the value-change cycle, and saves one row per
// "Зберегти". The custom bases add the points display and the norm lookup; kind forms override
// Calculate, isAllNotComplete, onBeforeSaveData and ResetContent.
#include "kindinfo.h"
#include "kindtrace.h"
#include "db/provenancesink.h"
#include "records.h"
#include "sqlgenerator.h"
#include "ui/frmbase.h"
#include <QScrollArea>
#include <QVariant>
#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The scrolling part of a category form: it asks for its whole content, and the window limits it.
class TBodyScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit TBodyScrollArea(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool viewportEvent(QEvent *event) override;
};

class TfrmCategoryBase : public TfrmBase {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;

    TfrmCategoryBase(TCategory category, QWidget *parent = nullptr);
    ~TfrmCategoryBase() override;

    TCategory Category() const { return FCategory; }
    TRecordObject *Record() const { return FRecord; }

    // Reading returns the record's value; writing stores it and, for every field but Result,
    // fires onValueChange with the form as sender.
    QVariant Field(TRecordField f) const;
    void SetField(TRecordField f, const QVariant &value);

    virtual bool isAllNotComplete() { return false; }
    virtual void Calculate() {}
    virtual void onBeforeSaveData(QObject *) {}
    virtual void onAfterSaveData(QObject *) {}
    virtual void onValueChangeData(QObject *) {}

    // The "Зберегти" action. True when a row was inserted. A database error is shown as
    // "Помилка: " + message and the form keeps its contents.
    bool SaveData();

    QString GetCaption() const override;


    QLabel *lblFrmCaption() const { return FlblFrmCaption; }
    QPushButton *btnSave() const { return FbtnSave; }
    QPushButton *btnClose() const { return FbtnClose; }
    // Where kind forms put their inputs, and where the custom bases put the points display.
    QVBoxLayout *Body() const { return FBody; }
    QVBoxLayout *Footer() const { return FFooter; }
    QVBoxLayout *ButtonsColumn() const { return FButtons; }
    QScrollArea *BodyScroll() const { return FBodyScroll; }

    // The window takes the size its content needs (or the given height) within the available
    // area of its screen, which also bounds its size from then on. A shown window keeps its
    // position and grows at most down to the area's bottom; its inputs scroll beyond.
    void FitWindow(int height = -1);
    void FitWindowTo(const QRect &area, int height = -1);
    QRect AvailableArea() const;

    TNotifyEvent onBeforeSave;
    TNotifyEvent onAfterSave;
    TNotifyEvent onValueChange;

    // What the points of the record about to be saved were computed from; nullopt for a form that
    // keeps no trace (its records are counted as untraced).
    virtual std::optional<TKindTrace> TraceForSave() { return std::nullopt; }
    // The provenance of the record just inserted under key, from its trace.
    TProvenanceEntry ProvenanceEntry(const TKindTrace &trace, qint64 key) const;

protected:
    // Inserts the record through the category's router.
    virtual bool RouterSave() = 0;
    virtual TSQLGenerator *RouterObject() const = 0;
    // Key Null, teaching year, person and server date set, everything else Null.
    void ResetRecord();
    void SetRecord(TRecordObject *record) { FRecord = record; }

private:
    TCategory FCategory;
    TRecordObject *FRecord = nullptr;
    QLabel *FlblFrmCaption;
    QFrame *FFrame;
    TBodyScrollArea *FBodyScroll;
    QVBoxLayout *FBody;
    QVBoxLayout *FFooter;
    QVBoxLayout *FButtons;
    QPushButton *FbtnSave;
    QPushButton *FbtnClose;
    QAction *FacSave;
    QAction *FacClose;
};

#define KELVARO_FORM_PROPERTY(name, field)                                          \
    QVariant name() const { return Field(TRecordField::field); }                    \
    void Set##name(const QVariant &v) { SetField(TRecordField::field, v); }

class TfrmBaseNavMet : public TfrmCategoryBase {
    Q_OBJECT
public:
    explicit TfrmBaseNavMet(QWidget *parent = nullptr);
    KELVARO_FORM_PROPERTY(IdNavMetNM, Key)
    KELVARO_FORM_PROPERTY(WorkKindNavMetNM, Heading)
    KELVARO_FORM_PROPERTY(IdNavMet1NM, KindId)
    KELVARO_FORM_PROPERTY(WorkKindNM, WorkKind)
    KELVARO_FORM_PROPERTY(NameWorkKindNM, NameWorkKind)
    KELVARO_FORM_PROPERTY(TimeNM, Time)
    KELVARO_FORM_PROPERTY(QuantityNM, Quantity)
    KELVARO_FORM_PROPERTY(QuantityPercentNM, QuantityPercent)
    KELVARO_FORM_PROPERTY(ResultNM, Result)
    KELVARO_FORM_PROPERTY(IdSubTreeNM, IdSubTree)
    TNavmetRouter *NavmetRouter() const { return FNavmetRouter.get(); }

protected:
    bool RouterSave() override { return FNavmetRouter->Save(this); }
    TSQLGenerator *RouterObject() const override { return FNavmetRouter.get(); }
    std::unique_ptr<TNavmetRouter> FNavmetRouter;
};

class TfrmOVBase : public TfrmCategoryBase {
    Q_OBJECT
public:
    explicit TfrmOVBase(QWidget *parent = nullptr);
    KELVARO_FORM_PROPERTY(IdOrgVyxOV, Key)
    KELVARO_FORM_PROPERTY(WorkKindOrgVyxOV, Heading)
    KELVARO_FORM_PROPERTY(IdOrgVyx1OV, KindId)
    KELVARO_FORM_PROPERTY(WorkKindOV, WorkKind)
    KELVARO_FORM_PROPERTY(NameWorkKindOV, NameWorkKind)
    KELVARO_FORM_PROPERTY(TimeOV, Time)
    KELVARO_FORM_PROPERTY(QuantityOV, Quantity)
    KELVARO_FORM_PROPERTY(QuantityPercentOV, QuantityPercent)
    KELVARO_FORM_PROPERTY(ResultOV, Result)
    KELVARO_FORM_PROPERTY(IdSubTreeOV, IdSubTree)
    TOrgVyxRouter *OrgVyxRouter() const { return FOrgVyxRouter.get(); }

protected:
    bool RouterSave() override { return FOrgVyxRouter->Save(this); }
    TSQLGenerator *RouterObject() const override { return FOrgVyxRouter.get(); }
    std::unique_ptr<TOrgVyxRouter> FOrgVyxRouter;
};

class TfrmNIBase : public TfrmCategoryBase {
    Q_OBJECT
public:
    explicit TfrmNIBase(QWidget *parent = nullptr);
    KELVARO_FORM_PROPERTY(IdNauiNovNI, Key)
    KELVARO_FORM_PROPERTY(WorkKindNauiNovNI, Heading)
    KELVARO_FORM_PROPERTY(WorkKindNauiNovNI2, Heading2)
    KELVARO_FORM_PROPERTY(IdNauiNov1NI, KindId)
    KELVARO_FORM_PROPERTY(WorkKindNI, WorkKind)
    KELVARO_FORM_PROPERTY(NameWorkKindNI, NameWorkKind)
    KELVARO_FORM_PROPERTY(TimeNI, Time)
    KELVARO_FORM_PROPERTY(QuantityNI, Quantity)
    KELVARO_FORM_PROPERTY(QuantityPercentNI, QuantityPercent)
    KELVARO_FORM_PROPERTY(ResultNI, Result)
    KELVARO_FORM_PROPERTY(IdSubTreeNI, IdSubTree)
    TNauiNovRouter *NauiNovRouter() const { return FNauiNovRouter.get(); }

    // Evaluates the formula with the variables bound and stores the value in Result (as a number;
    // the result box shows it with the decimal comma). Errors are raised with
    // ".Calculate(Formula: <text>)" appended.
    void Calculate() override;
    // The "&Формула" action.
    void ShowFormula();
    QPushButton *btnShowFormula() const { return FbtnShowFormula; }

protected:
    bool RouterSave() override { return FNauiNovRouter->Save(this); }
    TSQLGenerator *RouterObject() const override { return FNauiNovRouter.get(); }
    std::unique_ptr<TNauiNovRouter> FNauiNovRouter;

private:
    QPushButton *FbtnShowFormula;
};

// The points display "Підрахунок:" and the norm lookup, shared by the three custom bases.
class TResultPanel {
public:
    explicit TResultPanel(TfrmCategoryBase *form);
    // Shows Result, or "0" when it is Null or empty.
    void ShowResult(const QVariant &result);
    QLineEdit *fc_edtResult() const { return FEdit; }

private:
    QGroupBox *FGroup;
    QLineEdit *FEdit;
};

// Text of a number with the program's decimal comma; Null and empty text give "0".
QString PointsText(const QVariant &value);

class TfrmNMCustomBase : public TfrmBaseNavMet {
    Q_OBJECT
public:
    explicit TfrmNMCustomBase(QWidget *parent = nullptr);
    void onValueChangeData(QObject *sender) override;
    // Time_1 and Time_2 of the parameter row (zeros when there is none).
    void GetPointNavMetByID(int id, double &time1, double &time2, QString *note = nullptr);
    QLineEdit *fc_edtResult() const { return FResult.fc_edtResult(); }

private:
    TResultPanel FResult;
};

class TfrmOVCustomBase : public TfrmOVBase {
    Q_OBJECT
public:
    explicit TfrmOVCustomBase(QWidget *parent = nullptr);
    void onValueChangeData(QObject *sender) override;
    void GetPointOVByID(int id, double &time1, double &time2, QString *note = nullptr);
    // Number of departments of the faculty of the department aCafID.
    int GetCountCaf(int aCafID);
    QLineEdit *fc_edtResult() const { return FResult.fc_edtResult(); }

private:
    TResultPanel FResult;
};

class IFormula;
using TInitCustomFormulaVariables = std::function<void(IFormula &formula)>;
using TCustomFormulaToHRF = std::function<void(QString &text)>;

class TfrmNICustomBase : public TfrmNIBase {
    Q_OBJECT
public:
    explicit TfrmNICustomBase(QWidget *parent = nullptr);
    void onValueChangeData(QObject *sender) override;
    void GetPointNauiNovByID(int id, double &time1, double &time2, QString *note = nullptr);
    void InitFormulaVariables() override;
    QString FormulaToHRF() override;
    QLineEdit *fc_edtResult() const { return FResult.fc_edtResult(); }

    TInitCustomFormulaVariables OnInitCustomFormulaVariables;
    TCustomFormulaToHRF OnCustomFormulaToHRF;

private:
    TResultPanel FResult;
};

// "Формула": the readable formula of a scientific-innovative form.
class TfrmFormula : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmFormula(QWidget *parent = nullptr);
    QLabel *lblFormula() const { return FlblFormula; }

private:
    QLabel *FlblFormula;
};
