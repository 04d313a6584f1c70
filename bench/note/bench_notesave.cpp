// Saving a note that holds a picture of about 1 MB: the body as RTF, then the atomic
// replacement of NotizN.rtf. Prints the median and the spread of the runs.

#include "note/noteeditor.h"
#include "rtf/rtf.h"
#include "store/atomicfile.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// A noisy picture compresses badly, so its JPEG is about a megabyte.
QByteArray megabyteJpeg()
{
    QImage image(1400, 1000, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random->generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray jpeg = megabyteJpeg();
    NoteEditor body;
    body.setPlainText(QStringLiteral("Eine Notiz mit einem Bild:\n"));
    body.moveCursor(QTextCursor::End);
    body.insertImage(QImage::fromData(jpeg, "JPEG"), jpeg);

    const QString path = dir.filePath(QStringLiteral("Notiz1.rtf"));
    constexpr int Runs = 21;
    QList<double> ms;
    qsizetype fileSize = 0;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray rtf = Rtf::write(body.document());
        if (!writeFileAtomically(path, rtf)) {
            std::fprintf(stderr, "write failed\n");
            return 1;
        }
        ms << timer.nsecsElapsed() / 1e6;
        fileSize = rtf.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("note save with a %.2f MB JPEG picture (RTF %.2f MB), %d runs:\n", jpeg.size() / 1048576.0,
        fileSize / 1048576.0, Runs);
    std::printf("  median %.1f ms, min %.1f ms, max %.1f ms\n", ms.at(Runs / 2), ms.first(), ms.last());
    return 0;
}
