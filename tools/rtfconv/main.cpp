// rtfconv: converts note bodies for developers, benchmarks and tests.
//   rtfconv --text INPUT.rtf [OUTPUT]   plain text (UTF-8), as the overview's search sees it
//   rtfconv --html INPUT.rtf [OUTPUT]   HTML of the document the note window shows
//   rtfconv --rtf  INPUT [OUTPUT]       RTF as the note window writes it; INPUT is RTF,
//                                       HTML (.htm, .html) or plain text
// Without OUTPUT the result goes to standard output.

#include "rtf/rtf.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: rtfconv --text|--html|--rtf INPUT [OUTPUT]\n", stderr);
    return 2;
}

bool isHtml(const QString &path, const QByteArray &bytes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm")
        || bytes.trimmed().left(15).toLower().startsWith("<!doctype html")
        || bytes.trimmed().startsWith("<html");
}

QByteArray convert(const QString &mode, const QString &path, const QByteArray &input)
{
    if (mode == QLatin1String("--text"))
        return Rtf::plainText(input).toUtf8();
    QTextDocument document;
    if (mode == QLatin1String("--rtf") && isHtml(path, input))
        document.setHtml(QString::fromUtf8(input));
    else
        Rtf::read(input, &document);
    return mode == QLatin1String("--html") ? document.toHtml().toUtf8() : Rtf::write(&document);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3 || args.size() > 4)
        return usage();
    const QString mode = args.at(1);
    if (mode != QLatin1String("--text") && mode != QLatin1String("--html") && mode != QLatin1String("--rtf"))
        return usage();
    QFile in(args.at(2));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rtfconv: cannot read %s\n", qPrintable(args.at(2)));
        return 1;
    }
    const QByteArray output = convert(mode, args.at(2), in.readAll());
    QFile out;
    const bool opened = args.size() == 4 ? (out.setFileName(args.at(3)), out.open(QIODevice::WriteOnly))
                                         : out.open(stdout, QIODevice::WriteOnly);
    if (!opened || out.write(output) != output.size()) {
        std::fputs("rtfconv: cannot write the output\n", stderr);
        return 1;
    }
    return 0;
}
