// The start-up benchmark's peer: a bare Qt Widgets program that shows a main
// window with a menu bar and a status-bar text (so that it pays for the font
// database as any window with text does), prints "shown" once the window is
// painted and exits.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Peer"));
    for (const char* title : {"&File", "&Edit", "&View", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(800, 600);
    window.show();
    // The window counts as shown once the platform has exposed it (its first
    // paint runs then) and it has painted again, as the program does.
    std::function<void()> whenExposed = [&window, &whenExposed] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed()) {
            QTimer::singleShot(0, &window, whenExposed);
            return;
        }
        window.repaint();
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    };
    QTimer::singleShot(0, &window, whenExposed);
    return QApplication::exec();
}
