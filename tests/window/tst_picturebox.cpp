/*
 * Checks PictureBox on its own, with the same 402 by 768 size and user scale that Kalvorin gives
 * Picture1. init records each keyPress code and each mouseMove as button mask, shift mask and
 * user-scale x and y, and the tests feed synthetic Qt events to compare those records. The cases
 * cover key codes from key events and composed text, left clicks and double-clicks, the
 * pixel-to-user-scale mapping, button and modifier masks, and which pointer reports count as
 * movements.
 */
#include "picturebox.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>

class tst_PictureBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void clickAndDoubleClick();
    void userScale_data();
    void userScale();
    void movementsReportButtonsAndShift();
    void movementsOnly_data();
    void movementsOnly();

private:
    PictureBox *box = nullptr;
    QList<qint16> typed;
    // Each entry is button mask, shift mask, x and y, all stored as floats so one list holds the
    // whole report.
    QList<QList<float>> moves;
};

void tst_PictureBox::init()
{
    box = new PictureBox;
    box->resize(402, 768);
    box->setScaleWidth(14.8828f);
    box->setScaleHeight(29.84375f);
    box->setFocusPolicy(Qt::StrongFocus);
    // Without mouse tracking, moves with no button held would not reach the box.
    box->setMouseTracking(true);
    typed.clear();
    moves.clear();
    // The signals pass references; these recorders only copy the values and leave them unchanged.
    connect(box, &PictureBox::keyPress, this, [this](qint16 &keyAscii) { typed.append(keyAscii); });
    connect(box, &PictureBox::mouseMove, this, [this](int button, int shift, float &x, float &y) {
        moves.append({ float(button), float(shift), x, y });
    });
    box->show();
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box));
}

void tst_PictureBox::cleanup()
{
    delete box;
}

void tst_PictureBox::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint16>>("codes");
    // One code per character of the press: the escape row without text still gives 27, so the key
    // itself supplies a code when the text is empty; composed text gives one code per character
    // (101 and 233); Shift alone gives none. Each key's release adds nothing.
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << QList<qint16> { 45 };
    QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << QList<qint16> { 27 };
    QTest::newRow("escape without text") << int(Qt::Key_Escape) << "" << QList<qint16> { 27 };
    QTest::newRow("tab stays a key") << int(Qt::Key_Tab) << "\t" << QList<qint16> { 9 };
    QTest::newRow("composed text") << 0 << "e\u00e9" << QList<qint16> { 101, 233 };
    QTest::newRow("shift alone") << int(Qt::Key_Shift) << "" << QList<qint16> {};
}

void tst_PictureBox::keys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QList<qint16>, codes);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
    QCOMPARE(typed, codes);
}

void tst_PictureBox::clickAndDoubleClick()
{
    QSignalSpy clicks(box, &PictureBox::click);
    QSignalSpy doubleClicks(box, &PictureBox::dblClick);

    // Only the left button counts as a click; the right-button click below leaves the count at 1.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(clicks.count(), 1);

    // A double-click comes from Qt as press, release, double-click, release:
    // one click and one double-click.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(100, 100),
        box->mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &doubleClick);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(clicks.count(), 2);

    // A press here and a release away from the surface is no click.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(10, 10));
    // x 500 is past the 402-pixel width, so the release lands off the surface and no click is
    // reported.
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(500, 10));
    QCOMPARE(clicks.count(), 2);
}

void tst_PictureBox::userScale_data()
{
    QTest::addColumn<QPointF>("pixel");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("tolerance");
    // The mapping is x * 14.8828 / 402 and y * 29.84375 / 768: pixel (401, 302) gives about
    // (14.846, 11.735), and 27.011 pixels across is one unit. The corners are exact, so their
    // tolerance is 0.
    QTest::newRow("top left") << QPointF(0, 0) << 0.0f << 0.0f << 0.0f;
    QTest::newRow("bottom right") << QPointF(402, 768) << 14.8828f << 29.84375f << 0.0f;
    QTest::newRow("last shown column and row") << QPointF(401, 302) << 14.846f << 11.735f << 0.001f;
    QTest::newRow("below the shown part") << QPointF(0, 303) << 0.0f << 11.774f << 0.001f;
    QTest::newRow("one unit") << QPointF(27.011, 25.734) << 1.0f << 1.0f << 0.001f;
    // Points left of or above the surface give negative user coordinates rather than being
    // clamped.
    QTest::newRow("outside, left and above")
        << QPointF(-27.011, -51.468) << -1.0f << -2.0f << 0.001f;
}

