// The smallest Qt Widgets program that shows one 400 x 300 frame: the yard
// stick for the turntable's start-up time and memory. Escape quits.
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QShortcut>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label;
    label.setPixmap(QPixmap(QStringLiteral(PICTURE_FILE)));
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setFixedSize(402, 303);
    QShortcut quit(QKeySequence(Qt::Key_Escape), &label);
    QObject::connect(&quit, &QShortcut::activated, &app, &QApplication::quit);
    label.show();
    return app.exec();
}
