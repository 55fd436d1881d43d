/*
 * Turns a report definition into a filled, laid-out document and writes that document to a file.
 * LoadReportTemplate finds and parses the template, and PrepareReport renders it against the data
 * into a TReportDocument. ExportReport then writes the document in the format that ExportFormatOf
 * picked from the file's extension. PDF pages are painted straight into a save file, RTF and ODT
 * are built from the document's body text, and XLSX and CSV take the raw data sets as reshaped by
 * ExportTableOf. Every failure surfaces as an exception whose message names the file or template.
 */
#include "reportexport.h"
#include "odtwriter.h"
#include "rtfwriter.h"
#include "ui/gridexport.h"
#include <QDate>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

TReportTemplate LoadReportTemplate(const TReportDefinition &definition, QString *path)
{
    // An empty result means no template file was found. That case gets its own exception type so
    // callers can tell a missing template apart from an unreadable one.
    const QString file = FindTemplate(definition);
    if (file.isEmpty())
        throw ETemplateMissing(MissingTemplateMessage(definition));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EKelvaroError(QStringLiteral("Не вдалося прочитати шаблон %1: %2").arg(file, f.errorString()));
    TReportTemplate t = TReportTemplate::FromText(QString::fromUtf8(f.readAll()));
    // Parse problems come back as a non-empty Error() rather than as an exception. They are turned
    // into a message naming the template as folder\name.
    if (!t.Error().isEmpty())
        throw EKelvaroError(QStringLiteral("Шаблон %1\\%2 пошкоджений: %3")
                                .arg(definition.TemplateFolder(), definition.TemplateName(), t.Error()));
    // The caller's path is written only after every check has passed, so on a throw it keeps
    // whatever it held before.
    if (path)
        *path = file;
    return t;
}

std::unique_ptr<TReportDocument> PrepareReport(const TReportDefinition &definition, const TReportTemplate &tmpl,
                                               const TReportData &data)
{
    // Errors raised while rendering the template are rethrown with the same "damaged template"
    // wording that LoadReportTemplate uses, so the user sees one kind of message whichever stage
    // failed.
    try {
        return std::make_unique<TReportDocument>(tmpl.Render(data), data);
    } catch (const EKelvaroError &e) {
        throw EKelvaroError(QStringLiteral("Шаблон %1\\%2 пошкоджений: %3")
                                .arg(definition.TemplateFolder(), definition.TemplateName(), e.Message()));
    }
}

bool ExportFormatOf(const QString &path, TExportFormat *format)
{
    static const QMap<QString, TExportFormat> formats = {
        {QStringLiteral("pdf"), TExportFormat::efPdf},   {QStringLiteral("rtf"), TExportFormat::efRtf},
        {QStringLiteral("odt"), TExportFormat::efOdt},   {QStringLiteral("xlsx"), TExportFormat::efXlsx},
        {QStringLiteral("csv"), TExportFormat::efCsv}};
    // The suffix is lowercased before the lookup, so "Report.PDF" maps to efPdf. A path with no
    // suffix, or an unknown one, returns false and leaves *format untouched.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!formats.contains(suffix))
        return false;
    *format = formats.value(suffix);
    return true;
}

