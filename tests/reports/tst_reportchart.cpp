#include "reports/reportdocument.h"
#include "reports/reporttemplate.h"
#include <QtTest>

// The chart object of report templates: its options, and which way its bars run.
class TestReportChart : public QObject {
    Q_OBJECT

    // The extent of the bar colour along one row or column of the image.
    static int BarRun(const QImage &img, bool row, int at)
    {
        int n = 0;
        const int len = row ? img.width() : img.height();
        for (int i = 0; i < len; ++i)
            if (img.pixelColor(row ? i : at, row ? at : i) == QColor(70, 110, 180))
                ++n;
        return n;
    }

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("vertical by default") << "chart:frSet;label=L;value=V" << true << false;
        QTest::newRow("horizontal") << "chart:frSet;label=L;value=V;orientation=horizontal" << true << true;
        QTest::newRow("unknown orientation") << "chart:frSet;label=L;value=V;orientation=diagonal" << true << false;
        QTest::newRow("no value field") << "chart:frSet;label=L" << false << false;
    }
    void parse()
    {
        QFETCH(QString, source);
        QFETCH(bool, ok);
        QFETCH(bool, horizontal);
        TChartRef c;
        QCOMPARE(TChartRef::Parse(source, &c), ok);
        if (ok)
            QCOMPARE(c.Horizontal, horizontal);
    }

    // Two rows, 10 then 5: horizontal bars run from the top down with lengths in proportion; vertical
    // bars stand side by side.
    void direction()
    {
        TReportData data;
        TReportDataSet set;
        set.Name = QStringLiteral("frSet");
        set.Fields = {QStringLiteral("L"), QStringLiteral("V")};
        set.Rows << QVector<QVariant>{QStringLiteral("перший"), 10.0} << QVector<QVariant>{QStringLiteral("другий"), 5.0};
        data.DataSets << set;
        TChartRef h;
        QVERIFY(TChartRef::Parse(QStringLiteral("chart:frSet;label=L;value=V;orientation=horizontal"), &h));
        const QImage himg = TReportDocument::DrawChart(h, data, QSize(600, 200));
        const int top = BarRun(himg, true, 50), bottom = BarRun(himg, true, 150);
        QVERIFY2(top > 0 && bottom > 0, qPrintable(QStringLiteral("%1 %2").arg(top).arg(bottom)));
        QVERIFY(qAbs(top - 2 * bottom) <= 3);
        TChartRef v;
        QVERIFY(TChartRef::Parse(QStringLiteral("chart:frSet;label=L;value=V"), &v));
        const QImage vimg = TReportDocument::DrawChart(v, data, QSize(600, 200));
        QVERIFY(BarRun(vimg, true, 150) < 400); // two separate columns, not one long bar
        QVERIFY(BarRun(vimg, true, 150) > 0);
    }

    // The scale's labels fit their column whichever is widest: with a maximum of 243 the quarter
    // "60,75" is wider than "243" and once lost its leading digits past the image's edge.
    void scaleLabelsFit_data()
    {
        QTest::addColumn<double>("maxValue");
        QTest::newRow("quarter wider than the maximum") << 243.0;
        QTest::newRow("quarter wider, three digits") << 453.0;
        QTest::newRow("round") << 200.0;
    }
    void scaleLabelsFit()
    {
        QFETCH(double, maxValue);
        TReportData data;
        TReportDataSet set;
        set.Name = QStringLiteral("frSet");
        set.Fields = {QStringLiteral("L"), QStringLiteral("V")};
        set.Rows << QVector<QVariant>{QStringLiteral("перший"), maxValue} << QVector<QVariant>{QStringLiteral("другий"), 5.0};
        data.DataSets << set;
        TChartRef v;
        QVERIFY(TChartRef::Parse(QStringLiteral("chart:frSet;label=L;value=V"), &v));
        const QImage img = TReportDocument::DrawChart(v, data, QSize(600, 300));
        int dark = 0;
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y).lightness() < 160)
                    ++dark;
        QCOMPARE(dark, 0);
    }
};

QTEST_MAIN(TestReportChart)
#include "tst_reportchart.moc"
