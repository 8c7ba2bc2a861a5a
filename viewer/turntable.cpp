#include "turntable.h"

#include "codepage.h"
#include "toolkit.h"

#include <QString>

#include <cmath>

namespace {

// The processor work of one counting pass of FrameDelay, in spins of a
// two-instruction loop. It sets the pace of the turn: at the start delay
// count of 1000000 a view stays about 80 ms on this machine.
constexpr unsigned SpinsPerCountingPass = 240;

// One counting pass. The spins are in assembly, so every build makes the
// same work and no optimisation can drop or shorten it.
inline void countingPass()
{
    unsigned spins = SpinsPerCountingPass;
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("1:\n\tsub $1, %0\n\tjnz 1b" : "+r"(spins) : : "cc");
#elif defined(__aarch64__)
    asm volatile("1:\n\tsubs %w0, %w0, #1\n\tb.ne 1b" : "+r"(spins) : : "cc");
#else
    while (spins > 0) {
        --spins;
        asm volatile("" : "+r"(spins));
    }
#endif
}

} // namespace

void Turntable::activate()
{
    fillFrameTable();
    state.n = 1;
    state.k = Value::int32(1000000);
    play();
}

void Turntable::fillFrameTable()
{
    frames[0] = toolkit.picture(1);
    if (!toolkit.setPicture(frames[0]))
        toolkit.runtimeError(QStringLiteral("Picture1: the picture cannot be shown"));
    for (int i = 1; i <= 23; ++i) {
        frames[i] = toolkit.picture(i + 1);
        toolkit.pumpEvents();
    }
}

void Turntable::play()
{
    auto &[k, l, m, mm, n, nm, n1, mm1, m1, yyy] = state;
    for (;;) {
        if (n == -1) {
            l = (l + 23) % 24;
            mm = 0;
            m = 1;
            n = 1;
        }
        if (n == 3) {
            l = (l + 1) % 24;
            m = 0;
            mm = 1;
            n = 1;
        }
        if (n == -2) {
            l = (((l + 23) + m) + mm) % 24;
            mm = 0;
            m = 0;
            n = 0;
        }
        if (n == 2) {
            l = (((l + 1) - m) - mm) % 24;
            mm = 0;
            m = 0;
            n = 0;
        }
        const bool running = n != 0;
        const bool notBackwards = m == 0;
        if (running && notBackwards)
            l = (l + n) % 24;
        if (m == 1)
            l = (l + 23) % 24;

        const qint32 index = l.toInt32();
        if (index < 0 || index > 23)
            toolkit.runtimeError(QStringLiteral("Subscript out of range: %1").arg(index));
        // runtimeError() does not return, so index is within the table here.
        // cppcheck-suppress negativeContainerIndex
        if (!toolkit.setPicture(frames[std::size_t(index)]))
            toolkit.runtimeError(QStringLiteral("Picture1: the picture cannot be shown"));
        FrameDelay();
    }
}

std::uint64_t Turntable::count(Value k)
{
    const qint64 end = k.countEnd();
    qint64 counter = 0;
    for (; counter <= end; ++counter)
        countingPass();
    return static_cast<std::uint64_t>(counter);
}

void Turntable::FrameDelay()
{
    countedPasses = count(state.k);
    toolkit.pumpEvents();
}

void Turntable::picture1KeyPress(qint16 &keyAscii)
{
    if (keyAscii == 27) {
        if (!toolkit.clear())
            toolkit.runtimeError(QStringLiteral("Kalvorin: the window cannot be cleared"));
        toolkit.end();
    }
    const QString key = CodePage1252::text(keyAscii);
    if (key == u"-")
        state.n = -1;
    if (key == u"+" || key == u",")
        state.n = 3;
    if (key == u"/")
        state.n = -2;
    if (key == u"*" || key == u" " || key == u".")
        state.n = 2;
}

void Turntable::picture1MouseMove(int button, int shift, float &x, float &y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    if (state.nm == 0) {
        // X * 30 and its product with Y are exact in double precision, so
        // the one rounding is the conversion to single.
        const double product = double(x) * 30.0 * double(y);
        if (std::isnan(product))
            toolkit.runtimeError(QStringLiteral("Invalid floating-point operation"));
        // Magnitudes from the largest single plus half its last place round
        // to infinity.
        if (std::fabs(product) >= 0x1.ffffffp+127)
            toolkit.runtimeError(QStringLiteral("Overflow"));
        state.k = Value::single(static_cast<float>(product));
    }
    if (state.nm != 0) {
        state.k = 10000;
        if (Value::single(y) >= state.yyy)
            state.n = 2;
        else
            state.n = -2;
        state.yyy = Value::single(y);
    }
}

void Turntable::picture1Click()
{
    auto &[k, l, m, mm, n, nm, n1, mm1, m1, yyy] = state;
    if (nm == 0) {
        n1 = n;
        mm1 = mm;
        m1 = m;
    }
    nm = (nm + 1) % 2;
    if (nm == 0) {
        n = n1;
        mm = mm1;
        m = m1;
    }
}

void Turntable::picture1DblClick()
{
    if (!toolkit.clear())
        toolkit.runtimeError(QStringLiteral("Kalvorin: the window cannot be cleared"));
    toolkit.end();
}
