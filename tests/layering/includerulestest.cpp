// The include rules between the folders of src/: nothing includes upwards (rtf, store,
// platform, note, core, bottom up; core is the top of all folders), the restore tool includes
// nothing of the program, and the headless libraries include no widget header.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The layers whose order is fixed; other folders sit between platform and note.
const QHash<QString, int> &layers()
{
    // Built once, on the first call. The ranks leave 3 free: layerOf gives it to every folder not
    // listed here, so such a folder sits above platform and below note.
    static const QHash<QString, int> order {
        { QStringLiteral("rtf"), 0 },
        { QStringLiteral("store"), 1 },
        { QStringLiteral("platform"), 2 },
        { QStringLiteral("note"), 4 },
        { QStringLiteral("core"), 5 },
    };
    return order;
}

int layerOf(const QString &folder)
{
    // Example: layerOf("alarms") is 3 and layerOf("note") is 4, so an alarms file that includes
    // note/... includes upwards, while note including alarms does not.
    return layers().value(folder, 3);
}

// One include directive: its line counted from 1, the text between the delimiters, and whether it
// used quotes rather than angle brackets.
struct Include
{
    int line;
    QString name;
    bool quoted;
};

QList<Include> includesOf(const QByteArray &text)
{
    // Allows blanks before and after '#', as in "#  include", and captures the opening delimiter
    // and the name. The pattern is anchored only at the start, so a '\r' left at the end of a CRLF
    // line does not matter.
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> found;
    // Each line is tested on its own without preprocessing, so a directive inside a comment or an
    // inactive #if branch is counted as well.
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = directive.match(QString::fromUtf8(lines[i]));
        if (m.hasMatch())
            found.append({ i + 1, m.captured(2), m.captured(1) == QLatin1String("\"") });
    }
    return found;
}

// A header counts as a widget header when it is the QtWidgets module header, a path below
// QtWidgets/, or a bare name such as QLabel that exists as a file in the folder that
// MERKOS_QTWIDGETS_DIR names. Other paths with a slash, such as QtGui/QColor, never count.
bool isWidgetHeader(const QString &name)
{
    if (name == QLatin1String("QtWidgets") || name.startsWith(QLatin1String("QtWidgets/")))
        return true;
    return !name.contains(QLatin1Char('/'))
        && QFileInfo::exists(QStringLiteral(MERKOS_QTWIDGETS_DIR "/") + name);
}

// What is wrong with the includes of one file of src/<folder>/; headless: the file belongs to a
// library without QtWidgets.
QStringList violations(const QByteArray &text, const QString &folder, bool headless)
{
    QStringList wrong;
    for (const Include &include : includesOf(text)) {
        const QString where = QStringLiteral("line %1: %2").arg(include.line).arg(include.name);
        // Angle-bracket includes are checked only against the widget rule and never take part in
        // the folder layering.
        if (!include.quoted) {
            if (headless && isWidgetHeader(include.name))
                wrong << where + QStringLiteral(" is a widget header in a headless library");
            continue;
        }
        const qsizetype slash = include.name.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue; // a header of the same folder
        // The first part of the path names the folder included from; "note/noteeditor.h" gives
        // note, which matches a file of note and is allowed.
        const QString target = include.name.left(slash);
        if (target == folder)
            continue;
        // The restore check comes first, so from restore every quoted include of another folder is
        // reported, even one of rtf, the lowest layer.
        if (folder == QLatin1String("restore"))
            wrong << where + QStringLiteral(": the restore tool shares no code with the program");
        else if (target == QLatin1String("core") || layerOf(target) > layerOf(folder))
            wrong << where + QStringLiteral(" includes upwards");
        else if (headless && layerOf(target) > layerOf(QStringLiteral("platform")))
            wrong << where + QStringLiteral(" is a window folder included by a headless library");
    }
    return wrong;
}

} // namespace

class IncludeRulesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void sources();
};

