// bench_rtf: how fast note bodies are read and written. Builds two bodies of about 1 MB, a
// text of ~2,700 formatted paragraphs and one holding a 480 KB PNG, and prints the median
// times of RTF → text, RTF → QTextDocument and QTextDocument → RTF, beside the times of
// "unrtf --text" and catdoc on the same files when they are installed (bench/rtf/setup.sh).
//   bench_rtf [runs] [folder to keep the two files in]
// With --hostile it reads bodies built to take long instead (50 MB of 1.6 million paragraphs,
// millions of formatting commands, deep nesting) and prints how long each read takes and
// whether the reader reported them as over its limits; beside the read, how long a note window
// takes to lay out its first screenful (the rest follows in steps while the program goes on).

#include "rtf/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QTextBlock>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray header()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 "
           "Arial;}"
           "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\fnil\\fcharset238 Calibri;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}\r\n"
           "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n";
}

// About 1 MB of paragraphs as the control writes them: formatting changes, umlauts, Unicode
// escapes, bullets and a link now and then.
QByteArray textBody()
{
    static const char *const words[] = { "Termin", "Besprechung", "morgen", "unbedingt", "Unterlagen",
        "mitbringen", "Angebot", "pr\\'fcfen", "Gr\\'fc\\'dfe", "R\\'fcckruf", "Kunde", "Projekt" };
    QRandomGenerator random(42);
    QByteArray rtf = header();
    int paragraph = 0;
    while (rtf.size() < 1000 * 1000) {
        ++paragraph;
        if (paragraph % 10 == 1)
            rtf += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang7 ";
        if (paragraph % 10 >= 7) {
            rtf += paragraph % 10 == 7
                ? "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                  "\\fi-200\\li400\\sa200 "
                : "{\\pntext\\f1\\'B7\\tab}";
        }
        for (int w = 0; w < 30; ++w) {
            const int k = int(random.bounded(60));
            const QByteArray word = words[random.bounded(int(std::size(words)))];
            if (k == 0)
                rtf += "\\b " + word + "\\b0 ";
            else if (k == 1)
                rtf += "\\i " + word + "\\i0 ";
            else if (k == 2)
                rtf += "\\cf1 " + word + "\\cf0 ";
            else if (k == 3)
                rtf += "\\highlight3 " + word + "\\highlight0 ";
            else if (k == 4)
                rtf += "\\u8364?" + word + ' ';
            else if (k == 5)
                rtf += "{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/" + word
                    + "\" }}{\\fldrslt{\\cf2\\ul " + word + "}}}\\cf0\\ulnone  ";
            else
                rtf += word + ' ';
        }
        rtf += paragraph % 5 == 0 ? "Ende\\line Zeile\\par\r\n" : "Ende.\\par\r\n";
    }
    return rtf + "}\r\n";
}

QByteArray pictureBody()
{
    QImage image(400, 400, QImage::Format_RGB888);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = uchar(random.bounded(256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray rtf = header()
        + "\\pard\\sa200\\f0\\fs22 Bild:\\par\r\n{\\pict{\\*\\picprop}\\pngblip\\picw400\\pich400"
          "\\picwgoal6000\\pichgoal6000 \r\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        rtf += hex.mid(i, 128) + "\r\n";
    std::fprintf(stdout, "picture file: PNG of %lld KB\n", static_cast<long long>(png.size() / 1024));
    return rtf + "}\\par\r\nEnde\\par\r\n}\r\n";
}

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median wall time of an external converter writing to a pipe we drain; -1 if not installed.
double toolMs(const QString &tool, const QStringList &args, int runs)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return -1;
    return medianMs(runs, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(path, args);
        p.waitForFinished(60000);
    });
}

void row(const char *what, double ms, double target, double unrtf, double catdoc)
{
    std::printf("  %-26s %8.2f ms", what, ms);
    if (target > 0)
        std::printf("  (target %s %.0f ms)", ms <= target ? "met, <=" : "MISSED, <=", target);
    if (unrtf > 0)
        std::printf("  unrtf %.1f ms = %.1fx", unrtf, unrtf / ms);
    if (catdoc > 0)
        std::printf("  catdoc %.1f ms = %.1fx", catdoc, catdoc / ms);
    std::printf("\n");
}

