#include "window.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

QStringList startupMessages;

// Qt gives up with a screenful of diagnostics when it finds no display; say
// it in one line instead, and keep other start-up messages until Qt is up.
void holdStartupMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "kalvorin: cannot open a window: no usable display (is DISPLAY set?)\n");
        std::_Exit(EXIT_FAILURE);
    }
    startupMessages.append(message);
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(holdStartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const QString &message : std::as_const(startupMessages))
        qWarning().noquote() << message;

    Window window;
    window.start();
    return app.exec();
}
