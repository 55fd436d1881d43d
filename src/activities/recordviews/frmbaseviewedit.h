#pragma once
// The editable record list: hand correction of a record's stored values (nothing is recomputed)
// and deletion, limited to the current person's own records; and the three category windows.
#include "frmbaseview.h"
#include <QDateTime>

class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

class TfrmBaseViewEdit : public TfrmBaseView {
    Q_OBJECT
public:
    explicit TfrmBaseViewEdit(QWidget *parent = nullptr);

    // The category table's name; the base raises an error.
    virtual QString TableName() const;

    // The actions' work. Each throws what the database raises, after restoring the window.
    void Edit();
    void Save();
    void Cancel();
    void Delete();
    // "Історія змін" of the record under the cursor.
    void History();

    bool IsEditing() const { return FEditing; }

    QGroupBox *gbEdit;
    QPlainTextEdit *mmoEditWork;
    QLineEdit *edtQuantityEdit;
    QLineEdit *edtQuantityPercentEdit;
    QLineEdit *edtResult;
    QLabel *lblNotice;
    QAction *acEdit;
    QAction *acSave;
    QAction *acDelete;
    QAction *acHistory;
    QAction *acCancel;
    QToolButton *btnEdit;
    QToolButton *btnSave;
    QToolButton *btnDelete;
    QToolButton *btnHistory;
    QMenu *pmGrid;

    // Where the change time of a corrected record comes from (the server's date and time; tests
    // replace it).
    using TNowSource = std::function<QDateTime()>;
    static void SetNowSource(TNowSource source);

protected:
    void CurrentRowChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetEditMode(bool editing);
    void UpdateActions();
    void FillControls();

    bool FEditing = false;
};

class TfrmNMViewEdit : public TfrmBaseViewEdit {
    Q_OBJECT
public:
    explicit TfrmNMViewEdit(QWidget *parent = nullptr);
    QString TableName() const override;
    void PrepareQuery() override;
};

class TfrmOVViewEdit : public TfrmBaseViewEdit {
    Q_OBJECT
public:
    explicit TfrmOVViewEdit(QWidget *parent = nullptr);
    QString TableName() const override;
    void PrepareQuery() override;
};

class TfrmNIViewEdit : public TfrmBaseViewEdit {
    Q_OBJECT
public:
    explicit TfrmNIViewEdit(QWidget *parent = nullptr);
    QString TableName() const override;
    void PrepareQuery() override;
};
