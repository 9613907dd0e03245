/*
 * Forwards the process-wide services to one platform object, which lives exactly as long as the
 * Toolkit.
 */
#include "toolkit/toolkit.h"

#include "toolkit/windows/toolkit.h"

namespace vexa {

Toolkit::Toolkit() : p(new libvexa::pToolkit(*this)) {}

Toolkit::~Toolkit() {
    delete p;
}

void Toolkit::init() {
    p->init();
}

bool Toolkit::pending() {
    return p->pending();
}

bool Toolkit::run() {
    return p->run();
}

void Toolkit::term() {
    p->term();
}

void Toolkit::enableScreensaver() {
    // Only records the choice; no system setting is changed here.
    p->screensaverEnabled = 1;
}

void Toolkit::disableScreensaver() {
    p->screensaverEnabled = 0;
}

uint32_t Toolkit::screenWidth() {
    return p->screenWidth();
}

uint32_t Toolkit::screenHeight() {
    return p->screenHeight();
}

Toolkit& toolkit() {
    // Constructed on the first call, so widgets that are globals can use it during static
    // initialisation.
    static Toolkit instance;
    return instance;
}

}  // namespace vexa