namespace {

QByteArray XmlText(const QString &s)
{
    // Escapes the HTML special characters so that a title containing & or < still yields
    // well-formed XMP.
    return s.toHtmlEscaped().toUtf8();
}

// Title, subject and creator of the PDF in its XMP metadata.
QByteArray PdfMetadata(const QString &title)
{
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(title) + "</rdf:li></rdf:Alt></dc:title>"
           "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(QStringLiteral("Кельваро PDF експорт")) +
           "</rdf:li></rdf:Alt></dc:description>"
           "<xmp:CreatorTool>" + XmlText(QStringLiteral("Кельваро")) + "</xmp:CreatorTool>"
           "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

[[noreturn]] void WriteFailed(const QString &path, const QString &why)
{
    throw EKelvaroError(QStringLiteral("Не вдалося записати файл \"%1\": %2").arg(path, why));
}

void Commit(QSaveFile &f, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. Until this
    // succeeds, any existing file at the path is left as it was.
    if (!f.commit())
        WriteFailed(path, f.errorString());
}

} // namespace

TExportTable ExportTableOf(const TReportDataSet &set, const QMap<QString, QString> &templateCaptions)
{
    // Works on a copy of the data set's captions and rows; the data set itself is only read.
    TExportTable t{set.Name, set.Captions, set.Rows};
    // The captions the report's table shows come first, then the data set's own.
    for (int c = 0; c < set.Fields.size() && c < t.Captions.size(); ++c)
        t.Captions[c] = templateCaptions.value(set.Fields[c].toLower(), t.Captions[c]);
    // A column of ISO date texts (the embedded database stores dates so) goes out as dates.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // A column counts as dates only when every non-null cell passes both checks. A text with the
    // right shape but an impossible day, such as 30 February, keeps the whole column as text. A
    // column with nothing but nulls also stays as it is, since dates stays false.
    for (int c = 0; c < set.Fields.size(); ++c) {
        bool dates = false;
        for (const QVector<QVariant> &row : set.Rows) {
            // QVector::value returns a null QVariant for a row shorter than the column index. That
            // cell is then skipped like a real null.
            const QVariant &v = row.value(c);
            if (v.isNull())
                continue;
            dates = v.typeId() == QMetaType::QString && iso.match(v.toString()).hasMatch()
                    && QDate::fromString(v.toString(), Qt::ISODate).isValid();
            if (!dates)
                break;
        }
        if (!dates)
            continue;
        // The conversion runs only once the whole column has qualified. Nulls stay null so they
        // remain empty cells.
        for (QVector<QVariant> &row : t.Rows)
            if (c < row.size() && !row[c].isNull())
                row[c] = QDate::fromString(row[c].toString(), Qt::ISODate);
    }
    return t;
}

void ExportReport(const TReportDocument &document, const TReportData &data, TExportFormat format, const QString &path)
{
    const QString title = document.Report().Title;
    switch (format) {
    case TExportFormat::efPdf: {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            WriteFailed(path, f.errorString());
        {
            // The writer lives in its own block so that it is destroyed, and done with the file,
            // before Commit publishes the file.
            QPdfWriter pdf(&f);
            pdf.setTitle(title);
            pdf.setCreator(QStringLiteral("Кельваро"));
            pdf.setDocumentXmpMetadata(PdfMetadata(title));
            pdf.setResolution(300);
            document.ApplyPageLayout(&pdf);
            // A report that yields no pages is treated as a failure. The save file is then never
            // committed, so nothing is written at the path.
            if (document.Paint(&pdf) == 0)
                WriteFailed(path, QStringLiteral("сторінки не сформовано"));
        }
        Commit(f, path);
        return;
    }
    case TExportFormat::efRtf:
    case TExportFormat::efOdt: {
        TRtfPage page;
        page.Layout = document.Report().Page.Layout();
        // Page 0 of 0 keeps the page tokens in the header and footer; the RTF and ODT writers
        // number the pages themselves.
        page.Header = document.HeaderText(0, 0);
        page.Footer = document.FooterText(0, 0);
        page.Title = title;
        const QByteArray bytes = format == TExportFormat::efRtf ? WriteRtf(*document.Body(), page)
                                                                : WriteOdt(*document.Body(), page);
        if (bytes.isEmpty())
            WriteFailed(path, QStringLiteral("документ не сформовано"));
        QString error;
        if (!WriteWholeFile(path, bytes, &error))
            throw EKelvaroError(error);
        return;
    }
    case TExportFormat::efXlsx:
    case TExportFormat::efCsv: {
        QList<TExportTable> tables;
        for (const TReportDataSet &s : data.DataSets)
            tables << ExportTableOf(s, document.Report().Captions.value(s.Name.toLower()));
        if (tables.isEmpty())
            WriteFailed(path, QStringLiteral("звіт не має наборів даних"));
        QString error;
        // CSV takes only the first data set. XLSX gets every data set plus the chart pictures.
        const bool ok = format == TExportFormat::efCsv ? WriteCsv(tables.first(), path, &error)
                                                       : WriteXlsx(tables, path, &error, document.ChartImages());
        if (!ok)
            throw EKelvaroError(error);
        return;
    }
    }
}
