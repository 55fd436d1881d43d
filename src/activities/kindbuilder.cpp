/*
 * Builds the widgets of a kind form from its catalogue entry into the form's body. Build inserts
 * one form layout at the top of the body. It then hands each entry input to BuildInput, in the
 * layout that LayoutFor picks, and adds the fixed norm, note and optional information boxes.
 * BuildInput turns the composite kinds "protocol" and "level" into simple inputs by calling
 * itself. Each simple input gets a widget and an optional label, is recorded in the shared
 * TKindWidgets, and has its change signal wired to the onChanged callback with its id. NameInputs
 * copies the captions into accessible names and can run again whenever labels change.
 */
#include "kindbuilder.h"
#include "db/errors.h"
#include "dictionaries/dictionaries.h"
#include "dictionaries/dictionaryelements.h"
#include "ui/controls.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>

// Both are defined here, where the dictionary headers are included, because the header only
// forward-declares the types its unique_ptr members destroy.
TKindWidgets::TKindWidgets() = default;
TKindWidgets::~TKindWidgets() = default;

// Only references to the spec and the widget set are kept, so the caller must keep both alive for
// as long as the builder is used.
TKindBuilder::TKindBuilder(TfrmCategoryBase *form, const QJsonObject &spec, TKindWidgets &into,
                           std::function<void(const QString &)> onChanged)
    : FForm(form), FSpec(spec), FW(into), FOnChanged(std::move(onChanged))
{
}

void TKindBuilder::Build()
{
    // This layout becomes item 0 of the body, which is where LayoutFor looks for the top-level
    // layout. Build must therefore run before any input is placed.
    auto *fl = new QFormLayout;
    // AllNonFixedFieldsGrow lets line edits, combos and group boxes take the whole width of their
    // row.
    fl->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FForm->Body()->insertLayout(0, fl);
    FForm->lblFrmCaption()->setText(FSpec.value(QStringLiteral("headingLabel")).toString());
    // A group box is created the first time one of its inputs names it, so groups appear in the
    // order of their first inputs, not in the order of the "groups" list.
    for (const QJsonValue &v : FSpec.value(QStringLiteral("inputs")).toArray()) {
        const QJsonObject in = v.toObject();
        BuildInput(in, LayoutFor(in));
    }
    // The norm and the kind's note, then the fixed information text where the kind has one.
    BuildInput(QJsonObject{{QStringLiteral("id"), FSpec.value(QStringLiteral("normBox")).toString(QStringLiteral("fc_edtTime"))},
                           {QStringLiteral("kind"), QStringLiteral("display")},
                           {QStringLiteral("label"), QStringLiteral("Норматив")},
                           {QStringLiteral("unit"), QStringLiteral("[балів]")}},
               fl);
    // Because "memo" is true, this display becomes a read-only multi-line box of 64 px rather than
    // a line edit.
    BuildInput(QJsonObject{{QStringLiteral("id"), QStringLiteral("fc_memNote")},
                           {QStringLiteral("kind"), QStringLiteral("display")},
                           {QStringLiteral("memo"), true},
                           {QStringLiteral("label"), QStringLiteral("Примітка:")}},
               fl);
    // The information box has no "label" key, and a display without one gets no label, so it fills
    // a spanning row. Its text is set by the engine on reset.
    if (FSpec.contains(QStringLiteral("info")))
        BuildInput(QJsonObject{{QStringLiteral("id"), QStringLiteral("fc_memInfo")},
                               {QStringLiteral("kind"), QStringLiteral("display")},
                               {QStringLiteral("memo"), true}},
                   fl);
}

// Derives the label's object name from the input id and sets its caption only when the entry gives
// it as a string.
QLabel *TKindBuilder::MakeLabel(const QString &inputId, const QJsonValue &text, QWidget *parent)
{
    // Labels of computed boxes carry no prefix: they describe a display, not an input to fill.
    QString name = TFormBase::LabelNameFor(inputId);
    // A derived name such as "fc_lblTime" becomes "lblTime". The check ignores case, so "FC_" is
    // stripped as well.
    if (name.startsWith(QStringLiteral("fc_"), Qt::CaseInsensitive))
        name = name.mid(3);
    // When LabelNameFor gives nothing, the name falls back to "lbl_" plus the id, for example
    // "lbl_mc_sePercent".
    if (name.isEmpty())
        name = QStringLiteral("lbl_") + inputId;
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    // A caption that is an object (a text rule) or is absent leaves the label empty. The engine's
    // UpdateDynamic fills rule captions later.
    if (text.isString())
        l->setText(text.toString());
    // Only long labels wrap: the mandatory star follows the end of a one-line caption.
    l->setWordWrap(l->text().size() > 45);
    return l;
}

