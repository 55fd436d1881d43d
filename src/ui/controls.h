#pragma once
// Input controls the window base knows beyond Qt's own: a date picker with a check box (a date
// counts as not entered until it is ticked) and a radio group that may have no selection.
#include <QDate>
#include <QGroupBox>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QRadioButton;
class QVBoxLayout;

class TDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget *parent = nullptr);

    bool Checked() const;
    void SetChecked(bool checked);
    QDate Date() const;
    void SetDate(const QDate &date);
    void SetDisplayFormat(const QString &format);
    QString DisplayFormat() const;

    QCheckBox *CheckBox() const { return FCheck; }
    QDateEdit *DateEdit() const { return FEdit; }

signals:
    void Changed();

private:
    QCheckBox *FCheck;
    QDateEdit *FEdit;
};

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString &caption = {}, QWidget *parent = nullptr);

    void SetItems(const QStringList &items);
    QStringList Items() const;
    int Count() const;
    // -1 when nothing is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *Button(int index) const;

signals:
    void ItemIndexChanged(int index);

private:
    QButtonGroup *FGroup;
    QVBoxLayout *FLayout;
};
