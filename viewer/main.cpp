#include "kalvorin.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QStringList startupMessages;
bool noDisplay = false;

// Qt gives up with a screenful of diagnostics when it cannot start; say what
// failed in a line or two instead, and keep other start-up messages until Qt
// is up.
void holdStartupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0
            && message.startsWith(QLatin1String("could not connect to display")))
            noDisplay = true;
        startupMessages.append(message);
        return;
    }
    if (noDisplay) {
        std::fprintf(
            stderr, "kalvorin: cannot open a window: no usable display (is DISPLAY set?)\n");
    } else {
        // Qt's own reason, then the first line of its verdict.
        const QString verdict = message.section(QLatin1Char('\n'), 0, 0);
        const QString reason = startupMessages.isEmpty() ? verdict : startupMessages.last();
        std::fprintf(stderr, "kalvorin: cannot open a window: %s\n", qPrintable(reason));
        if (reason != verdict)
            std::fprintf(stderr, "%s\n", qPrintable(verdict));
    }
    std::_Exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(holdStartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const QString &message : std::as_const(startupMessages))
        qWarning().noquote() << message;
    // Every pointer movement counts, not only the last of those that wait for
    // one event pump. Qt's X11 platform switches this on while it starts.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);

    Kalvorin window;
    window.start();
    return app.exec();
}