// Runs after building and after each dynamic update, because labels, radio titles and visibility
// may have changed since the last run.
void TKindBuilder::NameInputs()
{
    // Screen readers read an input by its label: the caption without the colon and star.
    static const QRegularExpression tail(QStringLiteral("[\\s:*]+$"));
    // The name is looked up in order: the label's text, then the title of a radio group (which has
    // no label), then a fixed name for the information box.
    for (const TKindInput &i : FW.Inputs) {
        QString name;
        if (i.Label)
            name = i.Label->text();
        else if (auto *rg = qobject_cast<TRadioGroup *>(i.Widget))
            name = rg->title();
        else if (i.Id == u"fc_memInfo")
            name = QStringLiteral("Інформація");
        // Only the trailing run is removed. "Date: *" becomes "Date", while a colon inside the
        // caption stays.
        name.remove(tail);
        // An empty name leaves the current accessible name in place. An unchanged name is not set
        // again, since this runs on every update.
        if (i.Widget && !name.isEmpty() && i.Widget->accessibleName() != name)
            i.Widget->setAccessibleName(name);
    }
}

// Adds a row to a form layout, or stacks the label above the widget in any other layout, and ties
// the label to the widget that should receive focus.
void TKindBuilder::AddRow(QLayout *into, QLabel *label, QWidget *w)
{
    if (label) {
        // The label names its input and Alt+letter reaches it.
        QWidget *input = w;
        // A widget that is not itself an input is taken to be a unit box, and its first direct
        // child widget becomes the buddy. That child is the input, because the input is reparented
        // into the box before the unit label is created.
        if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QSpinBox *>(w)
            && !qobject_cast<QComboBox *>(w) && !qobject_cast<TDatePicker *>(w))
            if (auto *inner = w->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                input = inner; // a box holding the input and its unit
        label->setBuddy(input);
    }
    // In a form layout, a labelled widget gets a two-column row and an unlabelled one (group,
    // radio group, note) spans the row.
    if (auto *form = qobject_cast<QFormLayout *>(into)) {
        if (label)
            form->addRow(label, w);
        else
            form->addRow(w);
        return;
    }
    if (label)
        into->addWidget(label);
    into->addWidget(w);
}

// Makes a captioned group box with its own form layout, adds it to the given layout, and registers
// it by id.
QGroupBox *TKindBuilder::MakeGroup(const QString &id, const QJsonValue &caption, QLayout *into)
{
    auto *g = new QGroupBox(FForm);
    g->setObjectName(id);
    if (caption.isString())
        g->setTitle(caption.toString());
    // This inner form layout is what LayoutFor returns for the group's inputs, through
    // g->layout().
    auto *fl = new QFormLayout(g);
    fl->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    AddRow(into, nullptr, g);
    // The registration lets LayoutFor reuse the group and lets the engine's Widget and
    // UpdateDynamic find it. A second group with the same id replaces the hash entry.
    FW.Groups.insert(id, g);
    return g;
}

// Picks the layout an entry input goes into: the top-level one, an existing group, or a group
// created now from the entry's "groups" list.
QLayout *TKindBuilder::LayoutFor(const QJsonObject &in)
{
    const QString group = in.value(QStringLiteral("group")).toString();
    // An input without "group" goes into the top-level layout, which Build inserted at index 0 of
    // the body.
    if (group.isEmpty())
        return FForm->Body()->itemAt(0)->layout();
    // A group already built for an earlier input is reused, so its inputs share one box.
    if (QGroupBox *g = FW.Groups.value(group))
        return g->layout();
    // The group's caption comes from the first "groups" item with a matching id, and the group
    // itself is always placed in the top-level layout.
    for (const QJsonValue &gv : FSpec.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject go = gv.toObject();
        if (go.value(QStringLiteral("id")).toString() == group)
            return MakeGroup(group, go.value(QStringLiteral("caption")), FForm->Body()->itemAt(0)->layout())->layout();
    }
    // A group that is neither built nor listed stops the build with an error naming it.
    throw EKelvaroError(QStringLiteral("Каталог форм: невідома група ") + group);
}

