// Prints the median time to parse, serialise and flush the image of a merki.ini with 400 notes
// that carry all their keys. Target: parse and flush 10 ms or less each.
#include "store/inimage.h"
#include "store/noterecord.h"
#include "store/valueforms.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Fills one note section with every key a note can carry, plus its alarms subsection, then lets
// saveNoteRecord add the placement, title and weekday keys; the creation date and the alarm time
// both shift with the number, so no two notes have identical values.
void addNote(IniImage &image, int number)
{
    const QString s = noteSection(number);
    const QString alarms = s + QStringLiteral(".JvAlarms1_Alarms");
    const QDateTime created(QDate(2011, 3, 14), QTime(8, 30));
    image.setInt(s, QStringLiteral("Color"), 65535);
    image.setInt(s, QStringLiteral("Sichtbar"), 1);
    image.setInt(s, QStringLiteral("Minimiert"), 0);
    image.setInt(s, QStringLiteral("Normalsize"), 100);
    image.setInt(s, QStringLiteral("ImmerSichtbar"), 0);
    image.setValue(s, QStringLiteral("Erstelldatum"), dateTimeText(created.addDays(number)));
    image.setInt(s, QStringLiteral("EigenerAlarmSound"), 0);
    image.setValue(s, QStringLiteral("EigenerAlarmSoundPfad"), QString());
    image.setValue(s, QStringLiteral("LbAlarmZeitAnzeige_Caption"), alarmLabelText(created));
    image.setValue(alarms, QStringLiteral("Item0_Kind"), QStringLiteral("tkDaily"));
    image.setValue(alarms, QStringLiteral("Item0_Time"), decimalText(40616.3541666667 + number));
    image.setValue(alarms, QStringLiteral("Item0_CustomRepeat"), QStringLiteral("1"));
    image.setValue(alarms, QStringLiteral("Item0_CustomUnit"), QStringLiteral("Minuten"));
    image.setInt(alarms, QStringLiteral("Item0_CustomValue"), 1);

    NoteRecordState state;
    state.writeWeekdays = true;
    // The position wraps over a grid, so several notes share a spot: note 41 gives x = 20 * (41 %
    // 40) = 20 and y = 15 * (41 % 30) = 165, the same as note 1's x.
    state.placement.normal = QRect(20 * (number % 40), 15 * (number % 30), 250, 180);
    state.properties.title = QStringLiteral("Notiz Nummer %1 mit Umlauten äöü").arg(number);
    state.properties.jvAlarms1Active = true;
    // The restore step reads the records back against the same screen size and density, so both
    // sides see one screen.
    saveNoteRecord(image, s, state, ScreenInfo { QSize(1920, 1080), 96 });
}

// Restarts the timer before each call, so each time covers one call only, then takes the middle of
// the sorted times; with the odd counts used below (51, 11, 21) that is the exact median. Needs
// runs of at least 1.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The image is tied to a file in the temporary folder, which the flush runs below overwrite.
    IniImage image(dir.filePath(QStringLiteral("merki.ini")));
    image.setInt(QStringLiteral("Grundeinstellungen"), QStringLiteral("Notizen"), 400);
    for (int n = 1; n <= MaxNoteNumber; ++n)
        addNote(image, n);
    // These bytes are the reference: the serialise run must reproduce them exactly.
    const QByteArray bytes = image.serialize();
    // bench_ini FILE also keeps the image in FILE, as a sample for profiling and fuzzing.
    if (argc > 1) {
        QFile sample(QString::fromLocal8Bit(argv[1]));
        if (!sample.open(QIODevice::WriteOnly) || sample.write(bytes) != bytes.size())
            std::printf("error: cannot write %s\n", argv[1]);
    }
    // Lines are counted by their CRLF ends.
    std::printf("image: %d notes, %lld lines, %lld bytes\n", MaxNoteNumber,
        static_cast<long long>(bytes.count("\r\n")), static_cast<long long>(bytes.size()));

    IniImage parsed;
    const double parse = medianMs(51, [&] { parsed.parse(bytes); });
    // The same file with lone CR line ends (an old Mac editor): must parse as fast.
    QByteArray crOnly = bytes;
    crOnly.replace("\r\n", "\r");
    // parsed is reused, so when serialise runs it holds the CR-only parse; the comparison below
    // therefore also demands that lone CR input serialises back to the CRLF bytes.
    const double parseCr = medianMs(11, [&] { parsed.parse(crOnly); });
    QByteArray out;
    const double serialise = medianMs(51, [&] { out = parsed.serialize(); });
    // Exits with 1 so a changed round trip fails the benchmark rather than printing timings.
    if (out != bytes) {
        std::printf("error: the round trip changed the bytes\n");
        return 1;
    }
    const double restore = medianMs(21, [&] {
        for (int n = 1; n <= MaxNoteNumber; ++n) {
            NoteRecordState state;
            restoreNoteRecord(parsed, noteSection(n), state, ScreenInfo { QSize(1920, 1080), 96 }, 400, 400);
        }
    });
    // Each flush first bumps this counter in the image, so every flush has a value that differs
    // from the one last written.
    int counter = 0;
    const auto flush = [&](IniImage::Sync sync) {
        image.setInt(QStringLiteral("Grundeinstellungen"), QStringLiteral("Zaehler"), ++counter);
        // A failed flush is only reported; its time still counts in the median.
        if (!image.flush(sync))
            std::printf("error: flush failed\n");
    };
    const double flushNoSync = medianMs(51, [&] { flush(IniImage::Sync::NoSync); });
    const double flushSync = medianMs(21, [&] { flush(IniImage::Sync::ToDisk); });

    std::printf("parse:                 %.2f ms (median)\n", parse);
    std::printf("parse, CR line ends:   %.2f ms (median)\n", parseCr);
    std::printf("serialise:             %.2f ms (median)\n", serialise);
    std::printf("restore of 400 records: %.2f ms (median)\n", restore);
    std::printf("flush without sync:    %.2f ms (median)\n", flushNoSync);
    std::printf("flush with disk sync:  %.2f ms (median)\n", flushSync);
    std::printf("target: parse and flush <= 10 ms each\n");
    return 0;
}
