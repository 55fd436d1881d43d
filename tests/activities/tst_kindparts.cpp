// The parts of the kind engine that need no window: expressions with the Null rule, composed
// texts, the catalogue checks and what a kind's preset sets.
#include "activities/kindchecker.h"
#include "activities/kindevaluator.h"
#include "activities/kindpreset.h"
#include "activities/kindtexts.h"
#include "db/errors.h"
#include <QJsonDocument>
#include <QtTest>

namespace {

// The text is wrapped in brackets and parsed as an array, so bare strings and null parse as well
// as objects. Element 0 is the parsed value.
QJsonValue Json(const char *text) { return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0); }

// Inputs by id; conditions are the names of true flags.
class TFakeSource : public TKindTextSource {
public:
    // Maps input ids to texts. An unknown id gives an empty string.
    QHash<QString, QString> Texts;
    // Lists the conditions that count as true.
    QStringList True;
    QString InputText(const QString &id) const override { return Texts.value(id); }
    // Each source kind puts its own prefix before the id, so an expected result such as "item rg"
    // shows which source was asked.
    QString ItemText(const QString &id) const override { return QStringLiteral("item ") + id; }
    QString DateText(const QString &id) const override { return QStringLiteral("date ") + id; }
    QString CaptionText(const QString &id) const override { return QStringLiteral("caption ") + id; }
    QString LabelText(const QString &id) const override { return QStringLiteral("label ") + id; }
    QString VarText(const QString &name) const override { return QStringLiteral("var ") + name; }
    // A condition is true only if its whole text is listed in True, so any condition expression
    // not listed there is false.
    bool Condition(const QJsonValue &cond) override { return True.contains(cond.toString()); }
};

// A preset as one line: what it takes from the node, then the fields, caption, labels and texts in order.
QString Describe(const TKindPreset &p)
{
    // A field missing from this table is shown as "?".
    static const QHash<TRecordField, QString> names{{TRecordField::KindId, "KindId"}, {TRecordField::Time, "Time"},
                                                   {TRecordField::Heading, "Heading"}, {TRecordField::Heading2, "Heading2"},
                                                   {TRecordField::WorkKind, "WorkKind"}, {TRecordField::IdSubTree, "IdSubTree"}};
    // Kind and node are always listed. Norms, note and caption appear only when the preset sets
    // them.
    QStringList r{QStringLiteral("kind %1").arg(p.Kind), QStringLiteral("node ") + p.NodeName};
    if (p.Norms)
        r << QStringLiteral("norms %1/%2").arg(p.Norms->first).arg(p.Norms->second);
    if (p.Note)
        r << QStringLiteral("note ") + *p.Note;
    for (const auto &[field, value] : p.Fields)
        r << names.value(field, QStringLiteral("?")) + QLatin1Char('=') + value.toString();
    if (p.Caption)
        r << QStringLiteral("caption ") + *p.Caption;
    for (const auto &[id, text] : p.Labels)
        r << QStringLiteral("label ") + id + QLatin1Char('=') + text;
    // Only the keys of Texts are listed, not the rule values.
    if (!p.Texts.isEmpty())
        r << QStringLiteral("texts ") + p.Texts.keys().join(QLatin1Char(','));
    return r.join(QStringLiteral("; "));
}

} // namespace

