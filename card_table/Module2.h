#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The shared state of the card table. Each CardForm owns one, so every test
// can start from a fresh table.
struct Module2
{
    QString StartDir;
    QString ProfileName;
    float TableWidth = 0.0f;   // inner width in points, as last measured
    float TableHeight = 0.0f;  // inner height in points, as last measured
    std::array<std::int16_t, 21> DeckOrder{};  // positions 0..DeckLast are the deck
    std::int16_t DeckLast = 0;
    QString PickedPath;

    // The one profile file: StartDir, the platform's separator and
    // ProfileName, joined without a check. On Linux the separator is '/',
    // since a backslash is an ordinary character in a file name there.
    QString profilePath() const { return StartDir + QLatin1Char('/') + ProfileName; }
};