void tst_PictureBox::userScale()
{
    QFETCH(QPointF, pixel);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, tolerance);
    const QPointF user = box->toUserScale(pixel);
    QVERIFY2(qAbs(float(user.x()) - x) <= tolerance, qPrintable(QString::number(user.x())));
    QVERIFY2(qAbs(float(user.y()) - y) <= tolerance, qPrintable(QString::number(user.y())));
}

void tst_PictureBox::movementsReportButtonsAndShift()
{
    // The centre of the surface maps to half of each scale: 201 gives 7.4414 and 384 gives
    // 14.921875.
    QMouseEvent move(QEvent::MouseMove, QPointF(201, 384), box->mapToGlobal(QPointF(201, 384)),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves[0][0], 0.0f);
    QCOMPARE(moves[0][2], 201 * 14.8828f / 402);
    QCOMPARE(moves[0][3], 384 * 29.84375f / 768);

    QMouseEvent drag(QEvent::MouseMove, QPointF(10, 20), box->mapToGlobal(QPointF(10, 20)),
        Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier);
    QApplication::sendEvent(box, &drag);
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves[1][0], 3.0f);
    QCOMPARE(moves[1][1], 5.0f);
}

void tst_PictureBox::movementsOnly_data()
{
    // Where the pointer rests when the surface appears, then the positions
    // that Qt reports, each visit to the surface starting with an enter.
    QTest::addColumn<QPointF>("restingAt");
    // Each visit is the list of positions reported between one enter and the following leave.
    QTest::addColumn<QList<QList<QPointF>>>("visits");
    QTest::addColumn<int>("movements");
    const QPointF away(-40, -40), p(120, 80);
    // Qt sends a move of its own where a resting pointer is, for instance with
    // the first press after the window appeared under it.
    QTest::newRow("at rest where it appears") << p << QList<QList<QPointF>> { { p, p } } << 0;
    QTest::newRow("at rest, then one pixel down")
        << p << QList<QList<QPointF>> { { p, p + QPointF(0, 1), p + QPointF(0, 1) } } << 1;
    QTest::newRow("jumps onto the picture") << away << QList<QList<QPointF>> { { p, p } } << 1;
    QTest::newRow("leaves and comes back lower")
        << away << QList<QList<QPointF>> { { p }, { p + QPointF(0, 40) } } << 2;
    QTest::newRow("leaves and comes back higher")
        << p << QList<QList<QPointF>> { { p + QPointF(3, 0) }, { p - QPointF(0, 40) } } << 2;
}

void tst_PictureBox::movementsOnly()
{
    QFETCH(QPointF, restingAt);
    QFETCH(QList<QList<QPointF>>, visits);
    QFETCH(int, movements);
    box->hide();
    // Hiding first and moving the cursor before showing again makes the surface appear with the
    // pointer resting at restingAt.
    QCursor::setPos(box->mapToGlobal(restingAt).toPoint());
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    for (const QList<QPointF> &visit : visits) {
        // Every visit opens with an enter at its first position and closes with a leave, as Qt
        // delivers them.
        QEnterEvent enter(visit.front(), visit.front(), box->mapToGlobal(visit.front()));
        QApplication::sendEvent(box, &enter);
        for (const QPointF &local : visit) {
            QMouseEvent move(QEvent::MouseMove, local, box->mapToGlobal(local), Qt::NoButton,
                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(box, &move);
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box, &leave);
    }
    QCOMPARE(moves.size(), movements);
}

QTEST_MAIN(tst_PictureBox)
#include "tst_picturebox.moc"
