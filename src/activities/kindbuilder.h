#pragma once
// The widgets of a kind form, made from its catalogue entry: inputs with their labels, groups,
// the norm, note and information boxes, and the dictionaries the inputs list.
#include "categorybase.h"
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLayout;
class TDBTeachDirections;
class TDBTeachSpecialitys;
class TDBTuitions;

struct TKindInput {
    QString Id;
    QString Kind;
    QJsonObject Spec;
    QWidget *Widget = nullptr;
    QLabel *Label = nullptr;
};

// What the builder made; the form's behaviour works on it.
struct TKindWidgets {
    TKindWidgets();
    ~TKindWidgets();
    QList<TKindInput> Inputs;
    QHash<QString, QGroupBox *> Groups;
    std::unique_ptr<TDBTeachDirections> Directions;
    std::unique_ptr<TDBTeachSpecialitys> Specialist;
    std::unique_ptr<TDBTeachSpecialitys> Master;
    std::unique_ptr<TDBTuitions> Tuitions;
};

class TKindBuilder {
public:
    // onChanged is called with an input's id whenever the user changes it.
    TKindBuilder(TfrmCategoryBase *form, const QJsonObject &spec, TKindWidgets &into,
                 std::function<void(const QString &)> onChanged);

    // The entry's inputs into the form's body, then the norm, the note and the information box.
    // Throws EKelvaroError on an unknown kind of input or group.
    void Build();
    // Accessible names from the labels (the caption without its colon and star).
    void NameInputs();

private:
    void BuildInput(const QJsonObject &in, QLayout *into);
    QLayout *LayoutFor(const QJsonObject &in);
    QGroupBox *MakeGroup(const QString &id, const QJsonValue &caption, QLayout *into);
    QLabel *MakeLabel(const QString &inputId, const QJsonValue &text, QWidget *parent);
    void AddRow(QLayout *into, QLabel *label, QWidget *w);

    TfrmCategoryBase *FForm;
    const QJsonObject &FSpec;
    TKindWidgets &FW;
    std::function<void(const QString &)> FOnChanged;
};
