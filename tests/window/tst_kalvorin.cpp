/*
 * Builds the Kalvorin window as the program does and checks its caption, fixed size, frameless
 * buttons and centring. It also checks Picture1's geometry and user scale and the 24 hidden frame
 * holders with their pictures. init disconnects every receiver of activated before start, then
 * counts activations on its own, so the turntable never starts. Qt input sent to Picture1 is then
 * handed to the turntable by explicit pumpEvents calls, and each test reads the result in
 * playbackState. Every test gets a fresh window, which cleanup deletes.
 */
#include "kalvorin.h"

#include "framefiles.h"
#include "frameholder.h"
#include "picturebox.h"

#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

// The window as the program builds it. The turntable's loop never returns, so
// these tests cut the window's activation from it and look at the window, its
// controls and the road from Qt input to the turntable's state.
class tst_Kalvorin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caption();
    void fixedSizeWithoutButtons();
    void centredOnTheScreen();
    void picture1();
    void holdersInTheirListedOrder();
    void holderCarriesItsOwnFrame_data();
    void holderCarriesItsOwnFrame();
    void setPictureSharesThePicture();
    void picture1HasTheFocus();
    void activatedOnce();
    void keysReachTheTurntable_data();
    void keysReachTheTurntable();
    void pointerReachesTheTurntable();
    void clickReachesTheTurntable();
    void inputBeforeTheStartWaitsForTheFirstPump();
    void inputThatWaitedGoesBeforeThePumpsOwn();
    void eventsAreBound();

private:
    Kalvorin *window = nullptr;
    int activations = 0;
};

void tst_Kalvorin::init()
{
    window = new Kalvorin;
    // Must precede start: once the window is active the activated signal would otherwise run the
    // turntable's loop and the test would never regain control.
    QObject::disconnect(window, &Kalvorin::activated, nullptr, nullptr);
    activations = 0;
    // Connected after the disconnect so that only this counter remains on activated.
    connect(window, &Kalvorin::activated, this, [this] { ++activations; });
    window->start();
    // Waits for real activation so that focus, geometry and the activated signal are settled
    // before any test runs.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void tst_Kalvorin::cleanup()
{
    delete window;
}

void tst_Kalvorin::caption()
{
    const QString caption = window->windowTitle();
    QCOMPARE(caption, "VESMIRAD Kalvorin   Use : , . / + - *  mouse           ESC to Quit");
    QCOMPARE(caption.size(), 66);
}

void tst_Kalvorin::fixedSizeWithoutButtons()
{
    // Size, minimum and maximum agree, so the window cannot be resized.
    QCOMPARE(window->size(), QSize(402, 303));
    QCOMPARE(window->minimumSize(), QSize(402, 303));
    QCOMPARE(window->maximumSize(), QSize(402, 303));

    const Qt::WindowFlags flags = window->windowFlags();
    // CustomizeWindowHint with only the title hint keeps a title bar without the system menu,
    // minimise, maximise or close buttons.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (const Qt::WindowType button : { Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
             Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint })
        QVERIFY(!flags.testFlag(button));
}

