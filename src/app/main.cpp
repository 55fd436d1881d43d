#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Кельваро"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Кельваро"));
    w.show();
    return app.exec();
}
