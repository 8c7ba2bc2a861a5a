#pragma once

#include <QImage>

// A Format_RGB32 image for a decoded frame. The frames share blocks of memory
// that the system may back with huge pages: the first touch of each small
// page costs a fault, and where faults are slow that is most of the time it
// takes to decode the whole frame set. Each image keeps its block alive.
// Under the address sanitiser each image has memory of its own instead, so
// that writes past its end are caught. For the GUI thread only.
QImage frameImage(int width, int height);
