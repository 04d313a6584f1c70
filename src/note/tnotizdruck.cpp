// The note window's commands that leave the window: printing, export, the title dialog and the
// settings dialog of the program.

#include "note/tnotiz.h"

#include "note/notecontext.h"
#include "note/noteeditor.h"
#include "note/ttiteloptionen.h"
#include "rtf/rtf.h"
#include "settings/noteexport.h"
#include "settings/printarea.h"
#include "store/notestore.h"
#include "store/settings.h"

#include <QAbstractTextDocumentLayout>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString ProgramCaption = QStringLiteral("Merkflitzer NG");

// The printer's page as the page rectangle needs it: the sheet and the printable area in device
// pixels; a painter on the printer starts at the printable area's corner.
PrinterPage pageOf(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const int resolution = printer.resolution();
    const QRect paper = layout.fullRectPixels(resolution);
    return { resolution, resolution, paper.width(), paper.height(), layout.paintRectPixels(resolution) };
}

// The title line of a printout: the title and five blanks, 14 pt bold and underlined, then an
// empty line; the note's text keeps its own format.
void insertTitleLine(QTextDocument &document, const QString &title)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::Start);
    QTextCharFormat format;
    format.setFontPointSize(14);
    format.setFontWeight(QFont::Bold);
    format.setFontUnderline(true);
    cursor.insertText(title + QStringLiteral("     "), format);
    cursor.insertBlock();
    cursor.insertBlock();
}

// The resolution the document is laid out in when it has no paint device of its own: that of
// the screen, where fonts in points and the note's lengths in pixels fit together as the user
// sees them.
qreal layoutResolution()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// One print job of the whole document, page after page into area. The document is laid out as
// on the screen and scaled to the printer: laid out on the printer itself, the lengths that the
// text gives in pixels (the indent of a bullet list, paragraph margins) would shrink to printer
// pixels, and the bullets would fall into the margin. Nothing here lets window messages run:
// the document is the printout's own copy, and no note can go away under it.
bool printOnce(QTextDocument &document, QPrinter &printer, const QRect &area, qreal scale)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const qreal pageHeight = document.pageSize().height();
    const int pages = qMax(1, document.pageCount());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        painter.save();
        painter.setClipRect(area);
        painter.translate(area.topLeft());
        painter.scale(scale, scale);
        painter.translate(0, -page * pageHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * pageHeight, document.pageSize().width(), pageHeight);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}

} // namespace

void TNotiz::NotizDrucken()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title());
    QPointer<TNotiz> self(this);
    {
        const NoteContext::DialogScope open(m_context);
        // Not a child of the note: a note deleted while the dialog is open takes no dialog along.
        QPrintDialog dialog(&printer);
        dialog.setWindowTitle(QStringLiteral("Drucken"));
        if (dialog.exec() != QDialog::Accepted || !self)
            return;
    }

    // An edited text is written first, so a note in edit mode is printed as it stands and saved;
    // an unedited one is printed from its file as it is.
    if (!writeBodyOrReport())
        return;
    const NoteStore::Body body = m_context.store().readBody(m_number);
    if (body.status != NoteStore::BodyStatus::Read) {
        reportBodyFile(QStringLiteral("Notiz ausdrucken"),
            QStringLiteral("Die Notiz kann nicht gedruckt werden: Die Datei\n%1\nkann nicht gelesen werden."));
        return;
    }
    QTextDocument document;
    Rtf::read(body.rtf, &document);
    const Settings &settings = m_context.settings();
    if (settings.titelAusdrucken)
        insertTitleLine(document, title());

    const std::optional<QRect> area = pageRectangle(pageOf(printer),
        { settings.druckLinks, settings.druckRechts, settings.druckOben, settings.druckUnten });
    if (!area) {
        QMessageBox::warning(this, ProgramCaption, noPrintableAreaMessage());
        return;
    }
    const qreal scale = printer.resolution() / layoutResolution();
    // The text begins at the page rectangle itself.
    document.setDocumentMargin(0);
    document.setPageSize(QSizeF(area->size()) / scale);

    // Each copy is a print job of its own with the note's title as its name.
    const int copies = qMax(1, printer.copyCount());
    printer.setCopyCount(1);
    for (int copy = 0; copy < copies; ++copy) {
        if (!printOnce(document, printer, *area, scale)) {
            QMessageBox::warning(this, ProgramCaption,
                QStringLiteral("Die Notiz konnte nicht gedruckt werden: Der Drucker nimmt den Auftrag nicht an."));
            return;
        }
    }
}

void TNotiz::MnExportierenClick()
{
    const QStringList filters = { QStringLiteral("RTF-Dateien (*.rtf)"), QStringLiteral("Text-Dateien (*.txt)") };
    QFileDialog dialog(this, QStringLiteral("Notiz exportieren"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    dialog.setNameFilters(filters);
    // A name typed without an extension takes the one of the chosen filter.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString &filter) {
        dialog.setDefaultSuffix(filter == filters.first() ? QStringLiteral("rtf") : QStringLiteral("txt"));
    });
    dialog.selectFile(NoteExport::defaultFileName(title()));
    {
        const NoteContext::DialogScope open(m_context);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    const NoteExport::Form form = NoteExport::formFor(dialog.selectedNameFilter() == filters.first(), path);
    const QString error = NoteExport::write(*Memo->document(), form, path);
    if (!error.isEmpty())
        QMessageBox::warning(this, ProgramCaption, error);
}

void TNotiz::NotizTitelTextAendern()
{
    const NoteContext::DialogScope open(m_context);
    TTitelOptionen dialog(m_record.properties, this);
    connect(&dialog, &TTitelOptionen::helpRequested, this, &TNotiz::helpWanted);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setTitleLook(dialog.look());
    saveRecord();
    flushIni();
    Q_EMIT stateChanged();
}

void TNotiz::ZeigeGrundeinstellungen()
{
    Q_EMIT settingsWanted();
}