void tst_Kalvorin::centredOnTheScreen()
{
    const QPoint centre = window->screen()->availableGeometry().center();
    const QPoint offset = window->frameGeometry().center() - centre;
    // A one-pixel Manhattan tolerance absorbs the integer rounding of QRect::center.
    QVERIFY2(offset.manhattanLength() <= 1,
        qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
}

void tst_Kalvorin::picture1()
{
    PictureBox *picture1 = window->picture1();
    QCOMPARE(picture1->objectName(), "Picture1");
    // Picture1 is 768 pixels tall inside a window 303 high, so only its top part shows, and the
    // user scale spans the whole 402 by 768 surface.
    QCOMPARE(picture1->geometry(), QRect(0, 0, 402, 768));
    QCOMPARE(picture1->contentsRect(), picture1->rect());
    QCOMPARE(picture1->scaleWidth(), 14.8828f);
    QCOMPARE(picture1->scaleHeight(), 29.84375f);
    QVERIFY(picture1->hasMouseTracking());
    QVERIFY(picture1->picture().isNull());
}

void tst_Kalvorin::holdersInTheirListedOrder()
{
    QStringList names;
    // Every child of Picture1 must be a frame holder, and children() lists them in creation order,
    // which the expected names pin; Image12, Image11 and Image13 are not in numeric order.
    for (const QObject *child : window->picture1()->children()) {
        const auto *holder = qobject_cast<const FrameHolder *>(child);
        QVERIFY(holder);
        QVERIFY(holder->isHidden());
        QCOMPARE(holder->geometry(), QRect(0, 0, 400, 300));
        names.append(holder->objectName());
    }
    QCOMPARE(names,
        QStringList({ "Image24", "Image23", "Image22", "Image21", "Image20", "Image19", "Image18",
            "Image17", "Image16", "Image15", "Image14", "Image12", "Image11", "Image13", "Image10",
            "Image9", "Image8", "Image7", "Image6", "Image5", "Image4", "Image3", "Image2",
            "Image1" }));
}

void tst_Kalvorin::holderCarriesItsOwnFrame_data()
{
    QTest::addColumn<int>("number");
    for (int number = 1; number <= 24; ++number)
        QTest::addRow("Image%d", number) << number;
}

// Each holder's picture is its own numbered file, as Qt's own reader sees it.
void tst_Kalvorin::holderCarriesItsOwnFrame()
{
    QFETCH(int, number);
    const auto *holder = window->findChild<FrameHolder *>(QStringLiteral("Image%1").arg(number));
    QVERIFY(holder);
    // Both images are converted to RGB32 so that a difference in pixel format alone cannot fail
    // the comparison.
    const QImage expected = QImage(QStringLiteral(":/frames/") + FrameFiles::name(number))
                                .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(expected.size(), QSize(400, 300));
    const QImage shown = holder->picture().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, expected);
    // Equal cache keys mean picture(number) returns the very pixmap the holder shows, not a
    // separately loaded copy.
    QCOMPARE(window->picture(number).cacheKey(), holder->picture().cacheKey());
}

void tst_Kalvorin::setPictureSharesThePicture()
{
    // setPicture succeeds with a loaded frame and makes Picture1 share it; a null pixmap is
    // refused, and numbers outside 1 to 24 give a null picture.
    QVERIFY(window->setPicture(window->picture(7)));
    QCOMPARE(window->picture1()->picture().cacheKey(), window->picture(7).cacheKey());
    QVERIFY(!window->setPicture(QPixmap()));
    QVERIFY(window->picture(0).isNull());
    QVERIFY(window->picture(25).isNull());
}

void tst_Kalvorin::picture1HasTheFocus()
{
    QCOMPARE(QApplication::focusWidget(), window->picture1());
}

void tst_Kalvorin::activatedOnce()
{
    // QTRY_COMPARE polls, because activation reaches the window through the event loop after
    // qWaitForWindowActive returns.
    QTRY_COMPARE(activations, 1);
    auto *other = new QWidget;
    other->show();
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other));
    delete other;
    // Losing and regaining activation must not emit activated again; the count stays at 1.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(activations, 1);
}

void tst_Kalvorin::keysReachTheTurntable_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<int>("request");
    // Each key maps to the request stored in n: '-' to -1, '+' to 3, '/' to -2 and space to 2.
    QTest::newRow("-") << '-' << -1;
    QTest::newRow("+") << '+' << 3;
    QTest::newRow("/") << '/' << -2;
    QTest::newRow("space") << ' ' << 2;
}

void tst_Kalvorin::keysReachTheTurntable()
{
    QFETCH(char, key);
    QFETCH(int, request);
    QTest::keyClick(window->picture1(), key);
    // Input is only delivered to the turntable by pumpEvents, so state is read after it.
    window->pumpEvents();
    QCOMPARE(window->playbackState().n, Value::int16(qint16(request)));
}

