// Passes per second of "set picture + event pump", the playback loop's own
// work with a delay count of 0, for the turntable's window beside a bare Qt
// loop that sets a ready pixmap on a label, in turns in the same private X
// server with a window manager.
#include "framefiles.h"
#include "kalvorin.h"
#include "xsession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr qint64 roundMs = 1500;

void settle(QWidget &widget)
{
    widget.show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents();
}

double passesPerSecond(const std::function<void(int)> &pass)
{
    QElapsedTimer timer;
    timer.start();
    int passes = 0;
    while (timer.elapsed() < roundMs)
        pass(passes++);
    return passes * 1000.0 / double(timer.nsecsElapsed() / 1000000.0);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const XSession session;
    for (const std::string &entry : session.environment()) {
        const std::size_t equals = entry.find('=');
        qputenv(
            entry.substr(0, equals).c_str(), QByteArray::fromStdString(entry.substr(equals + 1)));
    }
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    Kalvorin window;
    // Shown, but the turntable must not start: its loop would never return.
    window.blockSignals(true);
    std::array<QPixmap, 24> frames;
    for (int holder = 1; holder <= 24; ++holder)
        frames[std::size_t(holder - 1)] = window.picture(holder);

    QLabel label;
    label.setFixedSize(402, 303);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    std::array<QPixmap, 24> ready;
    for (int number = 1; number <= 24; ++number) {
        const QString file
            = QDir(QStringLiteral(KALVORIN_FRAMES_DIR)).filePath(FrameFiles::name(number));
        ready[std::size_t(number - 1)]
            = QPixmap::fromImage(QImage(file).convertToFormat(QImage::Format_RGB32));
    }

    std::vector<double> windowRates, bareRates;
    for (int round = 0; round < rounds; ++round) {
        settle(label);
        bareRates.push_back(passesPerSecond([&](int pass) {
            label.setPixmap(ready[std::size_t(pass % 24)]);
            QCoreApplication::processEvents();
        }));
        label.hide();

        settle(window);
        windowRates.push_back(passesPerSecond([&](int pass) {
            window.setPicture(frames[std::size_t(pass % 24)]);
            window.pumpEvents();
        }));
        window.hide();
        std::printf("round %d: window %.0f passes/s, bare loop %.0f passes/s\n", round + 1,
            windowRates.back(), bareRates.back());
    }
    const double ratio = median(windowRates) / median(bareRates);
    std::printf("\nmedian of %d rounds of %lld ms   window  bare loop  ratio  goal\n", rounds,
        static_cast<long long>(roundMs));
    std::printf("set picture + event pump (passes/s) %8.0f  %9.0f  %5.2f  >= 0.90\n",
        median(windowRates), median(bareRates), ratio);
    return 0;
}