// Dispatches on the input's "kind". Composite kinds call this method again for their parts and
// return early. Simple kinds create their widget, are recorded in FW.Inputs and are connected at
// the end.
void TKindBuilder::BuildInput(const QJsonObject &in, QLayout *into)
{
    const QString kind = in.value(QStringLiteral("kind")).toString();
    QString id = in.value(QStringLiteral("id")).toString();
    TKindInput input;
    input.Kind = kind;
    input.Spec = in;
    // Widgets are parented to the layout's widget (a group box) when it has one, otherwise to the
    // form. Adding them to the layout later places them where they belong.
    QWidget *parent = into->parentWidget() ? into->parentWidget() : FForm;

    // Every supported widget reports its own id through FOnChanged. Programmatic changes fire the
    // same signals, and the engine's FUpdating flag is what silences them. The form is the context
    // object, so the connections go away with it. Labels (notes) get no connection.
    auto connectChanged = [this](QWidget *w, const QString &iid) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            QObject::connect(e, &QLineEdit::textChanged, FForm, [this, iid] { FOnChanged(iid); });
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            QObject::connect(m, &QPlainTextEdit::textChanged, FForm, [this, iid] { FOnChanged(iid); });
        else if (auto *r = qobject_cast<TRadioGroup *>(w))
            QObject::connect(r, &TRadioGroup::ItemIndexChanged, FForm, [this, iid] { FOnChanged(iid); });
        else if (auto *d = qobject_cast<TDatePicker *>(w))
            QObject::connect(d, &TDatePicker::Changed, FForm, [this, iid] { FOnChanged(iid); });
        else if (auto *c = qobject_cast<QComboBox *>(w))
            QObject::connect(c, &QComboBox::currentIndexChanged, FForm, [this, iid] { FOnChanged(iid); });
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            QObject::connect(s, &QSpinBox::valueChanged, FForm, [this, iid] { FOnChanged(iid); });
    };

    // "protocol" is a group holding a number edit and a date picker, with default ids and labels.
    // The protocol itself is not recorded as an input; only its group is registered.
    if (kind == u"protocol") {
        const QJsonObject num = in.value(QStringLiteral("number")).toObject();
        const QJsonObject date = in.value(QStringLiteral("date")).toObject();
        QGroupBox *g = MakeGroup(id, in.value(QStringLiteral("caption")), into);
        FW.Groups.insert(id, g);
        QJsonObject n{{QStringLiteral("id"), num.value(QStringLiteral("id")).toString(QStringLiteral("mc_edtNumOrder"))},
                      {QStringLiteral("kind"), QStringLiteral("edit")},
                      {QStringLiteral("label"), num.value(QStringLiteral("label")).toString(QStringLiteral("№"))}};
        QJsonObject d{{QStringLiteral("id"), date.value(QStringLiteral("id")).toString(QStringLiteral("mc_dtpDate"))},
                      {QStringLiteral("kind"), QStringLiteral("date")},
                      {QStringLiteral("label"), date.value(QStringLiteral("label")).toString(QStringLiteral("Дата"))}};
        BuildInput(n, g->layout());
        BuildInput(d, g->layout());
        return;
    }
    // "level" becomes three inputs. The first is a radio group (id "rgSpec" by default) carrying
    // the items, lists and specLabels. The others are a specialty combo and a read-only code box,
    // whose fixed ids mc_cbSpecName and fc_edtCod the engine looks up by name.
    if (kind == u"level") {
        if (id.isEmpty())
            id = QStringLiteral("rgSpec");
        QJsonObject rg{{QStringLiteral("id"), id},
                       {QStringLiteral("kind"), QStringLiteral("radio")},
                       {QStringLiteral("caption"), in.value(QStringLiteral("caption"))},
                       {QStringLiteral("items"), in.value(QStringLiteral("items"))},
                       {QStringLiteral("lists"), in.value(QStringLiteral("lists"))},
                       {QStringLiteral("specLabels"), in.value(QStringLiteral("specLabels"))}};
        BuildInput(rg, into);
        BuildInput(QJsonObject{{QStringLiteral("id"), QStringLiteral("mc_cbSpecName")},
                               {QStringLiteral("kind"), QStringLiteral("combo")},
                               {QStringLiteral("label"), in.value(QStringLiteral("specLabel")).toString(QStringLiteral("Спеціальність"))}},
                   into);
        BuildInput(QJsonObject{{QStringLiteral("id"), QStringLiteral("fc_edtCod")},
                               {QStringLiteral("kind"), QStringLiteral("display")},
                               {QStringLiteral("label"), in.value(QStringLiteral("codeLabel")).toString(QStringLiteral("Код"))}},
                   into);
        // The three dictionaries are created and loaded once per widget set, even if the entry has
        // several level inputs. The names read here are discarded, and the engine's
        // FillSpecialties reads them again into the combo.
        if (!FW.Directions) {
            FW.Directions = std::make_unique<TDBTeachDirections>();
            FW.Specialist = std::make_unique<TDBTeachSpecialitys>();
            FW.Master = std::make_unique<TDBTeachSpecialitys>();
            QStringList unused;
            FW.Directions->GetNameList(&unused);
            FW.Specialist->GetNameList(&unused, ftParentID);
            FW.Master->GetNameList(&unused, ftOwnerID);
        }
        return;
    }

    // The id is assigned only for simple kinds, after the composite kinds have returned.
    input.Id = id;
    // A radio group gets no separate label; its caption is its title, which NameInputs also uses
    // as its accessible name.
    if (kind == u"radio") {
        auto *rg = new TRadioGroup(in.value(QStringLiteral("caption")).toString(), parent);
        rg->setObjectName(id);
        QStringList items;
        for (const QJsonValue &v : in.value(QStringLiteral("items")).toArray())
            items << v.toString();
        rg->SetItems(items);
        input.Widget = rg;
        AddRow(into, nullptr, rg);
    } else if (kind == u"edit" || kind == u"memo" || kind == u"display") {
        QWidget *w = nullptr;
        // A box is multi-line either by kind "memo" or by the "memo" flag, which is how display
        // boxes such as the note become multi-line.
        const bool memo = kind == u"memo" || in.value(QStringLiteral("memo")).toBool();
        if (memo) {
            auto *m = new QPlainTextEdit(parent);
            // Multi-line displays are 64 px high and editable memos 52 px.
            m->setFixedHeight(kind == u"display" ? 64 : 52);
            // Tab changes focus instead of typing a tab character, so keyboard users can leave the
            // box.
            m->setTabChangesFocus(true);
            w = m;
        } else {
            auto *e = new QLineEdit(parent);
            if (in.contains(QStringLiteral("maxLength")))
                e->setMaxLength(in.value(QStringLiteral("maxLength")).toInt());
            w = e;
        }
        w->setObjectName(id);
        if (kind == u"display") {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setReadOnly(true);
            if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                m->setReadOnly(true);
        }
        // Any non-empty "numeric" value installs the number key filter. The engine additionally
        // truncates bound values when it is "int".
        if (!in.value(QStringLiteral("numeric")).toString().isEmpty())
            TFormBase::InstallNumberKeyFilter(w);
        input.Widget = w;
        // Edits and memos always get a label, possibly with empty text, while displays get one
        // only when the entry gives "label".
        if (kind != u"display" || in.contains(QStringLiteral("label")))
            input.Label = MakeLabel(id, in.value(QStringLiteral("label")), parent);
        // A unit goes in a box with zero margins. The input has stretch 1, so the unit label stays
        // at its natural width at the right. The unit label is named lblUnit_<id>.
        if (in.contains(QStringLiteral("unit"))) {
            auto *box = new QWidget(parent);
            auto *h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            w->setParent(box);
            h->addWidget(w, 1);
            auto *unit = new QLabel(in.value(QStringLiteral("unit")).toString(), box);
            unit->setObjectName(QStringLiteral("lblUnit_") + id);
            h->addWidget(unit);
            AddRow(into, input.Label, box);
        } else {
            AddRow(into, input.Label, w);
        }
    } else if (kind == u"date") {
        // A date picker always gets a label, even an empty one, so it can be named and reached by
        // Alt+letter.
        auto *d = new TDatePicker(parent);
        d->setObjectName(id);
        input.Widget = d;
        input.Label = MakeLabel(id, in.value(QStringLiteral("label")), parent);
        AddRow(into, input.Label, d);
    } else if (kind == u"share") {
        // A share box defaults to id mc_sePercent, accepts 0 to 100 and starts at 100. The engine
        // resets it to 100 again after each save where the category requires it.
        if (id.isEmpty())
            id = QStringLiteral("mc_sePercent");
        input.Id = id;
        auto *s = new QSpinBox(parent);
        s->setObjectName(id);
        s->setRange(0, 100);
        s->setValue(100);
        input.Widget = s;
        input.Label = MakeLabel(id, in.value(QStringLiteral("label")).toString(QStringLiteral("Частка, %")), parent);
        AddRow(into, input.Label, s);
    } else if (kind == u"combo") {
        auto *c = new QComboBox(parent);
        c->setObjectName(id);
        // Only the "tuitions" source is filled here. Any other combo starts empty; the level combo
        // is filled later by the engine.
        if (in.value(QStringLiteral("source")).toString() == u"tuitions") {
            FW.Tuitions = std::make_unique<TDBTuitions>();
            QStringList names;
            FW.Tuitions->GetNameList(&names);
            c->addItems(names);
        }
        // With no current item the combo reads as empty text, so the engine's filled_<id> variable
        // is 0 until the user picks something.
        c->setCurrentIndex(-1);
        input.Widget = c;
        input.Label = MakeLabel(id, in.value(QStringLiteral("label")), parent);
        AddRow(into, input.Label, c);
    } else if (kind == u"note") {
        auto *l = new QLabel(parent);
        l->setObjectName(id);
        input.Widget = l;
        AddRow(into, nullptr, l);
    } else {
        // An unknown kind stops the build. Widgets made for earlier inputs stay in the form.
        throw EKelvaroError(QStringLiteral("Каталог форм: невідомий вид поля ") + kind);
    }
    // The input is recorded before it is connected, so the engine can already find it by id when
    // its first change arrives.
    FW.Inputs << input;
    connectChanged(input.Widget, input.Id);
}

