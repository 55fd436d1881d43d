/*
 * Tests the shared form base and its helpers without a database: number and date formats, the
 * number-key filter, mandatory-field checks, the styling applied on show, content reset, the
 * formula evaluator, message captions and the suggested export file name. TTestForm builds one
 * widget of each kind the base handles, named with the prefixes the base reads: mc_ for mandatory,
 * fc_ for computed, none for plain. Tests create it through CreateForm and own it with unique_ptr.
 * initTestCase applies the program's locale formats and fixes the server date, which the date
 * pickers then use as their default.
 */
#include "db/errors.h"
#include "ui/messagedialog.h"
#include "ui/controls.h"
#include "ui/formats.h"
#include "ui/formula.h"
#include "ui/frmbase.h"
#include "ui/gridexport.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

// A small data-entry window as kind forms build them.
class TTestForm : public TfrmBase {
public:
    TTestForm()
    {
        // Each control gets its object name right after creation, since the base's checks and
        // styling go by those names; mc_lblQuantity pairs with mc_edtQuantity through
        // LabelNameFor.
        auto *l = new QVBoxLayout(this);
        lbl = make<QLabel>("mc_lblQuantity", l);
        lbl->setText(QStringLiteral("Кількість:"));
        edt = make<QLineEdit>("mc_edtQuantity", l);
        res = make<QLineEdit>("fc_edtResult", l);
        mem = make<QPlainTextEdit>("mc_memNote", l);
        cb = make<QComboBox>("mc_cbTuition", l);
        cb->addItems({QStringLiteral("денна"), QStringLiteral("заочна")});
        // No item chosen, so the combo starts empty for the mandatory check.
        cb->setCurrentIndex(-1);
        auto *cbl = make<QLabel>("mc_lblTuition", l);
        cbl->setText(QStringLiteral("Форма навчання:"));
        // The radio group carries its own caption instead of a separate label; its star is placed
        // after that caption.
        rg = new TRadioGroup(QStringLiteral("Мова:"), this);
        rg->setObjectName(QStringLiteral("mc_rgLang"));
        rg->SetItems({QStringLiteral("українська"), QStringLiteral("англійська")});
        l->addWidget(rg);
        dt = make<TDatePicker>("mc_dtDate", l);
        chk = make<QCheckBox>("chkAgree", l);
        spin = make<QSpinBox>("seCount", l);
        slider = make<QSlider>("sldOther", l);
        btn = make<QPushButton>("mc_btnSave", l);
        // An input with no matching label, used to show that an empty field name is reported.
        plain = make<QLineEdit>("edtPlain", l);
    }
    // Formula text the base parses when the form is created; datePickersAndFormulaOnCreate reads
    // it back.
    QString GetFormulaText() const override { return QStringLiteral("a/b"); }

    // Creates a child of the form, names it from a Latin-1 literal and adds it to the layout; the
    // form owns it through Qt parenting.
    template <class T>
    T *make(const char *name, QVBoxLayout *l)
    {
        auto *w = new T(this);
        w->setObjectName(QString::fromLatin1(name));
        l->addWidget(w);
        return w;
    }
    // Pointers into the form's own children for direct access; they are not owned here.
    QLabel *lbl;
    QLineEdit *edt, *res, *plain;
    QPlainTextEdit *mem;
    QComboBox *cb;
    TRadioGroup *rg;
    TDatePicker *dt;
    QCheckBox *chk;
    QSpinBox *spin;
    QSlider *slider;
    QPushButton *btn;
};

