// Prints the time of the notes overview's search over 400 notes with a body of about 10 KB of
// RTF each: the first search after the start (cold: every body read and decoded) and the
// median of later ones (warm), and the median time to open the overview window with 400 notes.
// Targets: warm search 100 ms or less, opening 150 ms or less.
#include "overview/overviewrows.h"
#include "overview/tnotizenuebersicht.h"
#include "store/notestore.h"
#include "store/valueforms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Notes = 400;

// About 10 KB of RTF: paragraphs of ordinary words with some formatting.
QByteArray body(int number)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n";
    int paragraph = 0;
    while (rtf.size() < 10 * 1024) {
        rtf += "\\pard\\f0\\fs20 Notiz " + QByteArray::number(number) + ", Absatz " + QByteArray::number(paragraph++)
            + ": Einkaufen gehen, \\b Termine\\b0  festlegen und die \\cf1 Unterlagen\\cf0  f\\'fcr das "
              "B\\'fcro vorbereiten. Danach noch die Post erledigen und anrufen.\\par\n";
    }
    if (number == Notes)
        rtf += "\\pard Das Zauberwort steht nur hier.\\par\n";
    return rtf + "}";
}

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

// The overview's questions answered from the note store, as the program does.
class StoreActions final : public OverviewActions
{
public:
    explicit StoreActions(NoteStore &notes)
        : m_notes(notes)
        , m_texts(notes)
    { }
    QVector<OverviewRow> readNotes() override { return readOverviewRows(m_notes); }
    QString bodyText(int number) override { return m_texts.text(number); }
    QString showNote(int) override { return {}; }
    void deleteNote(int) override { }

private:
    NoteStore &m_notes;
    BodyTextCache m_texts;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    NoteStore notes(dir.path() + QLatin1Char('/'));
    for (int n = 1; n <= Notes; ++n) {
        notes.image().setValue(noteSection(n), QStringLiteral("lbNotizTitel_Caption"), QStringLiteral("Notiz %1").arg(n));
        notes.setCreated(n, QDateTime(QDate(2011, 3, 14), QTime(8, 30)).addDays(n));
        notes.writeBody(n, body(n));
        notes.markNumberUsed(n);
    }

    StoreActions actions(notes);
    TNotizenUebersicht overview(actions, 1, 1);
    overview.EdTitelSuchbegriff()->setText(QStringLiteral("zauberwort"));
    QElapsedTimer timer;
    timer.start();
    overview.BtSuchenClick();
    const double cold = double(timer.nsecsElapsed()) / 1e6;
    const double warm = medianMs(9, [&] { overview.BtSuchenClick(); });
    if (overview.visibleRows().size() != 1) {
        std::fprintf(stderr, "the search found %d notes, not 1\n", int(overview.visibleRows().size()));
        return 1;
    }
    const double open = medianMs(9, [&] {
        TNotizenUebersicht window(actions, 1, 1);
        window.show();
        QCoreApplication::processEvents();
    });

    std::printf("overview search, %d notes of 10 KB RTF: cold %.1f ms, warm %.1f ms (median of 9; target <= 100)\n",
        Notes, cold, warm);
    std::printf("overview opening, %d notes: %.1f ms (median of 9; target <= 150)\n", Notes, open);
    return 0;
}
