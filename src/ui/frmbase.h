#pragma once
// What every window of the program shares: control naming (mc_ mandatory, fc_ computed) and the
// styling that follows from it, clearing inputs, emptiness checks, the number-key filter, date
// pickers that count as empty until ticked, the caption and the formula object.
//
// The logic lives in TFormBase so that both dialogs (TfrmBase) and the main window can carry it.
// Windows are created through CreateForm<T>(...): the construction step (formula object, date
// pickers, caption) must run after the derived constructor has built the controls.
#include "formula.h"
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

class QLabel;
class QShowEvent;

class TFormBase {
public:
    explicit TFormBase(QWidget *form);
    virtual ~TFormBase() = default;
    TFormBase(const TFormBase &) = delete;
    TFormBase &operator=(const TFormBase &) = delete;

    // Styles the controls by their name prefixes.
    virtual void SetMandatoryExt();
    // Clears edit boxes and memos, radio groups and check boxes; combo boxes, date pickers and spin
    // boxes keep their values.
    virtual void ResetContent();
    // The window caption becomes GetCaption(); a window whose GetCaption() is empty keeps the caption
    // it was built with.
    virtual void ApplyCaption();
    virtual QString GetCaption() const { return {}; }
    virtual QString GetFormulaText() const { return {}; }
    virtual void InitFormulaVariables() {}
    virtual QString FormulaToHRF() { return {}; }

    // Construction step: formula object from GetFormulaText, SetStyle, ApplyCaption. Runs once;
    // the first showing runs it when nobody did.
    void FormCreate();
    // Showing step: SetMandatoryExt, then ResetContent.
    void FormShow();
    bool IsCreated() const { return FCreated; }

    IFormulaRef Formula() const { return FFormula; }
    QString EmptyFieldsName() const { return FEmptyFieldsName; }

    // True when the control is empty. Throws EKelvaroError "Тип не визначений ClassName:<class>"
    // for a control the check does not know.
    bool CheckMC(QWidget *control) const;
    bool ChecksMC(const QList<QWidget *> &controls) const;
    // As above; the caption of the first empty control's label goes to EmptyFieldsName.
    bool CheckAndNotify(QWidget *control);
    bool ChecksAndNotify(const QList<QWidget *> &controls);

    // Keeps backspace, digits and the decimal separator; anything else becomes 0 and gives false.
    static bool CorrectNumberKey(QChar &key);
    // Installs CorrectNumberKey on the key presses of a numeric box.
    static void InstallNumberKeyFilter(QWidget *edit);

    // Date pickers: a check box, unticked, format dd.MM.yyyy, the server's date.
    void SetStyle();

    // The label of an input by the naming rule: mc_edtQuantity -> mc_lblQuantity,
    // mc_cbTuition -> mc_lblTuition, edtQuantity -> lblQuantity.
    static QString LabelNameFor(const QString &controlName);
    QLabel *FindLabel(const QWidget *control) const;

    QWidget *Form() const { return FForm; }

    // Where the form base takes today's date from (the server's date; tests replace it).
    using TDateSource = std::function<QDate()>;
    static void SetServerDateSource(TDateSource source);
    static QDate ServerDate();

    static const QColor &MandatoryColor();
    static const QColor &ComputedColor();

protected:
    QWidget *FForm;
    IFormulaRef FFormula;
    QString FEmptyFieldsName;
    bool FCreated = false;
};

class TfrmBase : public QDialog, public TFormBase {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// Creates a window and runs its construction step.
template <class T, class... Args>
T *CreateForm(Args &&...args)
{
    T *form = new T(std::forward<Args>(args)...);
    form->FormCreate();
    return form;
}

// Where a window opens: centred on its parent (on the screen when it has none, or when the parent is
// maximised and may not have its final size yet), and moved so that it lies wholly on that screen.
void PlaceWindow(QWidget *window);
// Places every dialog of the program by PlaceWindow when it is first shown (installed once at
// start-up; a window that was moved on purpose before it was shown keeps its place).
void InstallWindowPlacement();

// The form's caption becomes text, ". " and the old caption.
void PrefixCaption(QWidget *form, const QString &text);

// The "FileVersion" of a program file: the version this build stamps into our own program;
// empty for a missing file or a file that carries no version of ours.
QString GetFileVersion(const QString &file);
// The version of the running program.
QString ProgramVersion();
