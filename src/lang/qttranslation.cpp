#include "lang/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace {

Q_LOGGING_CATEGORY(lcFiles, "merkos.files", QtWarningMsg)

} // namespace

bool installQtGermanTranslation(QCoreApplication &app)
{
    // The program speaks German whatever the user's locale is, so the catalogue is chosen by
    // name and not by QLocale::system().
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCDebug(lcFiles, "qtbase_de: not found");
        delete translator;
        return false;
    }
    qCDebug(lcFiles, "qtbase_de: %s", qPrintable(translator->filePath()));
    return QCoreApplication::installTranslator(translator);
}

void useGermanFormats()
{
    if (QLocale::system().language() != QLocale::German)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}
