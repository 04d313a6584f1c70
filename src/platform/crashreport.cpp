#include "platform/crashreport.h"

#include "store/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Everything the handler writes is prepared here beforehand: it may neither allocate nor lock.
constexpr int PathBytes = 4096;
constexpr int FieldBytes = 8192;
char g_folder[PathBytes]; // ".../Absturzberichte/"
char g_merkiIni[PathBytes]; // ".../merki.ini"
char g_program[256];
// Two copies of the fields: the running program fills the one not in use and then switches, so
// a crash in the middle of an update still finds a complete text.
char g_fields[2][FieldBytes];
std::atomic<int> g_current { 0 };
std::atomic<bool> g_written { false };
const char MarkerName[] = "ungemeldet";
const int CrashSignals[] = { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL };

void copyTo(char *target, int size, const QByteArray &text)
{
    const int n = qMin<int>(size - 1, text.size());
    std::memcpy(target, text.constData(), size_t(n));
    target[n] = '\0';
}

void writeAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Decimal digits of a non-negative number into buffer (at least 21 bytes); returns it.
const char *decimal(unsigned long long value, char *buffer)
{
    char digits[21];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 20);
    for (int i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = '\0';
    return buffer;
}

// Appends source to target within size; target stays terminated.
void append(char *target, size_t size, const char *source)
{
    size_t used = std::strlen(target);
    while (*source && used + 1 < size)
        target[used++] = *source++;
    target[used] = '\0';
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (Speicherzugriffsfehler)";
    case SIGABRT:
        return "SIGABRT (Programmabbruch)";
    case SIGBUS:
        return "SIGBUS (Busfehler)";
    case SIGFPE:
        return "SIGFPE (Rechenfehler)";
    case SIGILL:
        return "SIGILL (ungültiger Befehl)";
    default:
        return "Signal";
    }
}

// Opens a file of the data folder without blocking (a FIFO in its place would wait for a reader
// or a writer for ever) and only if the open handle is a regular file; -1 otherwise.
// Async-signal-safe.
int openRegular(const char *path, int flags)
{
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void writeReport(const char *cause, const char *detail)
{
    if (g_written.exchange(true) || g_folder[0] == '\0')
        return;
    ::mkdir(g_folder, 0700);
    char number[24];
    char name[PathBytes + 64] = {};
    append(name, sizeof name, g_folder);
    append(name, sizeof name, "Absturzbericht_");
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    append(name, sizeof name, decimal((unsigned long long)now.tv_sec, number));
    append(name, sizeof name, "_");
    append(name, sizeof name, decimal((unsigned long long)::getpid(), number));
    append(name, sizeof name, ".txt");
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    writeText(fd, "Absturzbericht\n");
    writeText(fd, g_program);
    writeText(fd, "Ursache: ");
    writeText(fd, cause);
    if (detail && *detail) {
        writeText(fd, ": ");
        writeText(fd, detail);
    }
    writeText(fd, "\nZeit (Unix): ");
    writeText(fd, decimal((unsigned long long)now.tv_sec, number));
    writeText(fd, "\n\n");
    writeText(fd, g_fields[g_current.load()]);

    writeText(fd, "\nBacktrace:\n");
    void *frames[64];
    const int depth = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, depth, fd);

    writeText(fd, "\nAnhang: merki.ini\n");
    const int ini = openRegular(g_merkiIni, O_RDONLY);
    if (ini >= 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(ini, buffer, sizeof buffer)) > 0)
            writeAll(fd, buffer, size_t(n));
        ::close(ini);
    } else {
        writeText(fd, "(nicht vorhanden)\n");
    }
    ::fsync(fd);
    ::close(fd);

    // The next start tells the user where the report is.
    char marker[PathBytes + 16] = {};
    append(marker, sizeof marker, g_folder);
    append(marker, sizeof marker, MarkerName);
    // Never through a link: the marker must not truncate some other file.
    const int mark = openRegular(marker, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    if (mark >= 0) {
        writeText(mark, name + std::strlen(g_folder));
        ::close(mark);
    }
}