void measure(const char *name, const QByteArray &rtf, const QString &path, int runs, double textTarget,
    double documentTarget, double writeTarget)
{
    std::printf("%s: %lld bytes\n", name, static_cast<long long>(rtf.size()));
    const double unrtf
        = toolMs(QStringLiteral("unrtf"), { QStringLiteral("--text"), path }, qMax(3, runs / 3));
    const double catdoc = toolMs(QStringLiteral("catdoc"), { path }, qMax(3, runs / 3));
    QString text;
    const double plain = medianMs(runs, [&] { text = Rtf::plainText(rtf); });
    row("RTF -> text", plain, textTarget, unrtf, catdoc);
    // Reading replaces the content of the note's existing document.
    QTextDocument target;
    const double read = medianMs(runs, [&] { Rtf::read(rtf, &target); });
    row("RTF -> QTextDocument", read, documentTarget, -1, -1);
    QTextDocument document;
    Rtf::read(rtf, &document);
    QByteArray written;
    const double write = medianMs(runs, [&] { written = Rtf::write(&document); });
    row("QTextDocument -> RTF", write, writeTarget, -1, -1);
    std::printf("  (%lld characters of text, %d paragraphs, %lld bytes written)\n",
        static_cast<long long>(text.size()), document.blockCount(), static_cast<long long>(written.size()));
    if (unrtf > 0)
        std::printf("  text target: 10x faster than unrtf (%.1f ms): %s\n", unrtf / 10,
            plain <= unrtf / 10 ? "met" : "MISSED");
    if (catdoc > 0)
        std::printf("  text target: not slower than catdoc (%.1f ms): %s\n", catdoc,
            plain <= catdoc ? "met" : "MISSED");
}

QByteArray repeated(const QByteArray &head, const QByteArray &unit, qsizetype size)
{
    QByteArray rtf = head;
    rtf.reserve(size + unit.size() + 4);
    while (rtf.size() < size)
        rtf += unit;
    return rtf + '}';
}

int hostile(qsizetype megabytes)
{
    const QByteArray head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    const std::pair<const char *, QByteArray> bodies[] = {
        { "paragraphs of 32 bytes", repeated(head, "Zeile mit etwas Text darin.\\par\r\n", megabytes << 20) },
        { "formatting commands", repeated(head, "\\b a\\b0\\i b\\i0 ", megabytes << 20) },
        { "one paragraph", repeated(head, "Wort ", megabytes << 20) },
        { "groups 150 deep, repeated",
            repeated(head, QByteArray(150, '{') + "x" + QByteArray(150, '}'), megabytes << 20) },
        { "table cells", repeated(head, "\\trowd\\cellx100\\intbl a\\cell\\row", megabytes << 20) },
    };
    for (const auto &[name, rtf] : bodies) {
        QElapsedTimer timer;
        timer.start();
        const QString text = Rtf::plainText(rtf);
        const double plain = timer.nsecsElapsed() / 1e6;
        timer.restart();
        // As in a note window: the document has a layout and the width of the note.
        QTextDocument document;
        document.documentLayout();
        document.setPageSize(QSizeF(300, 1e9));
        const Rtf::ReadResult result = Rtf::read(rtf, &document);
        const double read = timer.nsecsElapsed() / 1e6;
        // The read includes the first screenful, which the note shows at once; the rest is
        // laid out in steps while the program goes on.
        timer.restart();
        document.documentLayout()->documentSize();
        const double rest = timer.nsecsElapsed() / 1e6;
        std::printf("%lld MB %-26s text %6.0f ms, document %6.0f ms, rest in steps %6.0f ms, %6d blocks, %s\n",
            static_cast<long long>(megabytes), name, plain, read, rest, document.blockCount(),
            result.exceededLimits ? "over the limits" : "within the limits");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--hostile") == 0)
        return hostile(argc > 2 ? qMax(1, atoi(argv[2])) : 50);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 15;
    QTemporaryDir temporary;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    const QByteArray text = textBody();
    const QByteArray picture = pictureBody();
    const QString textPath = dir.filePath(QStringLiteral("text.rtf"));
    const QString picturePath = dir.filePath(QStringLiteral("picture.rtf"));
    for (const auto &[path, bytes] : { std::pair { textPath, text }, std::pair { picturePath, picture } }) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("medians of %d runs\n", runs);
    measure("text file", text, textPath, runs, -1, 100, 50);
    measure("picture file", picture, picturePath, runs, -1, 30, -1);
    return 0;
}
