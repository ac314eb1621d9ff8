/*
 * Checks the card deck from its arithmetic up to the buttons. Positions 0 to DeckLast of DeckOrder
 * hold the slots not dealt yet, and a DeckLast of -1 means an empty deck. A deal turns a random
 * fraction into a position, shows that slot's picture large and takes the position out. The first
 * tests call Deck, RandomSource and Layouts directly with fixed or counted input; the later ones
 * press Command1 for the grid, Command2 to deal and Command4 to refill, then read the views and
 * the state.
 */
#include "TestTable.h"

#include "card_table/Deck.h"
#include "card_table/ImageControl.h"
#include "card_table/Layouts.h"
#include "platform/RandomSource.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <map>
#include <set>

using DeckArray = std::array<std::int16_t, 21>;
// The alias is needed as well as the macro: the comma in the array type would split the macro's
// argument in two.
Q_DECLARE_METATYPE(DeckArray)

namespace {

// A deck array from its first positions; the rest hold 0, as at start.
DeckArray order(std::initializer_list<int> first)
{
    // The braces zero all 21 places first. The list is copied without a bounds check, so it must
    // not hold more than 21 values.
    DeckArray a{};
    int i = 0;
    for (int v : first)
        a[i++] = std::int16_t(v);
    return a;
}

// A fresh table whose slots each hold a picture of their own, except the
// empty ones, measured at 1332 x 800 pixels (999 x 600 points); the deal is
// told apart by the picture it shows.
struct DealTable : TestTable
{
    // start() comes first because filling and measuring both act on the form it builds.
    explicit DealTable(const std::set<int> &emptySlots = {})
    {
        start();
        fillSlots(emptySlots);
        measure(QSize(1332, 800));
    }

    int dealtSlot() const { return slotShownBy(bigCard()); }
};

// Chi-square of counts against equal chances.
double chiSquare(const std::array<int, 20> &counts, int total)
{
    // With 20000 draws over 20 slots the expected count is 1000, and a slot drawn 1030 times adds
    // 30 x 30 / 1000 = 0.9 to the sum.
    const double expected = double(total) / counts.size();
    double sum = 0;
    for (int c : counts)
        sum += (c - expected) * (c - expected) / expected;
    return sum;
}

} // namespace

class tst_deck : public QObject
{
    Q_OBJECT

private slots:
    void fillLeavesPositionTwenty();
    void removeAt_data();
    void removeAt();
    void drawPosition_data();
    void drawPosition();
    void counterText_data();
    void counterText();
    void fractionStaysBelowOne_data();
    void fractionStaysBelowOne();
    void frozenClockStillSpreads();
    void clockSeededSourceIsFair();
    void bigCardGeometry_data();
    void bigCardGeometry();

    void twentyDealsDealEverySlotOnce();
    void emptyDeckBeepsAndHidesBigCard_data();
    void emptyDeckBeepsAndHidesBigCard();
    void refillRestoresFullDeck_data();
    void refillRestoresFullDeck();
    void dealUsesLastMeasure_data();
    void dealUsesLastMeasure();
};

void tst_deck::fillLeavesPositionTwenty()
{
    Module2 state;
    // Repeated values and an empty DeckLast show that the fill relies on nothing from before.
    state.DeckOrder = order({7, 7, 7, 7});
    state.DeckOrder[20] = 13;
    state.DeckLast = -1;
    Deck::fill(state);

    for (int p = 0; p < 20; ++p)
        QCOMPARE(state.DeckOrder[p], p);
    QCOMPARE(state.DeckOrder[20], 13);
    QCOMPARE(state.DeckLast, 19);
}