class TestFormBase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Applies the program's formats to the default locale; the comma-decimal checks below
        // depend on it.
        KelvaroFormats::Apply();
        // Fixed day the date pickers take as their default.
        TFormBase::SetServerDateSource([] { return QDate(2018, 10, 15); });
    }

    void formats()
    {
        QCOMPARE(KelvaroFormats::FormatDate(QDate(2018, 9, 1)), QStringLiteral("01.09.2018"));
        QCOMPARE(KelvaroFormats::FormatShortTime(QTime(7, 5, 9)), QStringLiteral("7:05"));
        QCOMPARE(KelvaroFormats::FormatLongTime(QTime(7, 5, 9)), QStringLiteral("7:05:09"));
        QCOMPARE(KelvaroFormats::FormatFloat(117.5), QStringLiteral("117,5"));
        // Whole numbers take a quicker path that must print exactly what 15 significant digits do.
        for (double v : {0.0, -0.0, 3.0, -42.0, 1e14, 999999999999999.0, 1e15, -1e15, 1e20, 2.5e-7, 0.1 + 0.2})
            QCOMPARE(KelvaroFormats::FormatFloat(v), QString::number(v, 'g', 15).replace(u'.', u','));
        QCOMPARE(QLocale().toString(1234.5), QStringLiteral("1234,5"));
        QCOMPARE(KelvaroFormats::ParseDate(QStringLiteral("31.08.2019")), QDate(2019, 8, 31));
        // Only day.month.year is read; ISO text gives an invalid date.
        QVERIFY(!KelvaroFormats::ParseDate(QStringLiteral("2019-08-31")).isValid());
        // DateFromVariant accepts ISO text with or without a time part.
        QCOMPARE(KelvaroFormats::DateFromVariant(QStringLiteral("2018-09-01 00:00:00")), QDate(2018, 9, 1));
        QCOMPARE(KelvaroFormats::DateFromVariant(QStringLiteral("2018-09-01")), QDate(2018, 9, 1));
        bool ok = false;
        // Blanks around the number are ignored and the comma is the decimal separator.
        QCOMPARE(KelvaroFormats::ParseFloat(QStringLiteral(" 1,5 "), &ok), 1.5);
        QVERIFY(ok);
        // Trailing characters and empty text both report failure through ok.
        KelvaroFormats::ParseFloat(QStringLiteral("1e308x"), &ok);
        QVERIFY(!ok);
        KelvaroFormats::ParseFloat(QString(), &ok);
        QVERIFY(!ok);
    }

    void numberKey_data()
    {
        // Only backspace, ASCII digits and the comma pass; point, minus, letters, blanks and
        // digits from other scripts are rejected.
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("backspace") << QChar(8) << true;
        QTest::newRow("zero") << QChar(u'0') << true;
        QTest::newRow("nine") << QChar(u'9') << true;
        QTest::newRow("decimal comma") << QChar(u',') << true;
        QTest::newRow("point") << QChar(u'.') << false;
        QTest::newRow("minus") << QChar(u'-') << false;
        QTest::newRow("latin letter") << QChar(u'a') << false;
        QTest::newRow("cyrillic letter") << QChar(u'ж') << false;
        QTest::newRow("blank") << QChar(u' ') << false;
        QTest::newRow("arabic-indic digit") << QChar(0x0663) << false;
    }
    void numberKey()
    {
        QFETCH(QChar, key);
        QFETCH(bool, accepted);
        QChar k = key;
        QCOMPARE(TFormBase::CorrectNumberKey(k), accepted);
        // A rejected key is set to the null character in place, so the caller is left with nothing
        // to insert.
        QCOMPARE(k, accepted ? key : QChar(0));
    }

    void numberKeyFilterOnABox()
    {
        QLineEdit e;
        TFormBase::InstallNumberKeyFilter(&e);
        // From the typed text only 12,5 survives; a Cyrillic letter sent as raw event text is
        // dropped too, while backspace still edits.
        QTest::keyClicks(&e, QStringLiteral("1a-2,5."));
        QKeyEvent cyr(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж"));
        QApplication::sendEvent(&e, &cyr);
        QCOMPARE(e.text(), QStringLiteral("12,5"));
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), QStringLiteral("12,"));
    }

    void checkMC_data()
    {
        // Each control kind CheckMC knows, left empty and filled: blank or whitespace-only text,
        // index -1 for a combo or radio group, and unticked for date pickers and check boxes all
        // count as empty.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<bool>("empty");
        QTest::newRow("edit empty") << "mc_edtQuantity" << "" << true;
        QTest::newRow("edit blanks") << "mc_edtQuantity" << "   " << true;
        QTest::newRow("edit filled") << "mc_edtQuantity" << "3" << false;
        QTest::newRow("memo blanks") << "mc_memNote" << " \n " << true;
        QTest::newRow("memo filled") << "mc_memNote" << "текст" << false;
        QTest::newRow("combo none") << "mc_cbTuition" << "" << true;
        QTest::newRow("combo chosen") << "mc_cbTuition" << "1" << false;
        QTest::newRow("radio none") << "mc_rgLang" << "" << true;
        QTest::newRow("radio chosen") << "mc_rgLang" << "0" << false;
        QTest::newRow("date unticked") << "mc_dtDate" << "" << true;
        QTest::newRow("date ticked") << "mc_dtDate" << "x" << false;
        QTest::newRow("check unticked") << "chkAgree" << "" << true;
        QTest::newRow("check ticked") << "chkAgree" << "x" << false;
    }
    void checkMC()
    {
        QFETCH(QString, control);
        QFETCH(QString, fill);
        QFETCH(bool, empty);
        // unique_ptr deletes the form, and with it every child control, when the row ends.
        std::unique_ptr<TTestForm> f(CreateForm<TTestForm>());
        QWidget *w = f->findChild<QWidget *>(control);
        QVERIFY(w);
        // An empty fill leaves the control as it was created.
        if (!fill.isEmpty()) {
            if (auto *e = qobject_cast<QLineEdit *>(w)) e->setText(fill);
            else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) m->setPlainText(fill);
            else if (auto *c = qobject_cast<QComboBox *>(w)) c->setCurrentIndex(fill.toInt());
            else if (auto *r = qobject_cast<TRadioGroup *>(w)) r->SetItemIndex(fill.toInt());
            else if (auto *d = qobject_cast<TDatePicker *>(w)) d->SetChecked(true);
            else if (auto *k = qobject_cast<QCheckBox *>(w)) k->setChecked(true);
        }
        QCOMPARE(f->CheckMC(w), empty);
    }

    void checkMCUnknownControl()
    {
        std::unique_ptr<TTestForm> f(CreateForm<TTestForm>());
        // A slider and a spin box are kinds CheckMC does not handle; each must raise an error
        // naming its class.
        for (QWidget *w : {static_cast<QWidget *>(f->slider), static_cast<QWidget *>(f->spin)}) {
            try {
                f->CheckMC(w);
                // Reached only when no exception was thrown.
                QFAIL("no error for an unknown control");
            } catch (const EKelvaroError &e) {
                QCOMPARE(e.Message(), QStringLiteral("Тип не визначений ClassName:")
                                          + QString::fromLatin1(w->metaObject()->className()));
            }
        }
    }

    void checksAndNotifyStopsAtFirstEmpty()
    {
        std::unique_ptr<TTestForm> f(CreateForm<TTestForm>());
        f->edt->setText(QStringLiteral("5"));
        // CheckAndNotify is true for an empty control; a filled one gives false and leaves
        // EmptyFieldsName empty.
        QVERIFY(!f->CheckAndNotify(f->edt));
        QCOMPARE(f->EmptyFieldsName(), QString());
        // Stops at the first empty control, the combo, and reports its label text even though the
        // memo after it is empty too.
        QVERIFY(f->ChecksAndNotify({f->edt, f->cb, f->mem}));
        QCOMPARE(f->EmptyFieldsName(), QStringLiteral("Форма навчання:"));
        QVERIFY(f->ChecksMC({f->edt, f->cb}));
        f->cb->setCurrentIndex(0);
        f->mem->setPlainText(QStringLiteral("x"));
        // ChecksMC is true when any listed control is empty; with all three filled it is false.
        QVERIFY(!f->ChecksMC({f->edt, f->cb, f->mem}));
        // An input without a label gives an empty name.
        QVERIFY(f->CheckAndNotify(f->plain));
        QCOMPARE(f->EmptyFieldsName(), QString());
        // The label name replaces the input's type part, after an optional mc_ prefix, with lbl:
        // mc_cbTuition gives mc_lblTuition.
        QCOMPARE(TFormBase::LabelNameFor(QStringLiteral("mc_edtQuantity")), QStringLiteral("mc_lblQuantity"));
        QCOMPARE(TFormBase::LabelNameFor(QStringLiteral("mc_cbTuition")), QStringLiteral("mc_lblTuition"));
        QCOMPARE(TFormBase::LabelNameFor(QStringLiteral("edtQuantity")), QStringLiteral("lblQuantity"));
    }

    void stylingOnShow()
    {
        std::unique_ptr<TTestForm> f(CreateForm<TTestForm>());
        f->resize(400, 600);
        f->edt->setText(QStringLiteral("7"));
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        if (const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !dir.isEmpty())
            f->grab().save(dir + QStringLiteral("/form-styling.png"));

        // Mandatory radio group: bold caption, regular items, red star after the caption.
        QVERIFY(f->rg->font().bold());
        QVERIFY(!f->rg->Button(0)->font().bold());
        auto *star = f->rg->findChild<QLabel *>(QStringLiteral("star_mc_rgLang"));
        QVERIFY(star);
        QCOMPARE(star->text(), QStringLiteral("*"));
        QCOMPARE(star->palette().color(QPalette::WindowText), QColor(Qt::red));
        const int captionWidth = QFontMetrics(f->rg->font()).horizontalAdvance(f->rg->title());
        // The star sits a fixed gap after the caption's width: 30 pixels when the caption is under
        // 86 wide, 45 otherwise; a caption 80 wide puts it at 110.
        QCOMPARE(star->x(), captionWidth + (captionWidth < 86 ? 30 : 45));
        QCOMPARE(star->y(), 0);
        QVERIFY(star->isVisible());

        // Mandatory label: a red star right of its text.
        auto *lstar = f->findChild<QLabel *>(QStringLiteral("star_mc_lblQuantity"));
        QVERIFY(lstar);
        // A label's star sits to its right on the same line.
        QVERIFY(lstar->x() > f->lbl->x());
        QCOMPARE(lstar->y(), f->lbl->y());

        // Mandatory inputs get MandatoryColor; the fc_ result gets ComputedColor and becomes
        // read-only, while the mandatory edit stays editable.
        QCOMPARE(f->edt->palette().color(QPalette::Base), TFormBase::MandatoryColor());
        QCOMPARE(f->res->palette().color(QPalette::Base), TFormBase::ComputedColor());
        QVERIFY(f->res->isReadOnly());
        QVERIFY(!f->edt->isReadOnly());
        // The mc_ button is bold; a control without a prefix keeps its plain font.
        QVERIFY(f->btn->font().bold());
        QVERIFY(!f->plain->font().bold());

        // Showing resets the inputs; a second showing adds no second star.
        QCOMPARE(f->edt->text(), QString());
        f->hide();
        f->show();
        // Exactly one star remains after the second show.
        QCOMPARE(f->rg->findChildren<QLabel *>(QStringLiteral("star_mc_rgLang")).size(), 1);
    }

    void resetContent()
    {
        std::unique_ptr<TTestForm> f(CreateForm<TTestForm>());
        f->edt->setText(QStringLiteral("1"));
        f->mem->setPlainText(QStringLiteral("m"));
        f->rg->SetItemIndex(1);
        f->chk->setChecked(true);
        f->cb->setCurrentIndex(1);
        f->spin->setValue(4);
        f->dt->SetChecked(true);
        // Clears line edits, memos, the radio group and check boxes, but keeps the combo index,
        // spin value and date picker tick.
        f->ResetContent();
        QCOMPARE(f->edt->text(), QString());
        QCOMPARE(f->mem->toPlainText(), QString());
        QCOMPARE(f->rg->ItemIndex(), -1);
        QVERIFY(!f->chk->isChecked());
        QCOMPARE(f->cb->currentIndex(), 1);
        QCOMPARE(f->spin->value(), 4);
        QVERIFY(f->dt->Checked());
    }

    void datePickersAndFormulaOnCreate()
    {
        std::unique_ptr<TTestForm> f(CreateForm<TTestForm>());
        // On creation the date picker is unticked, holds the fixed server day in dd.MM.yyyy, and
        // the form has parsed GetFormulaText into Formula.
        QVERIFY(!f->dt->Checked());
        QCOMPARE(f->dt->Date(), QDate(2018, 10, 15));
        QCOMPARE(f->dt->DisplayFormat(), QStringLiteral("dd.MM.yyyy"));
        QVERIFY(f->Formula());
        QCOMPARE(f->Formula()->ToString(), QStringLiteral("a/b"));
    }

    void formula_data()
    {
        // Division is real; null and empty-text variables count as 0; comma text becomes a number;
        // True, False and nil give 1, 0 and 0, hence Pi + 1; with a = 2 the comparisons give 1 + 0
        // + 1 + 0 = 2.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("vars");
        QTest::addColumn<double>("result");
        QTest::newRow("real division") << "7/2" << QVariantMap() << 3.5;
        QTest::newRow("null variable is 0") << "a + b*2" << QVariantMap{{"a", QVariant()}, {"b", 3}} << 6.0;
        QTest::newRow("empty text variable is 0") << "a + 1" << QVariantMap{{"a", QString()}} << 1.0;
        QTest::newRow("comma text") << "a*2" << QVariantMap{{"a", QStringLiteral("1,25")}} << 2.5;
        QTest::newRow("constants") << "True + False + nil + Pi" << QVariantMap() << 3.1415926535897932385 + 1;
        QTest::newRow("comparison") << "(a >= 2) + (a != 2) + (a == 2) + (a < 1)" << QVariantMap{{"a", 2}} << 2.0;
        QTest::newRow("negation") << "-a*(b-1)" << QVariantMap{{"a", 2.5}, {"b", 3}} << -5.0;
        // With these values: 40 × 25/100 = 10, × 1.5 = 15, plus Help as 0, plus 1 × 50, giving 65.
        QTest::newRow("share formula")
            << "((TimeNI*(QuantityPercentNI/100))*Multiplayer)+Help + (ImpactFactor*50)"
            << QVariantMap{{"TimeNI", 40}, {"QuantityPercentNI", 25}, {"Multiplayer", 1.5}, {"Help", QVariant()},
                           {"ImpactFactor", 1}}
            << 65.0;
    }
    void formula()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, vars);
        QFETCH(double, result);
        IFormulaRef f = TFormula::Create(text);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            f->AddOrSet(it.key(), it.value());
        QCOMPARE(f->Execute().toDouble(), result);
        // ToString returns the source text unchanged.
        QCOMPARE(f->ToString(), text);
    }

    void formulaErrors_data()
    {
        // Each case must throw EKelvaroError: a null divisor counts as 0, an undefined name,
        // broken syntax, and text that does not parse as a number.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("vars");
        QTest::newRow("division by zero") << "a/b" << QVariantMap{{"a", 1}, {"b", QVariant()}};
        QTest::newRow("unknown name") << "a + c" << QVariantMap{{"a", 1}};
        QTest::newRow("syntax") << "a +* 2" << QVariantMap{{"a", 1}};
        QTest::newRow("text that is no number") << "a" << QVariantMap{{"a", QStringLiteral("багато")}};
    }
    void formulaErrors()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, vars);
        IFormulaRef f = TFormula::Create(text);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            f->AddOrSet(it.key(), it.value());
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, f->Execute());
    }

    void formulaEmptyTextAndClear()
    {
        IFormulaRef empty = TFormula::Create(QString());
        // An empty formula yields an invalid QVariant instead of throwing.
        QVERIFY(!empty->Execute().isValid());
        IFormulaRef f = TFormula::Create(QStringLiteral("x*2"));
        f->AddOrSet(QStringLiteral("x"), 2);
        QCOMPARE(f->Execute().toDouble(), 4.0);
        // AddOrSet on an existing name replaces its value.
        f->AddOrSet(QStringLiteral("x"), 5);
        QCOMPARE(f->Execute().toDouble(), 10.0);
        f->Clear();
        // After Clear the same formula no longer evaluates and throws.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, f->Execute());
    }

    void messageDialogCaptions_data()
    {
        // Each kind has its own title, and each button name maps to a caption in the given order.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("warning") << int(mtWarning) << QStringList{"OK"} << "Увага" << QStringList{"Так"};
        QTest::newRow("error") << int(mtError) << QStringList{"OK", "Cancel"} << "Помилка"
                               << QStringList{"Так", "Скасувати"};
        QTest::newRow("information") << int(mtInformation) << QStringList{"Close", "Help"} << "Інформація"
                                     << QStringList{"Закрити", "Допомога"};
        QTest::newRow("confirmation") << int(mtConfirmation) << QStringList{"Yes", "No", "NoToAll", "YesToAll", "All"}
                                      << "Підтвердження"
                                      << QStringList{"Так", "Ні", "Ні для всіх", "Так для всіх", "Всі"};
        QTest::newRow("abort retry ignore") << int(mtWarning) << QStringList{"Abort", "Retry", "Ignore"} << "Увага"
                                            << QStringList{"Перервати", "Повторити", "Ігнорувати"};
    }
    void messageDialogCaptions()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, buttons);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        TShownMessage shown;
        SetMessageRunner([&shown](const TShownMessage &m) {
            shown = m;
            return int(mrNo);
        });
        // The runner's return value becomes ShowMessageDialog's result.
        QCOMPARE(ShowMessageDialog(QStringLiteral("текст"), TMsgDlgType(kind), buttons), int(mrNo));
        // Removes the runner so later calls don't reach this lambda, which refers to the local
        // shown.
        SetMessageRunner({});
        QCOMPARE(shown.Title, title);
        QCOMPARE(shown.Captions, captions);
        QCOMPARE(shown.Text, QStringLiteral("текст"));
        // TranslateCaption maps known keys and returns unknown ones unchanged.
        QCOMPARE(TranslateCaption(QStringLiteral("LSERROR")), QStringLiteral("Помилка:"));
        QCOMPARE(TranslateCaption(QStringLiteral("NotInTable")), QStringLiteral("NotInTable"));
    }

    void prefixCaption()
    {
        QWidget w;
        w.setWindowTitle(QStringLiteral("Вхід"));
        // The prefix and the title are joined with a full stop and a blank.
        PrefixCaption(&w, QStringLiteral("Кельваро"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Кельваро. Вхід"));
        // The running test binary reports ProgramVersion; a missing file reports an empty version.
        QCOMPARE(GetFileVersion(QCoreApplication::applicationFilePath()), ProgramVersion());
        QCOMPARE(GetFileVersion(QStringLiteral("/no/such/file")), QString());
    }

    // An export suggests the window's caption and the date, in the user's documents folder; what a
    // file system refuses in a name is left out.
    void exportFileName_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        // The suggested name is the top-level caption, or the given name when there is no caption,
        // followed by the formatted date; quotes, colon and slash are dropped or turned into
        // blanks.
        QTest::newRow("caption") << QStringLiteral("Рейтинг-лист НППів кафедри") << QStringLiteral("Рейтинг-лист НППів кафедри 13.12.2026");
        QTest::newRow("refused characters") << QStringLiteral("Довідник \"Фахова підготовка\": 1/2")
                                            << QStringLiteral("Довідник Фахова підготовка 1 2 13.12.2026");
        QTest::newRow("no caption: the given name") << QString() << QStringLiteral("Експорт таблиці 13.12.2026");
    }
    void exportFileName()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QWidget window;
        window.setWindowTitle(caption);
        auto *child = new QWidget(&window);
        // Passing a child checks that the caption is taken from its top-level window.
        const QString path = SuggestedExportPath(child, QStringLiteral("Експорт таблиці"), QDate(2026, 12, 13));
        const QFileInfo info(path);
        QCOMPARE(info.fileName(), name);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The folder is the user's documents folder when it exists, otherwise the home folder.
        QCOMPARE(info.absolutePath(), QDir(documents).exists() ? documents : QDir::homePath());
    }
};

// Generates main(), which creates the application and runs each private slot of TestFormBase in
// order.
QTEST_MAIN(TestFormBase)
#include "tst_formbase.moc"
