// Start-up of merkos with many visible notes: the time from starting the process until the
// last note window is shown, and the resident memory then.
//
//   bench_startup [path/to/merkos] [runs]
//
// Runs on the display in DISPLAY when there is one, else on the offscreen platform. Each run
// gets a scratch HOME, so a real user's notes are never touched.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray noteBody(int number)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
                     "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    int line = 0;
    while (rtf.size() < 2000) {
        rtf += "Zeile " + QByteArray::number(++line) + " der Notiz " + QByteArray::number(number)
            + ": \\b fett\\b0 , \\cf1 rot\\cf0  und normal.\\par\r\n";
    }
    return rtf + "}\r\n";
}

bool writeDataFolder(const QString &home, int notes)
{
    const QString folder = home + QStringLiteral("/.local/share/MerkflitzerNG/");
    QDir().mkpath(folder);
    QByteArray ini = "[Grundeinstellungen]\r\nNotizen=" + QByteArray::number(notes) + "\r\nAutostart=0\r\n\r\n";
    for (int n = 1; n <= notes; ++n) {
        const int x = 20 + (n * 37) % 900, y = 20 + (n * 53) % 600;
        ini += "[Notiz" + QByteArray::number(n) + "]\r\nlbNotizTitel_Caption=Notiz " + QByteArray::number(n)
            + "\r\nwidth=250\r\nheight=200\r\nNormPos=" + QByteArray::number(x) + "," + QByteArray::number(y)
            + "," + QByteArray::number(x + 250) + "," + QByteArray::number(y + 200) + "\r\nPixelsPerInch=96\r\n\r\n";
        QFile rtf(folder + QStringLiteral("Notiz%1.rtf").arg(n));
        if (!rtf.open(QIODevice::WriteOnly) || rtf.write(noteBody(n)) < 0)
            return false;
    }
    QFile file(folder + QStringLiteral("merki.ini"));
    return file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size();
}

struct Sample
{
    double ms = -1;
    double rssMb = -1;
};

Sample runOnce(const QString &merkos, int notes)
{
    QTemporaryDir home;
    if (!home.isValid() || !writeDataFolder(home.path(), notes))
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("MERKOS_STARTUP_REPORT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(merkos, {});
    Sample sample;
    const QRegularExpression report(QStringLiteral(R"(startup-report notes=\d+ rss-kb=(\d+))"));
    QByteArray err;
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
        const auto match = report.match(QString::fromUtf8(err));
        if (match.hasMatch()) {
            sample.ms = clock.nsecsElapsed() / 1e6;
            sample.rssMb = match.captured(1).toDouble() / 1024.0;
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    return sample;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString merkos = args.size() > 1 ? args[1]
                                           : QCoreApplication::applicationDirPath() + QStringLiteral("/merkos");
    const int runs = args.size() > 2 ? args[2].toInt() : 5;

    std::printf("start-up of merkos, median of %d runs (%s)\n", runs,
                qEnvironmentVariableIsSet("DISPLAY") ? "X11" : "offscreen");
    double firstRss = -1;
    int firstNotes = 0;
    for (int notes : {50, 400}) {
        QVector<double> times, memory;
        for (int i = 0; i < runs; ++i) {
            const Sample s = runOnce(merkos, notes);
            if (s.ms < 0) {
                std::printf("  %3d notes: run %d did not report\n", notes, i + 1);
                continue;
            }
            times << s.ms;
            memory << s.rssMb;
        }
        const double rss = median(memory);
        std::printf("  %3d notes of 2 KB: %8.1f ms to the last window, %7.1f MB resident\n", notes,
                    median(times), rss);
        if (firstRss > 0) {
            std::printf("  memory per further note: %.1f KB\n",
                        (rss - firstRss) * 1024.0 / (notes - firstNotes));
        }
        firstRss = rss;
        firstNotes = notes;
    }
    return 0;
}
