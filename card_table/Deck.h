#pragma once

#include "card_table/Module2.h"

#include <QString>

#include <cstdint>

// The deck: positions 0 to DeckLast of DeckOrder hold the card slots not yet
// dealt since the last fill, in ascending order.
namespace Deck {

constexpr std::int16_t FullLast = 19;

// Positions 0 to 19 take the slot indexes 0 to 19; position 20 is left as
// it is. DeckLast becomes 19.
void fill(Module2 &state);

// The position that a fraction r in [0, 1) draws from a deck whose last
// position is deckLast (0 or more): floor(r x (deckLast + 1)).
std::int16_t drawPosition(float r, std::int16_t deckLast);

// Takes position p out of the deck: every later position moves down one,
// the last copy bringing in position DeckLast + 1 from outside the deck;
// with one slot left nothing moves. DeckLast drops by one; an empty deck
// stays as it is.
void removeAt(Module2 &state, std::int16_t p);

// The counter's text: the number of slots left, DeckLast + 1.
QString counterText(std::int16_t deckLast);

} // namespace Deck