void tst_deck::removeAt_data()
{
    QTest::addColumn<DeckArray>("before");
    QTest::addColumn<int>("deckLast");
    QTest::addColumn<int>("position");
    QTest::addColumn<DeckArray>("after");

    const DeckArray full = order({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                  19});
    // Position 20 holds 0 from the start: the first removal copies it in.
    QTest::newRow("first of a full deck")
        << full << 19 << 0
        << order({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0});
    QTest::newRow("last of a full deck")
        << full << 19 << 19
        << order({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0});
    // Positions 1 to 3 take their right-hand neighbours 5, 9 and 11. Position 4 keeps its own 11,
    // which therefore appears twice, the second time beyond the new DeckLast of 2.
    QTest::newRow("middle of a part deck")
        << order({0, 2, 5, 9, 11, 16}) << 3 << 1 << order({0, 5, 9, 11, 11, 16});
    // Here the neighbour 8 is not copied down: with one card left, lowering DeckLast to -1 is
    // enough.
    QTest::newRow("one left moves nothing") << order({4, 8, 12}) << 0 << 0 << order({4, 8, 12});
    QTest::newRow("empty deck stays") << order({4, 8, 12}) << -1 << 0 << order({4, 8, 12});
}

void tst_deck::removeAt()
{
    QFETCH(DeckArray, before);
    QFETCH(int, deckLast);
    QFETCH(int, position);
    QFETCH(DeckArray, after);

    Module2 state;
    state.DeckOrder = before;
    state.DeckLast = std::int16_t(deckLast);
    Deck::removeAt(state, std::int16_t(position));

    QCOMPARE(state.DeckOrder, after);
    // The floor of -1 keeps removals from an empty deck from counting further down.
    QCOMPARE(state.DeckLast, std::max(deckLast - 1, -1));
}

void tst_deck::drawPosition_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("deckLast");
    QTest::addColumn<int>("position");

    // The largest float below 1. Times 20 it must still give 19, since rounding up to 20 would
    // draw from beyond the deck.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    QTest::newRow("0 draws the first") << 0.0f << 19 << 0;
    // The expected values are r times the number of cards left, rounded down: 0.25 x 20 = 5.
    QTest::newRow("a quarter of twenty") << 0.25f << 19 << 5;
    QTest::newRow("just below 1 draws the last") << belowOne << 19 << 19;
    QTest::newRow("just below a boundary") << std::nextafter(0.5f, 0.0f) << 19 << 9;
    QTest::newRow("one left, high r") << belowOne << 0 << 0;
    QTest::newRow("two left, a half") << 0.5f << 1 << 1;
}

void tst_deck::drawPosition()
{
    QFETCH(float, r);
    QFETCH(int, deckLast);
    QFETCH(int, position);
    QCOMPARE(int(Deck::drawPosition(r, std::int16_t(deckLast))), position);
}

void tst_deck::counterText_data()
{
    QTest::addColumn<int>("deckLast");
    QTest::addColumn<QString>("text");
    // The counter shows DeckLast + 1, without a leading zero.
    QTest::newRow("full") << 19 << "20";
    QTest::newRow("ten left") << 9 << "10";
    QTest::newRow("one left") << 0 << "1";
    QTest::newRow("empty") << -1 << "0";
}

void tst_deck::counterText()
{
    QFETCH(int, deckLast);
    QFETCH(QString, text);
    QCOMPARE(Deck::counterText(std::int16_t(deckLast)), text);
}

void tst_deck::fractionStaysBelowOne_data()
{
    QTest::addColumn<quint64>("bits");
    QTest::addColumn<float>("fraction");
    QTest::newRow("all zero") << quint64(0) << 0.0f;
    QTest::newRow("top bit") << (quint64(1) << 63) << 0.5f;
    // The top 24 bits, as many as a float holds exactly, give (2^24 - 1) / 2^24. Using more bits
    // could round up to 1.
    QTest::newRow("all ones") << ~quint64(0) << 1.0f - 1.0f / 16777216.0f;
    // The low 40 bits are set here and don't count, as 64 - 40 leaves the top 24.
    QTest::newRow("low bits ignored") << (quint64(1) << 40) - 1 << 0.0f;
}

void tst_deck::fractionStaysBelowOne()
{
    QFETCH(quint64, bits);
    QFETCH(float, fraction);
    const float r = RandomSource::fractionFromBits(bits);
    QVERIFY(r < 1.0f);
    QCOMPARE(r, fraction);
}

