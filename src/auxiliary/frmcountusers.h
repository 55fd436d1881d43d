#pragma once
// "кількість зареєстрованих користувачів": persons of the university, of a faculty or institute,
// or of a department.
#include "ui/frmbase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class Tcount_users : public TfrmBase {
    Q_OBJECT
public:
    explicit Tcount_users(QWidget *parent = nullptr);

    struct TPage {
        QLineEdit *edtName = nullptr;
        QPushButton *btnChoose = nullptr;
        QPushButton *btnCount = nullptr;
        QLabel *lblCount = nullptr;
        int SubdivisionID = -1;
    };
    QTabWidget *Pages() const { return FPages; }
    TPage &Faculty() { return FFaculty; }
    TPage &Department() { return FDepartment; }
    QLabel *UniversityCount() const { return FAll; }
    // The subdivision a page counts (the tree window sets it; tests set it directly).
    void SetSubdivision(TPage &page, int id, const QString &name);
    void CountPage(TPage &page, bool byParent);

private:
    QWidget *MakePage(TPage &page, bool byParent);
    void Choose(TPage &page);

    QTabWidget *FPages;
    QLabel *FAll;
    TPage FFaculty, FDepartment;
};