void onCrashSignal(int sig, siginfo_t *, void *)
{
    writeReport(signalName(sig), nullptr);
    // The handler was reset on entry: the signal, raised again, ends the process as it would
    // have without a report (a fault repeats when the handler returns anyway).
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onTerminate()
{
    char detail[512] = {};
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            append(detail, sizeof detail, e.what());
        } catch (...) {
            append(detail, sizeof detail, "unbekannte Ausnahme");
        }
    }
    writeReport("nicht abgefangene Ausnahme", detail);
    std::abort();
}

QByteArray fieldsText(const CrashReport::Fields &f)
{
    const auto yesNo = [](bool on) { return on ? QByteArrayLiteral("True") : QByteArrayLiteral("False"); };
    return "Anzahl Notizen: " + QByteArray::number(f.notes) + "\nDatenpfad: " + f.dataFolder.toUtf8()
        + "\nUSB-Mode: " + yesNo(f.usbMode) + "\nAuto-Update: " + yesNo(f.autoUpdate)
        + "\nAnzahl Timer: " + QByteArray::number(f.timers) + '\n';
}

} // namespace

namespace CrashReport {

QString reportFolder(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("Absturzberichte/");
}

void install(const QString &dataFolder)
{
    copyTo(g_folder, PathBytes, QFile::encodeName(reportFolder(dataFolder)));
    copyTo(g_merkiIni, PathBytes, QFile::encodeName(dataFolder + QStringLiteral("merki.ini")));
    copyTo(g_program, int(sizeof g_program), "Programm: merkos " MERKOS_VERSION "\n");
    Fields fields;
    fields.dataFolder = dataFolder;
    setFields(fields);
    // A crash of this run adds one; the older ones go at the next start.
    removeOldReports(dataFolder);

    // backtrace() loads its unwinder on first use; that must not happen inside the handler.
    void *warmUp[4];
    ::backtrace(warmUp, 4);

    // A stack overflow leaves no stack for the handler: it runs on one of its own.
    static char alternateStack[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = onCrashSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (const int sig : CrashSignals)
        ::sigaction(sig, &action, nullptr);
    std::set_terminate(onTerminate);
}

void setFields(const Fields &fields)
{
    const int next = 1 - g_current.load();
    copyTo(g_fields[next], FieldBytes, fieldsText(fields));
    g_current.store(next);
}

QString unreportedCrash(const QString &dataFolder)
{
    const QString folder = reportFolder(dataFolder);
    const BoundedRead marker = readRegularFile(folder + QLatin1String(MarkerName), 256);
    if (marker.status != BoundedRead::Status::Read)
        return {};
    const QString name = QString::fromUtf8(marker.bytes).trimmed();
    // Only a report of this folder, never a path the marker might make up.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !QFileInfo(folder + name).isFile()) {
        markCrashReported(dataFolder);
        return {};
    }
    return folder + name;
}

void markCrashReported(const QString &dataFolder)
{
    const QString marker = reportFolder(dataFolder) + QLatin1String(MarkerName);
    // Only the marker this program writes: anything else in its place is left alone.
    if (QFileInfo(marker).isFile() && !QFileInfo(marker).isSymLink())
        QFile::remove(marker);
}

void removeOldReports(const QString &dataFolder, int keep)
{
    // The reports this program wrote, newest first by the time in their names.
    static const QRegularExpression reportName(
        QStringLiteral("^Absturzbericht_(\\d{1,19})_\\d{1,10}\\.txt$"));
    struct Report
    {
        qint64 time;
        QString path;
    };
    QVector<Report> reports;
    const QDir folder(reportFolder(dataFolder));
    for (const QFileInfo &entry :
        folder.entryInfoList({ QStringLiteral("Absturzbericht_*.txt") }, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = reportName.match(entry.fileName());
        if (match.hasMatch() && !entry.isSymLink())
            reports.append({ match.captured(1).toLongLong(), entry.absoluteFilePath() });
    }
    if (reports.size() <= keep)
        return;
    std::sort(reports.begin(), reports.end(), [](const Report &a, const Report &b) {
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    for (qsizetype i = keep; i < reports.size(); ++i)
        QFile::remove(reports[i].path);
}

} // namespace CrashReport