void tst_deck::frozenClockStillSpreads()
{
    // Two presses within one tick of a coarse clock must not repeat a draw.
    RandomSource source([] { return std::uint64_t(123456789); });
    std::array<int, 20> counts{};
    constexpr int Draws = 20000;
    // No position is -1, so the first draw can't count as a repeat.
    int previous = -1;
    int repeats = 0;
    for (int i = 0; i < Draws; ++i) {
        const int p = Deck::drawPosition(source.nextFraction(), 19);
        ++counts[p];
        repeats += p == previous ? 1 : 0;
        previous = p;
    }
    // Both limits are the ones worked out in clockSeededSourceIsFair.
    QVERIFY2(chiSquare(counts, Draws) < 65.0, qPrintable(QString::number(chiSquare(counts, Draws))));
    QVERIFY2(repeats < 1170, qPrintable(QString::number(repeats)));
}

void tst_deck::clockSeededSourceIsFair()
{
    // The real source, as the program gets it. For 19 degrees of freedom a
    // chi-square of 65 is exceeded with a chance of about 6e-7, and 1170
    // repeats of the previous position (1000 expected, sd 31) with one of
    // about 2e-8: a fair source fails less than once in a million runs.
    RandomSource source;
    const auto random = [&source] { return source.nextFraction(); };
    std::array<int, 20> counts{};
    constexpr int Draws = 20000;
    int previous = -1;
    int repeats = 0;
    for (int i = 0; i < Draws; ++i) {
        // A new full deck for each draw keeps the twenty chances equal; drawing from a shrinking
        // deck would spoil the statistics.
        Module2 state;
        Deck::fill(state);
        const float r = random();
        QVERIFY(r >= 0.0f && r < 1.0f);
        const int p = Deck::drawPosition(r, state.DeckLast);
        ++counts[state.DeckOrder[p]];
        repeats += p == previous ? 1 : 0;
        previous = p;
    }
    // A slot that never came up would add 1000 to the chi-square and fail there too, but this
    // check names the slot.
    for (int slot = 0; slot < 20; ++slot)
        QVERIFY2(counts[slot] > 0, qPrintable(QString::number(slot)));
    QVERIFY2(chiSquare(counts, Draws) < 65.0, qPrintable(QString::number(chiSquare(counts, Draws))));
    QVERIFY2(repeats < 1170, qPrintable(QString::number(repeats)));
}

void tst_deck::bigCardGeometry_data()
{
    QTest::addColumn<float>("tableWidth");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    // Heights are the single-precision results of w x 595, then / 842.
    QTest::newRow("1000 wide") << 1000.0f << 700.0 << 494.65557861328125;
    QTest::newRow("1440 wide") << 1440.0f << 1140.0 << 805.5819702148438;
    // The width is the table's less 300. Narrower tables would give a negative width, so it stops
    // at 0 and takes the height with it.
    QTest::newRow("300 wide: nothing left") << 300.0f << 0.0 << 0.0;
    QTest::newRow("narrower than 300") << 120.0f << 0.0 << 0.0;
}

void tst_deck::bigCardGeometry()
{
    QFETCH(float, tableWidth);
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    // Compared in double, so a result off by one float step shows.
    QCOMPARE(Layouts::bigCard(tableWidth), QRectF(50, 50, width, height));
}

void tst_deck::twentyDealsDealEverySlotOnce()
{
    // Slot 5 has no picture and must still take its turn like the others.
    DealTable table({5});
    table.click("Command1");  // the deal hides the grid again
    std::set<int> dealt;
    for (int i = 0; i < 20; ++i) {
        table.click("Command2");
        const int slot = table.dealtSlot();
        QVERIFY2(slot >= 0, "the large view shows a slot's own picture");
        // insert reports false for a slot that was dealt before, and the message then names it.
        QVERIFY2(dealt.insert(slot).second, qPrintable(QString::number(slot)));
        QCOMPARE(table.counter(), QString::number(19 - i));
        QVERIFY(!table.bigCard()->isHidden());
        QCOMPARE(table.shownSlots(), 0);
    }
    QCOMPARE(int(dealt.size()), 20);
    QCOMPARE(table.state().DeckLast, -1);
    QCOMPARE(table.services.beeps, 0);
}

void tst_deck::emptyDeckBeepsAndHidesBigCard_data()
{
    QTest::addColumn<bool>("gridBetween");
    QTest::newRow("slots hidden by the deal") << false;
    QTest::newRow("grid shown after the last deal") << true;
}