// Each row gives one file's text, its folder, its headless flag, and the number of messages that
// violations must return.
void IncludeRulesTest::rules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("headless");
    QTest::addColumn<int>("wrong");

    QTest::newRow("note includes core") << QByteArray("#include \"core/tstart.h\"\n") << "note" << false << 1;
    QTest::newRow("store includes note")
        << QByteArray("#include \"note/tnotiz.h\"\n") << "store" << true << 1;
    QTest::newRow("rtf includes store") << QByteArray("#include \"store/inimage.h\"\n") << "rtf" << true << 1;
    // Both lines count: QLabel as a bare name found in the widget folder, and QtWidgets/QWidget by
    // its prefix despite the blanks after '#'.
    QTest::newRow("headless widget header")
        << QByteArray("#include <QLabel>\n#  include <QtWidgets/QWidget>\n") << "store" << true << 2;
    QTest::newRow("headless QtGui header") << QByteArray("#include <QColor>\n") << "store" << true << 0;
    // alarms is unlisted and ranks 3: note (4) is above it and store (1) is below it, so there is
    // only one message.
    QTest::newRow("future headless folder includes note")
        << QByteArray("#include \"note/tnotiz.h\"\n#include \"store/notestore.h\"\n") << "alarms" << true
        << 1;
    QTest::newRow("window folder includes note")
        << QByteArray("#include \"note/tnotiz.h\"\n") << "alarms" << false << 1;
    // Nothing is above core, and a file that is not headless may include widget headers.
    QTest::newRow("core includes everything")
        << QByteArray("#include \"note/tnotiz.h\"\n#include \"store/notestore.h\"\n#include <QLabel>\n")
        << "core" << false << 0;
    QTest::newRow("restore includes store")
        << QByteArray("#include \"store/inimage.h\"\n") << "restore" << true << 1;
    // tnotiz.h has no slash, and note/noteeditor.h names the file's own folder.
    QTest::newRow("same folder") << QByteArray("#include \"tnotiz.h\"\n#include \"note/noteeditor.h\"\n")
                                 << "note" << false << 0;
}

void IncludeRulesTest::rules()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, folder);
    QFETCH(bool, headless);
    // size() returns a qsizetype, which is cast to int to match the column's type for QTEST.
    QTEST(int(violations(text, folder, headless).size()), "wrong");
}

void IncludeRulesTest::sources()
{
    // The file that MERKOS_HEADLESS_SOURCES names holds one tab-separated line per source: the
    // headless target, then the path of the source file.
    QFile list(QStringLiteral(MERKOS_HEADLESS_SOURCES));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QSet<QString> headless;
    QSet<QString> headlessTargets;
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Lines without exactly two fields, such as the empty one after a final newline, are
        // skipped.
        if (fields.size() == 2) {
            headlessTargets.insert(QString::fromUtf8(fields[0]));
            // Stored as canonical paths so that they compare equal to the canonical paths the
            // directory walk produces below.
            headless.insert(QFileInfo(QString::fromUtf8(fields[1])).canonicalFilePath());
        }
    }
    // The build must keep finding the bottom libraries as headless.
    for (const char *target : { "merkos_rtf", "merkos_store", "merkos_platform" })
        QVERIFY2(headlessTargets.contains(QLatin1String(target)), target);

    const QDir src(QStringLiteral(MERKOS_SOURCE_DIR));
    QStringList wrong;
    int files = 0;
    // Walks every .h and .cpp file below the source folder, at any depth.
    QDirIterator it(src.path(), { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).canonicalFilePath();
        const QString relative = src.relativeFilePath(path);
        // The first part of the relative path is the folder, so a file in src/note/sub/ is judged
        // as note.
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        if (folder == relative)
            continue; // a file directly in src/
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        // A file is headless only if the build listed its exact path.
        for (const QString &v : violations(file.readAll(), folder, headless.contains(path)))
            wrong << relative + QStringLiteral(", ") + v;
    }
    // Guards against a wrong source folder, where no file is found and no violation could ever
    // appear.
    QVERIFY(files > 0);
    // All messages are joined so that one failure shows every file and line at once.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(IncludeRulesTest)
#include "includerulestest.moc"
