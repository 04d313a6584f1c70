#include "restore/restorewindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MerkiRestore"));
    // No display name: on X11 it would be appended to the window's caption.
    QApplication::setApplicationVersion(QStringLiteral("1.0.1"));

    RestoreEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath();
    RestoreWindow window(resolveRestoreDataFolder(env));
    window.listBackups();
    window.show();
    return app.exec();
}
