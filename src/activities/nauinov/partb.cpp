/*
 * Provides two form-engine hooks for the profile forms, and the code that opens the address quoted
 * in a caption. The scholar hook adds an instruction label to gbScholar and empties the index box
 * whenever the profile box is blanked. On reset it refills the profile box from the database for
 * the current person's post. The links hook adds a label to "gb", choosing its text by the form's
 * object name. Each label opens its address through an event filter that calls OpenCaptionLink.
 */
#include "partb.h"
#include "access/person.h"
#include "activities/kindengine.h"
#include "activities/nauinov/common.h"
#include "ui/messagedialog.h"
#include "ui/busyscope.h"
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

namespace {

// Registration instructions of each profile; the captions carry their addresses in quotes.
const char *const kScholarLink = "Як створити профіль: \"https://scholar.google.com/intl/uk/scholar/citations.html\"";
const char *const kScopusLink = "Як знайти Author ID: \"https://www.scopus.com/freelookup/form/author.uri\"";
const char *const kWebScienceLink = "Як отримати ResearcherID: \"https://www.webofscience.com/wos/author/search\"";

// The filter is parented to its label, so both are deleted together. A mouse release opens the
// link and the event is consumed; all other events pass on.
class TLinkClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) {
            auto *label = static_cast<QLabel *>(watched);
            NauiNovPartB::OpenCaptionLink(label->text(), label->window());
            return true;
        }
        return false;
    }
};

void AddLinkLabel(TKindEngine &engine, const QString &groupId, const QString &caption)
{
    auto *group = qobject_cast<QGroupBox *>(engine.Widget(groupId));
    // A form without that group box silently gets no label.
    if (!group)
        return;
    auto *label = new QLabel(caption, group);
    label->setObjectName(QStringLiteral("lnkInstructions"));
    label->setWordWrap(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    label->installEventFilter(new TLinkClick(label));
    // A form layout needs addRow for the label to span the whole row. Any other layout takes the
    // label as a plain widget.
    if (auto *fl = qobject_cast<QFormLayout *>(group->layout()))
        fl->addRow(label);
    else
        group->layout()->addWidget(label);
}

[[maybe_unused]] const bool kScholar = [] {
    TKindHook h;
    h.OnBuilt = [](TKindEngine &engine) {
        AddLinkLabel(engine, QStringLiteral("gbScholar"), QString::fromUtf8(kScholarLink));
        auto *profile = qobject_cast<QLineEdit *>(engine.Widget(QStringLiteral("mc_edtScholarID")));
        auto *index = qobject_cast<QLineEdit *>(engine.Widget(QStringLiteral("mc_edtNid")));
        // Blanking the profile box, including leaving only spaces, empties the index box. Typing
        // into the profile box leaves the index box unchanged.
        if (profile && index)
            QObject::connect(profile, &QLineEdit::textChanged, index, [index](const QString &t) {
                if (t.trimmed().isEmpty())
                    index->clear();
            });
    };
    h.OnReset = [](TKindEngine &engine) {
        auto *profile = qobject_cast<QLineEdit *>(engine.Widget(QStringLiteral("mc_edtScholarID")));
        if (!profile)
            return;
        QString text;
        {
            TBusyScope busy(QStringLiteral("Завантаження Google Scholar"));
            text = TDBScieceInfo().GetPrifileGoogleSchByPosadaID(CurrentPerson().FPosadaId);
        }
        profile->setText(text);
    };
    return TKindHooks::Register(QString::fromLatin1(NauiNovPartB::kScholarHook), std::move(h));
}();

[[maybe_unused]] const bool kLinks = [] {
    TKindHook h;
    h.OnBuilt = [](TKindEngine &engine) {
        const QString form = engine.Form()->objectName();
        // Only a form named exactly TfrmNIWebScience gets the ResearcherID instructions. Every
        // other form gets the Author ID ones.
        AddLinkLabel(engine, QStringLiteral("gb"),
                     QString::fromUtf8(form == u"TfrmNIWebScience" ? kWebScienceLink : kScopusLink));
    };
    return TKindHooks::Register(QString::fromLatin1(NauiNovPartB::kLinksHook), std::move(h));
}();

} // namespace

QString NauiNovPartB::LinkAddressOf(const QString &caption)
{
    // Takes the text between the first two double quotes. For x "a b " y, first is 2 and second is
    // 7, so mid(3, 4) gives "a b " and trimming gives "a b". A caption with fewer than two quotes
    // gives an empty string.
    const int first = caption.indexOf(QLatin1Char('"'));
    if (first < 0)
        return {};
    const int second = caption.indexOf(QLatin1Char('"'), first + 1);
    if (second < 0)
        return {};
    return caption.mid(first + 1, second - first - 1).trimmed();
}

bool NauiNovPartB::OpenCaptionLink(const QString &caption, QWidget *parent)
{
    const QString address = LinkAddressOf(caption);
    // An empty address, including one from "", shows the message and returns false. Otherwise the
    // result is whatever openUrl reports.
    if (address.isEmpty()) {
        ShowInformation(QStringLiteral("Неможливо відкрити посилання."), parent);
        return false;
    }
    return QDesktopServices::openUrl(QUrl(address));
}
