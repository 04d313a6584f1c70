/*
 * Builds and manages the per-user XDG autostart entry. The constructor fixes the program path and
 * the config folder, and fileName() derives the entry's path from that folder. write() creates the
 * autostart folder and replaces the file atomically with the text from desktopEntry(); remove()
 * deletes it. The Exec value is built in two layers: quotedExecArgument() quotes the path by the
 * launcher's argument rules, then escapeStringValue() escapes the result as a desktop-file string
 * value.
 */
#include "platform/autostart.h"

#include "store/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString EntryName = QStringLiteral("Merkflitzer NG");
// The one file name below autostart/ that exists(), write() and remove() all act on.
const QString EntryFile = QStringLiteral("merkflitzer-ng.desktop");

QString defaultConfigHome()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Only an absolute value counts; an unset, empty or relative XDG_CONFIG_HOME falls back to
    // ~/.config.
    if (QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.config");
}

// A desktop file's string values keep backslashes and control characters as escapes.
QString escapeStringValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// An empty argument selects the default, so an empty path or folder can never be set explicitly.
Autostart::Autostart(QString programPath, QString configHome)
    : m_programPath(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(programPath))
    , m_configHome(configHome.isEmpty() ? defaultConfigHome() : std::move(configHome))
{ }

QString Autostart::fileName() const
{
    return m_configHome + QStringLiteral("/autostart/") + EntryFile;
}

bool Autostart::exists() const
{
    return QFileInfo::exists(fileName());
}

bool Autostart::write() const
{
    // mkpath also succeeds when the folder already exists; the atomic write needs the folder in
    // place.
    if (!QDir().mkpath(QFileInfo(fileName()).absolutePath()))
        return false;
    return writeFileAtomically(fileName(), desktopEntry(m_programPath));
}

bool Autostart::remove() const
{
    // No entry at all counts as success; otherwise the result is that of the deletion.
    return !exists() || QFile::remove(fileName());
}

QString Autostart::quotedExecArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Example: /opt/a"b 50%/m becomes "/opt/a\"b 50%%/m", with a backslash before the quote
        // and the percent sign doubled.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%'; // a lone % would start a field code
        quoted += c;
    }
    return quoted + u'"';
}

QByteArray Autostart::desktopEntry(const QString &programPath)
{
    // The argument is quoted first and escaped second, because readers undo the string escapes
    // before they split Exec. So /x\y becomes "/x\\y" and then "/x\\\\y" in the file.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Icon=merkos\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(EntryName, escapeStringValue(quotedExecArgument(programPath)));
    // Desktop entry files are UTF-8.
    return text.toUtf8();
}
