#pragma once

// A stand-in for the windowing toolkit that drives the turntable without a window:
// 24 tiny distinct pictures for the frame holders, a script of input events
// for each event pump, and a record of every call the window makes.
// Needs a QGuiApplication for the pictures.
//
// A run that goes on past the script fails the test: a program that misses
// the end a script expects (Escape, a double-click, a run-time error) would
// otherwise turn for ever.

#include "toolkit.h"
#include "turntable.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

// The fill pumps 23 times; the loop pumps once per pass, in FrameDelay.
inline constexpr int FillPumps = 23;

// The event pump that follows pass `pass` of the loop.
constexpr int after(int pass)
{
    return FillPumps + pass;
}

class ScriptedToolkit : public Toolkit
{
public:
    // Thrown by end(), by runtimeError() and when the script is over: the
    // ways out of Turntable::activate().
    struct Ended
    {
    };
    struct RuntimeError
    {
        QString what;
    };
    struct ScriptDone
    {
    };
    struct Overrun
    {
        QString what;
    };

    enum class Outcome { Ended, RuntimeError, ScriptDone, Overrun };
    friend void PrintTo(Outcome outcome, std::ostream *os)
    {
        const char *const names[] = { "Ended", "RuntimeError", "ScriptDone", "Overrun" };
        *os << names[int(outcome)];
    }

    enum class Call { Picture, SetPicture, Pump, Clear, End };
    struct Record
    {
        Call call;
        int holder = 0; // Picture, SetPicture: holder 1-24, 0 for another picture
        int pump = 0; // Pump: its number, from 1
        std::uint64_t passes = 0; // Pump: counting passes of the FrameDelay that pumps
    };

    ScriptedToolkit()
    {
        for (int holder = 1; holder <= 24; ++holder) {
            QPixmap frame(1, 1);
            frame.fill(QColor(holder * 10, 0, 255 - holder * 10));
            holders.push_back(frame);
        }
    }

    // The window whose handlers the script calls, and whose count the record
    // of each pump keeps.
    Turntable *turntable = nullptr;

    // The call after the last pump or the last show is recorded, then throws
    // ScriptDone. 0 is no limit.
    int lastPump = 0;
    int lastShow = 0;

    // How far a run may go past the script's last pump, its lastPump or the
    // pumps its lastShow needs before it counts as an overrun.
    static constexpr int Slack = 4;

    bool setPictureSucceeds = true;
    bool clearSucceeds = true;

    // Runs action inside event pump number `pump`, after the ones given before.
    void at(int pump, std::function<void()> action) { script[pump].push_back(std::move(action)); }

    void key(int pump, qint16 code)
    {
        at(pump, [this, code] {
            qint16 keyAscii = code;
            turntable->picture1KeyPress(keyAscii);
        });
    }
    void move(int pump, float x, float y)
    {
        at(pump, [this, x, y] {
            float mx = x;
            float my = y;
            turntable->picture1MouseMove(0, 0, mx, my);
        });
    }
    void click(int pump)
    {
        at(pump, [this] { turntable->picture1Click(); });
    }
    void doubleClick(int pump)
    {
        at(pump, [this] { turntable->picture1DblClick(); });
    }

    Outcome run()
    {
        try {
            turntable->activate();
        } catch (const Ended &) {
            return Outcome::Ended;
        } catch (const RuntimeError &e) {
            error = e.what;
            return Outcome::RuntimeError;
        } catch (const ScriptDone &) {
            return Outcome::ScriptDone;
        } catch (const Overrun &e) {
            ADD_FAILURE() << e.what.toStdString();
            return Outcome::Overrun;
        }
    }

    const QPixmap &holderPicture(int holder) const { return holders.at(holder - 1); }
    int holderOf(const QPixmap &picture) const
    {
        for (int holder = 1; holder <= 24; ++holder) {
            if (holders[holder - 1].cacheKey() == picture.cacheKey())
                return holder;
        }
        return 0;
    }

    // The frame-table entries (holder - 1) that the loop showed, pass by pass:
    // every show after the fill's first.
    std::vector<int> loopViews() const
    {
        std::vector<int> views;
        bool first = true;
        for (const Record &r : log) {
            if (r.call != Call::SetPicture)
                continue;
            if (!first)
                views.push_back(r.holder - 1);
            first = false;
        }
        return views;
    }

    const Record *pumpRecord(int pump) const
    {
        for (const Record &r : log) {
            if (r.call == Call::Pump && r.pump == pump)
                return &r;
        }
        return nullptr;
    }

    mutable std::vector<Record> log;
    QString error;
    int pumps = 0;
    int shows = 0;

    QPixmap picture(int holder) const override
    {
        log.push_back({ Call::Picture, holder });
        return holder >= 1 && holder <= 24 ? holders[holder - 1] : QPixmap();
    }

    bool setPicture(const QPixmap &picture) override
    {
        log.push_back({ Call::SetPicture, holderOf(picture) });
        if (++shows > lastShow && lastShow > 0)
            throw ScriptDone {};
        if (shows > bound())
            throw Overrun { QStringLiteral("still running at show %1: the script ends by pump %2")
                                .arg(shows)
                                .arg(bound() - Slack) };
        return setPictureSucceeds;
    }

    void pumpEvents() override
    {
        ++pumps;
        log.push_back({ Call::Pump, 0, pumps, turntable ? turntable->lastCountingPasses() : 0 });
        if (lastPump > 0 && pumps > lastPump)
            throw ScriptDone {};
        if (pumps > bound())
            throw Overrun { QStringLiteral("still running at pump %1: the script ends by pump %2")
                                .arg(pumps)
                                .arg(bound() - Slack) };
        const auto actions = script.find(pumps);
        if (actions != script.end()) {
            for (const auto &action : actions->second)
                action();
        }
    }

    bool clear() override
    {
        log.push_back({ Call::Clear });
        return clearSucceeds;
    }

    [[noreturn]] void end() override
    {
        log.push_back({ Call::End });
        throw Ended {};
    }

    [[noreturn]] void runtimeError(const QString &what) override { throw RuntimeError { what }; }

private:
    // Each show but the fill's first follows a pump of its own, so one bound
    // serves both.
    int bound() const
    {
        const int scripted = script.empty() ? 0 : script.rbegin()->first;
        return std::max({ scripted, lastPump, lastShow > 0 ? after(lastShow) : 0 }) + Slack;
    }

    std::vector<QPixmap> holders;
    std::map<int, std::vector<std::function<void()>>> script;
};