class TestKindParts : public QObject {
    Q_OBJECT
private slots:
    void evaluate_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("expected");
        QTest::newRow("refreshed value") << "Time * 2" << 3.0 << 6.0;
        QTest::newRow("condition") << "Time > 2 ? 1 : 0" << 3.0 << 1.0;
        QTest::newRow("other name") << "Quantity + 1" << 3.0 << 5.0;
    }
    void evaluate()
    {
        QFETCH(QString, expr);
        QFETCH(double, time);
        QFETCH(double, expected);
        TKindEvaluator e;
        e.Define("Time");
        e.Define("Quantity");
        // Evaluate must take its values from OnRefresh for these rows to hold. With time 3: 3 * 2
        // = 6 and 3 > 2 gives 1. Quantity is 4, so 4 + 1 = 5.
        e.OnRefresh = [time](TKindEvaluator::TVariables &v) { v["Time"] = time; v["Quantity"] = 4; };
        QCOMPARE(e.Evaluate(expr), expected);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("message");
        // Time is defined without a value. The division row expects 1 / Time to be non-finite, and
        // sqrt(Time - 1) is expected to yield no finite number either.
        QTest::newRow("division by zero") << "1 / Time" << "не дає скінченного числа";
        QTest::newRow("not a number") << "sqrt(Time - 1)" << "не дає скінченного числа";
        QTest::newRow("unknown name") << "Nobody + 1" << "Помилка у виразі форми \"Nobody + 1\"";
        QTest::newRow("syntax") << "Time +" << "Помилка у виразі форми";
    }
    void refused()
    {
        QFETCH(QString, expr);
        QFETCH(QString, message);
        TKindEvaluator e;
        e.Define("Time");
        // Only EKelvaroError is caught. Any other exception escapes and fails the slot, and a
        // result without any exception fails through QFAIL.
        try {
            e.Evaluate(expr);
            QFAIL("evaluated");
        } catch (const EKelvaroError &err) {
            QVERIFY2(err.Message().contains(message), qPrintable(err.Message()));
        }
    }

    void nullOperand_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("quantityNull");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("read operand Null") << "Time * Quantity" << true << true;
        QTest::newRow("unread operand Null") << "Time * 2" << true << false;
        QTest::newRow("no Null") << "Time * Quantity" << false << false;
    }
    void nullOperand()
    {
        QFETCH(QString, expr);
        QFETCH(bool, quantityNull);
        QFETCH(bool, isNull);
        TKindEvaluator e;
        e.Define("Time", 2);
        e.Define("Quantity", 3);
        const std::optional<double> q = quantityNull ? std::nullopt : std::optional<double>(3);
        // EvaluateNullable takes a possibly Null value for each name. A Null value makes the
        // result Null only when the expression reads that name, so "Time * 2" still evaluates.
        const auto v = e.EvaluateNullable(expr, {{"Time", 2.0}, {"Quantity", q}});
        QCOMPARE(!v.has_value(), isNull);
        // When a value comes back it is 2 * 3 = 6 or 2 * 2 = 4, which is positive in both cases.
        if (v)
            QVERIFY(*v > 0);
    }

    void compose_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QVariant>("expected"); // invalid = Null
        QTest::addColumn<bool>("keep");
        QTest::newRow("plain text") << "\"abc\"" << QStringList{} << QVariant("abc") << false;
        QTest::newRow("null") << "null" << QStringList{} << QVariant() << false;
        // The keep rule makes Compose return no value, which is distinct from a Null text: the row
        // named null expects a value that is an invalid QVariant.
        QTest::newRow("keep") << "{\"keep\": true}" << QStringList{} << QVariant() << true;
        // "a" comes from Texts as "A", and the item source yields "item rg", giving "A, item rg.".
        QTest::newRow("fmt with args") << R"({"fmt": "%s, %s.", "args": [{"text": "a"}, {"item": "rg"}]})" << QStringList{}
                                       << QVariant("A, item rg.") << false;
        // Trimming "  B " gives "B", then "-" and "var T1" follow, giving "B-var T1".
        QTest::newRow("concat and trimmed") << R"({"concat": [{"trimmed": "b"}, {"const": "-"}, {"var": "T1"}]})"
                                            << QStringList{} << QVariant("B-var T1") << false;
        QTest::newRow("date, caption, label") << R"({"fmt": "%s|%s|%s", "args": [{"date": "d"}, {"caption": "g"}, {"label": "l"}]})"
                                              << QStringList{} << QVariant("date d|caption g|label l") << false;
        // Condition x is not among the true flags, so the else text "no" is used.
        QTest::newRow("argument when/else") << R"({"fmt": "%s", "args": [{"when": "x", "then": "yes", "else": "no"}]})"
                                            << QStringList{} << QVariant("no") << false;
        QTest::newRow("choose: branch") << R"({"choose": [{"when": "x", "then": "X"}, {"when": "y", "then": "Y"}]})"
                                        << QStringList{"y"} << QVariant("Y") << false;
        QTest::newRow("choose: else") << R"({"choose": [{"when": "x", "then": "X"}], "else": "E"})" << QStringList{}
                                      << QVariant("E") << false;
        // When no branch matches and there is no else, the result is Null, not the keep outcome.
        QTest::newRow("choose without else: Null") << R"({"choose": [{"when": "x", "then": "X"}]})" << QStringList{}
                                                   << QVariant() << false;
    }
    void compose()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, flags);
        QFETCH(QVariant, expected);
        QFETCH(bool, keep);
        TFakeSource src;
        src.Texts = {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("  B ")}};
        src.True = flags;
        TKindTextComposer c(src);
        const auto v = c.Compose(Json(rule.toUtf8().constData()));
        // Only the keep row may come back without a value.
        QCOMPARE(!v.has_value(), keep);
        if (v) {
            QCOMPARE(v->isValid(), expected.isValid());
            if (expected.isValid())
                QCOMPARE(v->toString(), expected.toString());
        }
    }

    void composeRefusesBrokenRules()
    {
        TFakeSource src;
        TKindTextComposer c(src);
        // Compose must throw for a template with two places but one argument, and for an argument
        // object whose key is unknown.
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, c.Compose(Json(R"({"fmt": "%s %s", "args": ["one"]})")));
        QVERIFY_THROWS_EXCEPTION(EKelvaroError, c.Compose(Json(R"({"fmt": "%s", "args": [{"nothing": 1}]})")));
    }

    void checker()
    {
        // The variant template deliberately has two places and one argument, and the visibility
        // condition reads a name that is never defined.
        const QJsonObject spec = Json(R"({
            "norm": {"expr": "T1 * 2", "emptyWhen": "rgX < 0"},
            "result": "Time * Quantity",
            "inputs": [{"id": "a", "visibleWhen": "Unknown > 1"}],
            "presets": [{"kinds": [1], "texts": {"heading": {"choose": [{"when": "T2 > 0", "then": "x"}]}}}],
            "texts": {"variant": {"fmt": "%s %s", "args": ["one"]}, "heading": {"fmt": "%s", "args": ["ok"]}}
        })").toObject();
        // Expressions gathers exactly five: the norm's expression and its emptyWhen, the result,
        // the input's visibleWhen, and the preset's when. Template texts are not counted as
        // expressions.
        const QStringList exprs = TKindCatalogueChecker::Expressions(spec);
        for (const char *e : {"T1 * 2", "rgX < 0", "Time * Quantity", "Unknown > 1", "T2 > 0"})
            QVERIFY2(exprs.contains(QLatin1String(e)), e);
        QCOMPARE(exprs.size(), 5);
        TKindEvaluator ev;
        for (const char *n : {"T1", "T2", "Time", "Quantity"})
            ev.Define(n);
        // rgX is defined with -1, so "rgX < 0" can be evaluated and checked.
        ev.Define("rgX", -1);
        const QStringList bad = TKindCatalogueChecker::CheckExpressions(spec, ev);
        // Only "Unknown > 1" fails, because Unknown is the one name the evaluator never defined.
        QCOMPARE(bad.size(), 1);
        QVERIFY(bad.at(0).contains(QStringLiteral("Unknown > 1")));
        // Only the variant template is reported, with two places and one argument. The heading
        // template has a matching count and is not reported.
        QCOMPARE(TKindCatalogueChecker::CheckTemplates(spec), QStringList{QStringLiteral("%s %s: 2 місць, 1 аргументів")});
    }
    void preset_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // Every preset takes at least this from the node: its kind, its name, both norms 5/2, its
        // note and KindId.
        const QString base = QStringLiteral("kind 7; node вузол; norms 5/2; note примітка; KindId=7");
        QTest::newRow("no preset names the kind") << QByteArray(R"({"presets": [{"kinds": [8], "heading": "node"}]})") << 7 << base;
        // Both presets name kind 7. The later one wins, so Heading is the parent's name, "батько".
        QTest::newRow("the last preset naming the kind wins")
            << QByteArray(R"({"presets": [{"kinds": [7], "heading": "node"}, {"kinds": [8, 7], "heading": "parent"}]})") << 7
            << base + "; Heading=батько";
        // "grandparent" resolves to "дід", and a text object is used literally as WorkKind.
        QTest::newRow("names from the node's family and a fixed text")
            << QByteArray(R"({"presets": [{"kinds": [7], "variant": {"text": "варіант"}, "heading2": "grandparent", "heading": "node"}]})") << 7
            << base + "; Heading=вузол; Heading2=дід; WorkKind=варіант";
        QTest::newRow("an unknown name source sets nothing")
            << QByteArray(R"({"presets": [{"kinds": [7], "heading": "uncle"}]})") << 7 << base;
        // "parent" resolves to the parent's name. Any other caption text is used as given.
        const QByteArray captions(R"({"presets": [{"kinds": [7], "headingLabel": "parent"}, {"kinds": [9], "headingLabel": "Заголовок"}]})");
        QTest::newRow("caption from the parent") << captions << 7 << base + "; caption батько";
        QTest::newRow("caption of its own") << captions << 9
            << QStringLiteral("kind 9; node вузол; norms 5/2; note примітка; KindId=9; caption Заголовок");
        // Setting pTime and note to false drops the norms and the note, and "time": "node" sets
        // Time to the node's first number, 5.
        QTest::newRow("the form keeps its norms and note")
            << QByteArray(R"({"presets": [{"kinds": [7], "pTime": false, "note": false, "time": "node"}]})") << 7
            << QStringLiteral("kind 7; node вузол; KindId=7; Time=5");
        // treeNorm sets Time to 5 even though the preset has no time key.
        QTest::newRow("an entry with the tree's norm")
            << QByteArray(R"({"treeNorm": true, "presets": [{"kinds": [7], "idSubTree": ".2"}]})") << 7
            << base + "; Time=5; IdSubTree=.2";
        // The labels are given as mc_b then mc_a, but the expected description lists mc_a first.
        QTest::newRow("labels and texts")
            << QByteArray(R"({"presets": [{"kinds": [7], "labels": {"mc_b": "Б:", "mc_a": "А:"}, "texts": {"description": "x"}}]})") << 7
            << base + "; label mc_a=А:; label mc_b=Б:; texts description";
    }
    void preset()
    {
        QFETCH(QByteArray, entry);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // The node holds kind, name, the two numbers 5 and 2, a note, then the parent's and
        // grandparent's names, which the presets refer to as "parent" and "grandparent".
        TKindNode node{kind, QStringLiteral("вузол"), 5, 2, QStringLiteral("примітка"), QStringLiteral("батько"), QStringLiteral("дід")};
        QCOMPARE(Describe(TKindPreset::For(QJsonDocument::fromJson(entry).object(), node)), expected);
    }
};

QTEST_MAIN(TestKindParts)
#include "tst_kindparts.moc"
