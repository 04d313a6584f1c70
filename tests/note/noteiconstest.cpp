// The note's tool bars on a desktop whose icon theme has none of their icons.

#include "note/notecontext.h"
#include "note/tnotiz.h"
#include "store/notestore.h"
#include "store/settings.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

class NoteIconsTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every button shows a picture, never its clipped hint.
    void everyToolBarButtonHasAnIcon()
    {
        // The environment really has no themed icons: without the built-in ones they would be null.
        QVERIFY(QIcon::fromTheme(QStringLiteral("edit-copy")).isNull());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        Settings settings;
        settings.animation = 0;
        NoteStore store(dir.path() + QLatin1Char('/'));
        QVector<int> fontSizes;
        NoteContext context(settings, store, fontSizes);
        TNotiz note(context, 1);
        note.setUpAsNewNote(QStringLiteral("Ohne Thema"));
        note.show();
        QVERIFY(note.NotizSpeichern()); // builds the view bar
        for (const char *name : { "StandardButtons", "BearbeitenButtons" }) {
            auto *bar = note.findChild<QToolBar *>(QLatin1String(name));
            QVERIFY2(bar, name);
            int buttons = 0;
            for (QAction *action : bar->actions()) {
                if (action->isSeparator() || !bar->widgetForAction(action))
                    continue;
                ++buttons;
                QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
            }
            QVERIFY2(buttons > 0, name);
        }
        QDir::setCurrent(QDir::tempPath());
    }
};

int main(int argc, char *argv[])
{
    // An icon theme search path with nothing in it, before Qt looks for themes.
    QTemporaryDir empty;
    qputenv("XDG_DATA_DIRS", empty.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", empty.path().toLocal8Bit());
    QApplication app(argc, argv);
    QIcon::setThemeSearchPaths({ empty.path() });
    QIcon::setThemeName(QStringLiteral("leer"));
    QIcon::setFallbackThemeName(QStringLiteral("leer"));
    QIcon::setFallbackSearchPaths({});
    NoteIconsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "noteiconstest.moc"
