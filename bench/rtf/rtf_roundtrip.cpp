// rtf_roundtrip: reads each body, writes it, reads that back and writes again; prints the files
// whose text changed on the way or whose second write differs from the first, and a summary.
//   rtf_roundtrip FILE|FOLDER...
// Folders are read without descending. Exits with 1 when any file failed. Broken pictures in
// the inputs make the image readers complain on standard error; the result is on standard output.

#include "rtf/rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

namespace {

QStringList filesOf(const QStringList &arguments)
{
    QStringList files;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            files << argument;
            continue;
        }
        const QDir dir(argument);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            if (!name.endsWith(QLatin1String(".md")) && name != QLatin1String("INDEX.txt"))
                files << dir.filePath(name);
        }
    }
    return files;
}

// Empty when the round trip keeps the text and writing is stable.
const char *check(const QByteArray &input)
{
    QTextDocument first;
    Rtf::read(input, &first);
    const QByteArray written = Rtf::write(&first);
    QTextDocument second;
    Rtf::read(written, &second);
    if (first.toPlainText() != second.toPlainText())
        return "text changed";
    if (Rtf::write(&second) != written)
        return "second write differs";
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList files = filesOf(QCoreApplication::arguments().mid(1));
    int failed = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("%s: cannot read\n", qPrintable(path));
            ++failed;
            continue;
        }
        if (const char *fault = check(file.readAll())) {
            std::printf("%s: %s\n", qPrintable(path), fault);
            ++failed;
        }
    }
    std::printf("%lld files, %d changed\n", static_cast<long long>(files.size()), failed);
    return failed == 0 ? 0 : 1;
}