void tst_Kalvorin::pointerReachesTheTurntable()
{
    QTest::mouseMove(window->picture1(), QPoint(10, 10));
    // The move to (10, 10) comes first so that this one is a change of position. The expected k is
    // x * 30 * y in user units, with x = 54 * 14.8828 / 402 ≈ 1.999 and y = 103 * 29.84375 / 768 ≈
    // 4.002, giving about 240.05.
    QTest::mouseMove(window->picture1(), QPoint(54, 103));
    window->pumpEvents();
    const float x = 54 * 14.8828f / 402;
    const float y = 103 * 29.84375f / 768;
    // The product is formed in double and then narrowed to float, so the expected single rounds
    // exactly as the turntable's value does.
    QCOMPARE(window->playbackState().k, Value::single(float(double(x) * 30 * y)));
}

void tst_Kalvorin::clickReachesTheTurntable()
{
    QTest::mouseClick(window->picture1(), Qt::LeftButton, {}, QPoint(20, 20));
    window->pumpEvents();
    QCOMPARE(window->playbackState().nm, Value::int16(1));
}

// The turntable has not started here (its activation is cut): Picture1's
// input waits, and the first event pump hands it over in its order.
void tst_Kalvorin::inputBeforeTheStartWaitsForTheFirstPump()
{
    PictureBox *picture1 = window->picture1();
    QTest::keyClick(picture1, '+');
    QTest::keyClick(picture1, '-');
    QTest::mouseClick(picture1, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseMove(picture1, QPoint(30, 140));
    // A reference into the window's state, so the checks after pumpEvents see the updated values.
    const PlaybackState &state = window->playbackState();
    QVERIFY(state.n.isEmpty());
    QVERIFY(state.nm.isEmpty());
    QVERIFY(state.k.isEmpty());

    window->pumpEvents();
    // "-" after "+", saved by the click; the movement after the click steps.
    QCOMPARE(state.n1, Value::int16(-1));
    QCOMPARE(state.nm, Value::int16(1));
    QCOMPARE(state.k, Value::int16(10000));
    QCOMPARE(state.n, Value::int16(2));
    // yyy holds the last pointer Y in user units: 140 * 29.84375 / 768 ≈ 5.44.
    QCOMPARE(state.yyy, Value::single(140 * 29.84375f / 768));
}

// "+" typed as the window appears waits for the first pump; "/" typed a moment
// later is pending in that pump. The turn stops where the user stopped it.
void tst_Kalvorin::inputThatWaitedGoesBeforeThePumpsOwn()
{
    PictureBox *picture1 = window->picture1();
    QTest::keyClick(picture1, '+');
    // postEvent queues the '/' press instead of delivering it, so it is still pending when
    // pumpEvents runs, while the '+' was already delivered and waiting.
    QCoreApplication::postEvent(picture1,
        new QKeyEvent(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/")));
    QVERIFY(window->playbackState().n.isEmpty());

    window->pumpEvents();
    QCOMPARE(window->playbackState().n, Value::int16(-2));
}

// A double-click ends the program; that it does so is seen from outside, in
// the tests of the running program. Here: each of Picture1's events is bound
// to its handler (disconnecting reports whether the binding was there).
void tst_Kalvorin::eventsAreBound()
{
    PictureBox *picture1 = window->picture1();
    // The string-based disconnect returns true only if this exact connection existed, and it also
    // removes it, which is harmless because cleanup deletes the window.
    QVERIFY(QObject::disconnect(picture1, SIGNAL(dblClick()), window, SLOT(picture1DblClick())));
    QVERIFY(QObject::disconnect(picture1, SIGNAL(click()), window, SLOT(picture1Click())));
    QVERIFY(QObject::disconnect(
        picture1, SIGNAL(keyPress(qint16 &)), window, SLOT(picture1KeyPress(qint16 &))));
    QVERIFY(QObject::disconnect(picture1, SIGNAL(mouseMove(int, int, float &, float &)), window,
        SLOT(picture1MouseMove(int, int, float &, float &))));
}

// QTEST_MAIN supplies main; the moc output included below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(tst_Kalvorin)
#include "tst_kalvorin.moc"
