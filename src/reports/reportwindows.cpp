/*
 * Defines three report windows and registers their report definitions and menu actions once, when
 * the program's statics are set up. Each definition pairs a window class name, a caption, a
 * template file and its parameters with the loader that fetches the data. Each window constructor
 * hands its shared definition to TfrmReportBase. The material report adds check boxes whose object
 * names match its extra parameters, and its CurrentParams reads them back by those names.
 */
#include "access/actionwindow.h"
#include "reportwindows.h"
#include "access/actionhandlers.h"
#include "access/person.h"
#include "reportqueries.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The year parameter comes first, then one optional parameter per material box under the box's
// object name, so CurrentParams can fill it with the same key.
QList<TReportParam> MaterialParams()
{
    QList<TReportParam> params{YearParam()};
    for (const TMaterialBox &b : MaterialBoxes())
        params << TReportParam{QString::fromLatin1(b.Name), QStringLiteral("1: лише \"%1\" (0 або пусто: ні)").arg(b.Caption), false};
    return params;
}

// The definition is built on first use and then shared, so the registry and every window of this
// kind get the same object.
const TReportDefinitionPtr &NPPUniver()
{
    static const TReportDefinitionPtr d = std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TfrmRepNPPUniver"), QStringLiteral("Рейтинг НППів університету"), QStringLiteral("Template"),
        QStringLiteral("TfrmRepNPPUniver\\RepNPPUniver.fr3"), QList<TReportParam>{YearParam()}, LoadStaffRatingUni);
    return d;
}

const TReportDefinitionPtr &RatingKaf()
{
    static const TReportDefinitionPtr d = std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TfrmRepRatingKaf"), QStringLiteral("Рейтинговий список кафедр"), QStringLiteral("Template"),
        QStringLiteral("TfrmRepRatingKaf\\RepRatingKaf.fr3"), QList<TReportParam>{YearParam()}, LoadRatingKaf);
    return d;
}

const TReportDefinitionPtr &QuantRollMater()
{
    static const TReportDefinitionPtr d = std::make_shared<TSimpleReportDefinition>(
        QStringLiteral("TfrmRepQuantRollMater"),
        QStringLiteral("Звіт з НІР: кількісна відомість матеріалів: підручників, навчальних посібників"),
        QStringLiteral("Template"), QStringLiteral("TfrmRepQuantRollMater\\RepQuantRollMater.fr3"), MaterialParams(),
        LoadQuantRollMater);
    return d;
}

// Runs while this file's statics are initialised. The two rating windows open for rlAdmin |
// rlAdminNMV, and the material list opens for rlAdmin alone.
const bool registered = [] {
    TReportRegistry::Register(NPPUniver());
    TReportRegistry::Register(RatingKaf());
    TReportRegistry::Register(QuantRollMater());
    TActionHandlers::Register(QStringLiteral("actStaffRatingUni"),
                              [](QWidget *w) { OpenActionWindow<TfrmRepNPPUniver>(w, rlAdmin | rlAdminNMV); });
    TActionHandlers::Register(QStringLiteral("Action47"),
                              [](QWidget *w) { OpenActionWindow<TfrmRepRatingKaf>(w, rlAdmin | rlAdminNMV); });
    TActionHandlers::Register(QStringLiteral("actRepQuantRollMater"),
                              [](QWidget *w) { OpenActionWindow<TfrmRepQuantRollMater>(w, rlAdmin); });
    return true;
}();

} // namespace

TfrmRepNPPUniver::TfrmRepNPPUniver(QWidget *parent) : TfrmReportBase(NPPUniver(), parent) {}

TfrmRepRatingKaf::TfrmRepRatingKaf(QWidget *parent) : TfrmReportBase(RatingKaf(), parent) {}

// The edition and language groups are built but disabled, so their boxes cannot be changed and
// CurrentParams never reads them.
TfrmRepQuantRollMater::TfrmRepQuantRollMater(QWidget *parent) : TfrmReportBase(QuantRollMater(), parent)
{
    auto *grpEditions = new QGroupBox(QStringLiteral("Видання (перевидання) підручників, навчальних посібників"), this);
    grpEditions->setObjectName(QStringLiteral("grpEditions"));
    auto *row = new QHBoxLayout(grpEditions);
    auto group = [&](const char *name, const QString &title) {
        auto *g = new QGroupBox(title, grpEditions);
        g->setObjectName(QString::fromLatin1(name));
        new QVBoxLayout(g);
        row->addWidget(g);
        return g;
    };
    auto box = [](QGroupBox *g, const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, g);
        c->setObjectName(QString::fromLatin1(name));
        g->layout()->addWidget(c);
        return c;
    };
    QGroupBox *grpWork = group("grpWork", QStringLiteral("Вибір робіт:"));
    chkEdition = box(grpWork, "chkEdition", QStringLiteral("&Видання"));
    chkReprint = box(grpWork, "chkReprint", QStringLiteral("&Перевидання"));
    grpWork->setEnabled(false);
    grpMaterial = group("grpMaterial", QStringLiteral("Вибір матеріалу:"));
    QList<QCheckBox *> boxes;
    for (const TMaterialBox &b : MaterialBoxes())
        boxes << box(grpMaterial, b.Name, b.Caption);
    // The first four boxes of MaterialBoxes go to these members in list order, so that list must
    // hold at least four boxes.
    chkBook = boxes[0];
    chkMetod = boxes[1];
    chkBookUniv = boxes[2];
    chkMonograph = boxes[3];
    QGroupBox *grpLanguage = group("grpLanguage", QStringLiteral("Вибір мови:"));
    chkUkr = box(grpLanguage, "chkUkr", QStringLiteral(" українською мовою"));
    chkEng = box(grpLanguage, "chkEng", QStringLiteral(" англійською мовою (крім НПП ФЛ)"));
    grpLanguage->setEnabled(false);
    FParamsLayout->addWidget(grpEditions);
    resize(980, 380);
}

// Adds "1" under the name of each checked material box. Unchecked boxes add nothing, which the
// parameter reads as no. findChild depends on the object names the constructor set.
TReportParams TfrmRepQuantRollMater::CurrentParams() const
{
    TReportParams p = TfrmReportBase::CurrentParams();
    for (const TMaterialBox &b : MaterialBoxes())
        if (findChild<QCheckBox *>(QString::fromLatin1(b.Name))->isChecked())
            p.insert(QString::fromLatin1(b.Name), QStringLiteral("1"));
    return p;
}
