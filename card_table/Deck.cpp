#include "card_table/Deck.h"

#include <algorithm>
#include <cmath>

namespace Deck {

void fill(Module2 &state)
{
    for (std::int16_t p = 0; p <= FullLast; ++p)
        state.DeckOrder[p] = p;
    state.DeckLast = FullLast;
}

std::int16_t drawPosition(float r, std::int16_t deckLast)
{
    // In double the product of a 24-bit fraction and a small count is exact,
    // so the floor is too; the clamp only guards against a fraction outside
    // [0, 1) from elsewhere.
    const auto p = std::int16_t(std::floor(double(r) * (deckLast + 1)));
    return std::clamp<std::int16_t>(p, 0, std::max<std::int16_t>(deckLast, 0));
}

void removeAt(Module2 &state, std::int16_t p)
{
    if (state.DeckLast < 0)
        return;
    if (state.DeckLast > 0) {
        for (int i = p; i <= state.DeckLast; ++i)
            state.DeckOrder[i] = state.DeckOrder[i + 1];
    }
    --state.DeckLast;
}

QString counterText(std::int16_t deckLast)
{
    return QString::number(deckLast + 1);
}

} // namespace Deck
