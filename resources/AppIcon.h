#pragma once

#include <QIcon>

// The application icon, from the images compiled into the program: a green
// tile bearing a ring of white strokes, at every size that desktops ask for.
QIcon applicationIcon();