void tst_deck::emptyDeckBeepsAndHidesBigCard()
{
    QFETCH(bool, gridBetween);
    DealTable table;
    for (int i = 0; i < 20; ++i)
        table.click("Command2");
    if (gridBetween)
        table.click("Command1");
    // Taken once the deck is empty, so the presses below can be shown to change neither the slots
    // nor the order.
    const int shown = table.shownSlots();
    const DeckArray deck = table.state().DeckOrder;

    // Two presses show that the beep comes again with each one and that DeckLast stays at -1.
    for (int press = 1; press <= 2; ++press) {
        table.click("Command2");
        QVERIFY(table.bigCard()->isHidden());
        QCOMPARE(table.services.beeps, press);
        QCOMPARE(table.shownSlots(), shown);
        QCOMPARE(table.counter(), QStringLiteral("0"));
        QCOMPARE(table.state().DeckLast, -1);
        QCOMPARE(table.state().DeckOrder, deck);
    }
    // Checks the set-up itself: the two rows really did start from different views.
    QCOMPARE(shown, gridBetween ? 20 : 0);
}

void tst_deck::refillRestoresFullDeck_data()
{
    QTest::addColumn<int>("deals");
    QTest::newRow("before any deal") << 0;
    QTest::newRow("mid-deal") << 7;
    QTest::newRow("one left") << 19;
    QTest::newRow("empty deck") << 20;
    // Twenty deals empty the deck and the other three presses just beep.
    QTest::newRow("after beeps") << 23;
}

void tst_deck::refillRestoresFullDeck()
{
    QFETCH(int, deals);
    DealTable table;
    for (int i = 0; i < deals; ++i)
        table.click("Command2");
    // Position 20 lies beyond the deck: the refill leaves it as the deals
    // left it (fillLeavesPositionTwenty shows it with a value of its own).
    const std::int16_t beyond = table.state().DeckOrder[20];

    table.click("Command4");

    QVERIFY(table.bigCard()->isHidden());
    QCOMPARE(table.shownSlots(), 0);  // the refill shows no slot
    QCOMPARE(table.counter(), QStringLiteral("20"));
    QCOMPARE(table.state().DeckLast, 19);
    for (int p = 0; p < 20; ++p)
        QCOMPARE(table.state().DeckOrder[p], p);
    QCOMPARE(table.state().DeckOrder[20], beyond);

    // The refilled deck deals twenty again.
    std::set<int> dealt;
    for (int i = 0; i < 20; ++i) {
        table.click("Command2");
        dealt.insert(table.dealtSlot());
    }
    // A set drops duplicates, so 20 entries from 20 deals mean that no slot came twice.
    QCOMPARE(int(dealt.size()), 20);
}

void tst_deck::dealUsesLastMeasure_data()
{
    QTest::addColumn<bool>("gridFirst");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QRect>("pixels");
    // The table was last measured at 999 points; the window is now 1200.
    // At 96 dpi a point is 4/3 pixel, and each edge is rounded on its own.
    QTest::newRow("no new measure") << false << 699.0 << QRect(67, 67, 932, 658);
    QTest::newRow("grid measured again") << true << 900.0 << QRect(67, 67, 1200, 848);
}

void tst_deck::dealUsesLastMeasure()
{
    QFETCH(bool, gridFirst);
    QFETCH(qreal, width);
    QFETCH(QRect, pixels);
    DealTable table;
    // The pixel values in the rows hold for 96 dpi alone, so any other screen setting fails here
    // first.
    QCOMPARE(table.form->units().dpi(), 96.0);
    // Resizing doesn't measure the table again; pressing Command1 does, and the deal then works
    // from 1200 points.
    table.form->resize(1600, 900);  // 1200 x 675 points
    if (gridFirst)
        table.click("Command1");

    table.click("Command2");

    // Adding 300 gives back the table width that was used: 999 points for the old measure, 1200
    // for the new.
    QCOMPARE(pointGeometry(table.bigCard()), Layouts::bigCard(float(width) + 300.0f));
    QCOMPARE(pointGeometry(table.bigCard()).width(), width);
    QCOMPARE(table.shownSlots(), 0);
    QCOMPARE(table.bigCard()->geometry(), pixels);
}

QTEST_MAIN(tst_deck)
#include "tst_deck.moc"
